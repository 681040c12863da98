// One round of the threaded stand-in game in three engines, each on the same cross-origin-isolated
// game page doing the same fixed work: the program's game window (signed in; its game page runs in
// the web context whose web processes have shared memory), a bare WebKitGTK webview (the
// reference's --page) and headless Chromium. A bare webview has SharedArrayBuffer only with
// JavaScriptCore's option in its environment, which its web processes inherit. Which engine goes
// first turns with the round, so that none always meets the machine in the same state.
import type { Simulator } from '../../tools/platform-sim/client.ts';
import { freshProfile, type Profile } from '../../tests/support/program.ts';
import { chromiumCheck } from './chromium.ts';
import { gameReport } from './game-report.ts';
import { startGameWindow, startReferencePage } from './starts.ts';
import { threadsCheck, threadTimes, type ThreadsReport, type ThreadTimes, type ThreadsWork } from './threads.ts';

/** What a bare webview's web processes need in their environment to give pages SharedArrayBuffer. */
const SHARED_MEMORY_ENV = { JSC_useSharedArrayBuffer: '1' };

export interface ThreadsRound {
  gameWindow: ThreadTimes;
  reference: ThreadTimes;
  chromium: ThreadTimes;
}

export interface ThreadedGame {
  program: string;
  reference: string;
  /** A profile that remembers a sign-in: the program started there opens its game window. */
  signedIn: Profile;
  /** The game page's address, as the game window showed it. */
  gamePage: string;
  work: ThreadsWork;
}

export async function threadedRound(sim: Simulator, game: ThreadedGame, index: number): Promise<ThreadsRound> {
  const check = threadsCheck(game.work);
  const timed = (what: string, report: unknown) => threadTimes(what, report as ThreadsReport, game.work);
  const engines: [keyof ThreadsRound, () => Promise<ThreadTimes>][] = [
    ['gameWindow', async () => timed('game window', await gameReport(sim, check, () => startGameWindow(game.program, game.signedIn, sim)))],
    [
      'reference',
      async () => {
        const profile = freshProfile();
        try {
          const start = () => startReferencePage(game.reference, profile, sim, game.gamePage, SHARED_MEMORY_ENV);
          return timed('bare webview', await gameReport(sim, check, start));
        } finally {
          await profile.remove();
        }
      },
    ],
    ['chromium', async () => timed('Chromium', await chromiumCheck(game.gamePage, 'gameThreads', check))],
  ];
  await sim.setGameIsolation(true);
  try {
    const times: Partial<ThreadsRound> = {};
    for (let i = 0; i < engines.length; i++) {
      const [name, run] = engines[(index + i) % engines.length];
      times[name] = await run();
    }
    return times as ThreadsRound;
  } finally {
    await sim.setGameIsolation(false);
  }
}
