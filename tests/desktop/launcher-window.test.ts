// The launcher window as the desktop sees it: size, place, frame, resizability, title, depth,
// icon and a transparent background.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { sizeText, windows } from '../support/windowKinds.ts';
import { clientGeometry, requireDisplay, type WindowId } from '../support/x11.ts';
import { InstanceScope, screenPixel, screenshot, waitForShellWindow, type ShellProcess } from './support/shell.ts';

const exec = promisify(execFile);
const productName = loadSettings().productName;
const LAUNCHER = windows.launcher;
// Where the launcher's client area is, centred on the 1920 x 1080 test desktop.
const LAUNCHER_AT = { x: Math.floor((1920 - LAUNCHER.width) / 2), y: Math.floor((1080 - LAUNCHER.height) / 2) };

async function xprop(id: WindowId, property: string): Promise<string> {
  return (await exec('xprop', ['-id', id, property], { maxBuffer: 16 * 1024 * 1024 })).stdout;
}

describe('launcher window', () => {
  let scope: InstanceScope;
  let shell: ShellProcess;
  let launcher: WindowId;

  beforeAll(async () => {
    requireDisplay();
    scope = await InstanceScope.create();
    shell = scope.startShell();
    launcher = await waitForShellWindow(shell, productName);
  });
  afterAll(async () => {
    await scope?.dispose();
  });

  test(`is ${sizeText(LAUNCHER)}, centred on the 1920 x 1080 screen`, async () => {
    expect(await clientGeometry(launcher)).toEqual({ ...LAUNCHER_AT, width: LAUNCHER.width, height: LAUNCHER.height });
  });

  test('has no frame and cannot be resized', async () => {
    // _MOTIF_WM_HINTS: flags 0x2 (decorations given), decorations 0.
    expect(await xprop(launcher, '_MOTIF_WM_HINTS')).toMatch(/= 0x2, 0x0,/);
    const hints = await xprop(launcher, 'WM_NORMAL_HINTS');
    expect(hints).toContain(`minimum size: ${sizeText(LAUNCHER, 'by')}`);
    expect(hints).toContain(`maximum size: ${sizeText(LAUNCHER, 'by')}`);
  });

  test('is titled with the product name', async () => {
    expect(await xprop(launcher, '_NET_WM_NAME')).toContain(`"${productName}"`);
  });

  test('has a 32-bit visual and the 128 x 128 program icon', async () => {
    const { stdout } = await exec('xwininfo', ['-id', launcher]);
    expect(stdout).toMatch(/Depth:\s+32/);
    expect(await xprop(launcher, '_NET_WM_ICON')).toMatch(/Icon \(128 x 128\)/);
  });

  test('shows the desktop through the transparent parts of the page', async () => {
    await screenshot('launcher-window');
    // The launcher's artwork leaves its outermost corner pixel clear; the compositor then shows
    // the desktop there, exactly as beside the window.
    const desktop = await screenPixel(200, 200);
    expect(await screenPixel(LAUNCHER_AT.x + 1, LAUNCHER_AT.y + 1)).toBe(desktop);
  });

  test('the process keeps running while the launcher is open', () => {
    expect(shell.child.exitCode).toBeNull();
  });
});
