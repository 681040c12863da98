// Harness for Playwright tests of the front end (Vitest project "browser").
//
//   import { startFrontEnd } from './support/frontEnd';
//
//   let fe: FrontEnd;
//   beforeAll(async () => { fe = await startFrontEnd({ simulator: true }); });
//   afterAll(() => fe?.close());
//
//   // A front-end page as a shell window would show it, with the recording fake bridge:
//   const page = await fe.openPage('/index.html?gameid=g', { bridge: { windowLabel: windows.launcher.label } });
//   await page.evaluate(() => window.__HXQD_FAKE__!.calls);           // requests to the "shell"
//   await page.evaluate((label) => window.__HXQD_FAKE__!.emit('window:resized', label, { width: 1, height: 2 }), windows.gameWindow.label);
//
//   // Or a blank page of the same origin, then any module of web/src imported into it. Use the
//   // page's `__hxqdImport` (a plain `import()` inside page.evaluate is rewritten by Vitest):
//   const page = await fe.openBlankPage();
//   await page.evaluate(async (path) => {
//     const { platformClient } = await window.__hxqdImport!(path);
//     return platformClient.get('/api/...', {});
//   }, '/src/platform/platformClient.ts');
//
// What it starts: a Vite development server of web/ (the project's Vite config) on a free
// loopback port, Debian's chromium, and with `simulator: true` the local platform simulator with
// CORS granted to the page's origin. The simulator runs on ports shifted by `portOffset` (default
// 300) and the front end is compiled against settings pointing there, so a suite does not collide
// with a simulator on the standard ports; `fe.sim` drives it (fail, requests, reset, ...), and
// `fe.settings` is what the page sees as `__HXQD_SETTINGS__`.
// Functions passed to page.evaluate run in the page: they may use only their arguments and the
// page's globals, never names of the test file.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { fakeBridgeScript, type FakeBridgeOptions } from '../../../web/src/testing/fakeBridge.ts';
import { loadSettings, type HxqdSettings } from '../../../tools/settings.ts';
import { boxOf, windows } from '../../support/windowKinds.ts';
import { launchChromium } from './chromium.ts';
import { startDevServer, type DevServer } from './devServer.ts';
import { settingsForSimulator, startPlatformSim, type Simulator } from './platformSim.ts';

declare global {
  interface Window {
    /** Dynamic import as the page itself does it (installed in every page the harness opens). */
    __hxqdImport?: (path: string) => Promise<any>;
  }
}

// A string, so that no test transform can touch the `import()` inside it.
const PAGE_IMPORT_SCRIPT = 'window.__hxqdImport = (path) => import(path);';

export interface FrontEndOptions {
  simulator?: boolean;
  portOffset?: number;
}

export interface PageOptions {
  /** Installs the recording fake bridge before the page's scripts (see web/src/testing/fakeBridge.ts). */
  bridge?: Omit<FakeBridgeOptions, 'handlers'>;
  /** Viewport in CSS pixels; the launcher's declared size by default. */
  viewport?: { width: number; height: number };
}

export interface FrontEnd {
  browser: Browser;
  server: DevServer;
  sim?: Simulator;
  settings: HxqdSettings;
  /** Opens `path` of the dev server in a fresh browser context (own cookies and storage). */
  openPage(path: string, options?: PageOptions): Promise<Page>;
  openBlankPage(query?: string, options?: PageOptions): Promise<Page>;
  close(): Promise<void>;
}

export const DEFAULT_PORT_OFFSET = 300;

export async function startFrontEnd(options: FrontEndOptions = {}): Promise<FrontEnd> {
  const portOffset = options.portOffset ?? DEFAULT_PORT_OFFSET;
  const settings = options.simulator ? settingsForSimulator(portOffset) : loadSettings();
  const contexts = new Set<BrowserContext>();
  let server: DevServer | undefined;
  let browser: Browser | undefined;
  let sim: Simulator | undefined;

  const close = async () => {
    await Promise.allSettled([...contexts].map((context) => context.close()));
    await Promise.allSettled([browser?.close(), server?.close(), sim?.stop()]);
  };

  try {
    server = await startDevServer({ settings });
    if (options.simulator) sim = await startPlatformSim({ pageOrigin: server.origin, portOffset });
    browser = await launchChromium();
  } catch (error) {
    await close();
    throw error;
  }

  const open = async (url: string, pageOptions: PageOptions = {}) => {
    const context = await browser!.newContext({ viewport: pageOptions.viewport ?? boxOf(windows.launcher) });
    contexts.add(context);
    const page = await context.newPage();
    await page.addInitScript(PAGE_IMPORT_SCRIPT);
    if (pageOptions.bridge) await page.addInitScript(fakeBridgeScript(pageOptions.bridge));
    await page.goto(url);
    return page;
  };

  return {
    browser,
    server,
    sim,
    settings,
    openPage: (path, pageOptions) => open(server!.url(path), pageOptions),
    openBlankPage: (query, pageOptions) => open(server!.blankUrl(query), pageOptions),
    close,
  };
}
