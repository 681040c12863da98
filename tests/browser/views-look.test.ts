// The look in Debian's chromium: the computed styles that carry each view's and widget's look
// (colours, font sizes, the check box in its four states, the toast's place), read from the index
// page as the shell shows it, and the order of the style layers, which must not depend on the
// order in which the style sheets arrive.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { boxOf, windows } from '../support/windowKinds.ts';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

const LAUNCH_QUERY = '?ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&referfrom=lcsingle_exe&account_id=Q7K&type=%E5%BE%AE%E7%AB%AF';
const GAME_PAGE = 'http://127.0.0.1:17801/gamerun?gameid=g1&sessionid=s1&userid=u1';

const GOLD = 'rgb(221, 183, 134)'; // #ddb786
const CREAM = 'rgb(255, 236, 195)'; // #ffecc3
const WHITE = 'rgb(255, 255, 255)';
const BLUE = 'rgb(22, 119, 255)'; // #1677ff
// Chinese text asks for fonts with Simplified Chinese shapes before the generic family.
const CJK_FONTS = '"Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", "Source Han Sans SC", "Noto Sans SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", ';
const COMPONENT_FONTS =
  '-apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Helvetica Neue", Arial, "Noto Sans", ' + CJK_FONTS + 'sans-serif, ' +
  '"Apple Color Emoji", "Segoe UI Emoji", "Segoe UI Symbol", "Noto Color Emoji"';

/** One row: the element, the computed values expected of it, and what to hover first if anything. */
type Row = [selector: string, look: Record<string, string>, options?: { pseudo?: string; hover?: string }];

let fe: FrontEnd;
let page: Page;

beforeAll(async () => {
  fe = await startFrontEnd({ simulator: true, portOffset: 370 });
});
afterAll(() => fe?.close());

/** The computed values of `selector`'s element once every transition and animation has played. */
async function lookOf(selector: string, look: Record<string, string>, options: Row[2] = {}): Promise<Record<string, string>> {
  if (options.hover) await page.hover(options.hover);
  else await page.mouse.move(899, 699);
  return page.evaluate(
    ({ selector, names, pseudo }) => {
      for (const animation of document.getAnimations()) {
        try {
          animation.finish();
        } catch {
          // An endless animation (the policy box's shake) cannot be finished; none is running here.
        }
      }
      const style = getComputedStyle(document.querySelector(selector)!, pseudo);
      return Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name)]));
    },
    { selector, names: Object.keys(look), pseudo: options.pseudo },
  );
}

async function expectLook(...[selector, look, options]: Row): Promise<void> {
  expect(await lookOf(selector, look, options), selector + (options?.pseudo ?? '')).toEqual(look);
}

/** The rows as test cases, each named by its element and state. */
function cases(rows: Row[]): [string, Row][] {
  return rows.map((row) => [`${row[0]}${row[2]?.pseudo ?? ''}${row[2]?.hover ? ' under the pointer' : ''}`, row]);
}

/** The check box's look in its four states; `clear` and `set` are two check boxes of the page. */
function checkboxRows(clear: string, set: string): Row[] {
  return [
    [`${clear} .ui-checkbox-inner`, { width: '16px', height: '16px', border: '1px solid rgb(217, 217, 217)', 'border-radius': '4px', 'background-color': WHITE }],
    [`${clear} .ui-checkbox-inner`, { opacity: '0' }, { pseudo: '::after' }],
    [`${clear} .ui-checkbox-inner`, { 'border-color': BLUE, 'background-color': WHITE }, { hover: clear }],
    [`${set} .ui-checkbox-inner`, { 'border-color': BLUE, 'background-color': BLUE }],
    [`${set} .ui-checkbox-inner`, { opacity: '1', 'border-right': `2px solid ${WHITE}`, 'border-bottom': `2px solid ${WHITE}` }, { pseudo: '::after' }],
    [`${set} .ui-checkbox-inner`, { 'background-color': 'rgb(64, 150, 255)' }, { hover: set }],
    [`${clear}`, { display: 'inline-flex', cursor: 'pointer' }],
    [`${clear} .ui-checkbox-label`, { 'padding-left': '8px', 'padding-right': '8px' }],
  ];
}

