// The single-instance lock under pressure, in the real program: another local user squatting its
// names, the socket file a killed instance leaves behind, ten launches at the same instant, and a
// launch while the first one is still starting or has stopped answering. In every case a launch
// ends or shows its window in bounded time, and there is never more than one launcher while a live
// instance holds the lock and answers.
import { type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, lstatSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { freshProfile } from '../support/program.ts';
import { sleep, waitFor } from '../support/wait.ts';
import { activate, activeWindow, openOtherWindow, requireDisplay } from '../support/x11.ts';
import { otherUserUid } from './support/other-user.ts';
import { exitWithin, InstanceScope, waitForShellWindow, windowsTitled, type ShellProcess } from './support/shell.ts';

const productName = loadSettings().productName;
const uid = process.getuid!();

/**
 * As the other user, inside the scope's network namespace: binds the program's old abstract names
 * (the lock, and the listener with its queue filled so that a connect() would block), then tries
 * to bind and fill the new socket paths in `runtimeDir`. Resolves with what it managed there.
 */
async function squat(scope: InstanceScope, squatter: number, runtimeDir: string): Promise<{ child: ChildProcess; report: string }> {
  const script = [
    'import os, socket, sys, time',
    'owner, runtime = sys.argv[1], sys.argv[2]',
    'held = []',
    'def fill(address):',
    '    while True:',
    '        c = socket.socket(socket.AF_UNIX)',
    '        c.setblocking(False)',
    '        try:',
    '            c.connect(address)',
    '        except BlockingIOError:',
    '            return',
    '        held.append(c)',
    'def occupy(address, listen):',
    '    s = socket.socket(socket.AF_UNIX)',
    '    s.bind(address)',
    '    held.append(s)',
    '    if listen:',
    '        s.listen(0)',
    '        fill(address)',
    "occupy('\\0com.hxqd.app-sim.' + owner, False)",
    "occupy('\\0com.hxqd.app-sic/com.hxqd.app-siw.' + owner, True)",
    'report = []',
    "for name, listen in (('com.hxqd.app-sim', False), ('com.hxqd.app-sic/com.hxqd.app-siw', True)):",
    '    path = os.path.join(runtime, name)',
    '    try:',
    '        os.makedirs(os.path.dirname(path), exist_ok=True)',
    '        occupy(path, listen)',
    "        report.append('bound ' + name)",
    '    except OSError as error:',
    "        report.append('refused ' + name)",
    "print(', '.join(report), flush=True)",
    'time.sleep(600)',
  ].join('\n');
  const child = scope.spawn('setpriv', [
    `--reuid=${squatter}`,
    `--regid=${squatter}`,
    '--clear-groups',
    '/usr/bin/python3',
    '-c',
    script,
    String(uid),
    runtimeDir,
  ]);
  let output = '';
  child.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const report = await new Promise<string>((done, fail) => {
    child.stdout!.once('data', (chunk: Buffer) => done(chunk.toString().trim()));
    child.once('exit', (code) => fail(new Error(`the squatter ended (${code}): ${output}`)));
  });
  return { child, report };
}

describe('single-instance lock', () => {
  let scope: InstanceScope;
  const others: ChildProcess[] = [];
  const folders: string[] = [];

  beforeEach(async () => {
    requireDisplay();
    scope = await InstanceScope.create();
  });
  afterEach(async () => {
    for (const other of others.splice(0)) other.kill('SIGKILL');
    await scope.dispose();
    for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
  });

  test.for([
    ['in its own closed runtime folder', false],
    ['when its runtime folder is open to all and squatted', true],
  ] as const)('another user squatting the names cannot stop the program or take its hand-over: %s', async ([, openRuntime], context) => {
    const squatter = otherUserUid();
    if (squatter === undefined) {
      context.skip('needs root to create a second local user (useradd); run as root, as CI does');
      return;
    }
    // One profile for both launches: with an open runtime folder the lock lives in the profile's
    // cache folder, so both must share it.
    const profile = freshProfile();
    let runtimeDir = scope.runtimeDir;
    if (openRuntime) {
      runtimeDir = mkdtempSync(join(tmpdir(), 'hxqd-open-runtime-'));
      folders.push(runtimeDir);
      chmodSync(runtimeDir, 0o1777);
    }
    const { child, report } = await squat(scope, squatter, runtimeDir);
    others.push(child);
    expect(report).toBe(
      openRuntime
        ? 'bound com.hxqd.app-sim, bound com.hxqd.app-sic/com.hxqd.app-siw'
        : 'refused com.hxqd.app-sim, refused com.hxqd.app-sic/com.hxqd.app-siw',
    );
    const env = { XDG_RUNTIME_DIR: runtimeDir };

    const first = scope.startShell(profile, [], env);
    const launcher = await waitForShellWindow(first, productName);
    const other = await openOtherWindow();
    try {
      await activate(other.id);
      await waitFor('the other window to have the focus', async () => (await activeWindow()) === other.id);
      const second = scope.startShell(profile, [], env);
      expect(await exitWithin(second, 20_000)).toEqual({ code: 0, signal: null });
      await waitFor('the launcher to be the active window', async () => (await activeWindow()) === launcher, { timeoutMs: 5000 });
      expect(await windowsTitled(productName)).toEqual([launcher]);
      expect(first.child.exitCode).toBeNull();
    } finally {
      other.stop();
    }
    if (openRuntime) {
      // The program kept its lock in its own closed folder and left the open one alone.
      const fallback = join(profile.root, 'cache', 'com.hxqd.app-runtime');
      expect(statSync(fallback).mode & 0o777).toBe(0o700);
      expect(lstatSync(join(fallback, 'com.hxqd.app-sic', 'com.hxqd.app-siw')).isSocket()).toBe(true);
      expect(lstatSync(join(runtimeDir, 'com.hxqd.app-sim')).uid).toBe(squatter);
    }
    await profile.remove();
  });

  test('the socket file of a killed instance is replaced by the next launch', async () => {
    const killed = scope.startShell();
    await waitForShellWindow(killed, productName);
    killed.child.kill('SIGKILL');
    expect(await exitWithin(killed, 10_000)).toEqual({ code: null, signal: 'SIGKILL' });
    // What the killed instance left: its socket file, which nobody listens on any more.
    expect(lstatSync(scope.listenerPath).isSocket()).toBe(true);

    const next = scope.startShell();
    const launcher = await waitForShellWindow(next, productName);
    // ... whose socket now leads to the new instance: a further launch hands over to it.
    expect(await exitWithin(scope.startShell(), 20_000)).toEqual({ code: 0, signal: null });
    expect(await windowsTitled(productName)).toEqual([launcher]);
    expect(next.child.exitCode).toBeNull();
  });

  test.each([1, 2, 3])('ten launches at the same instant give one launcher (round %i)', async () => {
    const launches = Array.from({ length: 10 }, () => scope.startShell());
    const running = await waitFor(
      'nine launches to end',
      () => {
        const left = launches.filter((shell) => shell.child.exitCode === null && shell.child.signalCode === null);
        return left.length === 1 ? left[0] : undefined;
      },
      { timeoutMs: 30_000, intervalMs: 50 },
    );
    const ended = launches.filter((shell) => shell !== running);
    expect(await Promise.all(ended.map((shell) => shell.exited))).toEqual(Array(9).fill({ code: 0, signal: null }));
    const launcher = await waitForShellWindow(running, productName);
    await sleep(1000);
    expect(await windowsTitled(productName)).toEqual([launcher]);
    expect(running.child.exitCode).toBeNull();
  });

  /** Starts the first launch and resolves as soon as its hand-over socket exists. */
  async function firstLaunchListening(): Promise<ShellProcess> {
    const first = scope.startShell();
    await waitFor('the first launch to listen', () => existsSync(scope.listenerPath), { timeoutMs: 20_000, intervalMs: 5 });
    return first;
  }

  test('a launch while the first is still starting is handed over to it', async () => {
    const first = await firstLaunchListening();
    const second = scope.startShell();
    expect(await exitWithin(second, 20_000)).toEqual({ code: 0, signal: null });
    const launcher = await waitForShellWindow(first, productName);
    await sleep(1000);
    expect(await windowsTitled(productName)).toEqual([launcher]);
  });

  test('a launch while the first has stopped answering does not hang: it runs on its own', async () => {
    const first = await firstLaunchListening();
    first.child.kill('SIGSTOP');
    try {
      const second = scope.startShell();
      // It waits a bounded time for an answer, then shows a launcher of its own.
      await waitForShellWindow(second, productName, 40_000);
      expect(second.child.exitCode).toBeNull();
    } finally {
      first.child.kill('SIGCONT');
    }
  });
});
