// The three views in the real shell on a private X desktop, against the local platform simulator
// (both inside one network namespace): pictures of the launcher, its error toast, the game window
// with its child webview and the exit window into test-artifacts/desktop/; the launcher moved by
// dragging its framed background; the child webview following the game window's size. The
// player's clicks and keys come from xdotool at the launcher's fixed layout (at its declared size), which
// the browser tests measure element by element.
// The program is build/hxqd (or $HXQD_BINARY) and must embed the real front end, as the default
// tools/build.sh build does. Each test starts the program afresh (its own profile, the launcher
// where it first appears) and signs in itself when it needs the game window, so a test run again
// on its own sees what it saw the first time.
import { execFile, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { freshProfile, type Profile } from '../support/program.ts';
import { sizeOf, windows, type WindowKind } from '../support/windowKinds.ts';
import { sleep, waitFor } from '../support/wait.ts';
import { clickAt, clickFrameCloseButton, clientGeometry, requireDisplay, windowsOfProcess, type Geometry, type WindowId } from '../support/x11.ts';
import { InstanceScope, screenPixel, screenshot, waitForShellWindow, windowSized, type ShellProcess } from './support/shell.ts';
import { startSimulatorIn } from './support/simulator.ts';

const exec = promisify(execFile);
const productName = loadSettings().productName;

/** Where a window of the kind starts: centred on the 1920 x 1080 test desktop. */
function centred(kind: WindowKind): { x: number; y: number } {
  return { x: Math.floor((1920 - kind.width) / 2), y: Math.floor((1080 - kind.height) / 2) };
}

// Launcher layout (CSS pixels from the window's top-left corner); the window starts centred.
const LAUNCHER_AT = centred(windows.launcher);
const FRAME_LEFT_SIDE = { x: 40, y: 350 };
const ACCOUNT_FIELD = { x: 675, y: 192 };
const PASSWORD_FIELD = { x: 675, y: 234 };
const REMEMBER_BOX = { x: 498, y: 278 };
const POLICY_BOX = { x: 498, y: 307 };
const TOAST_LEFT_PADDING = { x: 384, y: 27 };
const START_PICTURE = { x: 635, y: 386 };
const FRAME_TOP_EDGE = { x: 200, y: 60 };
// The simulator's game page paints its body in this colour.
const GAME_PAGE_COLOUR = '29,20,12';

function parseRgb(text: string): number[] {
  return text.split(',').map(Number);
}

async function clickLauncher(point: { x: number; y: number }): Promise<void> {
  await clickAt(LAUNCHER_AT.x + point.x, LAUNCHER_AT.y + point.y);
}

async function typeText(text: string): Promise<void> {
  await exec('xdotool', ['type', '--delay', '30', text]);
}

describe('views in the real shell', () => {
  let scope: InstanceScope;
  let sim: ChildProcess | undefined;
  let simData: string;
  let profile: Profile | undefined;
  let shell: ShellProcess | undefined;
  let launcher: WindowId;

  // The simulator serves every test; each test makes an account of its own.
  beforeAll(async () => {
    requireDisplay();
    scope = await InstanceScope.create();
    simData = mkdtempSync(join(tmpdir(), 'hxqd-views-sim-'));
    sim = await startSimulatorIn(scope, simData);
  });
  afterAll(async () => {
    await scope?.dispose();
    sim?.kill('SIGTERM');
    if (simData) await rm(simData, { recursive: true, force: true });
  });

  beforeEach(async () => {
    profile = freshProfile();
    shell = scope.startShell(profile);
    launcher = await waitForShellWindow(shell, productName);
  });
  afterEach(async () => {
    await shell?.stop();
    await profile?.remove();
    shell = undefined;
    profile = undefined;
  });

  /** Waits for the frame's gold band, which appears once the launcher's page and its pictures are in. */
  async function launcherDrawn(): Promise<void> {
    await waitFor(
      'the launcher artwork',
      async () => {
        const [r, g, b] = parseRgb(await screenPixel(LAUNCHER_AT.x + FRAME_TOP_EDGE.x, LAUNCHER_AT.y + FRAME_TOP_EDGE.y));
        return r > 150 && r > g && g > b ? true : undefined;
      },
      { timeoutMs: 20_000, intervalMs: 250 },
    );
  }

  /** Signs in with a new remembered account and waits for the game page to cover the game window. */
  async function signInToGame(): Promise<{ id: WindowId; client: Geometry }> {
    await launcherDrawn();
    await clickLauncher(ACCOUNT_FIELD);
    await typeText(`view${Date.now().toString(36)}`);
    await clickLauncher(PASSWORD_FIELD);
    await typeText('secret123');
    await clickLauncher(REMEMBER_BOX);
    await clickLauncher(START_PICTURE);

    const game = await windowSized(shell!, ...sizeOf(windows.gameWindow));
    const corner = { x: game.client.x + game.client.width - 3, y: game.client.y + game.client.height - 3 };
    await waitFor(
      'the game page in the child webview',
      async () => ((await screenPixel(corner.x, corner.y)) === GAME_PAGE_COLOUR ? true : undefined),
      { timeoutMs: 20_000, intervalMs: 250 },
    );
    return game;
  }

  test('draws the launcher: framed background, panels and start picture', async () => {
    await launcherDrawn();
    await sleep(1500); // banners and news from the simulator
    await screenshot('views-launcher');
  });

  test('moves the launcher when its framed background is dragged', async () => {
    await launcherDrawn();
    const from = { x: LAUNCHER_AT.x + FRAME_LEFT_SIDE.x, y: LAUNCHER_AT.y + FRAME_LEFT_SIDE.y };
    await exec('xdotool', ['mousemove', '--sync', String(from.x), String(from.y), 'mousedown', '1']);
    await sleep(200);
    for (const step of [1, 2, 3, 4]) {
      await exec('xdotool', ['mousemove', '--sync', String(from.x + 30 * step), String(from.y + 15 * step)]);
      await sleep(50);
    }
    await exec('xdotool', ['mouseup', '1']);
    const moved = await waitFor(
      'the launcher to follow the pointer',
      async () => {
        const client = await clientGeometry(launcher);
        return client.x !== LAUNCHER_AT.x || client.y !== LAUNCHER_AT.y ? client : undefined;
      },
      { timeoutMs: 5000, intervalMs: 100 },
    );
    expect([moved.x - LAUNCHER_AT.x, moved.y - LAUNCHER_AT.y]).toEqual([120, 60]);
  });

  test('shows the error toast when start is pressed with the agreement box cleared', async () => {
    await launcherDrawn();
    await clickLauncher(POLICY_BOX);
    await clickLauncher(START_PICTURE);
    await waitFor(
      'the error toast',
      async () => {
        const [r, g] = parseRgb(await screenPixel(LAUNCHER_AT.x + TOAST_LEFT_PADDING.x, LAUNCHER_AT.y + TOAST_LEFT_PADDING.y));
        return r > 180 && g < 120 ? true : undefined;
      },
      { timeoutMs: 5000, intervalMs: 100 },
    );
    await screenshot('views-launcher-toast');
  });

  test('signs in from the launcher and shows the game page over the whole game window', async () => {
    await signInToGame();
    await screenshot('views-game-window');
  });

  test('gives the child webview the game window\'s new size after a resize', async () => {
    const game = await signInToGame();
    // The game window is made not resizable (its size hints pin its declared size); lifting the hints
    // lets the window manager carry out a resize as it would for a resizable window.
    await exec('xprop', ['-id', game.id, '-remove', 'WM_NORMAL_HINTS']);
    await exec('xdotool', ['windowsize', game.id, '1600', '860']);
    const resized = await waitFor(
      'the game window at 1600 x 860',
      async () => {
        const client = await clientGeometry(game.id);
        return client.width === 1600 && client.height === 860 ? client : undefined;
      },
      { timeoutMs: 10_000, intervalMs: 200 },
    );
    // Without the set-size the child webview would stay at the declared size and leave the page's own
    // background along the right and bottom edges.
    const corner = { x: resized.x + resized.width - 3, y: resized.y + resized.height - 3 };
    await waitFor(
      'the game page to reach the new corner',
      async () => ((await screenPixel(corner.x, corner.y)) === GAME_PAGE_COLOUR ? true : undefined),
      { timeoutMs: 10_000, intervalMs: 250 },
    );
    await screenshot('views-game-window-resized');
  });

  test('asks in the exit window when the game window is closed with a remembered session', async () => {
    const game = await signInToGame();
    await clickFrameCloseButton(game.id);
    const exit = await windowSized(shell!, ...sizeOf(windows.exit));
    expect({ x: exit.client.x, y: exit.client.y }).toEqual(centred(windows.exit));
    // The banner's sky, not the card's grey, once the page and its picture are in.
    await waitFor(
      'the exit banner',
      async () => {
        const [r, g, b] = parseRgb(await screenPixel(exit.client.x + 300, exit.client.y + 20));
        return b > r && b > g + 10 ? true : undefined;
      },
      { timeoutMs: 15_000, intervalMs: 250 },
    );
    await screenshot('views-exit-window');
    expect(await windowsOfProcess(shell!.pid)).toContain(game.id);
  });
});
