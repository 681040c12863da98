// The launcher's banner carousel as a player sees it over a time its window was out of sight:
// every change of the lit dot (the banner on show) and of the page's visibility, with the page's
// own clock, and what must hold of them: nothing moves while the page is hidden, and once it is
// seen again the carousel goes on from the banner it showed with its own rhythm (the next move
// 3000 ms after, not at once and not a burst of the moves it missed).
import { expect } from 'vitest';
import type { Player } from './player.ts';
import { waitFor } from './wait.ts';

/** Page times (performance.now()) of each change of the lit dot and of the page's visibility. */
export interface CarouselLog {
  moves: [number, number][];
  visibility: [number, string][];
}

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

/**
 * Starts recording in the launcher's page (the player's current page), once its carousel has its
 * banners; returns the reader of what was recorded so far.
 */
export async function recordCarousel(player: Player): Promise<() => Promise<CarouselLog>> {
  await waitFor('the carousel with its banners', () =>
    player.session.execute<boolean>('return document.querySelectorAll(".banner_slide img").length > 1'),
  );
  await player.session.execute(RECORD);
  return () => player.session.execute<CarouselLog>('return window.carouselLog');
}

/** The banner the carousel shows now (its lit dot), as the last recorded move left it. */
export function litDot(log: CarouselLog): number {
  return log.moves.at(-1)![1];
}

/**
 * What must hold after a time out of sight: the page went hidden and came back, the carousel made
 * no move in between, and exactly one move in the 4.5 s after it was seen again (the caller waited
 * that long), about 3000 ms after, to the banner after `dotBeforeShown`.
 */
export async function expectRhythmKept(player: Player, log: CarouselLog, dotBeforeShown: number): Promise<void> {
  const hidden = log.visibility.find(([, state]) => state === 'hidden');
  expect(hidden, `visibility changes: ${JSON.stringify(log.visibility)}`).toBeDefined();
  expect(log.visibility.at(-1)?.[1]).toBe('visible');
  const hiddenAt = hidden![0];
  const shownAt = log.visibility.at(-1)![0];
  // Not one move while the page could not be seen.
  expect(log.moves.filter(([time]) => time > hiddenAt && time < shownAt)).toEqual([]);
  // Once seen again: one move, about 3000 ms after (the page's clock; a loaded machine may be
  // late, never early), to the banner after the one it showed.
  const after = log.moves.filter(([time]) => time >= shownAt);
  expect(after.length, `moves after the launcher was back: ${JSON.stringify(after.map(([t, i]) => [Math.round(t - shownAt), i]))}`).toBe(1);
  const [[movedAt, dot]] = after;
  expect(movedAt - shownAt).toBeGreaterThanOrEqual(2950);
  expect(movedAt - shownAt).toBeLessThan(4000);
  const banners = await player.session.execute<number>('return document.querySelectorAll(".banner_dot").length');
  expect(dot).toBe((dotBeforeShown + 1) % banners);
}
