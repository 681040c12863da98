// How smoothly the launcher's carousel slides: the page's own frame callbacks
// (requestAnimationFrame) with every banner slide's position at each, over one autoplay period,
// read through WebDriver: how many frames moved the pictures and the longest time between two.
import type { Player } from '../../tests/support/player.ts';

export interface SlideFrames {
  /** Frames in which the pictures moved during one slide. */
  frames: number;
  /** From the last still frame before the slide to the first still frame after it, in ms. */
  durationMs: number;
  /**
   * The longest time during the slide without a move on screen, in ms: between two frames that
   * moved the pictures (and from the slide's start to its first move).
   */
  longestGapMs: number;
}

/** One frame: its time and the horizontal position of every slide (each moves on its own). */
export type FrameSample = [time: number, positions: number[]];

// Samples every frame for a little more than one autoplay period (3000 ms), so one slide is in it.
const RECORD_FRAMES = `
  const done = arguments[arguments.length - 1];
  const slides = [...document.querySelectorAll('.banner_slide')];
  const samples = [];
  const end = performance.now() + 3400;
  const frame = (time) => {
    samples.push([time, slides.map((slide) => new DOMMatrixReadOnly(getComputedStyle(slide).transform).m41)]);
    if (time < end) requestAnimationFrame(frame); else done(samples);
  };
  requestAnimationFrame(frame);`;

/** Moves within this time of each other belong to one slide (autoplay moves are 3000 ms apart). */
const SAME_SLIDE_MS = 250;

/** Whether a picture went left from one frame to the next (the jump back after a slide goes right). */
function movedLeft(before: number[], after: number[]): boolean {
  return after.some((x, k) => x < before[k]);
}

/**
 * The first whole forward slide in the samples, from its last still frame to its first still
 * frame after its last move. Frames in which nothing moved may come in between (a transition that
 * moves on fewer frames than the display draws). A slide already under way when recording began
 * does not count, nor does one still under way when it ended.
 */
export function firstSlide(samples: FrameSample[]): SlideFrames | undefined {
  const moves: number[] = [];
  for (let i = 1; i < samples.length; i++) if (movedLeft(samples[i - 1][1], samples[i][1])) moves.push(i);
  let first = 0;
  while (first < moves.length) {
    let last = first;
    while (last + 1 < moves.length && samples[moves[last + 1]][0] - samples[moves[last]][0] < SAME_SLIDE_MS) last++;
    const startIndex = moves[first] - 1;
    const stillAfter = moves[last] + 1;
    const whole = startIndex > 0 && !movedLeft(samples[startIndex - 1][1], samples[startIndex][1]) && stillAfter < samples.length;
    if (whole) {
      const times = [samples[startIndex][0], ...moves.slice(first, last + 1).map((i) => samples[i][0])];
      const gaps = times.slice(1).map((time, k) => time - times[k]);
      return {
        frames: last - first + 1,
        durationMs: samples[stillAfter][0] - samples[startIndex][0],
        longestGapMs: Math.max(...gaps),
      };
    }
    first = last + 1;
  }
  return undefined;
}

/** Records one slide of the launcher's carousel; the pointer must be off the carousel. */
export async function recordSlide(player: Player): Promise<SlideFrames> {
  for (let attempt = 0; attempt < 3; attempt++) {
    const samples = await player.session.executeAsync<FrameSample[]>(RECORD_FRAMES);
    const slide = firstSlide(samples);
    if (slide) return slide;
  }
  throw new Error('the carousel did not slide in three autoplay periods');
}
