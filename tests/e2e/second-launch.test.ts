// Starting the program again while it runs: the new process hands over to the running one and
// ends with 0; the running one brings its launcher or game window forward, but does not restore
// a minimized launcher.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import { launchAgain } from '../support/program.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

journey('second launch: launcher open, launcher minimized, game window open', async ({ start, step, profile }) => {
  const player = await start();
  const [launcher] = await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  const other = await x.openOtherWindow();
  try {
    const focusElsewhere = async () => {
      await x.activate(other.id);
      await waitFor('the other window to have the focus', async () => (await x.activeWindow()) === other.id);
    };

    step('launcher open, another window in front; second launch with extra arguments');
    await focusElsewhere();
    const withArguments = await launchAgain(profile, ['--extra', 'a|b', 'üñí']);
    expect(withArguments.status).toBe(0);
    await waitFor('the launcher to have the focus', async () => (await x.activeWindow()) === launcher.id);
    expect((await player.waitForWindowSizes([sizeOf(windows.launcher)]))[0].id).toBe(launcher.id);

    step('launcher minimized; second launch');
    await player.usePage(LAUNCHER_LABEL);
    await player.click({ css: '.tool .min' });
    await waitFor('the launcher to be minimized', () => x.isMinimized(launcher.id));
    await focusElsewhere();
    const whileMinimized = await launchAgain(profile);
    expect(whileMinimized.status).toBe(0);
    await sleep(1000);
    expect(await x.isMinimized(launcher.id)).toBe(true);
    expect(await x.activeWindow()).toBe(other.id);
    expect(player.run.exitStatus()).toBeUndefined();

    step('restore the launcher, sign in, game window open; second launch');
    await x.activate(launcher.id);
    await signIn(player, { username: 'twice2026', password: 'abc123def' });
    const [gameWindow] = await player.waitForWindowSizes([sizeOf(windows.gameWindow)]);
    await focusElsewhere();
    const whilePlaying = await launchAgain(profile);
    expect(whilePlaying.status).toBe(0);
    await waitFor('the game window to have the focus', async () => (await x.activeWindow()) === gameWindow.id);
    expect((await player.waitForWindowSizes([sizeOf(windows.gameWindow)]))[0].id).toBe(gameWindow.id);
  } finally {
    other.stop();
  }
});
