// The provider sign-in pages in a real browser: a pop-up opened by a launcher-like page goes
// through the stand-in provider, and the redirect page posts the result to its opener, only to
// an allowed origin, then closes.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../../../tests/browser/support/chromium';
import { startSimulator, type Simulator } from '../client';
import { CLIENT_ID, http, SIM_TEST_PORT_OFFSET } from './support';

const OPENER_PAGE = `<!doctype html><meta charset="utf-8"><title>opener</title>
<script>
  window.received = [];
  addEventListener('message', (e) => window.received.push({ origin: e.origin, data: e.data }));
</script>`;

function serveOpener(): Promise<{ server: Server; origin: string }> {
  const server = createServer((_req, res) => {
    res.setHeader('content-type', 'text/html; charset=utf-8');
    res.end(OPENER_PAGE);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ server, origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}` })),
  );
}

let sim: Simulator;
let browser: Browser;
let allowed: { server: Server; origin: string };
let stranger: { server: Server; origin: string };

beforeAll(async () => {
  allowed = await serveOpener();
  stranger = await serveOpener();
  sim = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET, allowOrigins: [allowed.origin] });
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await sim?.stop();
  allowed?.server.close();
  stranger?.server.close();
});

async function authorizationAddress(): Promise<string> {
  const q = new URLSearchParams({
    platform: 'davuzor',
    client_id: CLIENT_ID,
    provider_id: 'qq-wanle',
    redirect_uri: `${sim.urls.activity}/pc/buypage?ad_platform=wb&type=lbaseauth`,
    state: 'state-1',
  });
  return (await http(`${sim.urls.account}/v1/auth/provider/uri?${q}`)).json.uri;
}

/** Opens the provider page in a pop-up of a page on `origin` and presses one of its buttons. */
async function signInThroughPopup(origin: string, button: '#allow' | '#deny'): Promise<Page> {
  const page = await browser.newPage();
  await page.goto(origin);
  const address = await authorizationAddress();
  const [popup] = await Promise.all([
    page.waitForEvent('popup'),
    page.evaluate((url) => void window.open(url, 'auth_window', 'width=720,height=500,top=100,left=90'), address),
  ]);
  await popup.waitForSelector(button);
  await expect(popup.textContent('#provider-name')).resolves.toBe('QQ');
  await Promise.all([popup.waitForEvent('close', { timeout: 10_000 }), popup.click(button)]);
  return page;
}

const received = (page: Page) => page.evaluate(() => (window as unknown as { received: unknown[] }).received);

describe('provider pop-up', { timeout: 30_000 }, () => {
  it('posts xauth_result with the session to an allowed opener, then closes', async () => {
    const page = await signInThroughPopup(allowed.origin, '#allow');
    await page.waitForFunction(() => (window as unknown as { received: unknown[] }).received.length > 0);
    const messages = (await received(page)) as { origin: string; data: { action: string; payload: Record<string, string> } }[];
    expect(messages).toHaveLength(1);
    expect(messages[0].origin).toBe(sim.urls.activity);
    expect(messages[0].data.action).toBe('xauth_result');
    expect(messages[0].data.payload.user_id).toMatch(/^\d+$/);
    expect(messages[0].data.payload.sessionid).toMatch(/^[0-9a-f]{32}$/);
    await page.close();
  });

  it('posts nothing to an opener whose origin is not allowed', async () => {
    const page = await signInThroughPopup(stranger.origin, '#allow');
    await page.waitForTimeout(300);
    expect(await received(page)).toEqual([]);
    await page.close();
  });

  it('posts nothing when the player refuses, and still closes', async () => {
    const page = await signInThroughPopup(allowed.origin, '#deny');
    expect(await received(page)).toEqual([]);
    await page.close();
  });
});
