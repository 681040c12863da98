// The launcher's banner carousel while the player has the launcher minimised: nothing moves
// while nobody can see it, and once the launcher is back the carousel goes on from the banner it
// showed, with its own rhythm: the next move 3000 ms after the launcher is seen again, not at once
// and not a burst of the moves it missed.
import { expectRhythmKept, litDot, recordCarousel } from '../support/carousel.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { LAUNCHER_LABEL } from '../support/launcher.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

journey('the carousel stands still while the launcher is minimised and resumes its rhythm when it is back', async ({ start, step }) => {
  const player = await start();
  const [launcher] = await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  await player.usePage(LAUNCHER_LABEL);
  const log = await recordCarousel(player);

  step('just after a move, minimise the launcher with its own button');
  await waitFor('a move of the carousel', async () => (await log()).moves.length > 0, { timeoutMs: 10_000 });
  await player.click({ css: '.tool .min' });
  await waitFor('the launcher to be minimised', () => x.isMinimized(launcher.id));
  await waitFor('the launcher\'s page to be hidden', async () => (await log()).visibility.some(([, state]) => state === 'hidden'));

  step('two autoplay periods and more later, bring it back');
  await sleep(7000);
  const dotBeforeRestore = litDot(await log());
  await x.activate(launcher.id);
  await waitFor('the launcher\'s page to be seen again', async () => (await log()).visibility.at(-1)?.[1] === 'visible');
  await sleep(4500);
  await expectRhythmKept(player, await log(), dotBeforeRestore);
});
