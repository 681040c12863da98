// A check run in a game page that no driver reaches (the game window's isolated game page runs in
// a web context of its own; the bare reference has no driver at all): the simulator hands the
// page the check, the page posts what it found to REPORT_PATH as it loads, and this reads it from
// the simulator's request log.
import type { Simulator } from '../../tools/platform-sim/client.ts';
import { REPORT_PATH } from '../../tools/platform-sim/pages/game-report.ts';
import { stop } from './processes.ts';
import type { Started } from './starts.ts';

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/**
 * Hands the game page `check` (the body of an async function), starts a program that shows the
 * game page, waits for the page's report and stops the program. Resolves to what the check
 * returned; rejects with the page's error, or when the program ends or the report does not come.
 */
export async function gameReport(sim: Simulator, check: string, start: () => Promise<Started>, timeoutMs = 180_000): Promise<unknown> {
  await sim.setGameReport(check);
  try {
    const since = Math.max(0, ...(await sim.requests()).map((r) => r.seq));
    const { child } = await start();
    try {
      const deadline = Date.now() + timeoutMs;
      while (Date.now() < deadline) {
        const [posted] = await sim.requests({ host: 'web', method: 'POST', path: REPORT_PATH, since });
        if (posted) {
          const body = posted.body as { value?: unknown; error?: string };
          if (body.error !== undefined) throw new Error(`the game page's check failed: ${body.error}`);
          return body.value;
        }
        if (child.exitCode !== null || child.signalCode !== null) {
          throw new Error(`the program ended (${child.exitCode ?? child.signalCode}) before the game page reported`);
        }
        await sleep(100);
      }
      throw new Error(`the game page did not report within ${timeoutMs / 1000} s`);
    } finally {
      await stop(child);
    }
  } finally {
    await sim.setGameReport(null);
  }
}
