import { describe, expect, it } from 'vitest';
import { speedUp, threadsCheck, threadTimes, type ThreadsRun } from './threads.ts';

const run = (threads: number, ms: number, sum = 10, expected = 10): ThreadsRun => ({ sum, expected, ms, threads, isolated: true, sab: 'function' });
const work = { rounds: 8, passes: 3 };
const passes = (times: [number, number, number][]) => times.flatMap(([one, two, four]) => [run(1, one), run(2, two), run(4, four)]);

describe('threadTimes', () => {
  it('takes the median of the passes per thread count', () => {
    const report = { warmUp: run(4, 900), runs: passes([[100, 60, 40], [90, 50, 70], [300, 55, 45]]) };
    expect(threadTimes('engine', report, work)).toEqual({ 1: 100, 2: 55, 4: 45 });
  });

  it.each([
    ['a wrong sum', { warmUp: run(4, 1), runs: [...passes([[1, 1, 1], [1, 1, 1]]), run(1, 1), run(2, 1, 11, 10), run(4, 1)] }, /2 threads came to 11, not the expected 10/],
    ['a wrong sum in the warm-up', { warmUp: run(4, 1, 9), runs: passes([[1, 1, 1], [1, 1, 1], [1, 1, 1]]) }, /came to 9/],
    ['a page without shared memory', { warmUp: { ...run(4, 1), isolated: false, sab: 'undefined' }, runs: passes([[1, 1, 1], [1, 1, 1], [1, 1, 1]]) }, /without shared memory/],
    ['a missing pass', { warmUp: run(4, 1), runs: passes([[1, 1, 1], [1, 1, 1]]) }, /6 runs reported, not 9/],
    ['runs out of order', { warmUp: run(4, 1), runs: [...passes([[1, 1, 1], [1, 1, 1]]), run(2, 1), run(1, 1), run(4, 1)] }, /run on 1 threads reported/],
    ['a time of nothing', { warmUp: run(4, 1), runs: passes([[1, 1, 1], [1, 0, 1], [1, 1, 1]]) }, /took 0 ms/],
    ['no report', undefined, /reported undefined/],
  ])('refuses %s', (_what, report, message) => {
    expect(() => threadTimes('engine', report as never, work)).toThrow(message);
  });
});

describe('speedUp', () => {
  it('is the 1-thread time over the time on more threads', () => {
    expect(speedUp({ 1: 900, 2: 500, 4: 450 }, 2)).toBeCloseTo(1.8, 9);
    expect(speedUp({ 1: 900, 2: 500, 4: 450 }, 4)).toBeCloseTo(2, 9);
  });
});

describe('threadsCheck', () => {
  it('warms up once on the most threads, then runs every count once per pass at the same work', async () => {
    const calls: [number, number][] = [];
    const gameThreads = { run: async (threads: number, rounds: number) => (calls.push([threads, rounds]), run(threads, 1)) };
    const body = threadsCheck({ rounds: 8, passes: 2 });
    const check = new Function('window', `return (async () => {${body}\n})();`) as (w: unknown) => Promise<unknown>;
    const report = await check({ gameThreads });
    expect(calls).toEqual([[4, 8], [1, 8], [2, 8], [4, 8], [1, 8], [2, 8], [4, 8]]);
    expect(threadTimes('engine', report as never, { rounds: 8, passes: 2 })).toEqual({ 1: 1, 2: 1, 4: 1 });
  });
});
