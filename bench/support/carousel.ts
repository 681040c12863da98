// How smoothly the launcher's carousel slides: the page's own frame callbacks
// (requestAnimationFrame) with the banner track's position at each, over one autoplay period,
// read through WebDriver. A smooth slide moves on every frame of its 500 ms at the display's rate.
import type { Player } from '../../tests/e2e/support/player.ts';

export interface SlideFrames {
  /** Frames in which the track moved during one slide. */
  frames: number;
  /** From the last still frame before the slide to the first still frame after it, in ms. */
  durationMs: number;
  /** The longest time between two frames within the slide, in ms. */
  longestGapMs: number;
}

// Samples every frame for a little more than one autoplay period (3000 ms), so one slide is in it.
const RECORD_FRAMES = `
  const done = arguments[arguments.length - 1];
  const track = document.querySelector('.banner_track');
  const samples = [];
  const end = performance.now() + 3400;
  const frame = (time) => {
    samples.push([time, new DOMMatrixReadOnly(getComputedStyle(track).transform).m41]);
    if (time < end) requestAnimationFrame(frame); else done(samples);
  };
  requestAnimationFrame(frame);`;

/**
 * The first whole forward slide in the samples (the track moves left), from its last still frame
 * to its first still frame after. A slide already under way when recording began does not count;
 * nor does the jump back after the wrap, which moves right.
 */
export function firstSlide(samples: [number, number][]): SlideFrames | undefined {
  let start = -1;
  for (let i = 1; i < samples.length; i++) {
    const moved = samples[i][1] < samples[i - 1][1];
    if (moved && start < 0) start = i - 1;
    if (!moved && start >= 0) {
      if (start > 0) {
        const slide = samples.slice(start, i + 1);
        const gaps = slide.slice(1).map(([time], k) => time - slide[k][0]);
        return { frames: i - 1 - start, durationMs: slide.at(-1)![0] - slide[0][0], longestGapMs: Math.max(...gaps) };
      }
      start = -1;
    }
  }
  return undefined;
}

/** Records one slide of the launcher's carousel; the pointer must be off the carousel. */
export async function recordSlide(player: Player): Promise<SlideFrames> {
  for (let attempt = 0; attempt < 3; attempt++) {
    const samples = await player.session.executeAsync<[number, number][]>(RECORD_FRAMES);
    const slide = firstSlide(samples);
    if (slide) return slide;
  }
  throw new Error('the carousel did not slide in three autoplay periods');
}
