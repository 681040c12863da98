// Second launches hand over to the running shell: they end with 0 at once, open nothing, and
// bring a visible launcher to the front (a minimized one stays minimized).
import { spawn, type ChildProcess } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { sleep, waitFor } from '../support/wait.ts';
import { activate, activeWindow, isMinimized, minimize, requireDisplay } from '../support/x11.ts';
import { exitWithin, InstanceScope, waitForShellWindow, windowsTitled } from './support/shell.ts';

const productName = loadSettings().productName;
const uid = process.getuid!();

/**
 * Sends raw bytes to the running instance's hand-over listener from inside the scope and tells
 * whether the instance answered with its one-byte acknowledgement. With `asUser`, the client
 * connects as that user: its effective uid (what the listener's peer check sees) is that user's,
 * while its file-system uid stays root's so that it can reach the socket in the closed runtime
 * folder at all (needs root).
 */
async function sendToListener(scope: InstanceScope, bytes: Buffer, asUser?: number): Promise<string> {
  const client = [
    'import ctypes, os, socket, sys',
    'if sys.argv[3]:',
    '    os.setresuid(0, int(sys.argv[3]), 0)',
    '    ctypes.CDLL(None).setfsuid(0)',
    's = socket.socket(socket.AF_UNIX)',
    's.settimeout(10)',
    'try:',
    '    s.connect(sys.argv[2])',
    'except OSError as error:',
    '    sys.exit(f"unreachable: {error}")',
    'try:',
    '    s.sendall(bytes.fromhex(sys.argv[1]))',
    '    print("ack" if s.recv(1) else "no answer")',
    'except OSError:',
    '    print("no answer")',
  ].join('\n');
  const user = asUser === undefined ? '' : String(asUser);
  const child = scope.spawn('/usr/bin/python3', ['-c', client, bytes.toString('hex'), scope.listenerPath, user]);
  let output = '';
  child.stdout!.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()));
  await new Promise((ended) => child.once('exit', ended));
  return output.trim();
}

/**
 * Connects to the hand-over listener and sends only the first bytes of a message, then waits for
 * the instance to close the connection. Resolves `connected` once the bytes are sent.
 */
function stalledSender(scope: InstanceScope, bytes: Buffer): { connected: Promise<void>; closed: () => boolean } {
  const client = [
    'import socket, sys',
    's = socket.socket(socket.AF_UNIX)',
    's.settimeout(20)',
    's.connect(sys.argv[2])',
    's.sendall(bytes.fromhex(sys.argv[1]))',
    'print("sent", flush=True)',
    'try:',
    '    s.recv(1)',
    'except OSError:',
    '    pass',
    'print("closed", flush=True)',
  ].join('\n');
  const child = scope.spawn('/usr/bin/python3', ['-c', client, bytes.toString('hex'), scope.listenerPath]);
  let output = '';
  const connected = new Promise<void>((done) =>
    child.stdout!.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes('sent')) done();
    }),
  );
  return { connected, closed: () => output.includes('closed') };
}

function handoverMessage(tag: number, payload: Buffer, length = payload.length): Buffer {
  const header = Buffer.alloc(8);
  header.writeUInt32LE(tag, 0);
  header.writeUInt32LE(length, 4);
  return Buffer.concat([header, payload]);
}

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

  test('a second launch hands over without loading the toolkit or the webview', async () => {
    const first = scope.startShell();
    await waitForShellWindow(first, productName);
    const mapped = readFileSync(`/proc/${first.pid}/maps`, 'utf8');
    expect(mapped).toMatch(/\/libhxqd-shell\.so$/m);
    expect(mapped).toMatch(/\/libgtk-3\.so[.\d]*$/m);

    // The dynamic loader lists every library it loads (LD_DEBUG=files).
    const second = scope.startShell(undefined, ['--again'], { LD_DEBUG: 'files' });
    expect(await exitWithin(second, 15_000)).toEqual({ code: 0, signal: null });
    const loaded = [...second.output().matchAll(/file=(\S+) \[0\];\s+(?:needed|dynamically loaded) by/g)].map((m) => m[1]);
    expect(loaded).toContain('libc.so.6');
    expect(loaded.filter((name) => /gtk|gdk|webkit|javascriptcore|soup|hxqd-shell/.test(name))).toEqual([]);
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

  test('launches while the lock is held but nobody listens run as independent instances', async () => {
    // Stands in for an instance that has taken the lock but never listens.
    const holder = scope.spawn('/usr/bin/python3', [
      '-c',
      [
        'import fcntl, os, sys, time',
        'fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)',
        'fcntl.flock(fd, fcntl.LOCK_EX)',
        "print('held', flush=True)",
        'time.sleep(600)',
      ].join('\n'),
      scope.lockPath,
    ]);
    others.push(holder);
    await new Promise((held) => holder.stdout!.once('data', held));

    const [a, b] = [scope.startShell(), scope.startShell()];
    // Each shows a launcher of its own and keeps running.
    const [windowA, windowB] = [await waitForShellWindow(a, productName), await waitForShellWindow(b, productName)];
    expect(windowA).not.toBe(windowB);
    await sleep(500);
    expect([a.child.exitCode, b.child.exitCode]).toEqual([null, null]);
  });

  test('the listener answers only well-formed hand-overs from the same user', async () => {
    const first = scope.startShell();
    await waitForShellWindow(first, productName);
    const payload = Buffer.from('/tmp|hxqd\0');

    expect(await sendToListener(scope, handoverMessage(1542, payload))).toBe('ack');
    expect(await sendToListener(scope, handoverMessage(999, payload))).toBe('no answer');
    expect(await sendToListener(scope, handoverMessage(1542, payload, 1 << 30))).toBe('no answer');
    expect(await sendToListener(scope, handoverMessage(1542, payload).subarray(0, 5))).toBe('no answer');
    if (uid === 0) expect(await sendToListener(scope, handoverMessage(1542, payload), 65534)).toBe('no answer');

    // The instance still serves a real second launch afterwards.
    expect(await exitWithin(scope.startShell(), 15_000)).toEqual({ code: 0, signal: null });
    expect(first.child.exitCode).toBeNull();
  });

  test('a stalled hand-over holds up nobody and is dropped after a while', async () => {
    const first = scope.startShell();
    await waitForShellWindow(first, productName);
    const stalled = stalledSender(scope, handoverMessage(1542, Buffer.from('/tmp|hxqd\0')).subarray(0, 5));
    await stalled.connected;

    // Served while the stalled sender still holds its connection.
    expect(await sendToListener(scope, handoverMessage(1542, Buffer.from('/tmp|hxqd\0')))).toBe('ack');
    expect(stalled.closed()).toBe(false);
    await waitFor('the stalled hand-over to be dropped', async () => stalled.closed() || undefined, { timeoutMs: 10_000 });
    expect(first.child.exitCode).toBeNull();
  });
});
