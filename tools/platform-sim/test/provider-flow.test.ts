// Provider sign-in over HTTP: the provider address, the stand-in provider's decision, the one-use
// code exchanged by the activity host's redirect page.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startSimulator, type Simulator } from '../client';
import { CLIENT_ID, FRONT_END_ORIGIN, http, SIM_TEST_PORT_OFFSET } from './support';

const QQ = 'qq-wanle';
const WX = 'wechat-wanle';
const STATE = 'c2a5f1b3d4e6f7a8b9c0d1e2f3a4b5c6';
const PAGE_ORIGIN = 'http://127.0.0.1:45678';

let sim: Simulator;
let redirectUri: string;

beforeAll(async () => {
  sim = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET, allowOrigins: [PAGE_ORIGIN] });
  redirectUri = `${sim.urls.activity}/pc/buypage?account_id=Q7K&ad_platform=wb&type=lbaseauth`;
}, 60_000);

afterAll(async () => {
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
});

async function providerUri(query: Record<string, string>) {
  return http(`${sim.urls.account}/v1/auth/provider/uri?${new URLSearchParams({ platform: 'davuzor', ...query })}`);
}

/** Asks for the provider address, then answers the provider's page as a player would. */
async function authorize(providerId: string, decision: 'allow' | 'deny', subject?: string): Promise<URL> {
  const reply = await providerUri({ client_id: CLIENT_ID, provider_id: providerId, redirect_uri: redirectUri, state: STATE });
  expect(reply.status).toBe(200);
  const uri = new URL(reply.json.uri);
  const page = await http(uri.toString());
  expect(page.status).toBe(200);
  const form = new URLSearchParams(uri.searchParams);
  form.set('decision', decision);
  if (subject) form.set('subject', subject);
  const answer = await http(`${sim.urls.provider}/authorize`, {
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: form.toString(),
  });
  expect(answer.status).toBe(302);
  return new URL(String(answer.headers.location));
}

function postedMessage(html: string): { action: string; payload: Record<string, unknown> } {
  const match = /var message = (\{.*\});/.exec(html);
  if (!match) throw new Error('the page posts no message');
  return Function(`return ${match[1]}`)();
}

describe('provider address', () => {
  it('points at the stand-in provider with everything it needs', async () => {
    const reply = await providerUri({ client_id: CLIENT_ID, provider_id: QQ, redirect_uri: redirectUri, state: STATE });
    expect(reply.status).toBe(200);
    const uri = new URL(reply.json.uri);
    expect(uri.origin).toBe(sim.urls.provider);
    expect(uri.pathname).toBe('/authorize');
    expect(Object.fromEntries(uri.searchParams)).toEqual({ client_id: CLIENT_ID, provider_id: QQ, redirect_uri: redirectUri, state: STATE });
  });

  it.each([
    ['a wrong client_id', { client_id: 'nope' }, 4001],
    ['an unknown provider', { provider_id: 'github' }, 4005],
    ['a redirect to another host', { redirect_uri: 'http://evil.example/pc/buypage' }, 4006],
    ['a redirect to another page of the activity host', { redirect_uri: 'REDIRECT_OTHER_PATH' }, 4006],
    ['no state', { state: '' }, 4000],
  ])('refuses %s', async (_label, change, code) => {
    const query = { client_id: CLIENT_ID, provider_id: QQ, redirect_uri: redirectUri, state: STATE, ...change };
    if (query.redirect_uri === 'REDIRECT_OTHER_PATH') query.redirect_uri = `${sim.urls.activity}/elsewhere`;
    const reply = await providerUri(query);
    expect(reply.status).toBe(400);
    expect(reply.json.error_code).toBe(code);
  });
});

describe('provider page and code exchange', () => {
  it('shows the provider name and the two buttons', async () => {
    const reply = await providerUri({ client_id: CLIENT_ID, provider_id: WX, redirect_uri: redirectUri, state: STATE });
    const page = await http(reply.json.uri);
    expect(page.text).toContain('<h1 id="provider-name">微信</h1>');
    expect(page.text).toContain('授权登录');
    expect(page.text).toContain('拒绝');
  });

  it('refuses to show the page for a redirect it does not know', async () => {
    const q = new URLSearchParams({ client_id: CLIENT_ID, provider_id: QQ, redirect_uri: 'http://evil.example/x', state: STATE });
    const page = await http(`${sim.urls.provider}/authorize?${q}`);
    expect(page.status).toBe(400);
    expect(page.text).toContain('回调地址未登记');
  });

  it('sends the pop-up back with a code that the redirect page exchanges once for a session', async () => {
    const back = await authorize(QQ, 'allow');
    expect(back.origin + back.pathname).toBe(`${sim.urls.activity}/pc/buypage`);
    expect(back.searchParams.get('state')).toBe(STATE);
    expect(back.searchParams.get('account_id')).toBe('Q7K');
    const code = back.searchParams.get('code');
    expect(code).toMatch(/^[0-9a-f]{32}$/);

    const page = await http(back.toString());
    expect(page.status).toBe(200);
    const message = postedMessage(page.text);
    expect(message.action).toBe('xauth_result');
    expect(message.payload.user_id).toMatch(/^\d+$/);
    expect(message.payload.sessionid).toMatch(/^[0-9a-f]{32}$/);
    // Posted to each allowed opener origin, then the pop-up closes.
    expect(page.text).toContain(JSON.stringify([FRONT_END_ORIGIN, PAGE_ORIGIN]));
    expect(page.text).toContain('window.close()');

    const replay = await http(back.toString());
    expect(replay.status).toBe(400);
    expect(replay.text).not.toContain('xauth_result');
  });

  it('signs the same provider identity in to the same account each time', async () => {
    const first = postedMessage((await http((await authorize(QQ, 'allow')).toString())).text);
    const second = postedMessage((await http((await authorize(QQ, 'allow')).toString())).text);
    const other = postedMessage((await http((await authorize(QQ, 'allow', 'another-player')).toString())).text);
    expect(second.payload.user_id).toBe(first.payload.user_id);
    expect(second.payload.sessionid).not.toBe(first.payload.sessionid);
    expect(other.payload.user_id).not.toBe(first.payload.user_id);
  });

  it('refuses a code presented with another state', async () => {
    const back = await authorize(QQ, 'allow');
    back.searchParams.set('state', 'forged');
    const page = await http(back.toString());
    expect(page.status).toBe(400);
    expect(page.text).not.toContain('xauth_result');
  });

  it('posts nothing when the player refuses', async () => {
    const back = await authorize(WX, 'deny');
    expect(back.searchParams.get('error')).toBe('access_denied');
    expect(back.searchParams.has('code')).toBe(false);
    const page = await http(back.toString());
    expect(page.text).toContain('已取消授权');
    expect(page.text).not.toContain('xauth_result');
  });
});
