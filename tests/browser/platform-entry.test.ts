// The index page and the view choice in a real browser, with the recording fake bridge.
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { repoRoot } from '../../tools/settings.ts';
import { fakeBridgeScript } from '../../web/src/testing/fakeBridge.ts';
import { boxOf, windows } from '../support/windowKinds.ts';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

let fe: FrontEnd;

beforeAll(async () => {
  fe = await startFrontEnd();
});
afterAll(() => fe?.close());

describe('index page', () => {
  it('shows nothing for a label outside the view table, and has the page skeleton', async () => {
    const page = await fe.openPage('/index.html', { bridge: { windowLabel: 'webview_core' } });
    await page.waitForLoadState('networkidle');
    const facts = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name="viewport"]')?.getAttribute('content'),
      icon: document.querySelector('link[rel="icon"]')?.getAttribute('href'),
      root: document.getElementById('root')?.innerHTML,
      margins: [document.documentElement, document.body].map((e) => getComputedStyle(e).margin),
    }));
    expect(facts).toEqual({
      lang: 'zh-CN',
      charset: 'UTF-8',
      viewport: 'width=device-width, initial-scale=1.0',
      icon: '/brenn.svg',
      root: '',
      margins: ['0px', '0px'],
    });
  });

  it('opens no context menu on a right click, inputs included', async () => {
    const page = await fe.openPage('/index.html', { bridge: { windowLabel: 'nothing' } });
    const prevented = await page.evaluate(() => {
      const input = document.createElement('input');
      document.getElementById('root')!.append(input);
      return [document.body, input].map((target) => {
        const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
        target.dispatchEvent(event);
        return event.defaultPrevented;
      });
    });
    expect(prevented).toEqual([true, true]);
  });

  it('shows the exit view in the exit window, without launch parameters', async () => {
    const page = await fe.openPage('/', { bridge: { windowLabel: windows.exit.label } });
    // The views load after the page's load event (the entry script loads them as a file of their own).
    await expect.poll(() => page.textContent('#root'), { timeout: 15_000 }).toContain('关闭游戏');
  });

  it('answers the page from the fake bridge and records its requests', async () => {
    const page = await fe.openPage('/', { bridge: { windowLabel: 'nothing', windows: ['login'] } });
    const answer = await page.evaluate(async () => {
      const labels = await window.__HXQD__!.request('window.list');
      const refused = await window.__HXQD__!.request('webview.createWindow', { label: 'login' }).catch((text) => text);
      return { labels, refused, calls: window.__HXQD_FAKE__!.calls };
    });
    expect(answer).toEqual({
      labels: ['nothing', 'login'],
      refused: 'a window with label `login` already exists',
      calls: [
        { operation: 'window.list', args: {} },
        { operation: 'webview.createWindow', args: { label: 'login' } },
      ],
    });
  });
});

describe('what a page asks for first', () => {
  /** Every address the page asked for while it started, in order, until its view has drawn. */
  async function requestsOf(label: string, drawn: string): Promise<string[]> {
    const asked: string[] = [];
    const page = await fe.openBlankPage('', { bridge: { windowLabel: label } });
    page.on('request', (request) => asked.push(request.url()));
    await page.goto(fe.server.url('/index.html'));
    await page.waitForSelector(drawn);
    await page.waitForLoadState('networkidle');
    return asked;
  }

  it('the launcher asks for its logo before it loads its views, and only once', async () => {
    const asked = await requestsOf(windows.launcher.label, '.container .footer');
    const logo = asked.filter((url) => url === fe.settings.pageLogo);
    const view = asked.findIndex((url) => new URL(url).pathname.endsWith('/features/launcher/LauncherView.tsx'));
    expect(logo).toHaveLength(1);
    expect(view).toBeGreaterThan(0);
    expect(asked.indexOf(fe.settings.pageLogo)).toBeLessThan(view);
  });

  it.each([
    [windows.exit.label, '.page'],
    [windows.gameWindow.label, '#root'],
  ])('the %s window does not ask for the logo', async (label, drawn) => {
    const asked = await requestsOf(label, drawn);
    expect(asked.some((url) => new URL(url).pathname.includes('/features/'))).toBe(true);
    expect(asked).not.toContain(fe.settings.pageLogo);
  });
});

