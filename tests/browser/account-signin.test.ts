// Signing in from the launcher in Debian's chromium against the local platform simulator: what the
// account service and the advertising service received (order, bodies, headers, cookies), the
// failure texts, the game window the launcher asks the shell for, and the stored records.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { RecordedRequest } from '../../tools/platform-sim/client.ts';
import { windowOptionsOf } from '../../web/src/shell/windows.ts';
import { windows } from '../support/windowKinds.ts';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

const GAME = 'r58kqa2nvw3pe0zt9h00';
const LAUNCH_QUERY = `?ad_platform=wb&gameid=${GAME}&referfrom=lcsingle_exe&account_id=Q7K&type=%E5%BE%AE%E7%AB%AF`;
const CLIENT_ID = 'Qm-TrLwepZaoKcVb';
const SIGN_UP_ACTION = 'POST:/v1/auth/signup';
const SIGN_IN_ACTION = 'POST:/v1/auth/signin:shield_event=lcuser-login3-web-fastreg';
const RISK_TEXT = '您的账号存在风险,我们需要对您的账号进行身份验证';
// The machine is shared: give the page time to get through its requests.
const WAIT = { timeout: 15_000 };

let fe: FrontEnd;
let nameCounter = 0;

beforeAll(async () => {
  fe = await startFrontEnd({ simulator: true, portOffset: 330 });
});
afterAll(() => fe?.close());
beforeEach(() => fe.sim!.reset());

/** A fresh valid account name per test, so that accounts made earlier do not interfere. */
function freshName(): string {
  nameCounter += 1;
  return `player${Date.now().toString(36).slice(-6)}${nameCounter}`;
}

