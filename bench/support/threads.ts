// The stand-in game's threaded WebAssembly (window.gameThreads on the game page) timed the same
// way in every engine: the check each page runs, and what its report means. A report is taken
// only whole: every run summed to the total the page worked out in plain JavaScript, on shared
// memory in a cross-origin-isolated page, at the thread count asked for; otherwise the benchmark
// ends there, since a time of a wrong sum measures nothing.
import type { ThreadsRun } from '../../tools/platform-sim/pages/game-threads.ts';
import { median } from './stats.ts';

/** The thread counts timed, in the order each pass runs them. */
export const THREAD_COUNTS = [1, 2, 4] as const;
export type ThreadCount = (typeof THREAD_COUNTS)[number];

export type { ThreadsRun };

export interface ThreadsWork {
  /** Rounds of the sum per run: the same fixed amount of work at every thread count. */
  rounds: number;
  /** Passes over THREAD_COUNTS; each count's time is the median of its passes. */
  passes: number;
}

/** What the check returns. */
export interface ThreadsReport {
  warmUp: ThreadsRun;
  runs: ThreadsRun[];
}

/** Median time of one run per thread count, in milliseconds. */
export type ThreadTimes = Record<ThreadCount, number>;

/**
 * The body of an async function the game page runs (through the simulator's game report, or
 * evaluated in Chromium): one warm-up run on the most threads, which loads the module, starts
 * every worker and lets the engine compile its WebAssembly fully, then `passes` passes over the
 * thread counts, interleaved so that a slower spell of the machine weighs on every count.
 */
export function threadsCheck(work: ThreadsWork): string {
  const counts = JSON.stringify(THREAD_COUNTS);
  const most = Math.max(...THREAD_COUNTS);
  return `
  const warmUp = await window.gameThreads.run(${most}, ${work.rounds});
  const runs = [];
  for (let pass = 0; pass < ${work.passes}; pass++) {
    for (const threads of ${counts}) runs.push(await window.gameThreads.run(threads, ${work.rounds}));
  }
  return { warmUp, runs };`;
}

function checkRun(what: string, run: ThreadsRun, threads: number): void {
  if (run?.threads !== threads) throw new Error(`${what}: a run on ${threads} threads reported ${JSON.stringify(run)}`);
  if (run.sum !== run.expected) {
    throw new Error(`${what}: the threaded sum on ${threads} threads came to ${run.sum}, not the expected ${run.expected}`);
  }
  if (!run.isolated || run.sab !== 'function') {
    throw new Error(`${what}: the page ran without shared memory (crossOriginIsolated ${run.isolated}, SharedArrayBuffer ${run.sab})`);
  }
  if (!Number.isFinite(run.ms) || run.ms <= 0) throw new Error(`${what}: a run on ${threads} threads took ${run.ms} ms`);
}

/** Checks every run of a report (the warm-up too) and gives the median time per thread count. */
export function threadTimes(what: string, report: ThreadsReport, work: ThreadsWork): ThreadTimes {
  checkRun(what, report?.warmUp, Math.max(...THREAD_COUNTS));
  const runs = report.runs ?? [];
  if (runs.length !== work.passes * THREAD_COUNTS.length) {
    throw new Error(`${what}: ${runs.length} runs reported, not ${work.passes * THREAD_COUNTS.length}`);
  }
  runs.forEach((run, i) => checkRun(what, run, THREAD_COUNTS[i % THREAD_COUNTS.length]));
  const at = (threads: ThreadCount) => median(runs.filter((run) => run.threads === threads).map((run) => run.ms));
  return { 1: at(1), 2: at(2), 4: at(4) };
}

/** How many times faster the fixed work ran on `threads` threads than on one. */
export function speedUp(times: ThreadTimes, threads: ThreadCount): number {
  return times[1] / times[threads];
}
