// The game window's close button on a Wayland desktop. There the window's frame is the title bar
// GTK draws itself, inside the window's surface; the player's click on its close button must ask
// first, as the desktop's frame does on X11: with a remembered session the exit window comes. The
// click needs a seat: weston's X11 back end (tools/test.sh runs this project with
// HXQD_WESTON_BACKEND=x11), against the local platform simulator (tests/support/isolated.sh).
import { describe, expect, test } from 'vitest';
import { useGamePage } from '../../support/game.ts';
import { signIn } from '../../support/launcher.ts';
import { waitFor } from '../../support/wait.ts';
import { windows as kinds } from '../../support/windowKinds.ts';
import { launcherWindow, useWaylandSuite } from '../support/program.ts';
import { screenshot, seatInput, toplevelsOf } from '../support/weston.ts';

// The part of its surface a client calls its window (xdg_surface.set_window_geometry): the frame
// without the shadow around it.
const WINDOW_GEOMETRY = /^xdg_surface@\d+\.set_window_geometry\((\d+), (\d+), (\d+), (\d+)\)$/;
const { gameWindow: GAME, exit: EXIT } = kinds;

describe('the game window on a Wayland desktop with a seat (weston, X11 back end)', () => {
  const suite = useWaylandSuite();

  test('its title bar\'s close button asks first: the exit window opens and the game window stays', async () => {
    const player = await suite.startPlayer();
    await launcherWindow(player);
    const pid = player.pid;
    const log = await suite.watchProtocol();
    await signIn(player, { username: `seat${Date.now().toString(36)}`, password: 'abc123def', remember: true });

    const [game] = await waitFor('the game window alone', async () => {
      const windows = await toplevelsOf(pid);
      return windows.length === 1 && windows[0].box.width > GAME.width ? windows : undefined;
    }, { timeoutMs: 30_000 });
    // The frame: the last window geometry wider than the page is the game window's.
    const [left, top, width, height] = log
      .requests(WINDOW_GEOMETRY)
      .map((request) => WINDOW_GEOMETRY.exec(request)!.slice(1, 5).map(Number))
      .filter(([, , w]) => w >= GAME.width)
      .at(-1)!;
    const titleBar = height - GAME.height;
    expect(titleBar).toBeGreaterThan(10);
    // The player sees the game before closing it.
    await useGamePage(player, suite.sim);
    await screenshot('seat-game-window');

    // GTK puts the close button at the right end of its title bar, a square as high as the bar.
    const button = { x: game.box.x + left + width - titleBar / 2, y: game.box.y + top + titleBar / 2 };
    await seatInput('mousemove', '--sync', String(Math.round(button.x)), String(Math.round(button.y)), 'click', '1');
    let last: unknown;
    const exit = await waitFor('the exit window', async () => {
      const windows = await toplevelsOf(pid);
      last = windows.map((t) => t.box);
      return windows.find((t) => t.box.width === EXIT.width && t.box.height === EXIT.height);
    }, { timeoutMs: 20_000 }).catch((error: Error) => {
      throw new Error(
        `${error.message}; clicked at ${JSON.stringify(button)} in ${JSON.stringify(game.box)}; windows now ${JSON.stringify(last)}; ${log.pointerSummary()}`,
      );
    });
    expect(exit.opaque).toBe(false);
    expect((await toplevelsOf(pid)).map((t) => t.box)).toContainEqual(game.box);
    await screenshot('seat-exit-window');
  });
});
