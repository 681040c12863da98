// Reading and writing of query strings as the front end does it everywhere: tolerant reading
// ("+" as space, malformed percent sequences kept as written) and strict, ordered writing.
import queryString from 'query-string';

const { extract, parse, stringify } = queryString;

/** A query value: text, a list of texts, or no value (a key written without "="). */
export type QueryValue = string | null | undefined | QueryValue[] | { [key: string]: QueryValue };
export type QueryRecord = Record<string, QueryValue>;

/**
 * "default": a repeated key collects its values into a list.
 * "bracket": only keys ending in "[]" collect (stored without "[]"); others keep their last value.
 */
export type ListRule = 'default' | 'bracket';

/** The query text of an address: after the first "?", before the first "#". */
export function queryOf(address: string): string {
  return extract(address);
}

export function readQuery(query: string, rule: ListRule = 'default'): QueryRecord {
  const record = parse(query, {
    arrayFormat: rule === 'bracket' ? 'bracket' : 'none',
    sort: false,
    parseNumbers: false,
    parseBooleans: false,
  });
  // A plain object so that callers can spread and merge it like any other record.
  return { ...record } as QueryRecord;
}

// A lone UTF-16 surrogate has no UTF-8 form (encoding it throws); it is written as U+FFFD, as
// every UTF-8 encoder does. Texts from outside (a service's reply) may hold one.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

function wellFormed(value: QueryValue): QueryValue {
  if (typeof value === 'string') return value.replace(LONE_SURROGATE, '\uFFFD');
  if (Array.isArray(value)) return value.map(wellFormed);
  return value;
}

/**
 * Writes a record: entries without a value or with the empty text are dropped (list elements
 * too), keys ascend by character code, and only letters, digits and "-_.~" stay unencoded.
 */
export function writeQuery(record: QueryRecord): string {
  // No prototype: a "__proto__" key is an entry like any other.
  const writable: Record<string, QueryValue> = Object.create(null);
  for (const [key, value] of Object.entries(record)) writable[wellFormed(key) as string] = wellFormed(value);
  return stringify(writable, {
    strict: true,
    encode: true,
    skipNull: true,
    skipEmptyString: true,
    arrayFormat: 'none',
    sort: (left, right) => (left < right ? -1 : left > right ? 1 : 0),
  });
}
