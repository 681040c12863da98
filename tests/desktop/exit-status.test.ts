// The process ends with status 0 when its last window closes, and with 127 and a reason when its
// shell module is missing.
import { execFile } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { activate, requireDisplay } from '../support/x11.ts';
import { exitWithin, InstanceScope, SHELL_BINARY, waitForShellWindow } from './support/shell.ts';

const exec = promisify(execFile);
const productName = loadSettings().productName;

let scope: InstanceScope;
beforeAll(async () => {
  requireDisplay();
  scope = await InstanceScope.create();
});
afterAll(async () => {
  await scope?.dispose();
});

test('closing the launcher, the last window, ends the process with 0', async () => {
  const shell = scope.startShell();
  const launcher = await waitForShellWindow(shell, productName);
  await activate(launcher);
  // Alt+F4: the window manager's close request, as from a title bar.
  await exec('xdotool', ['key', '--clearmodifiers', 'alt+F4']);
  expect(await exitWithin(shell, 10_000)).toEqual({ code: 0, signal: null });
});

test('a program without its shell module says so and ends with 127', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'hxqd-alone-'));
  try {
    const alone = join(folder, 'hxqd');
    copyFileSync(SHELL_BINARY, alone);
    const child = scope.spawn(alone, [], { ...process.env, XDG_RUNTIME_DIR: scope.runtimeDir });
    let stderr = '';
    child.stderr!.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
    const code = await new Promise((ended) => child.once('exit', ended));
    expect(code).toBe(127);
    expect(stderr).toMatch(/cannot find libhxqd-shell\.so/);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
