// The game window's view in Debian's chromium with the recording fake bridge: the child webview
// over the whole window, following resizes, and the close request turned into the exit window
// while a session is remembered.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { FakeBridgeOptions } from '../../web/src/testing/fakeBridge.ts';
import { windowOptionsOf } from '../../web/src/shell/windows.ts';
import { boxOf, windows } from '../support/windowKinds.ts';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

const GAME_PAGE = 'http://127.0.0.1:17801/gamerun?account_id=Q7K&gameid=g1&sessionid=s1&type=%E5%BE%AE%E7%AB%AF&userid=u1';
// The exit window as declared; its title in the task bar and the window switcher is the product name.
const EXIT_OPTIONS = windowOptionsOf(windows.exit);
const GAME = windows.gameWindow.label;
const EXIT = windows.exit.label;

let fe: FrontEnd;
let page: Page;

beforeAll(async () => {
  fe = await startFrontEnd();
});
afterAll(() => fe?.close());

async function openGameWindow(bridge: Partial<FakeBridgeOptions> = {}, session = false): Promise<Page> {
  const opened = await fe.openPage(`/?src=${encodeURIComponent(GAME_PAGE)}`, {
    bridge: { windowLabel: GAME, ...bridge },
    viewport: boxOf(windows.gameWindow),
  });
  if (session) {
    await opened.evaluate(async () => {
      const { saveSession } = await window.__hxqdImport!('/src/account/sessionStore.ts');
      saveSession({ userid: 'u1', sessionid: 's1' });
    });
  }
  // The close-request subscription is made once the view has mounted.
  await opened.waitForFunction((label) => window.__HXQD_FAKE__!.listenerCount('window:close-requested', label) === 1, GAME);
  return opened;
}

function bridgeCalls(operation: string): Promise<Record<string, unknown>[]> {
  return page.evaluate((name) => window.__HXQD_FAKE__!.callsOf(name).map((call) => call.args), operation);
}

function emit(event: string, payload: unknown): Promise<void> {
  return page.evaluate(({ event, label, payload }) => window.__HXQD_FAKE__!.emit(event, label, payload), { event, label: GAME, payload });
}

describe('game window view', () => {
  it('creates webview_core over the whole window on the game page, without developer tools', async () => {
    page = await openGameWindow();
    await expect.poll(() => bridgeCalls('webview.create')).toEqual([
      {
        windowLabel: GAME,
        label: 'webview_core',
        options: { url: GAME_PAGE, x: 0, y: 0, ...boxOf(windows.gameWindow), devtools: false },
      },
    ]);
    const root = await page.locator('#root > div').evaluate((element) => [element.className, element.firstElementChild!.className]);
    expect(root).toEqual(['h-screen', 'h-full']);
  });

  it('gives the child webview the window\'s new inner size in physical pixels', async () => {
    page = await openGameWindow();
    await expect.poll(async () => (await bridgeCalls('webview.create')).length).toBe(1);
    await emit('window:resized', { width: 2880, height: 1400 });
    await expect.poll(() => bridgeCalls('webview.setSize')).toEqual([{ label: 'webview_core', width: 2880, height: 1400 }]);
  });

  it('reuses an existing webview_core unchanged', async () => {
    page = await openGameWindow({ webviews: [{ label: 'webview_core', windowLabel: GAME }] });
    await expect.poll(async () => (await bridgeCalls('webview.list')).length).toBe(1);
    await page.waitForTimeout(200);
    expect(await bridgeCalls('webview.create')).toEqual([]);
  });

  it('with a remembered session opens the exit window instead of closing, and only once', async () => {
    page = await openGameWindow({}, true);
    await emit('window:close-requested', null);
    await expect.poll(() => bridgeCalls('webview.createWindow')).toEqual([{ label: EXIT, options: EXIT_OPTIONS }]);
    await emit('window:close-requested', null);
    await expect.poll(() => bridgeCalls('window.setFocus')).toEqual([{ label: EXIT }]);
    expect(await bridgeCalls('webview.createWindow')).toHaveLength(1);
    expect(await bridgeCalls('window.destroy')).toEqual([]);
    expect(await page.evaluate(() => window.__HXQD_FAKE__!.windows())).toEqual([GAME, EXIT]);
  });

  it('keeps the window open when the exit window cannot be opened', async () => {
    page = await openGameWindow({ failures: { 'webview.createWindow': 'refused' } }, true);
    await emit('window:close-requested', null);
    await expect.poll(async () => (await bridgeCalls('webview.createWindow')).length).toBe(1);
    await page.waitForTimeout(200);
    expect(await bridgeCalls('window.destroy')).toEqual([]);
  });

  it('without a remembered session lets the window close at once', async () => {
    page = await openGameWindow();
    await emit('window:close-requested', null);
    await expect.poll(() => bridgeCalls('window.destroy')).toEqual([{ label: GAME }]);
    expect(await bridgeCalls('webview.createWindow')).toEqual([]);
  });
});