describe('launcher', () => {
  beforeAll(async () => {
    await fe.sim!.reset();
    page = await fe.openPage(`/index.html${LAUNCH_QUERY}`, { bridge: { windowLabel: windows.launcher.label } });
    await page.waitForSelector('.news_item');
  });

  it('declares the order of the style layers before any style sheet', async () => {
    const first = await page.evaluate(() => {
      const rule = document.styleSheets[0].cssRules[0];
      return rule instanceof CSSLayerStatementRule ? [...rule.nameList] : rule.cssText;
    });
    expect(first).toEqual(['base', 'components', 'utilities']);
  });

  it.each(cases([
    ['html', { 'font-family': 'ui-sans-serif, system-ui, ' + CJK_FONTS + 'sans-serif, "Apple Color Emoji", "Segoe UI Emoji", "Segoe UI Symbol", "Noto Color Emoji"', 'line-height': '24px', 'tab-size': '4' }],
    ['body', { margin: '0px', padding: '0px' }],
    ['.container', { 'user-select': 'none' }],
    ['.news', { color: CREAM, border: '1px solid rgb(88, 76, 59)' }],
    ['.news .more', { 'font-size': '16px' }],
    ['.news_item', { color: GOLD, 'font-size': '13px' }],
    ['.right', { color: GOLD, 'background-size': '100% 100%' }],
    ['.right .ui-form', { color: 'rgba(0, 0, 0, 0.88)', 'font-size': '14px', 'font-family': COMPONENT_FONTS }],
    ['.input_group', { color: GOLD, 'font-size': '14px' }],
    ['.input_group .input_box', { border: '1px solid rgb(70, 54, 39)', 'border-radius': '4px', 'background-image': 'linear-gradient(rgb(49, 30, 13), rgb(80, 64, 50))' }],
    ['.input_group input', { color: CREAM, 'background-color': 'rgba(0, 0, 0, 0)', 'line-height': '14px' }],
    ['.check_remember', { color: GOLD, 'font-size': '12px' }],
    ['.check_policy', { color: GOLD, 'font-size': '12px' }],
    ['.check_policy .policy-link', { color: 'rgb(238, 178, 60)' }],
    ['.right .other', { color: GOLD }],
    ...checkboxRows('.check_remember', '.check_policy'),
  ]))('%s', async (_name, row) => {
    await expectLook(...row);
  });

  it('writes the placeholders in the input colour #ffecc3 at half strength', async () => {
    // The colour is a mix, written in the browser's own colour space: read back as one painted pixel.
    const pixel = await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 1;
      const context = canvas.getContext('2d')!;
      context.fillStyle = getComputedStyle(document.querySelector('.input_group input')!, '::placeholder').color;
      context.fillRect(0, 0, 1, 1);
      return [...context.getImageData(0, 0, 1, 1).data];
    });
    [255, 236, 195, 127.5].forEach((channel, index) => expect(Math.abs(pixel[index] - channel), `channel ${index} of ${pixel}`).toBeLessThanOrEqual(2));
  });

  // Keyboard focus: a gold ring 2 from the control's edge, drawn on the visible box where the
  // focusable part is hidden, inside the box for the clipped news entries; none without a keyboard.
  const RING = { 'outline-color': GOLD, 'outline-style': 'solid', 'outline-width': '2px', 'outline-offset': '2px' };
  const NO_RING = { 'outline-style': 'none' };
  const ringed: [focused: string, box: string, look: Record<string, string>][] = [
    ['.news .more', '.news .more', RING],
    ['.news_item', '.news_item', { ...RING, 'outline-offset': '-2px' }],
    ['.input_group input[type=text]', '.input_group .input_box', RING],
    ['.check_remember .ui-checkbox-input', '.check_remember .ui-checkbox-inner', RING],
    ['.right .submit', '.right .submit', RING],
  ];

  it.each(ringed.map(([, box]) => box))('shows no focus ring on %s while nothing has the focus', async (box) => {
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await expectLook(box, NO_RING);
  });

  it('shows no focus ring on a check box pressed with the pointer', async () => {
    await page.click('.check_remember .ui-checkbox-input');
    await page.click('.check_remember .ui-checkbox-input'); // back as it was
    expect(await page.evaluate(() => document.activeElement?.matches('.check_remember .ui-checkbox-input'))).toBe(true);
    await expectLook('.check_remember .ui-checkbox-inner', NO_RING);
  });

  it('shows no focus ring on a text field clicked with the pointer, and rings it once Tab brings the focus back', async () => {
    // A text field matches :focus-visible however it got the focus: the ring asks for the keyboard too.
    await page.click('.input_group input[type=password]');
    expect(await page.evaluate(() => document.activeElement?.matches('.input_group input[type=password]'))).toBe(true);
    await page.keyboard.type('abc');
    expect(await lookOf('.input_group:has(input[type=password]) .input_box', NO_RING)).toEqual(NO_RING);
    await page.keyboard.press('Shift+Tab');
    expect(await page.evaluate(() => document.activeElement?.matches('.input_group input[type=text]'))).toBe(true);
    expect(await lookOf('.input_group:has(input[type=text]) .input_box', RING)).toEqual(RING);
    await page.keyboard.press('Tab');
    expect(await lookOf('.input_group:has(input[type=password]) .input_box', RING)).toEqual(RING);
    await page.fill('.input_group input[type=password]', '');
  });

  it.each(ringed.map(([focused, box, look]) => [box, focused, look] as const))('rings %s when the keyboard brings the focus there', async (box, focused, look) => {
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    // Real Tab presses, round the page's focus loop, until the control has the focus.
    for (let press = 0; press < 40; press++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate((selector) => document.activeElement === document.querySelector(selector), focused)) break;
    }
    expect(await page.evaluate((selector) => document.activeElement === document.querySelector(selector), focused), focused).toBe(true);
    expect(await lookOf(box, look), box).toEqual(look);
    // One ring at a time: the other controls show none.
    if (focused !== '.news .more') expect(await lookOf('.news .more', NO_RING), 'the rest of the page').toEqual(NO_RING);
  });

  describe('after a failed sign-up: the error line and the toast', () => {
    beforeAll(async () => {
      await fe.sim!.fail({ host: 'account', method: 'POST', path: '/v1/auth/signup', status: 500 });
      await page.fill('input[type=text]', 'player001');
      await page.fill('input[type=password]', 'secret123');
      await page.click('.right .submit');
      await page.waitForSelector('.right .error');
      await page.waitForSelector('.toast-message');
    });

    it.each(cases([
      ['.right .error', { color: 'rgb(255, 70, 53)', 'padding-left': '80px' }],
      ['.toast-layer', { position: 'fixed', top: '10px', 'z-index': '800', 'pointer-events': 'none' }],
      ['.toast-message', { color: WHITE, 'background-color': 'rgba(255, 77, 79, 0.8)', 'font-size': '14px', 'line-height': '16.8px', 'border-radius': '8px', padding: '8px 12px' }],
      ['.toast-icon', { width: '16px', height: '16px', 'margin-right': '5px' }],
    ]))('%s', async (_name, row) => {
      await expectLook(...row);
    });

    it('shows the toast 10 from the top of the window', async () => {
      await lookOf('.toast-message', {});
      expect(await page.locator('.toast-message').evaluate((element) => element.getBoundingClientRect().top)).toBe(10);
    });
  });

  describe('notice dialog', () => {
    beforeAll(async () => {
      await page.evaluate(async () => {
        const { showNoticeDialog } = await window.__hxqdImport!('/src/components/ui/notice-dialog/noticeDialog.tsx');
        showNoticeDialog({ title: '提示', content: '内容', okText: '去验证', onOk: () => {} });
      });
      await page.waitForSelector('.notice-ok');
    });

    it.each(cases([
      ['.notice-wrap', { 'z-index': '500' }],
      ['.notice-mask', { 'background-color': 'rgba(0, 0, 0, 0.6)' }],
      ['.notice-dialog', { color: 'rgb(0, 0, 0)', 'background-color': WHITE, 'border-radius': '12px', padding: '16px' }],
      ['.notice-title', { 'font-size': '18px', 'font-weight': '600' }],
      ['.notice-content', { 'font-size': '14px', 'white-space': 'pre-wrap' }],
      ['.notice-ok', { color: WHITE, 'background-color': 'rgb(255, 117, 20)', 'font-size': '16px', 'border-radius': '40px' }],
    ]))('%s', async (_name, row) => {
      await expectLook(...row);
    });
  });
});

