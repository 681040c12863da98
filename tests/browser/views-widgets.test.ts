// The shared widgets in Debian's chromium: the error toast's replacement and three-line cut, and
// the notice dialog's modality.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { boxOf, windows } from '../support/windowKinds.ts';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

const TOAST = '/src/components/ui/toast/toast.tsx';
const DIALOG = '/src/components/ui/notice-dialog/noticeDialog.tsx';

let fe: FrontEnd;
let page: Page;

beforeAll(async () => {
  fe = await startFrontEnd();
});
afterAll(() => fe?.close());

beforeEach(async () => {
  page = await fe.openBlankPage('', { bridge: { windowLabel: windows.launcher.label } });
});

function showToast(text: string): Promise<void> {
  return page.evaluate(
    async ({ module, text }) => {
      const { showErrorToast } = await window.__hxqdImport!(module);
      showErrorToast(text);
    },
    { module: TOAST, text },
  );
}

function shownToasts(): Promise<string[]> {
  return page.locator('.toast-message').allTextContents();
}

describe('error toast', () => {
  it('leaves only the second of two messages, for its full 3000 ms', async () => {
    await showToast('第一条');
    await page.waitForTimeout(500);
    await showToast('第二条');
    const second = Date.now();
    await page.waitForTimeout(450); // the first one's 300 ms leave motion is over
    expect(await shownToasts()).toEqual(['第二条']);
    await page.waitForTimeout(2900 - (Date.now() - second));
    expect(await shownToasts()).toEqual(['第二条']);
    await page.waitForTimeout(3000 + 300 + 250 - (Date.now() - second));
    expect(await shownToasts()).toEqual([]);
  });

  it('cuts a long message after three lines with an ellipsis', async () => {
    await showToast('登录失败，'.repeat(120));
    const text = page.locator('.toast-text');
    const measured = await text.evaluate((element) => {
      const style = getComputedStyle(element);
      return {
        height: element.getBoundingClientRect().height,
        scrollHeight: element.scrollHeight,
        lineHeight: parseFloat(style.lineHeight),
        clamp: style.webkitLineClamp,
      };
    });
    expect(measured.lineHeight).toBeCloseTo(16.8, 1);
    expect(measured.height).toBeCloseTo(3 * measured.lineHeight, 0);
    expect(measured.scrollHeight).toBeGreaterThan(measured.height);
    expect(measured.clamp).toBe('3');
    expect(await page.locator('.toast-message').evaluate((element) => element.getBoundingClientRect().width)).toBeLessThanOrEqual(800);
  });

  it('lets clicks through its layer but not through the message', async () => {
    await showToast('提示');
    // The message is drawn on the next render pass, not within the call that shows it.
    await page.locator('.toast-message').waitFor();
    const events = await page.evaluate(() => {
      const layer = getComputedStyle(document.querySelector('.toast-layer')!);
      const message = getComputedStyle(document.querySelector('.toast-message')!);
      return [layer.pointerEvents, layer.zIndex, message.pointerEvents];
    });
    expect(events).toEqual(['none', '800', 'auto']);
  });
});

describe('notice dialog', () => {
  async function showRiskDialog() {
    await page.evaluate(async (module) => {
      const { showNoticeDialog } = await window.__hxqdImport!(module);
      Object.assign(window, { confirmed: 0 });
      showNoticeDialog({
        title: '提示',
        content: '您的账号存在风险,我们需要对您的账号进行身份验证',
        okText: '去验证',
        onOk: () => Object.assign(window, { confirmed: (window as unknown as { confirmed: number }).confirmed + 1 }),
      });
    }, DIALOG);
    await page.waitForTimeout(400);
  }

  it('stays open on a click on the mask and on Escape; its button runs the action and closes it', async () => {
    await showRiskDialog();
    await page.mouse.click(10, 10);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.waitForTimeout(400);
    await expect.poll(() => page.locator('.notice-dialog').isVisible()).toBe(true);
    expect(await page.locator('.notice-title').textContent()).toBe('提示');

    await page.click('.notice-ok');
    expect(await page.evaluate(() => (window as unknown as { confirmed: number }).confirmed)).toBe(1);
    await expect.poll(() => page.locator('.notice-dialog').count(), { timeout: 2000 }).toBe(0);
  });

  it('is 400 wide, centred, over a mask covering the window', async () => {
    await showRiskDialog();
    const [dialog, mask] = await Promise.all(
      ['.notice-dialog', '.notice-mask'].map((selector) =>
        page.locator(selector).evaluate((element) => element.getBoundingClientRect().toJSON()),
      ),
    );
    expect(mask).toMatchObject({ x: 0, y: 0, ...boxOf(windows.launcher) });
    expect(dialog.width).toBe(400);
    expect(dialog.x).toBeCloseTo(250, 0);
    expect(dialog.y + dialog.height / 2).toBeCloseTo(350, 0);
  });
});
