// Adds up the Vitest reports of the suites and prints one closing line: "vitest: N passed, N failed".
// A test that passed only on its second try is named above that line: it passed, but it is flaky.
import { readFileSync } from 'node:fs';
let passed = 0, failed = 0, skipped = 0;
const retried = [];
for (const file of process.argv.slice(2)) {
  const report = JSON.parse(readFileSync(file, 'utf8'));
  passed += report.numPassedTests;
  failed += report.numFailedTests;
  skipped += report.numPendingTests + report.numTodoTests;
  for (const result of report.testResults) {
    for (const test of result.assertionResults) {
      if (test.status === 'passed' && test.failureMessages.length > 0) retried.push(`${result.name} > ${test.fullName}`);
    }
  }
}
for (const name of retried) console.log(`passed on a second try: ${name}`);
console.log(`vitest: ${passed} passed, ${failed} failed, ${skipped} skipped${retried.length ? `, ${retried.length} needed a second try` : ''}`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
