// The exit window's view in Debian's chromium at its declared size, with the recording fake bridge:
// its look against a reviewed picture, element boxes, confirm (with and without signing out) and cancel.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { compareWithBaseline } from './support/baseline.ts';
import { boxOf, sizeText, windows } from '../support/windowKinds.ts';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

const GAME = windows.gameWindow.label;
const EXIT = windows.exit.label;

let fe: FrontEnd;
let page: Page;

beforeAll(async () => {
  fe = await startFrontEnd();
});
afterAll(() => fe?.close());

/** Opens the exit window's page; the game window exists beside it. */
async function openExitView(): Promise<Page> {
  const exit = await fe.openPage('/', { bridge: { windowLabel: EXIT, windows: [GAME] }, viewport: boxOf(windows.exit) });
  await exit.waitForSelector('.page .btns');
  await exit.waitForFunction(() => [...document.images].every((image) => image.complete));
  return exit;
}

type Box = { x: number; y: number; width: number; height: number };

function box(selector: string): Promise<Box> {
  return page.locator(selector).first().evaluate((element) => element.getBoundingClientRect().toJSON());
}

function bridgeCalls(operation: string): Promise<Record<string, unknown>[]> {
  return page.evaluate((name) => window.__HXQD_FAKE__!.callsOf(name).map((call) => call.args), operation);
}

const SESSION_STORE = '/src/account/sessionStore.ts';

/** Stores a remembered session and account name as a sign-in with "记住登录状态" would. */
function storeSession(): Promise<void> {
  return page.evaluate(async (module) => {
    const { saveSession, rememberUsername } = await window.__hxqdImport!(module);
    saveSession({ userid: 'u1', sessionid: 's1' });
    rememberUsername({ username: 'player001' });
  }, SESSION_STORE);
}

/** Whether a session and an account name are stored now. */
function stored(): Promise<{ session: boolean; username: boolean }> {
  return page.evaluate(async (module) => {
    const { loadSession, loadUsername } = await window.__hxqdImport!(module);
    return { session: loadSession() !== undefined, username: loadUsername() !== undefined };
  }, SESSION_STORE);
}

describe(`exit view layout at ${sizeText(windows.exit, '×')}`, () => {
  beforeAll(async () => {
    page = await openExitView();
  });

  it('looks as its reviewed picture', async () => {
    await page.mouse.move(0, 0);
    const picture = await page.screenshot({ omitBackground: true, animations: 'disabled' });
    const { differing, allowed, diffPath } = compareWithBaseline('views-exit-chromium', picture);
    expect(differing, `pixels unlike the baseline (see ${diffPath})`).toBeLessThanOrEqual(allowed);
  });

  it.each<[string, Partial<Box>]>([
    ['.page', { x: 0, y: 0, ...boxOf(windows.exit) }],
    ['.img_top', { x: 0, y: 0, width: 460, height: 130 }],
    ['.img_close', { x: 420, y: 10, width: 30, height: 30 }],
    ['.page .title', { y: 150, width: 460, height: 36 }],
    ['.btn_confirm', { x: 100, width: 120, height: 40 }],
    ['.btn_cancel', { x: 240, width: 120, height: 40 }],
  ])('%s sits where it belongs', async (selector, expected) => {
    const actual = await box(selector);
    for (const [key, value] of Object.entries(expected)) {
      expect(actual[key as keyof Box], `${selector} ${key}`).toBeCloseTo(value, 0);
    }
  });

  it('stacks title, check box and buttons 20 apart, each centred', async () => {
    const [title, checkbox, btns, label] = await Promise.all([
      box('.page .title'),
      box('.page .checkbox'),
      box('.page .btns'),
      box('.page .checkbox .ui-checkbox-wrapper'),
    ]);
    expect(checkbox.y - (title.y + title.height)).toBeCloseTo(20, 0);
    expect(btns.y - (checkbox.y + checkbox.height)).toBeCloseTo(20, 0);
    expect(label.x + label.width / 2).toBeCloseTo(230, 0);
    expect(await page.locator('.page .checkbox').textContent()).toBe('退出当前登录账号');
  });

});

describe('exit view behaviour', () => {
  beforeEach(async () => {
    page = await openExitView();
  });

  it('confirm without the sign-out choice destroys every window, itself last, and keeps the session', async () => {
    await storeSession();
    await page.click('.btn_confirm');
    await expect.poll(() => bridgeCalls('window.destroy')).toEqual([{ label: GAME }, { label: EXIT }]);
    expect(await stored()).toEqual({ session: true, username: true });
  });

  it('confirm with the sign-out choice removes the session but keeps the account name', async () => {
    await storeSession();
    await page.click('.page .checkbox >> text=退出当前登录账号');
    expect(await page.isChecked('.page .checkbox input')).toBe(true);
    await page.click('.btn_confirm');
    await expect.poll(() => bridgeCalls('window.destroy')).toEqual([{ label: GAME }, { label: EXIT }]);
    expect(await stored()).toEqual({ session: false, username: true });
  });

  it.each(['.btn_cancel', '.img_close'])('%s closes only this window and signs nobody out', async (selector) => {
    await storeSession();
    await page.click('.page .checkbox input');
    await page.click(selector);
    await expect.poll(() => bridgeCalls('window.close')).toEqual([{ label: EXIT }]);
    expect(await bridgeCalls('window.destroy')).toEqual([]);
    expect(await stored()).toEqual({ session: true, username: true });
  });
});