describe('built index page', () => {
  let outDir: string;
  beforeAll(async () => {
    outDir = mkdtempSync(join(tmpdir(), 'hxqd-dist-'));
    await build({ configFile: resolve(repoRoot, 'vite.config.ts'), logLevel: 'warn', build: { outDir, emptyOutDir: true } });
  }, 120_000);
  afterAll(() => rmSync(outDir, { recursive: true, force: true }));

  it('loads the module script before the style sheet, both under /assets/', () => {
    const head = readFileSync(join(outDir, 'index.html'), 'utf8').split('</head>')[0];
    const script = head.search(/<script type="module"[^>]* src="\/assets\/[^"]+\.js"/);
    const sheet = head.search(/<link rel="stylesheet"[^>]* href="\/assets\/[^"]+\.css"/);
    expect(script).toBeGreaterThan(0);
    expect(sheet).toBeGreaterThan(script);
    expect(head.match(/<script/g)).toHaveLength(1);
    expect(head.match(/rel="stylesheet"/g)).toHaveLength(1);
    expect(readFileSync(join(outDir, 'brenn.svg'), 'utf8')).toMatch(/^<svg/);
  });

  /** What a window's page fetched from the built front end until its view had drawn: path and bytes. */
  async function builtPageLoads(label: string, drawn: string): Promise<Map<string, number>> {
    const server = await serveFolder(outDir);
    const context = await fe.browser.newContext({ viewport: boxOf(windows.launcher) });
    try {
      const page = await context.newPage();
      await page.addInitScript(fakeBridgeScript({ windowLabel: label }));
      const fetched = new Map<string, number>();
      page.on('requestfinished', async (request) => {
        const url = new URL(request.url());
        if (url.origin === server.origin) fetched.set(url.pathname, (await request.sizes()).responseBodySize);
      });
      await page.goto(`${server.origin}/index.html`);
      await page.waitForSelector(drawn);
      await page.waitForLoadState('networkidle');
      return fetched;
    } finally {
      await context.close();
      await server.close();
    }
  }

  it('gives each window only its own view: the game window gets no launcher or exit code, style rules or pictures', { timeout: 60_000 }, async () => {
    const launcher = await builtPageLoads(windows.launcher.label, '.container .footer');
    const exit = await builtPageLoads(windows.exit.label, '.page');
    const game = await builtPageLoads(windows.gameWindow.label, '.h-screen > .h-full');
    const only = (loads: Map<string, number>, others: Map<string, number>[]) =>
      [...loads.keys()].filter((path) => path.startsWith('/assets/') && others.every((other) => !other.has(path)));
    // Something of its own for every view; nothing of the game window's is a picture or a style
    // sheet of another view.
    expect(only(launcher, [exit, game]).length).toBeGreaterThan(0);
    expect(only(exit, [launcher, game]).length).toBeGreaterThan(0);
    const gameFiles = [...game.keys()];
    expect(gameFiles.filter((path) => /\.(png|jpe?g|webp|gif)$/.test(path))).toEqual([]);
    expect(gameFiles.filter((path) => path.startsWith('/assets/') && (only(launcher, [game]).includes(path) || only(exit, [game]).includes(path)))).toEqual([]);
    // Of the launcher's script, the game window's page loads less than a third.
    const scriptBytes = (loads: Map<string, number>) =>
      [...loads].filter(([path]) => path.endsWith('.js')).reduce((sum, [, bytes]) => sum + bytes, 0);
    expect(scriptBytes(game)).toBeLessThan(scriptBytes(launcher) / 3);
  });
});

/** A plain static file server of a folder on a free loopback port. */
async function serveFolder(folder: string): Promise<{ origin: string; close(): Promise<void> }> {
  const types: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png', '.svg': 'image/svg+xml' };
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://localhost').pathname;
    const file = join(folder, normalize(path === '/' ? '/index.html' : path));
    if (!file.startsWith(folder) || !existsSync(file)) return void response.writeHead(404).end();
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(readFileSync(file));
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  return {
    origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    close: () => new Promise((done) => server.close(() => done())),
  };
}
