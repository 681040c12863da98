// A minimised launcher on a Wayland desktop, brought back by the player. No Wayland compositor
// tells a client that its window is minimised or restored, so the shell itself must know: from
// its own minimise request until the window has the keyboard focus again. Here the player brings
// the launcher back with weston's window switcher (Super+Tab), which needs a seat: weston's X11
// back end (tools/test.sh runs this project with HXQD_WESTON_BACKEND=x11).
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import type { Player } from '../../support/player.ts';
import type { Profile } from '../../support/program.ts';
import { waitFor } from '../../support/wait.ts';
import { launcherWindow, startPlayer, waylandProfile, windowOperation } from '../support/program.ts';
import { requireWayland, seatInput, toplevelsOf } from '../support/weston.ts';

describe('a minimised launcher on a Wayland desktop with a seat (weston, X11 back end)', () => {
  let profile: Profile | undefined;
  let player: Player | undefined;

  beforeEach(() => {
    requireWayland();
  });
  afterEach(async () => {
    await player?.run.stop();
    await profile?.remove();
    [player, profile] = [undefined, undefined];
  });

  test('counts as minimised until the player brings it back', async () => {
    profile = waylandProfile();
    player = await startPlayer(profile);
    const launcher = await launcherWindow(player);
    const pid = player.pid;

    await player.click({ css: '.tool img.min' });
    await waitFor('the launcher to leave the desktop', async () => (await toplevelsOf(pid)).length === 0);
    expect(await windowOperation(player, 'window.isMinimized')).toBe(true);

    // weston's switcher: Super held, Tab pressed; letting go of Super brings the chosen window back.
    await seatInput('key', 'super+Tab');
    const [back] = await waitFor('the launcher back on the desktop', async () => {
      const windows = await toplevelsOf(pid);
      return windows.length > 0 ? windows : undefined;
    });
    expect(back.box).toEqual(launcher.box);
    await waitFor('the shell to count the launcher as shown', async () => (await windowOperation(player!, 'window.isMinimized')) === false);
  });
});
