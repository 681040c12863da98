import { describe, expect, it } from 'vitest';
import { firstSlide, type FrameSample } from './carousel.ts';

/**
 * Frames every `frameMs` from time 0, each given as the position of the slide coming in (the one
 * going out is at that minus 330, the third waits at 330).
 */
function frames(frameMs: number, positions: number[]): FrameSample[] {
  return positions.map((p, i) => [i * frameMs, [p - 330, p, 330]]);
}

describe('firstSlide', () => {
  it.each([
    {
      what: 'a slide moving on every frame at 60 Hz',
      samples: frames(16, [330, 330, 300, 240, 160, 90, 40, 10, 0, 0, 0]),
      slide: { frames: 7, durationMs: 128, longestGapMs: 16 },
    },
    {
      what: 'a slide moving on every other frame: the held frames are no moves but do not end it',
      samples: frames(16, [330, 330, 280, 280, 160, 160, 60, 60, 0, 0, 0]),
      slide: { frames: 4, durationMs: 128, longestGapMs: 32 },
    },
    {
      what: 'a stall in the middle is the longest gap',
      samples: frames(16, [330, 330, 280, 200, 200, 200, 200, 200, 100, 0, 0]),
      slide: { frames: 4, durationMs: 144, longestGapMs: 80 },
    },
    {
      what: 'the jump back after a slide is no move to the left and ends nothing',
      samples: [
        ...frames(16, [330, 330, 200, 0]),
        // the slide that went out goes back to wait on the right; nothing else moves
        [64, [330, 0, 330]],
        [80, [330, 0, 330]],
      ] as FrameSample[],
      slide: { frames: 2, durationMs: 48, longestGapMs: 16 },
    },
  ])('$what', ({ samples, slide }) => {
    expect(firstSlide(samples)).toEqual(slide);
  });

  it.each([
    { what: 'a slide under way when recording began', samples: frames(16, [200, 100, 0, 0, 0]) },
    { what: 'a slide still under way when recording ended', samples: frames(16, [330, 330, 200, 100]) },
    { what: 'no slide at all', samples: frames(16, [0, 0, 0, 0]) },
  ])('counts no slide for $what', ({ samples }) => {
    expect(firstSlide(samples)).toBeUndefined();
  });

  it('takes the first whole slide when the recording began inside another', () => {
    const samples = [
      ...frames(16, [200, 100, 0, 0]),
      ...frames(16, [330, 330, 200, 0, 0]).map(([time, positions]): FrameSample => [time + 1000, positions]),
    ];
    expect(firstSlide(samples)).toEqual({ frames: 2, durationMs: 48, longestGapMs: 16 });
  });
});
