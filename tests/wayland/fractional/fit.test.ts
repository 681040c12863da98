// The windows on a Wayland output with a fractional scale: sway, headless, one 1920 x 1080 output
// (tools/test.sh runs this project through tools/with-sway.sh; each case sets the output's scale).
// What the program fits a window into is the output's logical size, the physical mode divided by
// the scale: 1280 x 720 at 1.5, where the game window (wider than that at its declared size) is
// shrunk and its page zoomed; 1536 x 864 at 1.25, where it fits and stays exactly as declared. The
// launcher fits both. sway tells clients the scale rounded up (2) and shrinks their pictures itself.
//
// sway offers to draw windows' frames (KDE's server-decoration protocol). The frameless launcher
// and exit window tell it that they draw their own: sway draws nothing round them ("csd"), and their
// measure is exactly the window. The game window, decorated, leaves its frame (title bar and
// borders) to sway, and no Wayland client learns that frame's size: what the program fits, and what
// these tests measure, is the client's window (sway's window_rect); sway's frame round it is left out.
import { beforeEach, describe, expect, test } from 'vitest';
import { GAME_TITLE, gameView, useGamePage } from '../../support/game.ts';
import { GAME_LABEL, signIn } from '../../support/launcher.ts';
import { waitFor } from '../../support/wait.ts';
import { boxOf, windows } from '../../support/windowKinds.ts';
import { useWaylandSuite, windowOperation } from '../support/program.ts';
import { requireSway, screenshot, setOutputScale, settledWindow, windowsOf, type Output, type SwayWindow } from '../support/sway.ts';
import { pixels, type Box } from '../support/weston.ts';

const GAME_PAGE_COLOUR = '29,20,12';
const { launcher: LAUNCHER, gameWindow: GAME, exit: EXIT } = windows;

function inside(area: Box, box: Box): boolean {
  return box.x >= area.x && box.y >= area.y && box.x + box.width <= area.x + area.width && box.y + box.height <= area.y + area.height;
}

/** A frameless window as sway shows it: nothing of sway's round it, all of it on the output (its top edge too). */
function expectFrameless(window: SwayWindow, output: Output): void {
  expect({ border: window.border, outer: window.outer }).toEqual({ border: 'csd', outer: window.box });
  expect(inside(output.box, window.outer)).toBe(true);
}

const cases = [
  { scale: 1.5, logical: { width: 1280, height: 720 }, gameFits: false },
  { scale: 1.25, logical: { width: 1536, height: 864 }, gameFits: true },
];

describe('on a Wayland output with a fractional scale (sway, headless, 1920 x 1080)', () => {
  const suite = useWaylandSuite();
  beforeEach(() => requireSway());

  test.each(cases)('at scale $scale (logical $logical.width x $logical.height) the launcher and the exit window are unchanged and the game window fits the output', async ({ scale, logical, gameFits }) => {
    const output: Output = await setOutputScale(scale);
    expect(output.mode).toEqual({ width: 1920, height: 1080 });
    expect(output.box).toEqual({ x: 0, y: 0, ...logical });

    const player = await suite.startPlayer();
    const launcher = await settledWindow('the launcher\'s window', player.pid, (w) => w.box.width > 0);
    expect(launcher.box).toMatchObject(boxOf(LAUNCHER)); // it fits: unchanged
    expectFrameless(launcher, output);
    // Remembered: a close request then asks in the exit window rather than ending the program.
    await signIn(player, { username: `fr${Date.now().toString(36)}`, password: 'abc123def', remember: true });

    // The program turns the launcher's window into the game window (same title): it is the game
    // window once its size is no longer the launcher's.
    await waitFor('the game window alone', async () => {
      const found = await windowsOf(player.pid);
      return found.length === 1 && found[0].title === GAME_TITLE && found[0].box.width !== LAUNCHER.width;
    }, { timeoutMs: 30_000 });
    const game = await settledWindow('the game window', player.pid, (w) => w.title === GAME_TITLE);
    if (!inside(output.box, game.box)) {
      await screenshot(`fractional-${scale}-game`);
      throw new Error(`the game window ${JSON.stringify(game.box)} is not wholly on the ${logical.width} x ${logical.height} output`);
    }
    expect(game.border).toBe('normal'); // sway's title bar and borders, as ever
    const { box } = game;
    if (gameFits) {
      // Left exactly as declared (sway draws the title bar: the client's window is the content).
      expect(box).toMatchObject(boxOf(GAME));
    } else {
      expect(box.width).toBeLessThan(GAME.width);
      // Shrunk no further than the logical size calls for: the tighter side, the width, takes the
      // output's less at most a frame. Measured in the scale sway tells clients (2: an area of
      // 960 x 540), it would be far smaller.
      expect(box.width).toBeGreaterThan(logical.width - 60);
    }

    await player.usePage(GAME_LABEL);
    expect(await player.session.execute('return [innerWidth, innerHeight]')).toEqual([GAME.width, GAME.height]);
    await useGamePage(player, suite.sim);
    expect(await gameView(player)).toMatchObject(boxOf(GAME));

    // The game page reaches the window's bottom corners. The picture is in physical pixels: the
    // output's logical points times its scale.
    const corners = [
      { x: Math.round((box.x + 12) * scale), y: Math.round((box.y + box.height - 12) * scale) },
      { x: Math.round((box.x + box.width - 12) * scale), y: Math.round((box.y + box.height - 12) * scale) },
    ];
    await waitFor('the game page in the window\'s bottom corners', async () => {
      const seen = await pixels(await screenshot(`fractional-${scale}-game`), corners);
      return seen.every((pixel) => pixel === GAME_PAGE_COLOUR);
    }, { timeoutMs: 30_000, intervalMs: 500 });

    // A close request (from the page: headless sway has no pointer) opens the exit window, which
    // fits either output unchanged.
    await player.usePage(GAME_LABEL);
    expect(await windowOperation(player, 'window.close')).toBeNull();
    const exit = await settledWindow('the exit window', player.pid, (w) => w.box.width > 0 && JSON.stringify(w.box) !== JSON.stringify(box), 20_000);
    expect(exit.box).toMatchObject(boxOf(EXIT));
    expectFrameless(exit, output);
  });

  test('the launcher showing a remote page gets sway\'s frame, to be moved and closed with', async () => {
    const output = await setOutputScale(1.5);
    const player = await suite.startPlayer();
    const frameless = await settledWindow('the launcher\'s window', player.pid, (w) => w.box.width > 0);
    expectFrameless(frameless, output);

    // A flagged account is sent to the portal, whose page the launcher's window then shows.
    const username = `frr${Date.now().toString(36)}`;
    await suite.sim.markRisky(username);
    await signIn(player, { username, password: 'abc123def' });
    await (await player.findText('去验证', 'notice-actions')).click();
    await player.usePageWhere('the portal page in the launcher', (page) => page.url.startsWith(`${suite.sim.urls.portal}/`));
    const framed = await settledWindow('the launcher framed by sway', player.pid, (w) => w.border !== 'csd');
    expect(framed.border).toBe('normal');
    expect(framed.box.y - framed.outer.y).toBeGreaterThan(20); // sway's title bar above the window
    // The window keeps its size. (sway keeps the frame's outer size when a shown window changes
    // hands and counts the window smaller by the frame; the window, fixed in size, stays as it was.)
    expect(await player.session.execute('return [innerWidth, innerHeight]')).toEqual([LAUNCHER.width, LAUNCHER.height]);
  });
});
