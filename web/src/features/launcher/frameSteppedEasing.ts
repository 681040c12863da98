// CSS easing for the carousel's transitions: the "ease" curve, sampled at a fixed frame rate and
// at whole pixels. The launcher's page is drawn without compositing, where every frame that
// changes the picture costs a repaint carried over to the program in a fresh shared buffer, and
// that cost hardly depends on the size of what changed. A transition moved on every display frame
// (60 a second) is what kept the idle launcher busy; with this easing it moves on every other one,
// along the same curve, and each position is a whole pixel (no resampled pictures in between).

/** CSS "ease": cubic-bezier(0.25, 0.1, 0.25, 1). */
const EASE = { x1: 0.25, y1: 0.1, x2: 0.25, y2: 1 } as const;

function bezierCoordinate(t: number, p1: number, p2: number): number {
  const u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

/** The "ease" curve's progress at time fraction `x` (0 to 1). */
export function ease(x: number): number {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // The curve's x is increasing in t: find t by bisection, to well below a pixel.
  let low = 0;
  let high = 1;
  for (let i = 0; i < 40; i++) {
    const mid = (low + high) / 2;
    if (bezierCoordinate(mid, EASE.x1, EASE.x2) < x) low = mid;
    else high = mid;
  }
  return bezierCoordinate((low + high) / 2, EASE.y1, EASE.y2);
}

const round = (value: number, digits: number) => Number(value.toFixed(digits));

/**
 * Where, within one frame step, the next position takes over: a quarter step before the display
 * frame it is meant for. A frame on time then falls well inside its step, and one that comes a few
 * milliseconds early or late still shows the position meant for it (with the change exactly on
 * the frame, such jitter alone would hold a position for a frame more and the next for a frame less).
 */
const LEAD = 0.25;

/**
 * A CSS `linear()` easing for a transition of `durationMs` over `travelPx` pixels: it holds each
 * position for one frame of `framesPerSecond`, starting with the first frame's position at once
 * and reaching the end on the last frame, each position on the "ease" curve at that frame's end,
 * rounded to a whole pixel of the travel.
 */
export function frameSteppedEasing(durationMs: number, travelPx: number, framesPerSecond = 30): string {
  const frames = Math.max(1, Math.round((durationMs * framesPerSecond) / 1000));
  const stops = ['0'];
  for (let k = 0; k < frames; k++) {
    const progress = round(Math.round(travelPx * ease((k + 1) / frames)) / travelPx, 6);
    const from = k === 0 ? 0 : (k - LEAD) / frames;
    const to = k === frames - 1 ? 1 : (k + 1 - LEAD) / frames;
    stops.push(`${progress} ${round(100 * from, 4)}%`, `${progress} ${round(100 * to, 4)}%`);
  }
  return `linear(${stops.join(', ')})`;
}
