// The drag-region, developer-tools hotkey and link scripts in a real browser, against the
// recording fake bridge: what each asks of the shell, and what it leaves to the page.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { fakeBridgeScript } from '../../web/src/testing/fakeBridge.ts';
import { launchChromium } from './support/chromium.ts';
import { boxOf, windows } from '../support/windowKinds.ts';
import { pageScriptSource, serveStaticPages, TEST_ORIGIN } from './fixtures/pageScripts.ts';

const PAGE = `<!doctype html>
<html><head><meta charset="utf-8"><style>
  body { margin: 0; font: 16px sans-serif; }
  #drag, #drag-off { width: 300px; height: 80px; background: #ccc; }
  #drag-child { display: inline-block; width: 80px; height: 30px; background: #999; }
  a { display: inline-block; margin: 4px; padding: 4px; }
</style></head><body>
  <div id="drag" data-hxqd-drag-region><span id="drag-child">child</span></div>
  <div id="drag-off" data-hxqd-drag-region="false"></div>
  <a id="ext-blank" href="https://example.com/vip" target="_blank">ext blank</a>
  <a id="ext-blank-nested" href="https://example.com/gift" target="_blank"><b id="nested-inner">nested</b></a>
  <a id="ext-plain" href="https://example.com/news?id=1">ext plain</a>
  <a id="mail-blank" href="mailto:service@example.com" target="_blank">mail</a>
  <a id="tel-plain" href="tel:10086">tel</a>
  <a id="ftp-blank" href="ftp://example.com/file" target="_blank">ftp</a>
  <a id="same-plain" href="/other.html">same</a>
  <a id="no-href" target="_blank">no address</a>
  <script>
    // What the page itself sees, registered after the shell's scripts.
    window.__seen = { mousedowns: [], clicks: [] };
    document.getElementById('drag').addEventListener('mousedown', () => window.__seen.mousedowns.push('drag'));
    document.getElementById('drag-child').addEventListener('mousedown', () => window.__seen.mousedowns.push('drag-child'));
    window.addEventListener('mousedown', (e) => { window.__lastMouseDown = e; }, true);
    window.addEventListener('click', (e) => {
      const anchor = e.composedPath().find((n) => n.localName === 'a');
      window.__seen.clicks.push({ id: anchor ? anchor.id : null, prevented: e.defaultPrevented });
      e.preventDefault(); // keep the test page where it is
    });
  </script>
</body></html>`;

let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(() => browser?.close());

beforeEach(async () => {
  const context = await browser.newContext({ viewport: boxOf(windows.launcher) });
  await serveStaticPages(context, { '/index.html': PAGE, '/other.html': '<p>other</p>' });
  await context.addInitScript(fakeBridgeScript({ windowLabel: windows.launcher.label }));
  for (const name of ['drag_region', 'devtools_hotkey', 'shell_links', 'opener_links'] as const) {
    await context.addInitScript(pageScriptSource(name));
  }
  page = await context.newPage();
  await page.goto(`${TEST_ORIGIN}/index.html`);
  return () => context.close();
});

const calls = () => page.evaluate(() => window.__HXQD_FAKE__!.calls);
const seen = () => page.evaluate(() => (window as any).__seen as { mousedowns: string[]; clicks: { id: string; prevented: boolean }[] });

async function pressOn(selector: string, button: 'left' | 'right' | 'middle' = 'left') {
  const box = (await page.locator(selector).boundingBox())!;
  await page.mouse.move(box.x + box.width - 5, box.y + box.height - 5);
  await page.mouse.down({ button });
  await page.mouse.up({ button });
}

