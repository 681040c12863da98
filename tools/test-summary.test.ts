// The closing summary of tools/test.sh, run as it is run there, on Vitest JSON reports shaped as
// Vitest 4 writes them: a test that passed on a later try keeps its earlier failures in
// failureMessages, and a skipped test has the status "skipped" (or "todo").
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, test } from 'vitest';

type Outcome = 'passed' | 'failed' | 'skipped' | 'todo' | 'retried';
const folder = mkdtempSync(join(tmpdir(), 'hxqd-summary-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

let reports = 0;
/** Writes one project's report: each file with its tests' outcomes. */
function report(files: Record<string, Record<string, Outcome>>): string {
  const count = (outcome: Outcome) =>
    Object.values(files).flatMap((tests) => Object.values(tests)).filter((o) => o === outcome || (outcome === 'passed' && o === 'retried')).length;
  const testResults = Object.entries(files).map(([name, tests]) => ({
    name: `/repo/${name}`,
    status: Object.values(tests).includes('failed') ? 'failed' : 'passed',
    message: '',
    assertionResults: Object.entries(tests).map(([title, outcome]) => ({
      fullName: title,
      title,
      status: outcome === 'retried' ? 'passed' : outcome,
      failureMessages: outcome === 'retried' || outcome === 'failed' ? ['AssertionError: expected 1 to be 2'] : [],
    })),
  }));
  const path = join(folder, `vitest-${(reports += 1)}.json`);
  writeFileSync(path, JSON.stringify({ numPassedTests: count('passed'), numFailedTests: count('failed'), numPendingTests: count('skipped'), numTodoTests: count('todo'), testResults }));
  return path;
}

function summary(...paths: string[]) {
  const run = spawnSync(process.execPath, [join(import.meta.dirname, 'test-summary.mjs'), ...paths], { encoding: 'utf8' });
  const lines = run.stdout.trim().split('\n');
  return { status: run.status, lines, closing: lines.at(-1) };
}

describe('test summary', () => {
  test('a run that passed at the first try is green and says so in one line', () => {
    const result = summary(report({ 'tests/desktop/bridge.test.ts': { a: 'passed', b: 'passed' } }), report({ 'tests/e2e/new-player.test.ts': { c: 'passed' } }));
    expect(result).toEqual({ status: 0, lines: ['vitest: 3 passed, 0 failed, 0 skipped'], closing: 'vitest: 3 passed, 0 failed, 0 skipped' });
  });

  test('skipped tests are named, and the run stays green', () => {
    const result = summary(report({ 'tests/desktop/bridge.test.ts': { a: 'passed', later: 'todo', off: 'skipped' } }));
    expect(result.status).toBe(0);
    expect(result.lines).toContain('skipped: /repo/tests/desktop/bridge.test.ts > off (vitest-' + reports + '.json)');
    expect(result.lines).toContain('skipped: /repo/tests/desktop/bridge.test.ts > later (vitest-' + reports + '.json)');
    expect(result.closing).toBe('vitest: 1 passed, 0 failed, 2 skipped');
  });

  test('a few retried tests elsewhere are named and leave the run green', () => {
    const result = summary(report({ 'tests/desktop/bridge.test.ts': { a: 'retried', b: 'retried', c: 'retried', d: 'passed' } }));
    expect(result.status).toBe(0);
    expect(result.lines.filter((line) => line.startsWith('passed on try 2: /repo/tests/desktop/bridge.test.ts > '))).toHaveLength(3);
    expect(result.closing).toBe('vitest: 4 passed, 0 failed, 0 skipped, 3 needed another try');
  });

  test('more than three retried tests fail the run', () => {
    const result = summary(report({ 'tests/desktop/bridge.test.ts': { a: 'retried', b: 'retried' } }), report({ 'tests/e2e/new-player.test.ts': { c: 'retried', d: 'retried' } }));
    expect(result.status).toBe(1);
    expect(result.lines).toContain('run failed: 4 other tests needed another try (at most 3 may)');
    expect(result.closing).toBe('vitest: 4 passed, 0 failed, 0 skipped, 4 needed another try');
  });

  test.each([
    'tests/desktop/instance-lock.test.ts',
    'tests/desktop/single-instance.test.ts',
    'tests/e2e/second-launch.test.ts',
    'tests/focus/second-launch-focus.test.ts',
    'tests/e2e/containment.test.ts',
    'tests/e2e/remote-page-windows.test.ts',
  ])('one retried test of %s fails the run', (file) => {
    const result = summary(report({ [file]: { race: 'retried', other: 'passed' } }));
    expect(result.status).toBe(1);
    expect(result.lines).toContain(`passed on try 2: /repo/${file} > race`);
    expect(result.lines).toContain('run failed: 1 test(s) of the single-instance, hand-over or containment files needed another try');
    expect(result.closing).toBe('vitest: 2 passed, 0 failed, 0 skipped, 1 needed another try');
  });

  test('a failed test and a file that failed outside its tests fail the run, each named', () => {
    const path = report({ 'tests/desktop/bridge.test.ts': { a: 'failed', b: 'passed' } });
    expect(summary(path)).toMatchObject({ status: 1, closing: 'vitest: 1 passed, 1 failed, 0 skipped' });
    expect(summary(path).lines).toContain('failed: /repo/tests/desktop/bridge.test.ts > a: AssertionError: expected 1 to be 2');
    const broken = join(folder, 'broken.json');
    writeFileSync(broken, JSON.stringify({ numPassedTests: 0, numFailedTests: 0, numPendingTests: 0, numTodoTests: 0, testResults: [{ name: '/repo/x.test.ts', status: 'failed', message: 'hook timed out', assertionResults: [] }] }));
    expect(summary(broken, path).lines).toContain('failed outside its tests: /repo/x.test.ts: hook timed out');
  });

  test('reports with no passed test fail the run', () => {
    expect(summary(report({ 'tests/desktop/bridge.test.ts': { off: 'skipped' } })).status).toBe(1);
  });
});
