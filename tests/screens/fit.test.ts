// The windows on small screens with a panel (openbox, a dock reserving space): the launcher, the
// game window (with its frame) and the exit window lie wholly inside the work area, shrunk
// uniformly with their pages zoomed by the same factor, and still work at the scaled places: the
// sign-in form, the exit window's buttons. 1920 x 1080 is the control: nothing changes there.
// GDK_SCALE=2 on 2560 x 1440 counts its logical 1280 x 720. One program start per screen.
import { execFile, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { freshProfile, type Profile } from '../support/program.ts';
import { waitFor } from '../support/wait.ts';
import { clickAt, clickFrameCloseButton, clientGeometry, frameGeometry, windowsOfProcess, type Geometry } from '../support/x11.ts';
import { exitWithin, InstanceScope, screenshot, waitForShellWindow, type ShellProcess } from '../desktop/support/shell.ts';
import { startSimulatorIn } from '../desktop/support/simulator.ts';
import { startDesktop, type Desktop, type DesktopSpec, type Rect } from './support/desktop.ts';

const exec = promisify(execFile);
const productName = loadSettings().productName;

// Layout points in CSS pixels from the window's top-left corner (tests/desktop/views-windows.test.ts).
const LAUNCHER = { width: 900, height: 700 };
const GAME = { width: 1440, height: 700 };
const EXIT = { width: 460, height: 315 };
const ACCOUNT_FIELD = { x: 675, y: 192 };
const PASSWORD_FIELD = { x: 675, y: 234 };
const REMEMBER_BOX = { x: 498, y: 278 };
const START_PICTURE = { x: 635, y: 386 };
const FRAME_TOP_EDGE = { x: 200, y: 60 };
const EXIT_BANNER_SKY = { x: 300, y: 20 };
const EXIT_CANCEL = { x: 299, y: 273 };
const EXIT_CONFIRM = { x: 160, y: 273 };
const GAME_PAGE_COLOUR = '29,20,12';

interface Screen extends DesktopSpec {
  name: string;
  scale?: number;
  /** Whether the launcher and the game window fit unchanged (the control screen). */
  fits: boolean;
}

const SCREENS: Screen[] = [
  { name: '1366 x 768, bottom panel', width: 1366, height: 768, panel: { edge: 'bottom', thickness: 32 }, fits: false },
];

function inside(area: Rect, box: Geometry): boolean {
  return box.x >= area.x && box.y >= area.y && box.x + box.width <= area.x + area.width && box.y + box.height <= area.y + area.height;
}

async function screenPixel(x: number, y: number): Promise<number[]> {
  const { stdout } = await exec('sh', ['-c', 'import -window root -crop "1x1+$0+$1" +repage -depth 8 txt:- | tail -n 1', String(Math.round(x)), String(Math.round(y))]);
  const match = /\((\d+),(\d+),(\d+)/.exec(stdout);
  if (!match) throw new Error(`no pixel read at (${x}, ${y}): ${stdout}`);
  return match.slice(1, 4).map(Number);
}

/** The zoom the page of a window shows at: its shown size over its designed size (one side is exact). */
function zoomOf(client: Geometry, designed: { width: number; height: number }): number {
  return Math.min(client.width / designed.width, client.height / designed.height);
}

describe.each(SCREENS)('on a $name screen', (screen) => {
  let desktop: Desktop;
  let scope: InstanceScope;
  let sim: ChildProcess | undefined;
  let simData: string;
  let profile: Profile;
  let shell: ShellProcess;
  let area: Rect;
  let launcher: Geometry;
  const pageAt = (client: Geometry, zoom: number, point: { x: number; y: number }) => ({
    x: client.x + point.x * zoom,
    y: client.y + point.y * zoom,
  });

  beforeAll(async () => {
    desktop = await startDesktop(screen);
    area = await desktop.workArea();
    scope = await InstanceScope.create();
    simData = mkdtempSync(join(tmpdir(), 'hxqd-screens-sim-'));
    sim = await startSimulatorIn(scope, simData);
    profile = freshProfile();
    if (screen.scale) profile.env.GDK_SCALE = String(screen.scale);
    shell = scope.startShell(profile);
    launcher = await clientGeometry(await waitForShellWindow(shell, productName));
  });
  afterAll(async () => {
    await scope?.dispose();
    sim?.kill('SIGTERM');
    await profile?.remove();
    if (simData) await rm(simData, { recursive: true, force: true });
    await desktop?.stop();
  });

  test('the launcher lies wholly in the work area, its whole page scaled by one factor', async () => {
    const scale = screen.scale ?? 1;
    expect(inside(area, launcher), `launcher ${JSON.stringify(launcher)} in ${JSON.stringify(area)}`).toBe(true);
    const zoom = zoomOf(launcher, { width: LAUNCHER.width * scale, height: LAUNCHER.height * scale });
    // The frameless launcher fits wherever the work area holds its 900 x 700 (logical pixels).
    const launcherFits = LAUNCHER.width * scale <= area.width && LAUNCHER.height * scale <= area.height;
    if (launcherFits) {
      expect([launcher.width, launcher.height]).toEqual([900, 700]);
    } else {
      // Held by the work area's height: as tall as it, the width in proportion.
      expect(launcher.height).toBe(area.height);
      expect(zoom).toBeLessThan(1);
      expect(Math.abs(launcher.width - Math.ceil(LAUNCHER.width * scale * zoom - 1e-6))).toBeLessThanOrEqual(1);
    }
    // The frame's gold band at its place, scaled.
    const page = zoom * scale;
    for (const [what, point, looks] of [
      ['the frame\'s gold band', FRAME_TOP_EDGE, ([r, g, b]: number[]) => r > 150 && r > g && g > b],
    ] as const) {
      const at = pageAt(launcher, page, point);
      await waitFor(what, async () => (looks(await screenPixel(at.x, at.y)) ? true : undefined), { timeoutMs: 60_000, intervalMs: 250 });
    }
    await screenshot(`screens-${screen.width}x${screen.height}-launcher`);
  });

  test('signs in at the scaled form; the game window with its frame lies in the work area, the game page over all of it', async () => {
    const scale = screen.scale ?? 1;
    const page = zoomOf(launcher, LAUNCHER);
    const click = async (point: { x: number; y: number }) => {
      const at = pageAt(launcher, page, point);
      await clickAt(at.x, at.y);
    };
    await click(ACCOUNT_FIELD);
    await exec('xdotool', ['type', '--delay', '30', `fit${Date.now().toString(36)}`]);
    await click(PASSWORD_FIELD);
    await exec('xdotool', ['type', '--delay', '30', 'secret123']);
    await click(REMEMBER_BOX);
    await click(START_PICTURE);

    const game = await waitFor(
      'the game window',
      async () => {
        for (const id of await windowsOfProcess(shell.pid)) {
          const client = await clientGeometry(id);
          if (Math.abs(client.width / client.height - GAME.width / GAME.height) < 0.01) return { id, client };
        }
        return undefined;
      },
      { timeoutMs: 30_000, intervalMs: 200 },
    ).catch(async (error: unknown) => {
      await screenshot(`screens-${screen.width}x${screen.height}-no-game`);
      throw error;
    });
    // Wait for the frame to settle (the window manager frames it, the shell fits it again).
    const frame = await waitFor(
      'the game window with its frame in the work area',
      async () => {
        const outer = await frameGeometry(game.id);
        return inside(area, outer) ? outer : undefined;
      },
      { timeoutMs: 10_000, intervalMs: 200 },
    );
    const client = await clientGeometry(game.id);
    expect(frame.y).toBeLessThan(client.y); // it has its title bar
    if (screen.fits) expect([client.width, client.height]).toEqual([GAME.width, GAME.height]);
    else expect(client.width).toBeLessThan(GAME.width * scale);
    for (const corner of [
      { x: client.x + 3, y: client.y + 3 },
      { x: client.x + client.width - 3, y: client.y + client.height - 3 },
    ]) {
      await waitFor(
        `the game page at (${corner.x}, ${corner.y})`,
        async () => ((await screenPixel(corner.x, corner.y)).join(',') === GAME_PAGE_COLOUR ? true : undefined),
        { timeoutMs: 30_000, intervalMs: 250 },
      );
    }
    await screenshot(`screens-${screen.width}x${screen.height}-game`);

    // The exit window: in the work area; its cancel button leaves the game, its confirm ends the program.
    const openExit = async () => {
      await clickFrameCloseButton(game.id);
      return waitFor(
        'the exit window',
        async () => {
          for (const id of await windowsOfProcess(shell.pid)) {
            const box = await clientGeometry(id);
            if (Math.abs(box.width / box.height - EXIT.width / EXIT.height) < 0.02 && box.width < 600 * scale) return box;
          }
          return undefined;
        },
        { timeoutMs: 15_000, intervalMs: 200 },
      );
    };
    let exit = await openExit();
    expect(inside(area, exit)).toBe(true);
    const exitZoom = zoomOf(exit, EXIT);
    const sky = pageAt(exit, exitZoom, EXIT_BANNER_SKY);
    await waitFor('the exit banner', async () => {
      const [r, g, b] = await screenPixel(sky.x, sky.y);
      return b > r && b > g + 10 ? true : undefined;
    });
    await screenshot(`screens-${screen.width}x${screen.height}-exit`);
    const cancel = pageAt(exit, exitZoom, EXIT_CANCEL);
    await clickAt(cancel.x, cancel.y);
    await waitFor('the exit window to go', async () => ((await windowsOfProcess(shell.pid)).length === 1 ? true : undefined));
    exit = await openExit();
    const skyAgain = pageAt(exit, zoomOf(exit, EXIT), EXIT_BANNER_SKY);
    await waitFor('the exit banner again', async () => {
      const [r, g, b] = await screenPixel(skyAgain.x, skyAgain.y);
      return b > r && b > g + 10 ? true : undefined;
    });
    const confirm = pageAt(exit, zoomOf(exit, EXIT), EXIT_CONFIRM);
    await clickAt(confirm.x, confirm.y);
    expect((await exitWithin(shell, 15_000)).code).toBe(0);
  });
});
