// Preact runs effects after the next frame, or 100 ms later when no frame comes. Effects queued by
// an update outside act() (a reply that settles after a test's last await) would then run from a
// timer that can outlive the test file's page, where `document` is gone, and fail the run. Each
// unit test file waits that long at its end, so they run while the page is still there.
import { afterAll } from 'vitest';

const PREACT_FRAME_TIMEOUT_MS = 100;

afterAll(() => new Promise((done) => setTimeout(done, PREACT_FRAME_TIMEOUT_MS + 50)));
