// CORS only for the front end's origins, the control port's token, failure injection, the
// request record, and what a reset undoes.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startSimulator, type Simulator } from '../client';
import { REPORT_PATH } from '../pages/game-report';
import { SCENE_PATH } from '../pages/game-scene';
import { CONTROL_PORT } from '../ports';
import { FRONT_END_ORIGIN, GAME_ID, http, SIM_TEST_PORT_OFFSET } from './support';

const TEST_ORIGIN = 'http://127.0.0.1:45679';
const MATERIAL = `/api/davuzor/v1/game/${GAME_ID}/material`;

let sim: Simulator;

beforeAll(async () => {
  sim = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET, allowOrigins: [TEST_ORIGIN] });
}, 60_000);

afterAll(async () => {
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
});

const materialUrl = () => `${sim.urls.web}${MATERIAL}?platform=davuzor`;

describe('CORS', () => {
  it.each([
    ['the front end', FRONT_END_ORIGIN],
    ['an origin given on the command line', TEST_ORIGIN],
  ])('echoes %s with credentials, on replies and preflights', async (_label, origin) => {
    const reply = await http(materialUrl(), { headers: { origin } });
    expect(reply.headers['access-control-allow-origin']).toBe(origin);
    expect(reply.headers['access-control-allow-credentials']).toBe('true');
    expect(reply.headers.vary).toBe('Origin');

    const preflight = await http(`${sim.urls.account}/v1/auth/signup`, {
      method: 'OPTIONS',
      headers: { origin, 'access-control-request-method': 'POST', 'access-control-request-headers': 'content-type,x-captcha-token' },
    });
    expect(preflight.status).toBe(204);
    expect(preflight.headers['access-control-allow-origin']).toBe(origin);
    expect(preflight.headers['access-control-allow-credentials']).toBe('true');
    expect(preflight.headers['access-control-allow-methods']).toBe('GET, POST, PUT, DELETE');
    expect(preflight.headers['access-control-allow-headers']).toBe('content-type, x-captcha-token');
  });

  it.each([
    ['another site', 'http://evil.example'],
    ['the right host on another port', 'http://127.0.0.1:45680'],
    ['another custom-scheme host', 'hxqd://evil'],
    ['the opaque null origin', 'null'],
  ])('gives %s no CORS headers at all', async (_label, origin) => {
    const reply = await http(materialUrl(), { headers: { origin } });
    expect(reply.status).toBe(200);
    expect(reply.headers['access-control-allow-origin']).toBeUndefined();
    expect(reply.headers['access-control-allow-credentials']).toBeUndefined();
    const preflight = await http(`${sim.urls.ad}/api/ad/landed`, {
      method: 'OPTIONS',
      headers: { origin, 'access-control-request-method': 'POST' },
    });
    expect(preflight.headers['access-control-allow-origin']).toBeUndefined();
    expect(preflight.headers['access-control-allow-methods']).toBeUndefined();
  });
});

describe('control port', () => {
  it('listens on its own port, next to the services', () => {
    expect(sim.controlUrl).toBe(`http://127.0.0.1:${CONTROL_PORT + SIM_TEST_PORT_OFFSET}`);
  });

  it.each([
    ['no token', {}],
    ['a wrong token', { 'x-sim-token': 'guess' }],
  ])('refuses a request with %s, and changes nothing', async (_label, headers) => {
    await sim.setLandedReply({ bd_vid: 'kept' });
    const read = await http(`${sim.controlUrl}/requests`, { headers });
    expect(read.status).toBe(403);
    const reset = await http(`${sim.controlUrl}/reset`, { method: 'POST', headers, body: {} });
    expect(reset.status).toBe(403);
    const landed = await http(`${sim.urls.ad}/api/ad/landed?platform=davuzor`, { body: {} });
    expect(landed.json.data).toEqual({ bd_vid: 'kept' });
  });

  it('answers no CORS, even to the front end', async () => {
    const reply = await http(`${sim.controlUrl}/requests`, { headers: { origin: FRONT_END_ORIGIN } });
    expect(reply.headers['access-control-allow-origin']).toBeUndefined();
  });

  it.each([
    [{ host: 'nowhere', path: '/x', status: 500 }, /host must be one of/],
    [{ host: 'web', path: 'x', status: 500 }, /path/],
    [{ host: 'web', path: '/x' }, /at least one of/],
    [{ host: 'web', path: '/x', status: 42 }, /status/],
    [{ host: 'web', path: '/x', delayMs: -1 }, /delayMs/],
    [{ host: 'web', path: '/x', status: 500, times: 0 }, /times/],
    [{ host: 'web', path: '/x', body: { code: 1 } }, /raw text/],
  ])('refuses a malformed failure rule %j', async (rule, message) => {
    await expect(sim.fail(rule as never)).rejects.toThrow(message);
  });
});

