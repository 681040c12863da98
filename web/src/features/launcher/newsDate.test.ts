import { describe, expect, it } from 'vitest';
import { formatNewsDate } from './newsDate';

describe('formatNewsDate', () => {
  it.each<[unknown, string]>([
    ['2026-03-05', '03-05'],
    ['2026-03-05 10:00:00', '03-05'],
    ['2026-3-5 23:59', '03-05'],
    ['2026-12-31 23:59:59', '12-31'],
    [new Date(2026, 2, 5, 0, 0).getTime(), '03-05'],
    [String(new Date(2026, 10, 9, 12).getTime()), '11-09'],
    ['', ''],
    [undefined, ''],
    [null, ''],
    ['soon', ''],
  ])('%s → "%s"', (onlineTime, shown) => {
    expect(formatNewsDate(onlineTime)).toBe(shown);
  });
});
