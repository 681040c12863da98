// The platform client in a real browser page against the local platform simulator over HTTP:
// the page is on another origin than the services, as the shell's pages are.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

const CLIENT = '/src/platform/platformClient.ts';
const GAME = 'r58kqa2nvw3pe0zt9h00';
const MATERIAL = `/api/davuzor/v1/game/${GAME}/material`;

let fe: FrontEnd;
let page: Page;

beforeAll(async () => {
  fe = await startFrontEnd({ simulator: true });
});
afterAll(() => fe?.close());

beforeEach(async () => {
  await fe.sim!.reset();
  page = await fe.openBlankPage();
});

interface Outcome {
  ok: boolean;
  value?: unknown;
  message?: string;
  status?: number;
  data?: unknown;
}

/** Runs one client call in the page and brings back what a caller would see. */
function call(verb: 'get' | 'post', path: string, options: object = {}, extra: object = {}): Promise<Outcome> {
  return page.evaluate(
    async ({ module, verb, path, options, extra }) => {
      const { platformClient } = await window.__hxqdImport!(module);
      try {
        return { ok: true, value: await platformClient[verb](path, options, extra) };
      } catch (failure) {
        const f = failure as { message?: string; response?: { status: number; data: unknown } };
        return { ok: false, message: f.message, status: f.response?.status, data: f.response?.data };
      }
    },
    { module: CLIENT, verb, path, options, extra },
  );
}

describe('platform client over HTTP', () => {
  it('sends a credentialed cross-origin POST with a JSON body', async () => {
    const outcome = await call('post', '/api/ad/landed', { body: { account_id: 'Q7K', plan_id: null } }, { baseURL: fe.settings.hosts.ad });
    expect(outcome).toEqual({ ok: true, value: {} });
    const [preflight, post] = await fe.sim!.requests({ host: 'ad', path: '/api/ad/landed' });
    expect(preflight.method).toBe('OPTIONS');
    expect(post).toMatchObject({ method: 'POST', rawQuery: 'platform=davuzor', rawBody: '{"account_id":"Q7K","plan_id":null}' });
    expect(post.headers.origin).toBe(fe.server.origin);
    expect(post.headers['content-type']).toMatch(/^application\/json/);
  });

  it('stores a cookie set by one reply and sends it with the next', async () => {
    expect((await call('get', '/api/davuzor/v1/game/:gameid/material', { params: { gameid: GAME } })).ok).toBe(true);
    expect((await call('get', '/api/davuzor/v1/game/:gameid/material', { params: { gameid: GAME } })).ok).toBe(true);
    const [first, second] = await fe.sim!.requests({ host: 'web', method: 'GET', path: MATERIAL });
    expect(first.cookies).not.toHaveProperty('lc_visit');
    expect(second.cookies).toHaveProperty('lc_visit');
  });

  it('sends no cookie when a request turns credentials off', async () => {
    await call('get', '/api/davuzor/v1/game/:gameid/material', { params: { gameid: GAME } });
    await call('get', '/api/davuzor/v1/game/:gameid/material', { params: { gameid: GAME } }, { withCredentials: false });
    const [, second] = await fe.sim!.requests({ host: 'web', method: 'GET', path: MATERIAL });
    expect(second.cookies).not.toHaveProperty('lc_visit');
  });

  it('fails a status reply with the axios text, carrying response.data, and shows the toast', async () => {
    const body = { error_code: 4022, details: [{ message: '密码错误' }] };
    await fe.sim!.fail({ host: 'account', method: 'POST', path: '/v1/auth/signin', status: 400, body: JSON.stringify(body) });
    const outcome = await call('post', '/v1/auth/signin', { body: {} }, { baseURL: fe.settings.hosts.account, withCredentials: false });
    expect(outcome).toEqual({ ok: false, message: 'Request failed with status code 400', status: 400, data: body });
    await expect.poll(() => page.textContent('body')).toContain('Request failed with status code 400');
  });

  it('leaves one toast, the latest text, when two calls fail together', async () => {
    await fe.sim!.fail({ host: 'web', method: 'GET', path: '/one', status: 500 });
    await fe.sim!.fail({ host: 'web', method: 'GET', path: '/two', status: 503, delayMs: 200 });
    await Promise.all([call('get', '/one'), call('get', '/two')]);
    const failureTexts = () =>
      page.evaluate(() => document.body.innerText.match(/Request failed with status code \d+/g) ?? []);
    await expect.poll(failureTexts).toEqual(['Request failed with status code 503']);
  });

  it('fails an unreachable service with "Network Error"', async () => {
    const outcome = await call('get', '/x', {}, { baseURL: 'http://127.0.0.1:9' });
    expect(outcome).toMatchObject({ ok: false, message: 'Network Error' });
  });

  it('gives up after 30000 ms', { timeout: 60_000 }, async () => {
    await fe.sim!.fail({ host: 'web', method: 'GET', path: MATERIAL, delayMs: 31_000, times: 1 });
    const started = Date.now();
    const outcome = await call('get', '/api/davuzor/v1/game/:gameid/material', { params: { gameid: GAME } });
    expect(outcome).toMatchObject({ ok: false, message: 'timeout of 30000ms exceeded' });
    expect(Date.now() - started).toBeGreaterThanOrEqual(29_000);
  });
});
