// The windows on small screens with a panel (openbox, a dock reserving space), from one table of
// screens: the launcher, the game window (with its frame) and the exit window lie wholly inside the
// work area, shrunk uniformly with their pages zoomed by the same factor (pixel probes at the
// pages' layout points, scaled), and still work at the scaled places: the sign-in form, the exit
// window's buttons, the launcher's close picture. While the game window is open the panel grows:
// the window comes back wholly into the smaller area, fitted again. 1920 x 1080 is the control:
// nothing changes there until the panel grows. GDK_SCALE=2 on 2560 x 1440 counts its logical
// 1280 x 720. One desktop and one simulator per screen; each test starts the program afresh with the
// panel back at its first place, and signs in itself when it needs the game window.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import {
  FRAME_TOP_EDGE,
  GAME_PAGE_COLOUR,
  GAME_SIZE,
  LAUNCHER_SIZE,
  EXIT_SIZE,
  signInAt,
  startLauncherPlatform,
  type LauncherPlatform,
  type LauncherStart,
  type Rect,
} from '../support/launcherOnScreen.ts';
import { waitFor } from '../support/wait.ts';
import { clickAt, clickFrameCloseButton, windowsOfProcess, type Geometry, type WindowId } from '../support/x11.ts';
import { exitWithin, screenshot } from '../desktop/support/shell.ts';
import { startDesktop, type Desktop, type DesktopSpec, type PanelSpec } from './support/desktop.ts';
import { colour, exitWindow, framedInside, gameWindow, gold, inside, pageMapper, probe, red, sky, white, zoomOf, type Probe } from './support/windows.ts';

// The launcher's page: the frame's band, its four corner gems, the close picture's white cross at
// its centre and its red face below the cross.
const LAUNCHER_PROBES: Probe[] = [
  { what: 'the frame\'s gold band', at: FRAME_TOP_EDGE, radius: 0, looks: gold },
  { what: 'the frame\'s top-left gem', at: { x: 31.5, y: 63.5 }, radius: 2, looks: red },
  { what: 'the frame\'s top-right gem', at: { x: 867.5, y: 63.5 }, radius: 2, looks: red },
  { what: 'the frame\'s bottom-left gem', at: { x: 31.5, y: 642.5 }, radius: 2, looks: red },
  { what: 'the frame\'s bottom-right gem', at: { x: 867.5, y: 642.5 }, radius: 2, looks: red },
  { what: 'the close picture\'s cross', at: { x: 780, y: 65 }, radius: 1, looks: white },
  { what: 'the close picture\'s face', at: { x: 780, y: 76 }, radius: 1, looks: red },
];
const LAUNCHER_CLOSE = { x: 780, y: 65 };
const GAME_PROBES: Probe[] = [
  { what: 'the game page\'s top-left corner', at: { x: 3, y: 3 }, radius: 0, looks: colour(GAME_PAGE_COLOUR) },
  { what: 'the game page\'s bottom-right corner', at: { x: GAME_SIZE.width - 4, y: GAME_SIZE.height - 4 }, radius: 0, looks: colour(GAME_PAGE_COLOUR) },
];
const EXIT_PROBES: Probe[] = [{ what: 'the exit banner\'s sky', at: { x: 300, y: 20 }, radius: 0, looks: sky }];
const EXIT_CANCEL = { x: 299, y: 273 };
const EXIT_CONFIRM = { x: 160, y: 273 };
/** The height (logical pixels) of the work area once the panel has grown: the game window must shrink on every screen. */
const GROWN_AREA_HEIGHT = 600;

interface Screen extends DesktopSpec {
  name: string;
  panel: PanelSpec;
  /** GDK_SCALE of the program; the screen and the panel are in physical pixels. */
  scale: number;
  /** The control: the launcher and the game window fit unchanged. */
  fits: boolean;
}

const SCREENS: Screen[] = [
  { name: '1366 x 768, 32 px bottom panel', width: 1366, height: 768, panel: { edge: 'bottom', thickness: 32 }, scale: 1, fits: false },
  { name: '1280 x 720, 32 px top panel', width: 1280, height: 720, panel: { edge: 'top', thickness: 32 }, scale: 1, fits: false },
  { name: '1280 x 800, 24 px bottom panel', width: 1280, height: 800, panel: { edge: 'bottom', thickness: 24 }, scale: 1, fits: false },
  { name: '1920 x 1080, 32 px bottom panel (control)', width: 1920, height: 1080, panel: { edge: 'bottom', thickness: 32 }, scale: 1, fits: true },
  { name: '2560 x 1440 at scale 2, 64 px top panel', width: 2560, height: 1440, panel: { edge: 'top', thickness: 64 }, scale: 2, fits: false },
];

