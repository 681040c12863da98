// Second launches hand over to the running shell: they end with 0 at once, open nothing, and
// bring a visible launcher to the front (a minimized one stays minimized).
import { spawn, type ChildProcess } from 'node:child_process';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { sleep, waitFor } from '../e2e/support/wait.ts';
import { activate, activeWindow, isMinimized, minimize, requireDisplay } from '../e2e/support/x11.ts';
import { exitWithin, InstanceScope, waitForShellWindow, windowsTitled } from './support/shell.ts';

const productName = loadSettings().productName;
const uid = process.getuid!();

/** Another application's window, to take the focus away from the launcher. */
async function otherWindow(): Promise<{ id: string; child: ChildProcess }> {
  // xmessage sets no _NET_WM_PID: it is found by its title.
  const child = spawn('xmessage', ['-title', 'hxqd-test-other-app', 'another application'], { stdio: 'ignore' });
  const id = await waitFor('the other window', async () => (await windowsTitled('hxqd-test-other-app'))[0]);
  return { id, child };
}

describe('single instance', () => {
  let scope: InstanceScope;
  const others: ChildProcess[] = [];

  beforeEach(async () => {
    requireDisplay();
    scope = await InstanceScope.create();
  });
  afterEach(async () => {
    for (const other of others.splice(0)) other.kill('SIGKILL');
    await scope.dispose();
  });

  test.each([
    ['without arguments', []],
    ['with extra arguments', ['--mode', 'a|b', '微端']],
  ])('a second launch %s focuses the visible launcher and ends with 0', async (_name, args) => {
    const first = scope.startShell();
    const launcher = await waitForShellWindow(first, productName);
    const other = await otherWindow();
    others.push(other.child);
    await activate(other.id);
    expect(await activeWindow()).toBe(other.id);

    const second = scope.startShell(undefined, args);
    expect(await exitWithin(second, 15_000)).toEqual({ code: 0, signal: null });
    await waitFor('the launcher to be the active window', async () => (await activeWindow()) === launcher, {
      timeoutMs: 5000,
    });
    expect(await windowsTitled(productName)).toEqual([launcher]);
    expect(first.child.exitCode).toBeNull();
  });

  test('a second launch leaves a minimized launcher minimized', async () => {
    const first = scope.startShell();
    const launcher = await waitForShellWindow(first, productName);
    await minimize(launcher);
    await waitFor('the launcher to be minimized', () => isMinimized(launcher));

    const second = scope.startShell();
    expect(await exitWithin(second, 15_000)).toEqual({ code: 0, signal: null });
    await sleep(1000);
    expect(await isMinimized(launcher)).toBe(true);
    expect(await activeWindow()).not.toBe(launcher);
  });

  test('two launches at the same moment give one launcher', async () => {
    const [a, b] = [scope.startShell(), scope.startShell()];
    const ended = await Promise.race([a.exited.then((s) => ({ s, runner: b })), b.exited.then((s) => ({ s, runner: a }))]);
    expect(ended.s).toEqual({ code: 0, signal: null });
    await waitForShellWindow(ended.runner, productName);
    await sleep(1000);
    expect(await windowsTitled(productName)).toHaveLength(1);
  });

  test('a launch while the lock is held but nobody listens runs as an independent instance', async () => {
    // Stands in for an instance that has taken the lock but has not started listening yet.
    const holder = scope.spawn('node', [
      '-e',
      `require('net').createServer().listen('\\0com.hxqd.app-sim.${uid}', () => console.log('held'))`,
    ]);
    others.push(holder);
    await new Promise((held) => holder.stdout!.once('data', held));

    const shell = scope.startShell();
    await waitForShellWindow(shell, productName);
    expect(shell.child.exitCode).toBeNull();
  });
});
