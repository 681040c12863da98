import { describe, expect, it } from 'vitest';
import { ease, frameSteppedEasing } from './frameSteppedEasing';

/** The stops of a `linear()` easing as [progress, position in %] pairs (the leading 0 apart). */
function stopsOf(easing: string): [number, number][] {
  const inner = /^linear\((.*)\)$/.exec(easing)![1].split(', ');
  expect(inner[0]).toBe('0');
  return inner.slice(1).map((stop) => {
    const [progress, position] = stop.split(' ');
    return [Number(progress), Number(position.replace('%', ''))];
  });
}

/** The positions the easing holds, one per frame, in pixels of the travel. */
function heldPixels(easing: string, travelPx: number): number[] {
  const stops = stopsOf(easing);
  const held: number[] = [];
  for (let i = 0; i < stops.length; i += 2) {
    // Each position is held from one frame's start to its end: two stops with the same progress.
    expect(stops[i + 1][0]).toBe(stops[i][0]);
    held.push(stops[i][0] * travelPx);
  }
  return held;
}

describe('ease', () => {
  it.each([
    // Reference values of CSS "ease", cubic-bezier(0.25, 0.1, 0.25, 1).
    [0, 0],
    [0.1, 0.0948],
    [0.25, 0.4085],
    [0.5, 0.8024],
    [0.75, 0.9605],
    [1, 1],
  ])('at %f is %f', (x, y) => {
    expect(ease(x)).toBeCloseTo(y, 3);
  });
});

describe('frameSteppedEasing', () => {
  it.each([
    // duration, travel, frames per second, frames held
    [500, 330, 30, 15],
    [300, 8, 30, 9],
    [500, 330, 60, 30],
    [10, 330, 30, 1],
  ])('%i ms over %i px at %i frames a second holds %i positions', (durationMs, travelPx, fps, frames) => {
    const easing = frameSteppedEasing(durationMs, travelPx, fps);
    const held = heldPixels(easing, travelPx);
    expect(held).toHaveLength(frames);
    // Back to back from 0 % to 100 %, each position taking over a quarter frame before its frame.
    const positions = stopsOf(easing).map(([, position]) => position);
    expect(positions[0]).toBe(0);
    expect(positions.at(-1)).toBe(100);
    for (let k = 0; k + 1 < frames; k++) {
      expect(positions[2 * k + 1]).toBeCloseTo((100 * (k + 0.75)) / frames, 3);
      expect(positions[2 * k + 2]).toBe(positions[2 * k + 1]);
    }
    // Whole pixels, never going back, ending where the transition ends.
    for (const px of held) expect(px).toBeCloseTo(Math.round(px), 3);
    for (let k = 1; k < frames; k++) expect(held[k]).toBeGreaterThanOrEqual(held[k - 1]);
    expect(held.at(-1)).toBeCloseTo(travelPx, 6);
    // On the "ease" curve at each frame's end.
    held.forEach((px, k) => expect(Math.abs(px - travelPx * ease((k + 1) / frames))).toBeLessThanOrEqual(0.5 + 1e-6));
  });

  it('moves on the first frame of a slide and halves the repaints of a 60 Hz display', () => {
    const held = heldPixels(frameSteppedEasing(500, 330), 330);
    expect(held[0]).toBeGreaterThan(0);
    expect(held).toHaveLength(15);
  });

  it.each([
    // display frames of a 60 Hz display a little early or late: each shows the position meant for it
    [-4],
    [0],
    [4],
  ])('a 60 Hz frame %i ms off its time still shows its own position', (jitterMs) => {
    const stops = stopsOf(frameSteppedEasing(500, 330));
    const at = (ms: number) => {
      const percent = (100 * ms) / 500;
      let value = 0;
      for (const [progress, position] of stops) if (position <= percent) value = progress;
      return Math.round(value * 330);
    };
    const held = heldPixels(frameSteppedEasing(500, 330), 330);
    // Frame 2m (from the transition's start) is the one meant for position m + 1.
    for (let m = 1; m < 15; m++) expect(at((2 * m * 1000) / 60 + jitterMs)).toBe(Math.round(held[m]));
    for (let m = 1; m < 15; m++) expect(at(((2 * m - 1) * 1000) / 60 + jitterMs)).toBe(Math.round(held[m - 1]));
  });
});
