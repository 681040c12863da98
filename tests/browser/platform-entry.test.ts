// The index page and the view choice in a real browser, with the recording fake bridge.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { repoRoot } from '../../tools/settings.ts';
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
    const page = await fe.openPage('/', { bridge: { windowLabel: 'exit' } });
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
    const asked = await requestsOf('login', '.container .footer');
    const logo = asked.filter((url) => url === fe.settings.pageLogo);
    const view = asked.findIndex((url) => new URL(url).pathname.endsWith('/features/launcher/LauncherView.tsx'));
    expect(logo).toHaveLength(1);
    expect(view).toBeGreaterThan(0);
    expect(asked.indexOf(fe.settings.pageLogo)).toBeLessThan(view);
  });

  it.each([
    ['exit', '.page'],
    ['webview', '#root'],
  ])('the %s window does not ask for the logo', async (label, drawn) => {
    const asked = await requestsOf(label, drawn);
    expect(asked.some((url) => new URL(url).pathname.includes('/features/'))).toBe(true);
    expect(asked).not.toContain(fe.settings.pageLogo);
  });
});

describe('built index page', () => {
  it('loads the module script before the style sheet, both under /assets/', { timeout: 120_000 }, async () => {
    const outDir = mkdtempSync(join(tmpdir(), 'hxqd-dist-'));
    try {
      await build({ configFile: resolve(repoRoot, 'vite.config.ts'), logLevel: 'warn', build: { outDir, emptyOutDir: true } });
      const head = readFileSync(join(outDir, 'index.html'), 'utf8').split('</head>')[0];
      const script = head.search(/<script type="module"[^>]* src="\/assets\/[^"]+\.js"/);
      const sheet = head.search(/<link rel="stylesheet"[^>]* href="\/assets\/[^"]+\.css"/);
      expect(script).toBeGreaterThan(0);
      expect(sheet).toBeGreaterThan(script);
      expect(head.match(/<script/g)).toHaveLength(1);
      expect(head.match(/rel="stylesheet"/g)).toHaveLength(1);
      expect(readFileSync(join(outDir, 'brenn.svg'), 'utf8')).toMatch(/^<svg/);
    } finally {
      rmSync(outDir, { recursive: true, force: true });
    }
  });
});
