// A page whose web process dies is loaded again, so that its window does not stay empty; a page
// that keeps dying is not reloaded in a loop.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { webProcessesOf } from '../e2e/support/processes.ts';
import { sleep, waitFor } from '../e2e/support/wait.ts';
import { requireDisplay } from '../e2e/support/x11.ts';
import { InstanceScope, waitForShellWindow, type ShellProcess } from './support/shell.ts';

const productName = loadSettings().productName;

let scope: InstanceScope;
let shell: ShellProcess;
beforeAll(async () => {
  requireDisplay();
  scope = await InstanceScope.create();
  shell = scope.startShell();
  await waitForShellWindow(shell, productName);
});
afterAll(async () => {
  await scope?.dispose();
});

test('the launcher page comes back once after its web process is killed, not again within seconds', async () => {
  // The case checked is a page in use: the launcher's first load is given time to finish.
  await sleep(3000);
  const [first] = await waitFor('the launcher web process', () => webProcessesOf(shell.pid)[0] !== undefined && webProcessesOf(shell.pid));
  process.kill(first, 'SIGKILL');
  const [second] = await waitFor('a new web process for the launcher', () => {
    const now = webProcessesOf(shell.pid).filter((pid) => pid !== first);
    return now.length > 0 && now;
  });

  process.kill(second, 'SIGKILL');
  await sleep(2000);
  expect(webProcessesOf(shell.pid).filter((pid) => pid !== first && pid !== second)).toEqual([]);
  expect(shell.child.exitCode).toBeNull();
});
