// A check run in a page of headless Chromium (Debian's, through playwright-core; no browser is
// ever downloaded): the browser reference for what the game page does in the engines under
// measurement. Started afresh for each check, as the webview programs are.
import { launchChromium } from '../../tests/browser/support/chromium.ts';

/**
 * Opens `address`, waits until the page has defined `ready` (a global's name), runs `check` (the
 * body of an async function) in it and resolves to what it returned.
 */
export async function chromiumCheck(address: string, ready: string, check: string): Promise<unknown> {
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto(address);
    await page.waitForFunction((name) => name in window, ready);
    return await page.evaluate(`(async () => {${check}\n})()`);
  } finally {
    await browser.close();
  }
}
