// The game window on a small Wayland output: headless weston with one 1280 x 720 output
// (tools/test.sh runs this project with HXQD_WESTON_SIZE=1280x720). The compositor's output is the
// monitor's usable area there: the game window, with the title bar GTK draws, is shrunk to fit it
// and its page zoomed, so that the page still lays out at its declared size and the game sees that size.
import { describe, expect, test } from 'vitest';
import { gameView, useGamePage } from '../../support/game.ts';
import { GAME_LABEL, signIn } from '../../support/launcher.ts';
import { waitFor } from '../../support/wait.ts';
import { boxOf, sizeText, windows as kinds } from '../../support/windowKinds.ts';
import { launcherWindow, useWaylandSuite } from '../support/program.ts';
import { pixels, screenshot, toplevelsOf, type Box } from '../support/weston.ts';

const OUTPUT = { width: 1280, height: 720 };
const GAME_PAGE_COLOUR = '29,20,12';
const { launcher: LAUNCHER, gameWindow: GAME } = kinds;

function onOutput(box: Box): boolean {
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= OUTPUT.width && box.y + box.height <= OUTPUT.height;
}

describe('on a small Wayland output (weston, headless, 1280 x 720)', () => {
  const suite = useWaylandSuite();

  test(`the game window's surface fits the output, its page zoomed and still laid out at ${sizeText(GAME)}`, async () => {
    expect(process.env.HXQD_WESTON_SIZE, 'run through tools/with-wayland.sh with HXQD_WESTON_SIZE=1280x720').toBe(`${OUTPUT.width}x${OUTPUT.height}`);
    const player = await suite.startPlayer();
    const launcher = await launcherWindow(player);
    expect(launcher.box).toMatchObject(boxOf(LAUNCHER)); // it fits: unchanged
    await signIn(player, { username: `sm${Date.now().toString(36)}`, password: 'abc123def' });

    const [game] = await waitFor('the game window alone', async () => {
      const windows = await toplevelsOf(player.pid);
      return windows.length === 1 && windows[0].box.width !== LAUNCHER.width ? windows : undefined;
    }, { timeoutMs: 30_000 });
    const box = await waitFor('the game window on the output', async () => {
      const [now] = await toplevelsOf(player.pid);
      return now && onOutput(now.box) ? now.box : undefined;
    }, { timeoutMs: 10_000 }).catch(async (error: Error) => {
      await screenshot('small-output-game');
      throw new Error(`${error.message}: ${JSON.stringify(game.box)} on a ${OUTPUT.width} x ${OUTPUT.height} output`);
    });
    expect(box.width).toBeLessThan(GAME.width);

    await player.usePage(GAME_LABEL);
    expect(await player.session.execute('return [innerWidth, innerHeight]')).toEqual([GAME.width, GAME.height]);
    await useGamePage(player, suite.sim);
    expect(await gameView(player)).toMatchObject(boxOf(GAME));
    // The game page reaches the window's bottom corners (the title bar is at the top; the surface's
    // outer 30 px or so are GTK's shadow round the window).
    const corners = [
      { x: box.x + 40, y: box.y + box.height - 40 },
      { x: box.x + box.width - 40, y: box.y + box.height - 40 },
    ];
    await waitFor('the game page in the window\'s bottom corners', async () => {
      const seen = await pixels(await screenshot('small-output-game'), corners);
      return seen.every((pixel) => pixel === GAME_PAGE_COLOUR);
    }, { timeoutMs: 30_000, intervalMs: 500 });
  });
});
