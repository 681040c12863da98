// The launcher view in Debian's chromium at the launcher window's declared size, with the recording
// fake bridge and the local platform simulator: element boxes, the sign-in panel's guards, the
// links and the news list, and its look against a reviewed picture.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { compareWithBaseline } from './support/baseline.ts';
import { sizeText, windows } from '../support/windowKinds.ts';
import { startFrontEnd, type FrontEnd } from './support/frontEnd.ts';

const GAME = 'r58kqa2nvw3pe0zt9h00';
const LAUNCH_QUERY = `?ad_platform=wb&gameid=${GAME}&referfrom=lcsingle_exe&account_id=Q7K&type=%E5%BE%AE%E7%AB%AF`;

let fe: FrontEnd;
let page: Page;

beforeAll(async () => {
  fe = await startFrontEnd({ simulator: true, portOffset: 310 });
});
afterAll(() => fe?.close());

/** Opens the launcher and waits until its pictures and the news list have arrived. */
async function openLauncher(setup?: (page: Page) => Promise<void>): Promise<Page> {
  const launcher = await fe.openPage('/index.html', { bridge: { windowLabel: windows.launcher.label } });
  if (setup) await setup(launcher);
  await launcher.goto(fe.server.url(`/index.html${LAUNCH_QUERY}`));
  await launcher.waitForSelector('.container .footer');
  await launcher.waitForFunction(() => [...document.images].every((image) => image.complete));
  return launcher;
}

type Box = { x: number; y: number; width: number; height: number };

function box(selector: string): Promise<Box> {
  return page.locator(selector).first().evaluate((element) => {
    const { x, y, width, height } = element.getBoundingClientRect();
    return { x, y, width, height };
  });
}

function bridgeCalls(operation: string): Promise<Record<string, unknown>[]> {
  return page.evaluate((name) => window.__HXQD_FAKE__!.callsOf(name).map((call) => call.args), operation);
}

describe(`launcher layout at ${sizeText(windows.launcher, '×')}`, () => {
  beforeAll(async () => {
    await fe.sim!.reset();
    page = await openLauncher();
    await page.waitForSelector('.news_item');
  });

  it('looks as its reviewed picture (the carousel band masked: it moves on its own)', async () => {
    await page.mouse.move(0, 0);
    const picture = await page.screenshot({ omitBackground: true, animations: 'disabled', mask: [page.locator('.banner')] });
    const { differing, allowed, diffPath } = compareWithBaseline('views-launcher-chromium', picture);
    expect(differing, `pixels unlike the baseline (see ${diffPath})`).toBeLessThanOrEqual(allowed);
  });

  it.each<[string, Partial<Box>]>([
    ['.bg', { x: 0, y: 20.37, width: 900, height: 659.27 }],
    ['.logo', { x: 305, y: 0, width: 290 }],
    ['.tool .min', { width: 32, height: 32 }],
    ['.tool .max', { x: 760, width: 40, height: 40 }],
    ['.content', { x: 80, y: 80, width: 740, height: 520 }],
    ['.group_btn', { x: 100, y: 90, width: 700, height: 36 }],
    ['.body', { x: 100, y: 156, width: 700, height: 360 }],
    ['.left', { x: 100, y: 156, width: 330, height: 360 }],
    ['.banner', { x: 100, y: 156, width: 330, height: 192 }],
    ['.news', { x: 100, y: 358, width: 330, height: 160 }],
    ['.right', { x: 470, y: 156, width: 330, height: 360 }],
    ['.right .submit', { x: 490, width: 290, height: 93.07 }],
    ['.right .input_group .input_box', { x: 570, width: 210, height: 32 }],
    ['.other .provider_icon', { width: 32, height: 32 }],
    ['.content .footer', { x: 234.75, y: 541, width: 430.5, height: 40 }],
  ])('%s sits where it belongs', async (selector, expected) => {
    const actual = await box(selector);
    for (const [key, value] of Object.entries(expected)) {
      expect(actual[key as keyof Box], `${selector} ${key}`).toBeCloseTo(value, 0);
    }
  });

  it('places the window buttons 45 from the top and 100 from the right, 8 apart', async () => {
    const [tool, min, max] = await Promise.all([box('.tool'), box('.tool .min'), box('.tool .max')]);
    expect(tool.y).toBeCloseTo(45, 1);
    expect(tool.x + tool.width).toBeCloseTo(800, 1);
    expect(max.x - (min.x + min.width)).toBeCloseTo(8, 1);
  });

  it('lays the link plates out 110 wide, two at each end of the row', async () => {
    const plates = await page.locator('.group_btn img').evaluateAll((images) =>
      images.map((image) => image.getBoundingClientRect().toJSON() as Box),
    );
    expect(plates.map((plate) => plate.width)).toEqual([110, 110, 110, 110]);
    expect(plates[0].x).toBeCloseTo(100, 1);
    expect(plates[1].x - (plates[0].x + 110)).toBeCloseTo(8, 1);
    expect(plates[3].x + 110).toBeCloseTo(800, 1);
  });

  it('wraps the policy box onto the line below the remember box, and shows no error line', async () => {
    const [remember, policy] = await Promise.all([box('.check_remember'), box('.check_policy')]);
    expect(policy.y).toBeGreaterThan(remember.y + remember.height - 1);
    expect(await page.locator('.right .error').count()).toBe(0);
  });

  it('fits the sign-in panel\'s rows inside its 20 padding: inputs, check boxes, start picture, providers', async () => {
    const [right, inputs, submit, other] = await Promise.all([
      box('.right'),
      box('.right .input_group'),
      box('.right .submit'),
      box('.right .other'),
    ]);
    expect(inputs.y).toBeCloseTo(right.y + 20, 0);
    expect(other.y - (submit.y + submit.height)).toBeCloseTo(10, 0);
    expect(other.y + other.height).toBeLessThanOrEqual(right.y + right.height - 20);
  });

  it('scrolls a long news list inside its box while the caption row stays', async () => {
    const list = page.locator('.news_list');
    const sizes = await list.evaluate((element) => ({ scroll: element.scrollHeight, client: element.clientHeight }));
    expect(sizes.scroll).toBeGreaterThan(sizes.client);
    const before = await box('.news .title');
    await list.evaluate((element) => element.scrollTo(0, element.scrollHeight));
    expect(await box('.news .title')).toEqual(before);
    expect(await box('.news')).toMatchObject({ height: 160 });
  });

  it('shows a right-click nowhere, inputs included', async () => {
    const prevented = await page.evaluate(() =>
      ['.bg', '.right input', '.news_item'].map((selector) => {
        const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
        document.querySelector(selector)!.dispatchEvent(event);
        return event.defaultPrevented;
      }),
    );
    expect(prevented).toEqual([true, true, true]);
  });

  it('marks the background and the logo, and nothing else, as drag regions', async () => {
    const marked = await page.evaluate(() =>
      [...document.querySelectorAll('[data-hxqd-drag-region]')].map((element) => element.className),
    );
    expect(marked.sort()).toEqual(['bg', 'logo']);
  });
});

