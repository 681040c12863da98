// Adds up the Vitest reports of the suites and prints one closing line: "vitest: N passed, N failed".
// Above that line it names every failed test (with the first line of its last failure), every
// skipped test and every test that passed only on a later try (the
// JSON report keeps a passed test's earlier failures in failureMessages). A retry hides a flaky
// test, so the run fails when a test of the single-instance, hand-over or containment files needed
// one (a race there is a real fault), or when more than a few other tests did.
// A test file that failed outside its tests (a set-up hook, an import) is named and counts as failed.
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

/** Files whose tests must pass at the first try: the lock, second launches and remote pages' limits. */
const noRetryFiles = /(instance-lock|single-instance|second-launch|containment|remote-page)[^/]*\.test\.ts$/;
/** How many other tests may need a second try before the run fails. */
const otherRetriesAllowed = 3;

let passed = 0, failed = 0, skipped = 0;
const retried = [];
const failedTests = [];
const skippedTests = [];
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
      const name = `${result.name} > ${test.fullName}`;
      if (test.status === 'passed' && test.failureMessages?.length > 0) {
        retried.push({ name, tries: test.failureMessages.length + 1, guarded: noRetryFiles.test(result.name) });
      }
      if (test.status === 'failed') failedTests.push(`${name}: ${(test.failureMessages?.at(-1) ?? '').split('\n')[0]}`);
      if (test.status === 'skipped' || test.status === 'pending' || test.status === 'todo') skippedTests.push(`${name} (${basename(file)})`);
    }
  }
}
for (const name of skippedTests) console.log(`skipped: ${name}`);
for (const { name, tries } of retried) console.log(`passed on try ${tries}: ${name}`);
for (const name of failedTests) console.log(`failed: ${name}`);
for (const name of brokenFiles) console.log(`failed outside its tests: ${name}`);
failed += brokenFiles.length;
const guarded = retried.filter((test) => test.guarded);
const others = retried.length - guarded.length;
const retryFaults = [];
if (guarded.length > 0) retryFaults.push(`${guarded.length} test(s) of the single-instance, hand-over or containment files needed another try`);
if (others > otherRetriesAllowed) retryFaults.push(`${others} other tests needed another try (at most ${otherRetriesAllowed} may)`);
for (const fault of retryFaults) console.log(`run failed: ${fault}`);
console.log(`vitest: ${passed} passed, ${failed} failed, ${skipped} skipped${retried.length ? `, ${retried.length} needed another try` : ''}`);
process.exit(failed === 0 && passed > 0 && retryFaults.length === 0 ? 0 : 1);