describe('exit window', () => {
  beforeAll(async () => {
    page = await fe.openPage('/', { bridge: { windowLabel: windows.exit.label, windows: [windows.gameWindow.label] }, viewport: boxOf(windows.exit) });
    await page.waitForSelector('.page .btns');
    // One box of each state: the sign-out box ticked by a click.
    await page.click('.page .checkbox .ui-checkbox-input');
  });

  it.each(cases([
    ['.page', { color: WHITE, 'background-color': 'rgb(49, 51, 55)', 'border-radius': '8px' }],
    ['.page .title', { 'font-size': '24px' }],
    ['.page .ui-checkbox-wrapper', { color: WHITE, 'font-size': '14px', 'font-family': COMPONENT_FONTS }],
    ['.page .ui-checkbox-inner', { 'border-color': BLUE, 'background-color': BLUE }],
    ['.btns .btn', { color: WHITE, 'font-size': '16px', 'border-radius': '100px' }],
    ['.btns .btn_confirm', { 'background-image': 'linear-gradient(90deg, rgb(255, 169, 2), rgb(255, 101, 5))' }],
    ['.btns .btn_cancel', { 'background-color': 'rgba(255, 122, 0, 0.2)' }],
  ]))('%s', async (_name, row) => {
    await expectLook(...row);
  });
});

