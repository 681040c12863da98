// Properties of the query codec over generated records and texts (fast-check): what the writer
// writes reads back as the same entries, the writer's output is sorted, strictly encoded and free
// of empty values, and the tolerant reader never throws, whatever the percent signs.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { readQuery, writeQuery, type QueryRecord } from './queryString';

const RUNS = 500;

// Any text, astral characters and the codec's own delimiters included.
const text = fc.string({ unit: 'binary', minLength: 1, maxLength: 12 });
// Texts from outside may hold lone surrogates, which have no UTF-8 form.
const loneSurrogate = fc.constantFrom('\uD800', '\uDBFF', '\uDC00', '\uDFFF');
const sprinkled = fc.string({
  unit: fc.oneof(fc.constantFrom('&', '=', '+', '%', '#', '?', '[]', ' ', '%2', '%E5', '%zz'), fc.string({ unit: 'binary', maxLength: 2 })),
  minLength: 1,
  maxLength: 10,
});
const key = fc.oneof(text, sprinkled);
const value = fc.oneof(text, sprinkled);
// What the writer must drop: no value, null and the empty text, alone or inside a list.
const dropped = fc.constantFrom<QueryRecord[string]>(undefined, null, '');
const record = fc.dictionary(key, fc.oneof(value, fc.array(fc.oneof(value, dropped), { maxLength: 4 }), dropped), { maxKeys: 6 });

/** The entries a record should read back as: dropped values gone, a one-element list a plain value. */
function kept(input: QueryRecord): QueryRecord {
  const out: QueryRecord = {};
  for (const [k, v] of Object.entries(input)) {
    const values = (Array.isArray(v) ? v : [v]).filter((item): item is string => typeof item === 'string' && item !== '');
    if (values.length > 0) out[k] = values.length === 1 ? values[0] : values;
  }
  return out;
}

const byCharCode = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

describe('writeQuery then readQuery', () => {
  it('gives back the same entries', () => {
    fc.assert(
      fc.property(record, (input) => {
        expect(readQuery(writeQuery(input))).toEqual(kept(input));
      }),
      { numRuns: RUNS },
    );
  });

  it('writes a lone surrogate as U+FFFD instead of failing', () => {
    fc.assert(
      fc.property(fc.string({ unit: fc.oneof(loneSurrogate, fc.string({ unit: 'binary', maxLength: 1 })), minLength: 1, maxLength: 8 }), (raw) => {
        const replaced = raw.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
        expect(readQuery(writeQuery({ [`k${raw}`]: `v${raw}` }))).toEqual({ [`k${replaced}`]: `v${replaced}` });
      }),
      { numRuns: RUNS },
    );
  });

  it('writes keys ascending by character code, strictly encoded, with no empty value', () => {
    fc.assert(
      fc.property(record, (input) => {
        const written = writeQuery(input);
        if (written === '') {
          expect(kept(input)).toEqual({});
          return;
        }
        const pairs = written.split('&');
        for (const pair of pairs) {
          // Only letters, digits, "-_.~" and upper-case percent escapes; "!'()*" are escaped too.
          // The value is never empty (the empty key names nothing, but is no value: it is kept).
          expect(pair).toMatch(/^(?:[A-Za-z0-9\-_.~]|%[0-9A-F]{2})*=(?:[A-Za-z0-9\-_.~]|%[0-9A-F]{2})+$/);
        }
        const keys = pairs.map((pair) => decodeURIComponent(pair.slice(0, pair.indexOf('='))));
        expect(keys).toEqual([...keys].sort(byCharCode));
      }),
      { numRuns: RUNS },
    );
  });
});

describe('readQuery', () => {
  it('never throws on malformed percent sequences, and yields only texts, lists of texts or no value', () => {
    fc.assert(
      fc.property(fc.string({ unit: fc.oneof(fc.constantFrom('%', '%%', '%E', '%E5%BE', '%zz', '%FF', '%C0%AF', '&', '=', '+', '[]'), fc.string({ unit: 'binary', maxLength: 3 })), maxLength: 16 }), fc.constantFrom<'default' | 'bracket'>('default', 'bracket'), (query, rule) => {
        const read = readQuery(query, rule);
        for (const entry of Object.values(read)) {
          for (const item of Array.isArray(entry) ? entry : [entry]) expect(item === null || typeof item === 'string').toBe(true);
        }
      }),
      { numRuns: RUNS },
    );
  });

  it('decodes the well-formed parts around a malformed sequence and keeps the malformed one as written', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme', minLength: 1, maxLength: 6 }), fc.constantFrom('%zz', '%', '%E5', '%G1'), (good, bad) => {
        const encoded = encodeURIComponent(good);
        expect(readQuery(`k=${encoded}${bad}${encoded}`)).toEqual({ k: `${good}${bad}${good}` });
      }),
      { numRuns: RUNS },
    );
  });
});
