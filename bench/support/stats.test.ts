import { describe, expect, it } from 'vitest';
import { table, verdict, type Figure } from './stats.ts';

const figure = (values: number[], goal: Pick<Figure, 'atMost' | 'atLeast'>): Figure => ({ name: 'f', measure: 'm', values, digits: 2, ...goal });

describe('verdict', () => {
  it.each([
    // [values, goal, verdict]
    [[1.0, 1.2, 1.1], { atMost: 1.1 }, 'met'],
    [[1.0, 1.2, 1.15], { atMost: 1.1 }, 'not met'],
    [[1.7, 1.5, 1.6], { atLeast: 1.6 }, 'met'],
    [[1.7, 1.5, 1.55], { atLeast: 1.6 }, 'not met'],
    [[NaN], { atLeast: 1.6 }, 'not met'],
    [[1.7], {}, '—'],
  ])('%j against %j: %s', (values, goal, expected) => {
    expect(verdict(figure(values, goal))).toBe(expected);
  });
});

describe('table', () => {
  it('writes a lower goal with ≥ and an upper one with ≤', () => {
    const lines = table([figure([1.7], { atLeast: 1.6 }), figure([1.0], { atMost: 1.05 })]).split('\n');
    expect(lines[2]).toMatch(/\| ≥ 1\.60 +\| met/);
    expect(lines[3]).toMatch(/\| ≤ 1\.05 +\| met/);
  });
});