describe('game window', () => {
  beforeAll(async () => {
    page = await fe.openPage(`/?src=${encodeURIComponent(GAME_PAGE)}`, { bridge: { windowLabel: windows.gameWindow.label }, viewport: boxOf(windows.gameWindow) });
    await page.waitForSelector('.h-screen .h-full');
  });

  it.each(cases([
    ['.h-screen', { height: '700px' }],
    ['.h-full', { height: '700px' }],
  ]))('%s', async (_name, row) => {
    await expectLook(...row);
  });
});

describe('the order of the style sheets', () => {
  it('does not change the check box or the input box, the sheets arriving in reverse', async () => {
    page = await fe.openPage(`/index.html${LAUNCH_QUERY}`, { bridge: { windowLabel: windows.launcher.label } });
    await page.waitForSelector('.check_remember');
    // The development server adds one style element per style sheet, in import order.
    const moved = await page.evaluate(() => {
      const sheets = [...document.querySelectorAll('style[data-vite-dev-id]')];
      for (const sheet of sheets.reverse()) document.head.append(sheet);
      return sheets.length;
    });
    expect(moved).toBeGreaterThan(5);
    for (const row of [
      ...checkboxRows('.check_remember', '.check_policy').slice(0, 2),
      ['.input_group .input_box', { border: '1px solid rgb(70, 54, 39)', padding: '0px 10px' }] as Row,
    ]) {
      await expectLook(...row);
    }
  });
});