describe('drag-region script', () => {
  it('a primary press on a marked element asks to drag its window and hides the press from the page', async () => {
    await pressOn('#drag');
    expect(await calls()).toEqual([{ operation: 'window.startDragging', args: { label: windows.launcher.label } }]);
    expect((await seen()).mousedowns).toEqual([]);
    expect(await page.evaluate(() => (window as any).__lastMouseDown.defaultPrevented)).toBe(true);
  });

  it('a double press asks to toggle maximize; a third press asks nothing', async () => {
    await page.click('#drag', { position: { x: 250, y: 60 }, clickCount: 3 });
    expect((await calls()).map((c) => c.operation)).toEqual(['window.startDragging', 'window.toggleMaximize']);
  });

  it.each([
    ['an unmarked child of a drag region', '#drag-child', 'left'],
    ['a region marked "false"', '#drag-off', 'left'],
    ['a secondary-button press', '#drag', 'right'],
    ['a middle-button press', '#drag', 'middle'],
  ] as const)('ignores %s', async (_, selector, button) => {
    await pressOn(selector, button);
    expect(await calls()).toEqual([]);
    expect(await page.evaluate(() => (window as any).__lastMouseDown.defaultPrevented)).toBe(false);
  });

  it('leaves presses on unmarked children to the page', async () => {
    await pressOn('#drag-child');
    expect((await seen()).mousedowns).toEqual(['drag-child', 'drag']);
  });
});

describe('developer-tools hotkey script', () => {
  it('Control+Shift+I asks to toggle the developer tools', async () => {
    await page.keyboard.press('Control+Shift+KeyI');
    expect(await calls()).toEqual([{ operation: 'webview.toggleDevtools', args: {} }]);
  });

  it.each(['Control+KeyI', 'Shift+KeyI', 'KeyI', 'Control+Shift+KeyJ', 'Alt+Shift+KeyI'])('ignores %s', async (keys) => {
    await page.keyboard.press(keys);
    expect(await calls()).toEqual([]);
  });
});

describe('link scripts', () => {
  const click = (selector: string, modifiers: ('Control' | 'Shift' | 'Meta' | 'Alt')[] = []) =>
    page.click(selector, { modifiers });

  it('a plain click on an external link with target _blank goes to shell.open only', async () => {
    await click('#ext-blank');
    expect(await calls()).toEqual([{ operation: 'shell.open', args: { path: 'https://example.com/vip' } }]);
    expect((await seen()).clicks).toEqual([{ id: 'ext-blank', prevented: true }]);
  });

  it('uses the first anchor around the clicked element', async () => {
    await click('#nested-inner');
    expect(await calls()).toEqual([{ operation: 'shell.open', args: { path: 'https://example.com/gift' } }]);
  });

  it('sends mailto links with target _blank to shell.open', async () => {
    await click('#mail-blank');
    expect(await calls()).toEqual([{ operation: 'shell.open', args: { path: 'mailto:service@example.com' } }]);
  });

  it.each([['Control'], ['Shift']] as const)('a %s-click on an external link without target goes to opener.openUrl', async (key) => {
    await click('#ext-plain', [key]);
    expect(await calls()).toEqual([{ operation: 'opener.openUrl', args: { url: 'https://example.com/news?id=1' } }]);
    expect((await seen()).clicks).toEqual([{ id: 'ext-plain', prevented: true }]);
  });

  it('a Control-click on a tel link goes to opener.openUrl', async () => {
    await click('#tel-plain', ['Control']);
    expect(await calls()).toEqual([{ operation: 'opener.openUrl', args: { url: 'tel:10086' } }]);
  });

  it.each([
    ['a plain click on an external link without target', '#ext-plain', []],
    ['a Control-click on a link of the page\'s own origin', '#same-plain', ['Control']],
    ['a Meta-click on an external link', '#ext-plain', ['Meta']],
    ['an Alt-click on an external link', '#ext-plain', ['Alt']],
    ['a click on an ftp link with target _blank', '#ftp-blank', []],
    ['a click on an anchor without address', '#no-href', ['Control']],
  ] as const)('leaves %s to the page', async (_, selector, modifiers) => {
    await click(selector, [...modifiers]);
    expect(await calls()).toEqual([]);
    const clicks = (await seen()).clicks;
    expect(clicks).toHaveLength(1);
    expect(clicks[0].prevented).toBe(false);
  });

  it('a Meta-click on an external link with target _blank is still the shell link script\'s', async () => {
    await click('#ext-blank', ['Meta']);
    expect((await calls()).map((c) => c.operation)).toEqual(['shell.open']);
  });

  it('ignores failures of its requests', async () => {
    await page.evaluate(() => window.__HXQD_FAKE__!.respond('shell.open', () => { throw 'Command shell.open not allowed by ACL'; }));
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await click('#ext-blank');
    await page.waitForTimeout(50);
    expect(errors).toEqual([]);
    expect((await seen()).clicks).toEqual([{ id: 'ext-blank', prevented: true }]);
  });
});
