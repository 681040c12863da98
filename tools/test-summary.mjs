// Adds up the Vitest reports of the suites and prints one closing line: "vitest: N passed, N failed".
// A test that passed only on its second try is named above that line: it passed, but it is flaky.
// A test file that failed outside its tests (a set-up hook, an import) is named and counts as failed.
import { readFileSync } from 'node:fs';
let passed = 0, failed = 0, skipped = 0;
const retried = [];
const brokenFiles = [];
for (const file of process.argv.slice(2)) {
  const report = JSON.parse(readFileSync(file, 'utf8'));
  passed += report.numPassedTests;
  failed += report.numFailedTests;
  skipped += report.numPendingTests + report.numTodoTests;
  for (const result of report.testResults) {
    if (result.status === 'failed' && result.assertionResults.every((test) => test.status !== 'failed')) {
      brokenFiles.push(`${result.name}: ${(result.message || 'failed outside its tests').split('\n')[0]}`);
    }
    for (const test of result.assertionResults) {
      if (test.status === 'passed' && test.failureMessages.length > 0) retried.push(`${result.name} > ${test.fullName}`);
    }
  }
}
for (const name of retried) console.log(`passed on a second try: ${name}`);
for (const name of brokenFiles) console.log(`failed outside its tests: ${name}`);
failed += brokenFiles.length;
console.log(`vitest: ${passed} passed, ${failed} failed, ${skipped} skipped${retried.length ? `, ${retried.length} needed a second try` : ''}`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
