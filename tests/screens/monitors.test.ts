// Two monitors side by side (Xorg's dummy driver, support/desktop.ts): the primary 1366 x 768 on
// the left, a 1280 x 720 one on its right. The launcher opens on the monitor holding the pointer,
// not where the window manager would put it (openbox places new windows on the primary monitor);
// the game window opens on the launcher's monitor even when the pointer has left it, fitted to that
// monitor; when that monitor goes away the game window comes back wholly onto the remaining one,
// fitted again to it.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { GAME_SIZE, LAUNCHER_SIZE, signInAt, startLauncherRun, type LauncherRun, type Rect } from '../support/launcherOnScreen.ts';
import { xdotool, type Geometry, type WindowId } from '../support/x11.ts';
import { screenshot } from '../desktop/support/shell.ts';
import { startDesktop, type Desktop } from './support/desktop.ts';
import { colour, framedInside, gameWindow, inside, pageMapper, probe, zoomOf, type Probe } from './support/windows.ts';
import { GAME_PAGE_COLOUR } from '../support/launcherOnScreen.ts';

const LEFT: Rect = { x: 0, y: 0, width: 1366, height: 768 };
const RIGHT: Rect = { x: 1366, y: 0, width: 1280, height: 720 };
const GAME_PROBES: Probe[] = [
  { what: 'the game page\'s top-left corner', at: { x: 3, y: 3 }, radius: 0, looks: colour(GAME_PAGE_COLOUR) },
  { what: 'the game page\'s bottom-right corner', at: { x: GAME_SIZE.width - 4, y: GAME_SIZE.height - 4 }, radius: 0, looks: colour(GAME_PAGE_COLOUR) },
];

describe('on two monitors', () => {
  let desktop: Desktop;
  let run: LauncherRun;
  let game: { id: WindowId; client: Geometry };

  beforeAll(async () => {
    desktop = await startDesktop({ width: LEFT.width + RIGHT.width, height: LEFT.height, monitors: [LEFT, RIGHT] });
    // The player's pointer is on the right monitor when the program starts.
    await xdotool('mousemove', String(RIGHT.x + 300), String(RIGHT.y + 300));
    run = await startLauncherRun();
  });
  afterAll(async () => {
    await run?.dispose();
    await desktop?.stop();
  });

  test('the launcher opens centred on the monitor holding the pointer', async () => {
    const { launcher } = run;
    await screenshot('screens-two-monitors-launcher');
    expect(launcher).toEqual({
      x: RIGHT.x + Math.floor((RIGHT.width - LAUNCHER_SIZE.width) / 2),
      y: RIGHT.y + Math.floor((RIGHT.height - LAUNCHER_SIZE.height) / 2),
      ...LAUNCHER_SIZE,
    });
  });

  test('the game window opens on the launcher\'s monitor, where the pointer no longer is, fitted to it', async () => {
    await signInAt(pageMapper(run.launcher, 1), `two${Date.now().toString(36)}`);
    await xdotool('mousemove', String(LEFT.x + 300), String(LEFT.y + 300));
    game = await gameWindow(run.shell).catch(async (error: unknown) => {
      await screenshot('screens-two-monitors-no-game');
      throw error;
    });
    const { frame, client } = await framedInside(game.id, RIGHT, 'the game window on the right monitor');
    game.client = client;
    await screenshot('screens-two-monitors-game');
    expect(frame.width).toBe(RIGHT.width); // the largest that fits: 1440 + its frame is wider than the monitor
    await probe(GAME_PROBES, pageMapper(client, zoomOf(client, GAME_SIZE)));
  });

  test('the launcher\'s monitor goes away: the game window comes back wholly onto the other, fitted again to it', async () => {
    await desktop.removeMonitor(1);
    const before = game.client;
    const { frame, client } = await framedInside(game.id, LEFT, 'the game window on the left monitor', (now) => now.width !== before.width);
    await screenshot('screens-two-monitors-game-moved');
    expect(inside(LEFT, frame)).toBe(true);
    expect(frame.width === LEFT.width || frame.height === LEFT.height, `frame ${JSON.stringify(frame)} fitted to ${JSON.stringify(LEFT)}`).toBe(true);
    await probe(GAME_PROBES, pageMapper(client, zoomOf(client, GAME_SIZE)));
  });
});