/** Opens the launcher, with local storage prepared beforehand when `storage` is given. */
async function openLauncher(storage: Record<string, string> = {}): Promise<Page> {
  const page = await fe.openBlankPage('', { bridge: { windowLabel: windows.launcher.label } });
  await page.evaluate((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storage);
  await page.goto(fe.server.url(`/index.html${LAUNCH_QUERY}`));
  await page.waitForSelector('.right .submit');
  return page;
}

async function submit(page: Page, username: string, password: string, remember = false): Promise<void> {
  await page.getByPlaceholder('*由6-20位字母或数字组成').fill(username);
  await page.locator('input[type="password"]').fill(password);
  if (remember) await page.getByText('记住登录状态').click();
  await page.getByAltText('开始游戏').click();
}

/** Requests the account host received, preflights left out. */
async function accountRequests(): Promise<RecordedRequest[]> {
  return (await fe.sim!.requests({ host: 'account' })).filter((r) => r.method !== 'OPTIONS');
}

function bridgeCalls(page: Page, operation: string): Promise<Record<string, unknown>[]> {
  return page.evaluate((name) => window.__HXQD_FAKE__!.callsOf(name).map((call) => call.args), operation);
}

async function gameWindowUrl(page: Page): Promise<string> {
  await expect.poll(() => bridgeCalls(page, 'webview.createWindow'), WAIT).toHaveLength(1);
  const [{ options }] = (await bridgeCalls(page, 'webview.createWindow')) as { options: { url: string } }[];
  return options.url;
}

function storedRecord(page: Page, key: string): Promise<{ data: unknown; expire: number } | null> {
  return page.evaluate((name) => {
    const text = localStorage.getItem(name);
    return text === null ? null : JSON.parse(text);
  }, key);
}

function errorLine(page: Page): Promise<string | null> {
  return page.locator('.right .error').textContent({ timeout: 5000 });
}

describe('sign-up of a new account', () => {
  it('sends captcha, sign-up and registration in order, then reports and opens the game window', async () => {
    const name = freshName();
    const page = await openLauncher();
    await submit(page, name, 'secret123');
    const url = await gameWindowUrl(page);

    const sent = await accountRequests();
    expect(sent.map((r) => `${r.method} ${r.path}`)).toEqual([
      'POST /v1/shield/captcha/init',
      'POST /v1/auth/signup',
      'GET /session/v1/register',
    ]);
    const [captcha, signUp, register] = sent;
    const deviceId = (captcha.body as { device_id: string }).device_id;
    expect(deviceId).toMatch(/^[0-9a-f]{32}$/);
    expect(captcha.rawQuery).toBe('platform=davuzor');
    expect(captcha.rawBody).toBe(JSON.stringify({ device_id: deviceId, client_id: CLIENT_ID, action: SIGN_UP_ACTION }));
    expect(signUp.rawBody).toBe(
      JSON.stringify({
        username: name,
        password: 'secret123',
        client_id: CLIENT_ID,
        device_id: deviceId,
        meta: { account_id: 'Q7K', ad_platform: 'wb' },
      }),
    );
    expect(signUp.headers['x-captcha-token']).toMatch(/\S/);
    expect(register.rawQuery).toMatch(/^platform=davuzor&token=[^&]+&appid=77535$/);
    // Credentials: the captcha reply's cookie was kept, goes with the registration, not the sign-up.
    expect(signUp.cookies).toEqual({});
    expect(register.cookies).toHaveProperty('lc_shield_sid');

    const [report] = (await fe.sim!.requests({ host: 'ad', method: 'POST', path: '/api/login/report' })).filter(
      (r) => r.method === 'POST',
    );
    const userId = (report.body as { user_id: unknown }).user_id;
    expect(report.rawBody).toBe(JSON.stringify({ account_id: 'Q7K', ad_platform: 'wb', user_id: userId }));
    expect(new URL(url, 'http://x').searchParams.get('src')).toContain(`userid=${userId}`);
    await expect.poll(() => bridgeCalls(page, 'window.close'), WAIT).toEqual([{ label: windows.launcher.label }]);

    expect(await storedRecord(page, 'local_username')).toBeNull();
    expect(await storedRecord(page, 'local_userid')).toBeNull();
    expect(await storedRecord(page, 'local_sessionid')).toBeNull();
  });
});

describe('sign-in of an existing account', () => {
  it('signs in after "error_code" 6, opens the game-run address and stores what "remember" asks for', async () => {
    const name = freshName();
    const account = await fe.sim!.createAccount(name, 'secret123');
    const page = await openLauncher();
    const before = Date.now();
    await submit(page, name, 'secret123', true);
    const url = await gameWindowUrl(page);

    const sent = await accountRequests();
    expect(sent.map((r) => `${r.method} ${r.path}`)).toEqual([
      'POST /v1/shield/captcha/init',
      'POST /v1/auth/signup',
      'POST /v1/shield/captcha/init',
      'POST /v1/auth/signin',
      'GET /session/v1/register',
    ]);
    const deviceId = (sent[0].body as { device_id: string }).device_id;
    expect(sent[2].rawBody).toBe(
      JSON.stringify({ device_id: deviceId, client_id: CLIENT_ID, action: SIGN_IN_ACTION, meta: { username: name } }),
    );
    expect(sent[3].rawBody).toBe(
      JSON.stringify({ username: name, password: 'secret123', client_id: CLIENT_ID, device_id: deviceId }),
    );
    expect(sent[3].headers['x-captcha-token']).toMatch(/\S/);
    expect(sent[3].headers['x-captcha-token']).not.toBe(sent[1].headers['x-captcha-token']);
    expect(sent[3].cookies).toEqual({});

    const userid = await storedRecord(page, 'local_userid');
    const sessionid = await storedRecord(page, 'local_sessionid');
    expect(String(userid!.data)).toBe(String(account.user_id));
    expect(typeof sessionid!.data).toBe('string');
    expect(userid!.expire - before).toBeGreaterThanOrEqual(604_800_000);
    expect(userid!.expire - Date.now()).toBeLessThanOrEqual(604_800_000);
    const username = await storedRecord(page, 'local_username');
    expect(username!.data).toBe(name);
    expect(username!.expire - before).toBeGreaterThanOrEqual(2_592_000_000);

    const web = fe.settings.hosts.web;
    expect(url).toBe(
      '/?src=' +
        encodeURIComponent(
          `${web}/gamerun?account_id=Q7K&ad_platform=wb&gameid=${GAME}&lcgame_act_no=rookie&realnameType=3` +
            `&referfrom=lcsingle_exe&sessionid=${sessionid!.data}&type=%E5%BE%AE%E7%AB%AF&userid=${account.user_id}`,
        ),
    );
    const [{ options }] = (await bridgeCalls(page, 'webview.createWindow')) as { options: Record<string, unknown> }[];
    expect(options).toEqual({ url, ...windowOptionsOf(windows.gameWindow) });
  });
});

describe('failures', () => {
  const twoDetails = JSON.stringify({ error_code: 9, details: [{ message: '第一条' }, { message: '第二条' }] });

  it.each<{
    name: string;
    setup: (page: Page, name: string) => Promise<unknown>;
    password?: string;
    line: string;
    toast: boolean;
    dialog: boolean;
    paths: string[];
  }>([
    {
      name: 'sign-up "error_code" 4002',
      setup: (_page, name) => fe.sim!.markRisky(name),
      line: '账号异常',
      toast: false,
      dialog: true,
      paths: ['/v1/shield/captcha/init', '/v1/auth/signup'],
    },
    {
      name: 'sign-up "error_code" 4010',
      setup: async () => {},
      password: 'lettersonly',
      line: '密码格式错误',
      toast: false,
      dialog: false,
      paths: ['/v1/shield/captcha/init', '/v1/auth/signup'],
    },
    {
      name: 'sign-up with two "details"',
      setup: () =>
        fe.sim!.fail({ host: 'account', method: 'POST', path: '/v1/auth/signup', status: 400, body: twoDetails, contentType: 'application/json' }),
      line: '第二条',
      toast: true,
      dialog: false,
      paths: ['/v1/shield/captcha/init', '/v1/auth/signup'],
    },
    {
      name: 'sign-up without network',
      setup: (page) => page.route('**/v1/auth/signup**', (route) => route.abort('internetdisconnected')),
      line: '注册失败',
      toast: true,
      dialog: false,
      paths: ['/v1/shield/captcha/init'],
    },
    {
      name: 'sign-up registration failing',
      setup: () => fe.sim!.fail({ host: 'account', method: 'GET', path: '/session/v1/register', status: 502 }),
      line: '注册失败',
      toast: true,
      dialog: false,
      paths: ['/v1/shield/captcha/init', '/v1/auth/signup', '/session/v1/register'],
    },
    {
      name: 'sign-in "error_code" 4002',
      setup: async (_page, name) => {
        await fe.sim!.createAccount(name, 'secret123');
        await fe.sim!.markRisky(name);
      },
      line: '账号异常',
      toast: false,
      dialog: true,
      paths: ['/v1/shield/captcha/init', '/v1/auth/signup', '/v1/shield/captcha/init', '/v1/auth/signin'],
    },
    {
      name: 'sign-in "error_code" 4022',
      setup: (_page, name) => fe.sim!.createAccount(name, 'other456'),
      line: '密码错误',
      toast: false,
      dialog: false,
      paths: ['/v1/shield/captcha/init', '/v1/auth/signup', '/v1/shield/captcha/init', '/v1/auth/signin'],
    },
    {
      name: 'sign-in with two "details"',
      setup: async (_page, name) => {
        await fe.sim!.createAccount(name, 'secret123');
        await fe.sim!.fail({ host: 'account', method: 'POST', path: '/v1/auth/signin', status: 400, body: twoDetails, contentType: 'application/json' });
      },
      line: '第二条',
      toast: true,
      dialog: false,
      paths: ['/v1/shield/captcha/init', '/v1/auth/signup', '/v1/shield/captcha/init', '/v1/auth/signin'],
    },
  ])('$name', async ({ setup, password, line, toast, dialog, paths }) => {
    const name = freshName();
    const page = await openLauncher();
    await setup(page, name);
    await submit(page, name, password ?? 'secret123');

    await expect.poll(() => errorLine(page), WAIT).toBe(line);
    const body = page.locator('body');
    if (toast) await expect.poll(() => page.getByText(line).count(), WAIT).toBe(2);
    else expect(await page.getByText(line).count()).toBe(1);
    // The risk dialog mounts its own layer, a moment after the error line.
    if (dialog) await expect.poll(() => body.textContent(), WAIT).toContain(RISK_TEXT);
    else expect(await body.textContent()).not.toContain(RISK_TEXT);
    expect((await accountRequests()).map((r) => r.path)).toEqual(paths);
    expect(await bridgeCalls(page, 'webview.createWindow')).toEqual([]);
    expect(await fe.sim!.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);
  });

  it('a wrong password for an existing account marks both fields and shows the password text', async () => {
    const name = freshName();
    await fe.sim!.createAccount(name, 'other456');
    const page = await openLauncher();
    await submit(page, name, 'secret123');
    await expect.poll(() => errorLine(page), WAIT).toBe('密码错误');
    // "此账号已注册" sits behind the password text, which the line shows first.
    expect(await page.getByText('此账号已注册').count()).toBe(0);
  });

  it.each([
    ['abcde', 'secret123', '请输入正确格式的账号'],
    ['player_01', 'secret123', '请输入正确格式的账号'],
    ['player01', 'short', '请输入正确格式的密码'],
  ])('%j / %j is refused without any request', async (username, password, toast) => {
    const page = await openLauncher();
    await submit(page, username, password);
    await expect.poll(() => page.getByText(toast).count(), WAIT).toBe(1);
    expect(await accountRequests()).toEqual([]);
  });

  it('"去验证" asks the shell to take the launcher to the portal login page with the game-run address to return to', async () => {
    const name = freshName();
    await fe.sim!.markRisky(name);
    const page = await openLauncher();
    await submit(page, name, 'secret123');
    await page.getByText('去验证').click();
    await expect.poll(() => bridgeCalls(page, 'webview.navigate'), WAIT).toHaveLength(1);

    const [{ url }] = (await bridgeCalls(page, 'webview.navigate')) as { url: string }[];
    const address = new URL(url);
    expect(address.pathname).toBe('/lcuser/login.html');
    expect(address.origin).toBe(new URL(fe.settings.hosts.portal).origin);
    expect(address.search.startsWith('?redirect_url=')).toBe(true);
    expect(address.searchParams.get('redirect_url')).toBe(
      `${fe.settings.hosts.web}/gamerun?account_id=Q7K&ad_platform=wb&gameid=${GAME}&referfrom=lcsingle_exe&type=%E5%BE%AE%E7%AB%AF`,
    );
  });
});

describe('start with stored records', () => {
  it('goes straight into the game with a stored session, without input', async () => {
    const expire = Date.now() + 60_000;
    const page = await openLauncher({
      local_userid: JSON.stringify({ data: 4242, expire }),
      local_sessionid: JSON.stringify({ data: 'S-4242', expire }),
      local_username: JSON.stringify({ data: 'player42', expire }),
    });
    const url = await gameWindowUrl(page);
    expect(decodeURIComponent(url)).toContain('sessionid=S-4242&type=%E5%BE%AE%E7%AB%AF&userid=4242');
    const [report] = await fe.sim!.requests({ host: 'ad', method: 'POST', path: '/api/login/report' });
    expect(report.rawBody).toBe(JSON.stringify({ account_id: 'Q7K', ad_platform: 'wb', user_id: 4242 }));
    await expect.poll(() => bridgeCalls(page, 'window.close'), WAIT).toEqual([{ label: windows.launcher.label }]);
    expect(await accountRequests()).toEqual([]);
  });

  it('shows the form with the remembered name when the session has expired', async () => {
    const past = Date.now() - 1;
    const page = await openLauncher({
      local_userid: JSON.stringify({ data: 4242, expire: past }),
      local_sessionid: JSON.stringify({ data: 'S-4242', expire: past }),
      local_username: JSON.stringify({ data: 'player42', expire: Date.now() + 60_000 }),
    });
    await expect.poll(() => page.getByPlaceholder('*由6-20位字母或数字组成').inputValue(), WAIT).toBe('player42');
    await page.waitForTimeout(300);
    expect(await bridgeCalls(page, 'webview.createWindow')).toEqual([]);
    expect(await fe.sim!.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);
  });
});

describe('second submit', () => {
  it('does not start another run while the first is waiting', async () => {
    await fe.sim!.fail({ host: 'account', method: 'POST', path: '/v1/auth/signup', delayMs: 1500, times: 1 });
    const page = await openLauncher();
    await submit(page, freshName(), 'secret123');
    await page.getByAltText('开始游戏').click();
    await page.getByAltText('开始游戏').click();
    await gameWindowUrl(page);
    await page.waitForTimeout(300);
    expect((await accountRequests()).map((r) => r.path)).toEqual([
      '/v1/shield/captcha/init',
      '/v1/auth/signup',
      '/session/v1/register',
    ]);
    expect(await bridgeCalls(page, 'webview.createWindow')).toHaveLength(1);
  });
});