describe('failure injection', () => {
  it('answers a chosen status and body, for the given number of times', async () => {
    await sim.fail({ host: 'web', method: 'GET', path: MATERIAL, status: 503, body: '{"message":"busy"}', times: 2 });
    for (let i = 0; i < 2; i++) {
      const reply = await http(materialUrl(), { headers: { origin: FRONT_END_ORIGIN } });
      expect(reply.status).toBe(503);
      expect(reply.json).toEqual({ message: 'busy' });
      // Still readable by the page: a status failure must carry its body, not look like a network error.
      expect(reply.headers['access-control-allow-origin']).toBe(FRONT_END_ORIGIN);
    }
    const after = await http(materialUrl());
    expect(after.status).toBe(200);
    expect(after.json.code).toBe(0);
  });

  it('serves a malformed body or an envelope failure with status 200', async () => {
    await sim.fail({ host: 'ad', path: '/api/ad/landed', body: '{"code":0,"data":', times: 1 });
    await sim.fail({ host: 'ad', path: '/api/ad/landed', body: '{"code":500,"message":"服务繁忙"}', times: 1 });
    const malformed = await http(`${sim.urls.ad}/api/ad/landed?platform=davuzor`, { body: {} });
    expect(malformed.status).toBe(200);
    expect(malformed.headers['content-type']).toContain('application/json');
    expect(malformed.text).toBe('{"code":0,"data":');
    const envelope = await http(`${sim.urls.ad}/api/ad/landed?platform=davuzor`, { body: {} });
    expect(envelope.json).toEqual({ code: 500, message: '服务繁忙' });
  });

  it('delays a route and then answers it normally', async () => {
    await sim.fail({ host: 'web', path: MATERIAL, delayMs: 400, times: 1 });
    const started = Date.now();
    const reply = await http(materialUrl());
    expect(Date.now() - started).toBeGreaterThanOrEqual(380);
    expect(reply.json.code).toBe(0);
  });

  it('survives a client that gives up while it is delayed', async () => {
    await sim.fail({ host: 'web', path: MATERIAL, delayMs: 2000, times: 1 });
    await expect(http(materialUrl(), { timeoutMs: 100 })).rejects.toThrow('client time-out');
    expect((await http(materialUrl())).json.code).toBe(0);
  });

  it('leaves preflights alone unless the rule names OPTIONS', async () => {
    await sim.fail({ host: 'account', path: '/v1/auth/signup', status: 500, times: 1 });
    const preflight = await http(`${sim.urls.account}/v1/auth/signup`, {
      method: 'OPTIONS',
      headers: { origin: FRONT_END_ORIGIN, 'access-control-request-method': 'POST' },
    });
    expect(preflight.status).toBe(204);
    const post = await http(`${sim.urls.account}/v1/auth/signup`, { headers: { origin: FRONT_END_ORIGIN }, body: {} });
    expect(post.status).toBe(500);
  });

  it('only touches its own host, method and path', async () => {
    await sim.fail({ host: 'web', method: 'POST', path: MATERIAL, status: 500 });
    await sim.fail({ host: 'picture', path: MATERIAL, status: 500 });
    expect((await http(materialUrl())).status).toBe(200);
  });

  it('closes a service\'s port, and only that one', async () => {
    await sim.closePort('web');
    await expect(http(materialUrl())).rejects.toThrow(/ECONNREFUSED/);
    expect((await http(`${sim.urls.ad}/api/ad/landed?platform=davuzor`, { method: 'POST' })).status).toBe(200);
  });
});

describe('request record', () => {
  it('holds every request in order, with query, headers, cookies and bodies', async () => {
    await http(materialUrl(), { headers: { origin: FRONT_END_ORIGIN, cookie: 'lc_visit=abc; other=1' } });
    await http(`${sim.urls.ad}/api/ad/landed?platform=davuzor`, {
      headers: { origin: FRONT_END_ORIGIN },
      body: { account_id: 'Q7K', ad_platform: 'wb', game_id: GAME_ID, land_url: 'hxqd://localhost/index.html', page_type: '微端' },
    });
    await http(`${sim.urls.ad}/api/login/report?platform=davuzor&x=1&x=2`, { body: '{not json', headers: { 'content-type': 'application/json' } });

    const all = await sim.requests();
    expect(all.map((r) => `${r.host} ${r.method} ${r.path}`)).toEqual([
      `web GET ${MATERIAL}`,
      'ad POST /api/ad/landed',
      'ad POST /api/login/report',
    ]);
    expect(all.map((r) => r.seq)).toEqual([...all.map((r) => r.seq)].sort((a, b) => a - b));
    const [material, landed, report] = all;
    expect(material.cookies).toEqual({ lc_visit: 'abc', other: '1' });
    expect(material.headers.origin).toBe(FRONT_END_ORIGIN);
    expect(material.rawQuery).toBe('platform=davuzor');
    // Member order survives in the raw body.
    expect(landed.rawBody).toBe(
      `{"account_id":"Q7K","ad_platform":"wb","game_id":"${GAME_ID}","land_url":"hxqd://localhost/index.html","page_type":"微端"}`,
    );
    expect(Object.keys(landed.body as object)).toEqual(['account_id', 'ad_platform', 'game_id', 'land_url', 'page_type']);
    expect(report.query).toEqual({ platform: 'davuzor', x: ['1', '2'] });
    expect(report.rawBody).toBe('{not json');
    expect(report.body).toBeNull();

    expect(await sim.requests({ host: 'ad', path: '/api/ad/landed' })).toEqual([landed]);
  });

  it('marks the requests a failure rule answered', async () => {
    await sim.fail({ host: 'web', path: MATERIAL, status: 502, times: 1 });
    await http(materialUrl());
    await http(materialUrl());
    const [failed, normal] = await sim.requests({ host: 'web' });
    expect(failed.fault).toEqual({ status: 502 });
    expect(normal.fault).toBeUndefined();
  });

  it('can be read from a sequence number on', async () => {
    await http(materialUrl());
    const [first] = await sim.requests();
    await http(`${sim.urls.app}/policy/lichuan-user-agreement`);
    expect((await sim.requests({ since: first.seq })).map((r) => r.host)).toEqual(['app']);
    await expect(sim.requests({ since: -1 })).rejects.toThrow(/since must be a sequence number/);
  });
});

