import { describe, expect, it } from 'vitest';
import { processSeconds, type CpuReading } from './processes.ts';

const reading = (ticks: number, threadNs: [number, number][]): CpuReading => ({ name: 'p', ticks, threadNs: new Map(threadNs) });

describe('processSeconds', () => {
  it.each([
    // [what, before, after, seconds]
    ['counts the threads exactly when the ticks agree', reading(100, [[1, 1.000e9], [2, 0.2e9]]), reading(101, [[1, 1.004e9], [2, 0.2093e9]]), 0.0133],
    ['counts a thread that started in the window from nothing', reading(100, [[1, 1e9]]), reading(101, [[1, 1.001e9], [3, 0.0075e9]]), 0.0085],
    ['counts a process that started in the window from nothing', undefined, reading(2, [[7, 0.0234e9]]), 0.0234],
    ['takes the ticks when a thread with time of its own ended in the window', reading(100, [[1, 1e9], [2, 0.5e9]]), reading(105, [[1, 1.001e9]]), 0.05],
  ])('%s', (_what, before, after, seconds) => {
    expect(processSeconds(before, after)).toBeCloseTo(seconds, 6);
  });
});
