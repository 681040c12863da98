// A minimised launcher on a Wayland desktop, brought back by the player. No Wayland compositor
// tells a client that its window is minimised or restored, so the shell itself must know: from
// its own minimise request until the window has the keyboard focus again. Here the player brings
// the launcher back with weston's window switcher (Super+Tab), which needs a seat: weston's X11
// back end (tools/test.sh runs this project with HXQD_WESTON_BACKEND=x11). The launcher's page
// follows: hidden while minimised, its carousel standing still, and seen again when it is back,
// the carousel going on with its own rhythm.
import { describe, expect, test } from 'vitest';
import { expectRhythmKept, litDot, recordCarousel } from '../../support/carousel.ts';
import { sleep, waitFor } from '../../support/wait.ts';
import { launcherWindow, useWaylandSuite, windowOperation } from '../support/program.ts';
import { pixels, screenshot, seatInput, toplevelsOf } from '../support/weston.ts';

// A point of the frame picture's gold top edge, from the launcher's top-left corner (as in ../windows.test.ts).
const FRAME_TOP_EDGE = { x: 200, y: 60 };

describe('a minimised launcher on a Wayland desktop with a seat (weston, X11 back end)', () => {
  // The platform simulator gives the launcher its banners: the carousel plays.
  const suite = useWaylandSuite();

  test('counts as minimised until the player brings it back; its page is hidden meanwhile', async () => {
    // The seat's pointer away from the launcher: the carousel pauses under it.
    await seatInput('mousemove', '0', '0');
    const player = await suite.startPlayer();
    const launcher = await launcherWindow(player);
    const pid = player.pid;
    const log = await recordCarousel(player);

    // Just after a move of the carousel, the player minimises the launcher with its own button.
    await waitFor('a move of the carousel', async () => (await log()).moves.length > 0, { timeoutMs: 10_000 });
    await player.click({ css: '.tool img.min' });
    await waitFor('the launcher to leave the desktop', async () => (await toplevelsOf(pid)).length === 0);
    expect(await windowOperation(player, 'window.isMinimized')).toBe(true);
    // Its page counts as hidden too, as on a desktop that reports a minimised window, so that it
    // does no work nobody would see.
    await waitFor('the launcher\'s page to count as hidden', async () => (await log()).visibility.at(-1)?.[1] === 'hidden');

    // Two autoplay periods and more later, weston's switcher: Super held, Tab pressed; letting go
    // of Super brings the chosen window back.
    await sleep(7000);
    const dotBeforeRestore = litDot(await log());
    await seatInput('key', 'super+Tab');
    const [back] = await waitFor('the launcher back on the desktop', async () => {
      const windows = await toplevelsOf(pid);
      return windows.length > 0 ? windows : undefined;
    });
    expect(back.box).toEqual(launcher.box);
    // Its artwork is on the screen again, the frame's gold top edge where it was.
    const edge = { x: back.box.x + FRAME_TOP_EDGE.x, y: back.box.y + FRAME_TOP_EDGE.y };
    await waitFor('the launcher\'s artwork on the screen', async () => {
      const [r, g, b] = (await pixels(await screenshot('minimise-restored'), [edge]))[0].split(',').map(Number);
      return r > 150 && r > g && g > b;
    }, { timeoutMs: 10_000, intervalMs: 500 });
    await waitFor('the shell to count the launcher as shown', async () => (await windowOperation(player, 'window.isMinimized')) === false);
    await waitFor('the launcher\'s page to be seen again', async () => (await log()).visibility.at(-1)?.[1] === 'visible');
    await sleep(4500);
    await expectRhythmKept(player, await log(), dotBeforeRestore);
  }, 120_000);
});
