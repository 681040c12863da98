import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { md5 } from 'js-md5';

// The platform client is replaced by a recorder that answers each path from a table.
const { platformClient, answers } = vi.hoisted(() => {
  const answers = new Map<string, (options: unknown) => unknown>();
  const call = (method: string) =>
    vi.fn(async (path: string, options: unknown) => {
      const answer = answers.get(`${method} ${path}`);
      if (!answer) throw new Error(`unexpected ${method} ${path}`);
      return answer(options);
    });
  return { answers, platformClient: { get: call('GET'), post: call('POST') } };
});
vi.mock('../platform/platformClient', () => ({ platformClient }));

import { createAccountClient } from './accountClient';

const ACCOUNT_HOST = __HXQD_SETTINGS__.hosts.account;
const CLIENT_ID = __HXQD_SETTINGS__.clientId;

function recorded() {
  const calls: { method: string; path: string; options: unknown; extra: unknown }[] = [];
  for (const [method, fn] of [['GET', platformClient.get], ['POST', platformClient.post]] as const) {
    for (const [path, options, extra] of fn.mock.calls as unknown as [string, unknown, unknown][]) {
      calls.push({ method, path, options, extra });
    }
  }
  // Calls happen one after another; order them by the mocks' global invocation order.
  const order = [...platformClient.get.mock.invocationCallOrder, ...platformClient.post.mock.invocationCallOrder];
  return calls.map((call, index) => ({ call, at: order[index] })).sort((a, b) => a.at - b.at).map(({ call }) => call);
}

function answerAll() {
  answers.set('POST /v1/shield/captcha/init', () => ({ captcha_token: 'CAP-1' }));
  answers.set('POST /v1/auth/signup', () => ({ access_token: 'TOKEN-UP' }));
  answers.set('POST /v1/auth/signin', () => ({ access_token: 'TOKEN-IN' }));
  answers.set('GET /session/v1/register', () => ({ user_id: 7, sessionid: 'S-7', extra: true }));
}

beforeEach(() => {
  answers.clear();
  platformClient.get.mockClear();
  platformClient.post.mockClear();
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(1_767_000_000_123);
});

afterEach(() => {
  vi.useRealTimers();
  document.cookie = 'deviceid=; expires=Thu, 01 Jan 1970 00:00:00 GMT';
});

describe('device id', () => {
  it('is the MD5 of the time in milliseconds without a "deviceid" cookie, fixed per client', () => {
    const first = createAccountClient();
    vi.setSystemTime(1_767_000_000_124);
    const second = createAccountClient();
    expect(first.deviceId).toBe(md5('1767000000123'));
    expect(first.deviceId).toMatch(/^[0-9a-f]{32}$/);
    expect(second.deviceId).toBe(md5('1767000000124'));
  });

  it('is the "deviceid" cookie when present', () => {
    document.cookie = 'other=1';
    document.cookie = 'deviceid=dev-42';
    expect(createAccountClient().deviceId).toBe('dev-42');
  });
});

describe('signUp', () => {
  it('sends captcha, sign-up and registration in order with their bodies, headers and credentials', async () => {
    answerAll();
    const client = createAccountClient();
    const meta = { account_id: 'Q7K', ad_platform: 'wb' };
    const reply = await client.signUp({ username: 'player01', password: 'secret1', meta }, false);

    expect(reply).toEqual({ user_id: 7, sessionid: 'S-7', extra: true });
    const calls = recorded();
    expect(calls.map((c) => `${c.method} ${c.path}`)).toEqual([
      'POST /v1/shield/captcha/init',
      'POST /v1/auth/signup',
      'GET /session/v1/register',
    ]);
    const [captcha, signUp, register] = calls;
    expect(JSON.stringify(captcha.options)).toBe(
      JSON.stringify({ body: { device_id: client.deviceId, client_id: CLIENT_ID, action: 'POST:/v1/auth/signup' } }),
    );
    expect(captcha.extra).toEqual({ baseURL: ACCOUNT_HOST, withCredentials: true, showError: false });
    expect(JSON.stringify(signUp.options)).toBe(
      JSON.stringify({
        body: { username: 'player01', password: 'secret1', client_id: CLIENT_ID, device_id: client.deviceId, meta },
      }),
    );
    expect(signUp.extra).toEqual({
      baseURL: ACCOUNT_HOST,
      withCredentials: false,
      showError: false,
      headers: { 'x-captcha-token': 'CAP-1' },
    });
    expect(JSON.stringify(register.options)).toBe(JSON.stringify({ query: { token: 'TOKEN-UP', appid: '77535' } }));
    expect(register.extra).toEqual({ baseURL: ACCOUNT_HOST, withCredentials: true, showError: false });
  });

  it('shows the client toasts by default', async () => {
    answerAll();
    await createAccountClient().signUp({ username: 'player01', password: 'secret1' });
    expect(recorded().every((c) => (c.extra as { showError: boolean }).showError)).toBe(true);
  });

  it.each([
    ['captcha', 'POST /v1/shield/captcha/init', 1],
    ['sign-up', 'POST /v1/auth/signup', 2],
    ['registration', 'GET /session/v1/register', 3],
  ])('stops at a failing %s request with its failure', async (_step, failing, sent) => {
    answerAll();
    const failure = { message: 'refused', response: { data: { error_code: 6 } } };
    answers.set(failing, () => Promise.reject(failure));
    await expect(createAccountClient().signUp({ username: 'player01', password: 'secret1' })).rejects.toBe(failure);
    expect(recorded()).toHaveLength(sent);
  });
});

describe('signIn', () => {
  it('asks the captcha with the sign-in action and the name, then signs in without "meta"', async () => {
    answerAll();
    const client = createAccountClient();
    await client.signIn({ username: 'player01', password: 'secret1' }, false);

    const [captcha, signIn, register] = recorded();
    expect(JSON.stringify(captcha.options)).toBe(
      JSON.stringify({
        body: {
          device_id: client.deviceId,
          client_id: CLIENT_ID,
          action: 'POST:/v1/auth/signin:shield_event=lcuser-login3-web-fastreg',
          meta: { username: 'player01' },
        },
      }),
    );
    expect(signIn.path).toBe('/v1/auth/signin');
    expect(JSON.stringify(signIn.options)).toBe(
      JSON.stringify({
        body: { username: 'player01', password: 'secret1', client_id: CLIENT_ID, device_id: client.deviceId },
      }),
    );
    expect(signIn.extra).toMatchObject({ withCredentials: false, headers: { 'x-captcha-token': 'CAP-1' } });
    expect(register.options).toEqual({ query: { token: 'TOKEN-IN', appid: '77535' } });
  });
});

describe('replies of another shape', () => {
  it.each<[string, unknown, unknown, unknown]>([
    ['null captcha and token replies', null, null, undefined],
    ['text replies', 'ok', 'token', undefined],
    ['tokens that are not text', { captcha_token: 5 }, { access_token: { t: 1 } }, undefined],
  ])('%s read as empty: no header, no token, and the registration reply is checked', async (_label, captcha, token) => {
    answers.set('POST /v1/shield/captcha/init', () => captcha);
    answers.set('POST /v1/auth/signup', () => token);
    answers.set('GET /session/v1/register', () => ({ user_id: { id: 7 }, sessionid: 'S-7' }));
    const reply = await createAccountClient().signUp({ username: 'player01', password: 'secret123' });
    expect(reply).toEqual({ sessionid: 'S-7' });
    const [, signUp, register] = recorded();
    expect((signUp.extra as { headers: unknown }).headers).toEqual({});
    expect((register.options as { query: Record<string, unknown> }).query.token).toBeUndefined();
  });
});