describe('launcher behaviour', () => {
  beforeEach(async () => {
    await fe.sim!.reset();
  });

  it('with the policy box cleared, shakes it, says "请勾选用户协议" and sends nothing; ticked again, signs in', async () => {
    page = await openLauncher();
    await page.fill('input[type=text]', 'player001');
    await page.fill('input[type=password]', 'secret123');
    await page.click('.check_policy .ui-checkbox-input');
    await page.click('.right .submit');
    await expect.poll(() => page.locator('.check_policy').getAttribute('class')).toContain('checkbox-shaking');
    await expect.poll(() => page.locator('.toast-message').allTextContents()).toEqual(['请勾选用户协议']);
    await page.waitForTimeout(300);
    expect(await fe.sim!.requests({ host: 'account' })).toEqual([]);
    // One run of 800 ms, then the box rests.
    await expect.poll(() => page.locator('.check_policy').getAttribute('class'), { timeout: 2000 }).not.toContain('checkbox-shaking');

    await page.click('.check_policy .ui-checkbox-input');
    await page.click('.right .submit');
    await expect.poll(async () => (await fe.sim!.requests({ host: 'account' })).length, { timeout: 10_000 }).toBeGreaterThan(0);
  });

  it('takes at most 20 characters in either field', async () => {
    page = await openLauncher();
    for (const field of ['input[type=text]', 'input[type=password]']) {
      await page.click(field);
      await page.keyboard.type('abcdefghij0123456789XYZ');
      expect(await page.inputValue(field)).toBe('abcdefghij0123456789');
    }
  });

  it('does not submit on Enter in either field', async () => {
    page = await openLauncher();
    await page.fill('input[type=text]', 'player001');
    await page.fill('input[type=password]', 'secret123');
    await page.evaluate(() => Object.assign(window, { stillHere: true }));
    for (const field of ['input[type=text]', 'input[type=password]']) {
      await page.press(field, 'Enter');
    }
    await page.waitForTimeout(500);
    expect(await fe.sim!.requests({ host: 'account' })).toEqual([]);
    expect(await page.locator('.toast-message').count()).toBe(0);
    expect(await page.evaluate(() => (window as { stillHere?: boolean }).stillHere)).toBe(true);
  });

  it('opens the link plates, "更多" and the news entries in the system browser without changing', async () => {
    page = await openLauncher();
    await page.waitForSelector('.news_item');
    const url = page.url();
    for (const alt of ['游戏官网', 'VIP中心', '福利礼包', '客服中心']) await page.click(`.group_btn img[alt="${alt}"]`);
    await page.click('.news .more');
    await page.click('.news_item >> nth=2');
    const web = fe.settings.hosts.web;
    const detail = `${web}/gamedetail?gameid=${GAME}`;
    expect((await bridgeCalls('opener.openUrl')).map((args) => args.url)).toEqual([
      `${web}/gamehome`,
      `${web}/gamevip`,
      `${web}/gamegift`,
      fe.settings.serviceChatUrl,
      detail,
      detail,
    ]);
    expect(page.url()).toBe(url);
  });

  it('minimizes and closes its own window with its two buttons', async () => {
    page = await openLauncher();
    await page.click('.tool .min');
    await page.click('.tool .max');
    expect(await bridgeCalls('window.minimize')).toEqual([{ label: windows.launcher.label }]);
    expect(await bridgeCalls('window.close')).toEqual([{ label: windows.launcher.label }]);
  });

  it('opens a policy link without toggling the box', async () => {
    page = await openLauncher();
    const popup = page.context().waitForEvent('page');
    await page.click('.check_policy a:has-text("《用户协议》")');
    const opened = await popup;
    expect(opened.url()).toBe(`${fe.settings.hosts.app}/policy/lichuan-user-agreement`);
    await opened.close();
    expect(await page.isChecked('.check_policy .ui-checkbox-input')).toBe(true);
    const privacy = await page.locator('.check_policy a:has-text("《隐私协议》")').getAttribute('href');
    expect(privacy).toBe(`${fe.settings.hosts.portal}/policy/privacy.html`);
  });

  it('shows the tags and "MM-DD" dates of the news, and keeps an empty carousel band', async () => {
    const news = [
      { id: 1, top: 1, title: '置顶的一条', onlineTime: '2026-03-05 10:00:00' },
      { id: 2, top: 0, title: '普通的一条', onlineTime: new Date(2026, 10, 9, 23, 30).getTime() },
      { id: 3, top: false, title: '只有日期', onlineTime: '2025-12-31' },
    ];
    page = await openLauncher(async (launcher) => {
      await launcher.route(/\/material(\?|$)/, (route) =>
        route.fulfill({ json: { code: 0, status: 0, msg: 'ok', data: [] }, headers: corsHeaders(route.request().headers()) }),
      );
      await launcher.route(/\/detail(\?|$)/, (route) =>
        route.fulfill({ json: { code: 0, status: 0, msg: 'ok', data: { list: news } }, headers: corsHeaders(route.request().headers()) }),
      );
    });
    await page.waitForSelector('.news_item');
    const rows = await page.locator('.news_item').evaluateAll((items) =>
      items.map((item) => [...item.children].map((child) => child.textContent)),
    );
    expect(rows).toEqual([
      ['置顶', '置顶的一条', '03-05'],
      ['公告', '普通的一条', '11-09'],
      ['公告', '只有日期', '12-31'],
    ]);
    expect(await page.locator('.banner_slide').count()).toBe(0);
    expect(await box('.banner')).toMatchObject({ height: 192 });
    expect(await box('.news')).toMatchObject({ y: 358 });
  });
});

