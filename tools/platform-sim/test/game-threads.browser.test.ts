// The stand-in game's threaded WebAssembly in a real browser: served cross-origin isolated, the
// page gets SharedArrayBuffer and its Emscripten module sums on four pthreads to the sum the page
// works out in plain JavaScript; served without isolation, the module cannot start and the call
// says why. The module is fetched on the first call only, and kept.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchChromium } from '../../../tests/browser/support/chromium';
import { startSimulator, type Simulator } from '../client';
import { THREADS_GAME_FILES, THREADS_GAME_PATH, type ThreadsRun } from '../pages/game-threads';
import { SIM_TEST_PORT_OFFSET } from './support';


let sim: Simulator;
let browser: Browser;

beforeAll(async () => {
  sim = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET });
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
});

async function openGamePage(): Promise<Page> {
  const page = await browser.newPage();
  await page.goto(`${sim.urls.web}/gamerun?userid=1&sessionid=s1`);
  await page.waitForFunction(() => 'gameThreads' in window);
  return page;
}

function runThreads(page: Page, threads: unknown, rounds: unknown): Promise<ThreadsRun> {
  return page.evaluate(
    ([t, r]) => (window as any).gameThreads.run(t, r) as Promise<ThreadsRun>,
    [threads, rounds] as const,
  );
}

async function gameFileRequests(): Promise<string[]> {
  return (await sim.requests({ host: 'web' })).map((r) => r.path).filter((path) => path.startsWith(`${THREADS_GAME_PATH}/`));
}

describe('the game page\'s threaded WebAssembly', { timeout: 60_000 }, () => {
  it('sums on four threads to the expected total when the page is cross-origin isolated', async () => {
    await sim.setGameIsolation(true);
    const page = await openGamePage();
    try {
      expect(await gameFileRequests()).toEqual([]);

      const four = await runThreads(page, 4, 6);
      expect(four).toMatchObject({ threads: 4, isolated: true, sab: 'function' });
      expect(four.sum).toBe(four.expected);
      expect(four.ms).toBeGreaterThanOrEqual(0);
      expect(new Set(await gameFileRequests())).toEqual(new Set(THREADS_GAME_FILES.map((name) => `${THREADS_GAME_PATH}/${name}`)));

      // Another thread count splits the array otherwise and comes to the same total; another
      // number of rounds to another one. Neither loads the module again.
      const fetched = (await gameFileRequests()).length;
      const one = await runThreads(page, 1, 6);
      expect(one).toMatchObject({ threads: 1, sum: four.sum, expected: four.expected });
      const three = await runThreads(page, 3, 7);
      expect(three.sum).toBe(three.expected);
      expect(three.sum).toBeGreaterThan(four.sum);
      expect((await gameFileRequests()).length).toBe(fetched);
    } finally {
      await page.close();
    }
  });

  it.each([
    [0, 1, /threads must be a whole number from 1 to 4/],
    [5, 1, /threads must be a whole number from 1 to 4/],
    [2.5, 1, /threads must be a whole number from 1 to 4/],
    ['2', 1, /threads must be a whole number from 1 to 4/],
    [2, 0, /rounds must be a whole number from 1 to 4096/],
    [2, 4097, /rounds must be a whole number from 1 to 4096/],
  ])('refuses %j threads for %j rounds, without loading the module', async (threads, rounds, message) => {
    await sim.setGameIsolation(true);
    const page = await openGamePage();
    try {
      await expect(runThreads(page, threads, rounds)).rejects.toThrow(message);
      expect(await gameFileRequests()).toEqual([]);
    } finally {
      await page.close();
    }
  });

  it('cannot start without cross-origin isolation: no SharedArrayBuffer, and the call says so', async () => {
    const page = await openGamePage();
    try {
      const seen = await page.evaluate(() => ({ isolated: self.crossOriginIsolated, sab: typeof SharedArrayBuffer }));
      expect(seen).toEqual({ isolated: false, sab: 'undefined' });
      await expect(runThreads(page, 4, 1)).rejects.toThrow(/SharedArrayBuffer/);
    } finally {
      await page.close();
    }
  });
});
