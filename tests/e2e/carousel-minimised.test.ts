// The launcher's banner carousel while the player has the launcher minimised: nothing moves
// while nobody can see it, and once the launcher is back the carousel goes on from the banner it
// showed, with its own rhythm: the next move 3000 ms after the launcher is seen again, not at once
// and not a burst of the moves it missed.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { LAUNCHER_LABEL } from '../support/launcher.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';

useSimulator();

/** Page times (performance.now()) of each change of the lit dot and of the page's visibility. */
interface CarouselLog {
  moves: [number, number][];
  visibility: [number, string][];
}

// Records in the launcher's page every change of the lit dot (the banner on show) and of the
// page's visibility, with the page's own clock.
const RECORD = `
  const dots = document.querySelector('.banner_dots');
  const lit = () => [...dots.children].findIndex((dot) => dot.classList.contains('banner_dot_active'));
  const log = { moves: [], visibility: [] };
  let last = lit();
  new MutationObserver(() => {
    const now = lit();
    if (now !== last) log.moves.push([performance.now(), now]);
    last = now;
  }).observe(dots, { subtree: true, attributes: true, attributeFilter: ['class'] });
  document.addEventListener('visibilitychange', () => log.visibility.push([performance.now(), document.visibilityState]));
  window.carouselLog = log;`;

journey('the carousel stands still while the launcher is minimised and resumes its rhythm when it is back', async ({ start, step }) => {
  const player = await start();
  const [launcher] = await player.waitForWindowSizes([[900, 700]]);
  await player.usePage(LAUNCHER_LABEL);
  await waitFor('the carousel with its banners', () =>
    player.session.execute<boolean>('return document.querySelectorAll(".banner_slide img").length > 1'),
  );
  await player.session.execute(RECORD);
  const log = () => player.session.execute<CarouselLog>('return window.carouselLog');

  step('just after a move, minimise the launcher with its own button');
  await waitFor('a move of the carousel', async () => (await log()).moves.length > 0, { timeoutMs: 10_000 });
  await player.click({ css: '.tool .min' });
  await waitFor('the launcher to be minimised', () => x.isMinimized(launcher.id));
  await waitFor('the launcher\'s page to be hidden', async () => (await log()).visibility.some(([, state]) => state === 'hidden'));

  step('two autoplay periods and more later, bring it back');
  await sleep(7000);
  const dotBeforeRestore = (await log()).moves.at(-1)![1];
  await x.activate(launcher.id);
  await waitFor('the launcher\'s page to be seen again', async () => (await log()).visibility.at(-1)?.[1] === 'visible');
  await sleep(4500);

  const { moves, visibility } = await log();
  const hiddenAt = visibility.find(([, state]) => state === 'hidden')![0];
  const shownAt = visibility.at(-1)![0];
  // Not one move while the page could not be seen.
  expect(moves.filter(([time]) => time > hiddenAt && time < shownAt)).toEqual([]);
  // Once seen again: exactly one move in the next 4.5 s, about 3000 ms after, to the banner after
  // the one it showed (the pages's clock; a loaded machine may be late, never early).
  const after = moves.filter(([time]) => time >= shownAt);
  expect(after.length, `moves after the launcher was back: ${JSON.stringify(after.map(([t, i]) => [Math.round(t - shownAt), i]))}`).toBe(1);
  const [[movedAt, dot]] = after;
  expect(movedAt - shownAt).toBeGreaterThanOrEqual(2950);
  expect(movedAt - shownAt).toBeLessThan(4000);
  const banners = await player.session.execute<number>('return document.querySelectorAll(".banner_dot").length');
  expect(dot).toBe((dotBeforeRestore + 1) % banners);
});
