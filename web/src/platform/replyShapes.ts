// The shapes the front end accepts from the platform's replies before it shows or acts on them.
// The services lie outside this program: a reply of another shape reads as empty, and a list
// entry of another shape is skipped, so that one bad entry never takes a view down with it.
import type { BannerItem, NewsItem } from './contentServices';

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A reply that should be a record: itself when it is one, else an empty record. */
export function recordOf(value: unknown): Record<string, unknown> {
  return isRecord(value) ? value : {};
}

/** Ids, user ids and session ids: non-empty text or a finite number. */
export function isIdentifier(value: unknown): value is string | number {
  return (typeof value === 'string' && value !== '') || (typeof value === 'number' && Number.isFinite(value));
}

/** A record member that should be text: absent when it is not. */
export function textMember(record: Record<string, unknown>, name: string): string | undefined {
  const value = record[name];
  return typeof value === 'string' ? value : undefined;
}

/** Keeps the entries that pass `accept`, and of entries sharing an id only the first (ids key the list). */
function uniqueEntries<T extends { id: string | number }>(value: unknown, accept: (entry: Record<string, unknown>) => boolean): T[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const kept: T[] = [];
  for (const entry of value) {
    if (!isRecord(entry) || !isIdentifier(entry.id) || !accept(entry)) continue;
    const key = String(entry.id);
    if (seen.has(key)) continue;
    seen.add(key);
    kept.push(entry as unknown as T);
  }
  return kept;
}

/** The banner call's success value as the carousel's list. */
export function bannerListOf(value: unknown): BannerItem[] {
  return uniqueEntries<BannerItem>(value, (entry) => typeof entry.url === 'string' && entry.url !== '');
}

/** The news call's success value (a NewsPage) as the news panel's list. */
export function newsListOf(page: unknown): NewsItem[] {
  return uniqueEntries<NewsItem>(
    recordOf(page).list,
    (entry) =>
      typeof entry.title === 'string' &&
      (typeof entry.onlineTime === 'string' || (typeof entry.onlineTime === 'number' && Number.isFinite(entry.onlineTime))),
  );
}
