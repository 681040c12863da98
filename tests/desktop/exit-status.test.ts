// The process ends with status 0 when its last window closes.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { activate, requireDisplay } from '../e2e/support/x11.ts';
import { exitWithin, InstanceScope, waitForShellWindow } from './support/shell.ts';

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
