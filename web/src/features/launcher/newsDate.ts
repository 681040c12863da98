import dayjs from 'dayjs';

/**
 * Formats a news entry's publication time as "MM-DD" in local time. The platform sends either a
 * date text (year-month-day, optionally with a time, read as local time) or milliseconds since
 * 1970; anything unreadable gives an empty text.
 */
export function formatNewsDate(onlineTime: unknown): string {
  let value: string | number | undefined;
  if (typeof onlineTime === 'number') value = onlineTime;
  else if (typeof onlineTime === 'string' && /^\d{9,}$/.test(onlineTime.trim())) value = Number(onlineTime);
  else if (typeof onlineTime === 'string') value = onlineTime.trim();
  if (value === undefined || value === '') return '';
  const date = dayjs(value);
  return date.isValid() ? date.format('MM-DD') : '';
}
