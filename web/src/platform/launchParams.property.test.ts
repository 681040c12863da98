// Properties of the launch-parameter rules (fast-check): merging into an address, and merging
// the landing report's reply into the launcher's own address, never moves the address elsewhere.
import fc from 'fast-check';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mergeUrlQuery } from './launchParams';
import { runLandedReport } from './landedReport';

const { platformClient } = vi.hoisted(() => ({ platformClient: { post: vi.fn() } }));
vi.mock('./platformClient', () => ({ platformClient }));

const RUNS = 300;

const tricky = fc.string({
  unit: fc.oneof(
    fc.constantFrom('?', '#', '/', '&', '=', '%', '%zz', '..', '//', '\\', '@', ':', '[]', '__proto__', 'constructor', '\uD800', '\uDC00'),
    fc.string({ unit: 'binary', maxLength: 2 }),
  ),
  maxLength: 8,
});
const path = fc.array(fc.stringMatching(/^[A-Za-z0-9._~-]{1,8}$/), { maxLength: 3 }).map((parts) => `/${parts.join('/')}`);
// Whatever a service might send back: flat, nested, lists, odd keys.
const reply = fc.oneof(fc.anything(), fc.dictionary(tricky, fc.oneof(tricky, fc.integer(), fc.boolean(), fc.constant(null), fc.anything())));

let escaped: unknown[];
const keep = (reason: unknown) => escaped.push(reason);

beforeEach(() => {
  escaped = [];
  process.on('unhandledRejection', keep);
});
afterEach(() => {
  process.off('unhandledRejection', keep);
  window.history.replaceState(null, '', '/');
});

describe('mergeUrlQuery', () => {
  it('keeps the address\'s origin and path, whatever either query holds', () => {
    fc.assert(
      fc.property(path, tricky, tricky, fc.dictionary(tricky, fc.oneof(tricky, fc.constant(null))), (pathname, query, fragment, source) => {
        const address = `https://platform.example:8443${pathname}?${query}#${fragment}`;
        const merged = new URL(mergeUrlQuery(address, { query: source }));
        expect(merged.origin).toBe('https://platform.example:8443');
        expect(merged.pathname).toBe(new URL(`https://platform.example:8443${pathname}`).pathname);
        expect(merged.hash).toBe('');
      }),
      { numRuns: RUNS },
    );
  });
});

describe('the landing reply merged into the launcher address', () => {
  it('never changes the address\'s origin or path, and never throws', async () => {
    await fc.assert(
      fc.asyncProperty(path, tricky, reply, async (pathname, query, data) => {
        window.history.replaceState(null, '', `${pathname}?${query}`);
        const before = new URL(window.location.href);
        platformClient.post.mockResolvedValueOnce(data);
        const stop = runLandedReport();
        await new Promise((done) => setTimeout(done, 0));
        stop();
        const after = new URL(window.location.href);
        expect(after.origin).toBe(before.origin);
        expect(after.pathname).toBe(before.pathname);
        expect(escaped).toEqual([]);
      }),
      { numRuns: 150 },
    );
  }, 60_000);
});