describe('cookies', () => {
  it('the web host sets its visit cookie once and sees it on the next request', async () => {
    const first = await http(materialUrl());
    const cookie = String(first.headers['set-cookie']);
    expect(cookie).toMatch(/^lc_visit=[0-9a-f]+; Path=\/; HttpOnly; SameSite=Lax$/);
    const second = await http(materialUrl(), { headers: { cookie: cookie.split(';')[0] } });
    expect(second.headers['set-cookie']).toBeUndefined();
    const [, recorded] = await sim.requests({ host: 'web' });
    expect(recorded.cookies.lc_visit).toBe(cookie.split(';')[0].split('=')[1]);
  });
});

describe('advertising service', () => {
  it('answers the landing report with the configured reply, {} by default', async () => {
    const url = `${sim.urls.ad}/api/ad/landed?platform=davuzor`;
    expect((await http(url, { body: { account_id: 'Q7K' } })).json).toEqual({ code: 0, message: 'success', data: {} });
    await sim.setLandedReply({ bd_vid: 'BD123', ext: '' });
    expect((await http(url, { body: {} })).json.data).toEqual({ bd_vid: 'BD123', ext: '' });
  });

  it.each([
    ['a sign-in report', '/api/login/report', { account_id: 'Q7K', user_id: '10000001' }, { code: 0, message: 'success', data: null }],
    ['a sign-in report without user_id', '/api/login/report', { account_id: 'Q7K' }, { code: 1003, message: '缺少 user_id', data: null }],
    ['a landing report that is not an object', '/api/ad/landed', [1, 2], { code: 1003, message: '请求体必须是 JSON 对象', data: null }],
  ])('answers %s', async (_label, path, body, expected) => {
    expect((await http(`${sim.urls.ad}${path}?platform=davuzor`, { body })).json).toEqual(expected);
  });

  it('refuses a report without the platform marker', async () => {
    const reply = await http(`${sim.urls.ad}/api/login/report`, { body: { user_id: '1' } });
    expect(reply.json.code).toBe(1001);
  });
});

// Everything the control port sets lasts until the next reset, and the reset undoes it: each case
// sets one thing, sees it in effect, resets and sees the default again.
describe('reset', () => {
  const landedData = async () => (await http(`${sim.urls.ad}/api/ad/landed?platform=davuzor`, { body: {} })).json.data;
  const gamePage = async () => (await http(`${sim.urls.web}/gamerun?userid=1&sessionid=s1`)).text;
  const portalLogin = async () => (await http(`${sim.urls.portal}/lcuser/login.html?redirect_url=${encodeURIComponent(`${sim.urls.web}/gamerun`)}`)).text;
  const cases: { what: string; set: () => Promise<unknown>; inEffect: () => Promise<boolean> }[] = [
    { what: 'a failure rule', set: () => sim.fail({ host: 'web', path: MATERIAL, status: 500 }), inEffect: async () => (await http(materialUrl())).status === 500 },
    {
      what: 'a port closed (twice over)',
      set: async () => {
        await sim.closePort('web');
        await sim.closePort('web');
      },
      inEffect: () => http(materialUrl()).then(() => false, () => true),
    },
    { what: 'the request record', set: () => http(materialUrl()), inEffect: async () => (await sim.requests()).length > 0 },
    { what: 'the landing report\'s reply', set: () => sim.setLandedReply({ bd_vid: 'BD123', ext: '' }), inEffect: async () => JSON.stringify(await landedData()) !== '{}' },
    { what: 'the hostile portal', set: () => sim.hijackPortal(`${sim.urls.ad}/hijacked`), inEffect: async () => (await portalLogin()).includes('<script>') },
    { what: 'the game scene', set: () => sim.setGameScene(true), inEffect: async () => (await gamePage()).includes(SCENE_PATH) },
    { what: 'the game page\'s check', set: () => sim.setGameReport('return 1;'), inEffect: async () => (await gamePage()).includes(REPORT_PATH) },
  ];

  it.each(cases)('undoes $what', async ({ set, inEffect }) => {
    expect(await inEffect()).toBe(false);
    await set();
    expect(await inEffect()).toBe(true);
    await sim.reset();
    expect(await inEffect()).toBe(false);
  });
});
