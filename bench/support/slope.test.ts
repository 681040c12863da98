import { describe, expect, it } from 'vitest';
import { afterWarmUp, slopePerHour, type Sample } from './slope.ts';

const HALF_MINUTE = 30_000;
/** One sample every 30 s, MiB given by `at(hours)`. */
const every30s = (count: number, at: (hours: number) => number): Sample[] =>
  Array.from({ length: count }, (_, i) => ({ ms: i * HALF_MINUTE, mib: at((i * HALF_MINUTE) / 3_600_000) }));

describe('slopePerHour', () => {
  it.each([
    { what: 'a flat line', samples: every30s(121, () => 300), slope: 0 },
    { what: 'a steady climb of 192 MiB an hour', samples: every30s(121, (h) => 250 + 192 * h), slope: 192 },
    { what: 'a steady fall', samples: every30s(61, (h) => 400 - 24 * h), slope: -24 },
    // A sawtooth of garbage collections (±20 MiB every 5 minutes) around a climb of 10 MiB an hour.
    { what: 'a climb under a sawtooth', samples: every30s(121, (h) => 300 + 10 * h + 20 * (((h * 12) % 1) - 0.5)), slope: 10, within: 2 },
    { what: 'two samples', samples: [{ ms: 0, mib: 100 }, { ms: 1_800_000, mib: 110 }], slope: 20 },
  ])('$what: $slope MiB/h', ({ samples, slope, within = 1e-6 }) => {
    expect(Math.abs(slopePerHour(samples) - slope)).toBeLessThan(within);
  });

  it('is not moved by one high reading as much as a first-to-last difference is', () => {
    const samples = every30s(121, () => 300);
    samples[120] = { ...samples[120], mib: 360 };
    expect(slopePerHour(samples)).toBeLessThan(10);
  });

  it.each([
    { what: 'one sample', samples: [{ ms: 0, mib: 1 }], message: /two samples/ },
    { what: 'samples at one time', samples: [{ ms: 5, mib: 1 }, { ms: 5, mib: 2 }], message: /two different times/ },
  ])('refuses $what', ({ samples, message }) => {
    expect(() => slopePerHour(samples)).toThrow(message);
  });
});

describe('afterWarmUp', () => {
  it('keeps the samples from the end of the warm-up on', () => {
    expect(afterWarmUp(every30s(8, () => 1), 90_000).map((s) => s.ms)).toEqual([90_000, 120_000, 150_000, 180_000, 210_000]);
  });
});