describe.each(SCREENS)('on a $name screen', (screen) => {
  const { scale } = screen;
  const tag = `screens-${screen.width}x${screen.height}`;
  let desktop: Desktop;
  let platform: LauncherPlatform;
  let run: LauncherStart | undefined;
  let area: Rect;
  const designed = (size: { width: number; height: number }) => ({ width: size.width * scale, height: size.height * scale });

  beforeAll(async () => {
    desktop = await startDesktop(screen);
    platform = await startLauncherPlatform({ scale });
  });
  afterAll(async () => {
    await platform?.dispose();
    await desktop?.stop();
  });

  beforeEach(async () => {
    // The panel where the screen puts it, whatever a test before did to it.
    area = await desktop.workArea();
    const top = screen.panel.edge === 'top' ? screen.panel.thickness : 0;
    if (area.y !== top || area.height !== screen.height - screen.panel.thickness) {
      area = await desktop.movePanel(screen.panel.edge, screen.panel.thickness);
    }
    run = await platform.start();
  });
  afterEach(async () => {
    await run?.shell.stop();
    run = undefined;
  });

  /**
   * Signs in at the scaled form with a new remembered account, once the launcher's page is drawn (keys
   * typed into a page still loading go nowhere); the game window once its frame lies in the work area
   * and the game page covers it (the window closed before then does not ask in the exit window).
   */
  async function openGame(): Promise<{ id: WindowId; frame: Geometry; client: Geometry }> {
    const toScreen = pageMapper(run!.launcher, zoomOf(run!.launcher, LAUNCHER_SIZE));
    await probe(LAUNCHER_PROBES, toScreen, 60_000);
    await signInAt(toScreen, `fit${Date.now().toString(36)}`, { remember: true });
    const game = await gameWindow(run!.shell).catch(async (error: unknown) => {
      await screenshot(`${tag}-no-game`);
      throw error;
    });
    const { frame, client } = await framedInside(game.id, area, 'the game window');
    await probe(GAME_PROBES, pageMapper(client, zoomOf(client, GAME_SIZE))).catch(async (error: unknown) => {
      await screenshot(`${tag}-game`);
      throw error;
    });
    return { id: game.id, frame, client };
  }

  test('the launcher lies wholly in the work area, its whole page scaled by one factor', async () => {
    const { launcher } = run!;
    expect(inside(area, launcher), `launcher ${JSON.stringify(launcher)} in ${JSON.stringify(area)}`).toBe(true);
    const zoom = zoomOf(launcher, designed(LAUNCHER_SIZE));
    if (screen.fits) {
      // Exactly as before: its size, and GTK's centring in the work area.
      const { width, height } = LAUNCHER_SIZE;
      expect(launcher).toEqual({ x: area.x + Math.floor((area.width - width) / 2), y: area.y + Math.floor((area.height - height) / 2), width, height });
    } else if (LAUNCHER_SIZE.width * scale <= area.width && LAUNCHER_SIZE.height * scale <= area.height) {
      expect([launcher.width, launcher.height]).toEqual([LAUNCHER_SIZE.width * scale, LAUNCHER_SIZE.height * scale]);
    } else {
      // The frameless launcher is held by the work area's height: as tall as it, the width in proportion.
      expect(launcher.height).toBe(area.height);
      expect(zoom).toBeLessThan(1);
      expect(Math.abs(launcher.width - LAUNCHER_SIZE.width * scale * zoom)).toBeLessThanOrEqual(1);
    }
    await probe(LAUNCHER_PROBES, pageMapper(launcher, zoom * scale), 60_000).finally(() => screenshot(`${tag}-launcher`));
  });

  test('signs in at the scaled form; the game window with its frame lies in the work area, the game page over all of it', async () => {
    const { frame, client } = await openGame();
    expect(frame.y).toBeLessThan(client.y); // it has its title bar
    if (screen.fits) {
      expect([client.width, client.height]).toEqual([GAME_SIZE.width, GAME_SIZE.height]);
    } else {
      // The largest that fits: its frame as wide or as high as the area.
      expect(client.width).toBeLessThan(GAME_SIZE.width * scale);
      expect(frame.width === area.width || frame.height === area.height, `frame ${JSON.stringify(frame)} in ${JSON.stringify(area)}`).toBe(true);
    }
    await screenshot(`${tag}-game`);
  });

  test('a panel growing while the game window is open: the window comes back wholly into the smaller area, fitted again', async () => {
    const game = await openGame();
    area = await desktop.movePanel(screen.panel.edge, screen.height - GROWN_AREA_HEIGHT * scale);
    const before = game.client;
    const { client } = await framedInside(game.id, area, 'the game window in the smaller area', (now) => now.width < before.width);
    expect(Math.abs(client.width / client.height - GAME_SIZE.width / GAME_SIZE.height)).toBeLessThan(0.01);
    await probe(GAME_PROBES, pageMapper(client, zoomOf(client, GAME_SIZE))).finally(() => screenshot(`${tag}-game-refitted`));
  });

  test('the exit window lies in the work area; its scaled buttons cancel and confirm', async () => {
    const game = await openGame();
    const shell = run!.shell;
    const open = async () => {
      await clickFrameCloseButton(game.id);
      const exit = await exitWindow(shell, scale);
      expect(inside(area, exit.client), `exit window ${JSON.stringify(exit.client)} in ${JSON.stringify(area)}`).toBe(true);
      const toScreen = pageMapper(exit.client, zoomOf(exit.client, EXIT_SIZE));
      await probe(EXIT_PROBES, toScreen).finally(() => screenshot(`${tag}-exit`));
      return toScreen;
    };
    const cancel = (await open())(EXIT_CANCEL);
    await clickAt(cancel.x, cancel.y);
    await waitFor('the exit window to go', async () => ((await windowsOfProcess(shell.pid)).length === 1 ? true : undefined));
    const confirm = (await open())(EXIT_CONFIRM);
    await clickAt(confirm.x, confirm.y);
    expect((await exitWithin(shell, 15_000)).code).toBe(0);
  });

  test('the launcher\'s close picture, at its scaled place, ends the program', async () => {
    const { shell, launcher } = run!;
    const toScreen = pageMapper(launcher, zoomOf(launcher, LAUNCHER_SIZE));
    await probe(LAUNCHER_PROBES.filter((p) => p.what.includes('close')), toScreen, 60_000);
    const close = toScreen(LAUNCHER_CLOSE);
    await clickAt(close.x, close.y);
    expect((await exitWithin(shell, 15_000)).code).toBe(0);
  });
});
