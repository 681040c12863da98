// Content services and the landing report in a real browser page against the local platform
// simulator: what reaches the services, and how the reply lands in the page address.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

const GAME = 'r58kqa2nvw3pe0zt9h00';
const LAUNCH_QUERY = `?ad_platform=wb&gameid=${GAME}&referfrom=lcsingle_exe&account_id=Q7K&type=${encodeURIComponent('微端')}`;

let fe: FrontEnd;

beforeAll(async () => {
  fe = await startFrontEnd({ simulator: true });
});
afterAll(() => fe?.close());
beforeEach(() => fe.sim!.reset());

function startLanding(page: Page): Promise<void> {
  return page.evaluate(async () => {
    const { runLandedReport } = await window.__hxqdImport!('/src/platform/landedReport.ts');
    runLandedReport();
  });
}

describe('content services', () => {
  it('fetches banners and the news page of the launch game', async () => {
    const page = await fe.openBlankPage(LAUNCH_QUERY);
    const result = await page.evaluate(async (gameid) => {
      const { fetchBanners, fetchNews } = await window.__hxqdImport!('/src/platform/contentServices.ts');
      const [banners, news] = await Promise.all([fetchBanners(gameid), fetchNews(gameid)]);
      return { banners, news };
    }, GAME);
    expect(result.banners.length).toBeGreaterThan(0);
    expect(Object.keys(result.banners[0])).toEqual(expect.arrayContaining(['id', 'url']));
    expect(result.news.list).toHaveLength(Math.min(20, result.news.pagination.total));
    expect(result.news.total).toBe(result.news.pagination.total);
    const sent = await fe.sim!.requests({ host: 'web', method: 'GET' });
    expect(sent.map((r) => `${r.path}?${r.rawQuery}`).sort()).toEqual([
      `/api/davuzor/v1/game/${GAME}/detail?platform=davuzor&type=0&page=1&pageSize=20`,
      `/api/davuzor/v1/game/${GAME}/material?platform=davuzor`,
    ]);
  });
});

describe('landing report', () => {
  it('sends the landing body and merges the reply into the address in place', async () => {
    await fe.sim!.setLandedReply({ bd_vid: 'B1' });
    const page = await fe.openBlankPage(LAUNCH_QUERY);
    const before = await page.evaluate(() => ({ href: location.href, entries: history.length }));
    await startLanding(page);
    await expect.poll(() => page.evaluate(() => location.search)).toContain('bd_vid=B1');
    const after = await page.evaluate(() => ({ search: location.search, entries: history.length }));
    expect(after).toEqual({
      search: `?account_id=Q7K&ad_platform=wb&bd_vid=B1&gameid=${GAME}&referfrom=lcsingle_exe&type=%E5%BE%AE%E7%AB%AF`,
      entries: before.entries,
    });
    const [post] = await fe.sim!.requests({ host: 'ad', method: 'POST', path: '/api/ad/landed' });
    expect(post.rawBody).toBe(
      JSON.stringify({ account_id: 'Q7K', ad_platform: 'wb', game_id: GAME, land_url: before.href, page_type: '微端' }),
    );
  });

  it('tries again 2 s after a failure, with a toast for the failure', async () => {
    await fe.sim!.fail({ host: 'ad', method: 'POST', path: '/api/ad/landed', status: 502, times: 1 });
    await fe.sim!.setLandedReply({ qz_gdt: 'Z' });
    const page = await fe.openBlankPage(LAUNCH_QUERY);
    await startLanding(page);
    await expect.poll(() => page.textContent('body')).toContain('Request failed with status code 502');
    await expect.poll(() => page.evaluate(() => location.search), { timeout: 6000 }).toContain('qz_gdt=Z');
    const posts = await fe.sim!.requests({ host: 'ad', method: 'POST', path: '/api/ad/landed' });
    expect(posts).toHaveLength(2);
    expect(Date.parse(posts[1].time) - Date.parse(posts[0].time)).toBeGreaterThanOrEqual(1900);
  });
});
