// Signing in with QQ from the launcher in Debian's chromium: the provider address asked of the
// account service, a real pop-up through the stand-in provider and the platform's redirect page,
// and the "xauth_result" message that the launcher believes only from the right origins.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { windows } from '../support/windowKinds.ts';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

const GAME = 'r58kqa2nvw3pe0zt9h00';
const LAUNCH_QUERY = `?ad_platform=wb&gameid=${GAME}&referfrom=lcsingle_exe&account_id=Q7K&type=%E5%BE%AE%E7%AB%AF`;
const QQ_STATE = 'c11a87a672aa48b2e4784df1b8505774'; // MD5 of "qq-wanle"
const WAIT = { timeout: 15_000 };
const SESSION = { user_id: 5151, sessionid: 'S-5151' };

let fe: FrontEnd;

beforeAll(async () => {
  fe = await startFrontEnd({ simulator: true, portOffset: 340 });
});
afterAll(() => fe?.close());
beforeEach(() => fe.sim!.reset());

async function openLauncher(): Promise<Page> {
  const page = await fe.openPage(`/index.html${LAUNCH_QUERY}`, { bridge: { windowLabel: windows.launcher.label } });
  await page.waitForSelector('.right .submit');
  return page;
}

function createdWindows(page: Page): Promise<unknown[]> {
  return page.evaluate(() => window.__HXQD_FAKE__!.callsOf('webview.createWindow').map((call) => call.args));
}

/**
 * The launcher's own provider pop-up, sent on to `url`: from there a test posts to the launcher
 * as its opener (the pop-up blocker lets only a click open a window).
 */
async function openProbe(page: Page, url: string): Promise<Page> {
  const [probe] = await Promise.all([page.waitForEvent('popup'), page.getByRole('button', { name: 'QQ' }).click()]);
  await probe.goto(url);
  return probe;
}

function postToOpener(probe: Page, data: unknown): Promise<void> {
  return probe.evaluate((message) => window.opener.postMessage(message, '*'), data);
}

describe('provider sign-in', () => {
  it('opens the provider in a pop-up and enters the game when the redirect page reports back', async () => {
    const page = await openLauncher();
    await page.getByText('记住登录状态').click();
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.getByRole('button', { name: 'QQ' }).click()]);
    await popup.waitForLoadState();

    const [ask] = (await fe.sim!.requests({ host: 'account', path: '/v1/auth/provider/uri' })).filter(
      (r) => r.method === 'GET',
    );
    const activity = fe.settings.hosts.activity;
    expect(ask.rawQuery.split('&').map((pair) => pair.split('=')[0])).toEqual([
      'platform',
      'client_id',
      'provider_id',
      'redirect_uri',
      'state',
    ]);
    expect(ask.query).toEqual({
      platform: 'davuzor',
      client_id: 'Qm-TrLwepZaoKcVb',
      provider_id: 'qq-wanle',
      redirect_uri: `${activity}/pc/buypage?account_id=Q7K&ad_platform=wb&type=lbaseauth`,
      state: QQ_STATE,
    });
    // Without credentials: the cookie the launcher's other requests got stays home.
    expect(ask.cookies).toEqual({});

    expect(new URL(popup.url()).origin).toBe(fe.sim!.urls.provider);
    expect(await popup.evaluate(() => [window.name, window.opener !== null])).toEqual(['auth_window', true]);

    await popup.locator('#allow').click();
    await expect.poll(() => createdWindows(page), WAIT).toHaveLength(1);
    const [created] = (await createdWindows(page)) as { label: string; options: { url: string } }[];
    expect(created.label).toBe(windows.gameWindow.label);
    const stored = await page.evaluate(() => [localStorage.getItem('local_userid'), localStorage.getItem('local_sessionid')]);
    const [userid, sessionid] = stored.map((text) => JSON.parse(text!).data);
    expect(new URL(created.options.url, 'http://x').searchParams.get('src')).toMatch(
      new RegExp(`&sessionid=${sessionid}&type=%E5%BE%AE%E7%AB%AF&userid=${userid}$`),
    );
    const [report] = await fe.sim!.requests({ host: 'ad', method: 'POST', path: '/api/login/report' });
    expect(report.rawBody).toBe(JSON.stringify({ account_id: 'Q7K', ad_platform: 'wb', user_id: userid }));
  });

  it('opens no pop-up when the provider address cannot be had', async () => {
    await fe.sim!.fail({ host: 'account', method: 'GET', path: '/v1/auth/provider/uri', status: 500 });
    const page = await openLauncher();
    let popups = 0;
    page.on('popup', () => (popups += 1));
    await page.getByRole('button', { name: 'QQ' }).click();
    await expect.poll(() => page.getByText('Request failed with status code 500').count(), WAIT).toBe(1);
    expect(popups).toBe(0);
  });
});

describe('result messages', () => {
  it.each<[string, (fe: FrontEnd) => string, unknown]>([
    ['from the provider origin', (f) => `${f.sim!.urls.provider}/authorize`, { action: 'xauth_result', payload: SESSION }],
    ['with another action', (f) => `${f.settings.hosts.activity}/pc/buypage`, { action: 'xauth_other', payload: SESSION }],
    ['as text', (f) => `${f.settings.hosts.activity}/pc/buypage`, 'xauth_result'],
    ['as null', (f) => `${f.settings.hosts.activity}/pc/buypage`, null],
  ])('ignores one %s, and takes the real one after it from the activity host', async (_label, origin, data) => {
    const page = await openLauncher();
    const probe = await openProbe(page, origin(fe));
    await postToOpener(probe, data);
    await page.waitForTimeout(500);
    expect(await createdWindows(page)).toEqual([]);
    expect(await fe.sim!.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);

    await probe.goto(`${fe.settings.hosts.activity}/pc/buypage`);
    await postToOpener(probe, { action: 'xauth_result', payload: SESSION });
    await expect.poll(() => createdWindows(page), WAIT).toHaveLength(1);
  });

  it('takes a result the launcher page posts to itself', async () => {
    const page = await openLauncher();
    await page.evaluate((payload) => window.postMessage({ action: 'xauth_result', payload }, '*'), SESSION);
    await expect.poll(() => createdWindows(page), WAIT).toHaveLength(1);
    const [report] = await fe.sim!.requests({ host: 'ad', method: 'POST', path: '/api/login/report' });
    expect(report.rawBody).toBe(JSON.stringify({ account_id: 'Q7K', ad_platform: 'wb', user_id: 5151 }));
  });
});
