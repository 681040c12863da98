// Preact runs effects after the next frame (a frame, or a short timer when none comes). Effects
// queued by an update outside act() (a reply that settles after a test's last await) would then
// run from a timer that can outlive the test file's page, where `document` is gone, and fail the
// run. Preact lets `options.requestAnimationFrame` schedule that run: this one schedules it as
// Preact does and keeps it in `pending`, and each unit test file ends once nothing is pending, so
// the effects run while the page is still there. A run scheduled on a test's fake timers is left to
// those timers, as Preact's own would be: they may be gone by then, and it would never come.
import { options } from 'preact';
import { afterAll, vi } from 'vitest';

/** Preact's own fallback when no frame comes. */
const FRAME_FALLBACK_MS = 35;
const pending = new Set<Promise<void>>();

options.requestAnimationFrame = (flush) => {
  const run = new Promise<void>((done) => {
    const afterFrame = () => {
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      setTimeout(() => {
        try {
          flush();
        } finally {
          done();
        }
      });
    };
    const timer = setTimeout(afterFrame, FRAME_FALLBACK_MS);
    const frame = requestAnimationFrame(afterFrame);
  });
  if (vi.isFakeTimers()) return;
  pending.add(run);
  void run.then(() => pending.delete(run));
};

/** One turn of the event loop: the updates that effects start (and their own effects) get queued. */
const turn = () => new Promise((done) => setTimeout(done));

afterAll(async () => {
  await turn();
  while (pending.size > 0) {
    await Promise.all(pending);
    await turn();
  }
});
