import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settings } from '../config/settings';
import { fetchBanners, fetchNews, landingReportBody, loginReportBody, reportLanded, reportLogin } from './contentServices';

const { platformClient } = vi.hoisted(() => ({
  platformClient: { get: vi.fn(async () => undefined), post: vi.fn(async () => undefined) },
}));
vi.mock('./platformClient', () => ({ platformClient }));

const LAUNCH_QUERY = 'ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&referfrom=lcsingle_exe&account_id=Q7K&type=微端';

function visit(search: string) {
  window.history.replaceState(null, '', `/index.html${search}`);
}

beforeEach(() => {
  platformClient.get.mockClear();
  platformClient.post.mockClear();
});
afterEach(() => visit(''));

describe('content calls', () => {
  it('fetchBanners asks for the game material', async () => {
    await fetchBanners('G1');
    expect(platformClient.get).toHaveBeenCalledWith('/api/davuzor/v1/game/:gameid/material', { params: { gameid: 'G1' } });
  });

  it('fetchNews asks for the first twenty entries of type 0, in that query order', async () => {
    await fetchNews('G1', { showError: false });
    const [path, options] = platformClient.get.mock.calls[0] as unknown as [string, { query: object }];
    expect(path).toBe('/api/davuzor/v1/game/:gameid/detail');
    expect(options).toEqual({ showError: false, params: { gameid: 'G1' }, query: { type: 0, page: 1, pageSize: 20 } });
    expect(Object.keys(options.query)).toEqual(['type', 'page', 'pageSize']);
  });
});

describe('advertising reports', () => {
  it.each([
    ['reportLanded', reportLanded, '/api/ad/landed'],
    ['reportLogin', reportLogin, '/api/login/report'],
  ] as const)('%s posts to the ad host, caller extras applied over it', async (_name, report, path) => {
    await report({ body: { a: 1 } });
    await report({ body: { a: 1 } }, { baseURL: 'http://other', showError: false });
    expect(platformClient.post.mock.calls).toEqual([
      [path, { body: { a: 1 } }, { baseURL: settings.hosts.ad }],
      [path, { body: { a: 1 } }, { baseURL: 'http://other', showError: false }],
    ]);
  });

  it.each([
    [
      'launch query alone',
      `?${LAUNCH_QUERY}`,
      (land: string) => ({ account_id: 'Q7K', ad_platform: 'wb', game_id: 'r58kqa2nvw3pe0zt9h00', land_url: land, page_type: '微端' }),
    ],
    ['game_id preferred, key without value as null', '?gameid=G1&game_id=G7&plan_id', (land: string) => ({ plan_id: null, game_id: 'G7', land_url: land })],
    ['empty game_id falls back to gameid', '?gameid=G1&game_id=', (land: string) => ({ game_id: 'G1', land_url: land })],
    ['empty game_id and no gameid', '?game_id=', (land: string) => ({ land_url: land })],
    ['empty game_id and empty gameid', '?gameid=&game_id=', (land: string) => ({ land_url: land })],
    ['empty game_id and gameid without value', '?game_id=&gameid', (land: string) => ({ land_url: land })],
    ['no game id, no type', '?bd_vid=b', (land: string) => ({ bd_vid: 'b', land_url: land })],
  ])('landing body: %s', (_name, search, expected) => {
    visit(search);
    const body = landingReportBody();
    // Compared as JSON text, so member order and null are checked too.
    expect(JSON.stringify(body)).toBe(JSON.stringify(expected(window.location.href)));
  });

  it('sign-in body is the attribution set then user_id', () => {
    visit(`?${LAUNCH_QUERY}&sourceid=S1`);
    expect(JSON.stringify(loginReportBody(42))).toBe('{"qhclickid":"S1","account_id":"Q7K","ad_platform":"wb","user_id":42}');
  });
});
