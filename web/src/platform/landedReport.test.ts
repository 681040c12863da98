import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { runLandedReport } from './landedReport';

const { platformClient } = vi.hoisted(() => ({ platformClient: { post: vi.fn() } }));
vi.mock('./platformClient', () => ({ platformClient }));

const posts = () => platformClient.post.mock.calls as unknown as [string, { body: Record<string, unknown> }, unknown][];

function visit(search: string) {
  window.history.replaceState(null, '', `/index.html${search}`);
}

// Lets the settled request's handlers run.
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  platformClient.post.mockReset();
  visit('?gameid=G1&type=t');
});
afterEach(() => {
  vi.useRealTimers();
  visit('');
});

describe('runLandedReport', () => {
  it('tries six times, waiting 2, 4, 8, 16 and 30 s after each failure, then stops', async () => {
    platformClient.post.mockRejectedValue({ message: 'Network Error' });
    runLandedReport();
    await settle();
    expect(posts()).toHaveLength(1);
    for (const wait of [2000, 4000, 8000, 16000, 30000]) {
      const before = posts().length;
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(posts()).toHaveLength(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(posts()).toHaveLength(before + 1);
    }
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(posts()).toHaveLength(6);
    expect(window.location.search).toBe('?gameid=G1&type=t');
  });

  it('rebuilds the body from the current address at every attempt', async () => {
    platformClient.post.mockRejectedValue({});
    runLandedReport();
    await settle();
    visit('?gameid=G2');
    await vi.advanceTimersByTimeAsync(2000);
    expect(posts().map(([, options]) => options.body.game_id)).toEqual(['G1', 'G2']);
    expect(posts()[1][1].body.land_url).toBe(window.location.href);
  });

  it('merges the reply into the address in place, without a new history entry', async () => {
    platformClient.post.mockRejectedValueOnce({}).mockResolvedValueOnce({ bd_vid: 'B1', type: '' });
    const entries = window.history.length;
    runLandedReport();
    await settle();
    await vi.advanceTimersByTimeAsync(2000);
    expect(window.location.search).toBe('?bd_vid=B1&gameid=G1');
    expect(window.history.length).toBe(entries);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(posts()).toHaveLength(2);
  });

  it.each([
    ['texts, numbers and truth values land; null removes', { bd_vid: 'B1', plan_id: 7, qz_gdt: true, type: null }, '?bd_vid=B1&gameid=G1&plan_id=7&qz_gdt=true'],
    ['nested records and lists are left out', { bd_vid: { a: '1' }, gdt_vid: ['x', 'y'], module_id: 'm' }, '?gameid=G1&module_id=m&type=t'],
    ['a reply that is a list changes nothing but the order', ['x'], '?gameid=G1&type=t'],
  ])('merges the reply: %s', async (_name, reply, search) => {
    platformClient.post.mockResolvedValue(reply);
    runLandedReport();
    await settle();
    expect(window.location.search).toBe(search);
  });

  it('rewrites the address ordered even when the reply has no value', async () => {
    visit('?z=1&a=&b=2#frag');
    platformClient.post.mockResolvedValue(undefined);
    runLandedReport();
    await settle();
    expect(window.location.search + window.location.hash).toBe('?b=2&z=1');
  });

  it('sends nothing more once cancelled during a wait', async () => {
    platformClient.post.mockRejectedValue({});
    const cancel = runLandedReport();
    await settle();
    cancel();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(posts()).toHaveLength(1);
  });

  it('ignores the reply of an attempt in flight when cancelled', async () => {
    let succeed: (value: unknown) => void = () => {};
    platformClient.post.mockReturnValue(new Promise((resolve) => (succeed = resolve)));
    const cancel = runLandedReport();
    cancel();
    succeed({ bd_vid: 'B1' });
    await settle();
    expect(window.location.search).toBe('?gameid=G1&type=t');
  });
});