describe('banner carousel', () => {
  it('slides every banner in from the right, the wrap from the last to the first included', async () => {
    const picture = fe.settings.hosts.picture;
    const banners = [
      { id: 1, url: `${picture}/uploads/banners/banner-dawn-citadel.png` },
      { id: 2, url: `${picture}/uploads/banners/banner-jade-river.png` },
    ];
    page = await openLauncher(async (launcher) => {
      await launcher.route(/\/material(\?|$)/, (route) =>
        route.fulfill({ json: { code: 0, data: banners }, headers: corsHeaders(route.request().headers()) }),
      );
      // Every sideways motion a slide starts: which slide, from where to where (in % of the band).
      await launcher.addInitScript(() => {
        const motions: string[] = [];
        Object.assign(window, { slideMotions: motions });
        document.addEventListener('transitionrun', (event) => {
          const slide = event.target as HTMLElement;
          if (!slide.classList.contains('banner_slide') || event.propertyName !== 'transform') return;
          const index = [...slide.parentElement!.children].indexOf(slide);
          const transition = slide.getAnimations().find((animation) => (animation as CSSTransition).transitionProperty === 'transform');
          const ends = (transition!.effect as KeyframeEffect).getKeyframes().map((frame) => String(frame.transform));
          motions.push(`${index}: ${ends.join(' -> ')}`);
        });
      });
    });
    const activeDot = () => page.locator('.banner_dot').evaluateAll((dots) => dots.findIndex((dot) => dot.classList.contains('banner_dot_active')));
    expect(await page.locator('.banner img').count()).toBe(2);
    await expect.poll(activeDot, { timeout: 10_000 }).toBe(1);
    await expect.poll(activeDot, { timeout: 10_000 }).toBe(0);
    await expect.poll(() => page.evaluate(() => (window as unknown as { slideMotions: string[] }).slideMotions.length)).toBe(4);
    const motions = await page.evaluate(() => (window as unknown as { slideMotions: string[] }).slideMotions);
    // The first move, then the wrap: the slide going back to wait on the right does so unseen.
    expect(motions.slice(0, 2).sort()).toEqual(['0: translateX(0%) -> translateX(-100%)', '1: translateX(100%) -> translateX(0%)']);
    expect(motions.slice(2).sort()).toEqual(['0: translateX(100%) -> translateX(0%)', '1: translateX(0%) -> translateX(-100%)']);
  });
});

/** CORS answer for a route fulfilled in place of the platform (credentialed, from the page). */
function corsHeaders(request: Record<string, string>): Record<string, string> {
  return {
    'access-control-allow-origin': request.origin ?? '*',
    'access-control-allow-credentials': 'true',
  };
}
