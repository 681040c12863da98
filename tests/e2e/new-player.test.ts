// A new player creates an account without "记住登录状态", plays, and closes the game.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { BANNERS, NEWS } from '../../tools/platform-sim/content/catalogue.ts';
import { GAME_LABEL, LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import { queryEntries, received, userIdOf } from '../support/platform.ts';
import { GAME_ID, GAME_RUN_KEYS, GAME_TITLE, isGamePage } from '../support/game.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

journey('new player: sign-up without remembering, game window, close ends the program at once', async ({ sim, start }) => {
  const player = await start();

  // The launcher shows the platform's banners (pictures loaded) and its whole news list.
  await player.usePage(LAUNCHER_LABEL);
  const shownBanners = await waitFor('the banner pictures', () =>
    player.session.execute<string[] | null>(`
      const pictures = [...document.querySelectorAll('.banner_slide:not([aria-hidden="true"]) img')];
      const loaded = pictures.length > 0 && pictures.every((p) => p.complete && p.naturalWidth > 0);
      return loaded ? pictures.map((p) => new URL(p.src).pathname) : null;`),
  );
  expect(shownBanners).toEqual(BANNERS.map((banner) => banner.path));
  // As in the document: WebDriver's rendered-text rules drop the titles' single-line boxes.
  const newsTitles = await waitFor('the news list', () =>
    player.session.execute<string[] | null>(
      'const items = [...document.querySelectorAll(".news_item")]; return items.length ? items.map((item) => item.textContent) : null',
    ),
  );
  expect(newsTitles).toHaveLength(NEWS.length);
  NEWS.forEach((news, index) => expect(newsTitles[index]).toContain(news.title));

  await signIn(player, { username: 'newbie2026', password: 'abc123def', remember: false });

  // The launcher goes and the game window comes, framed and titled.
  const [gameWindow] = await player.waitForWindowSizes([sizeOf(windows.gameWindow)]);
  expect(gameWindow.title).toBe(GAME_TITLE);
  // Centred across the screen (the window manager's title bar shifts it down a little).
  const screen = await x.screenSize();
  expect(Math.abs(gameWindow.client.x + 720 - screen.width / 2)).toBeLessThanOrEqual(2);
  const userId = userIdOf(sim, 'newbie2026');

  // The sign-in report carries the launch attribution and the new user id.
  const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
  expect(report.query).toEqual({ platform: 'davuzor' });
  expect(Object.keys(report.body as object)).toEqual(['account_id', 'ad_platform', 'user_id']);
  expect(report.body).toEqual({ account_id: 'Q7K', ad_platform: 'wb', user_id: userId });

  // The game page runs in the game window, started with the attribution and this session.
  const game = await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  expect(queryEntries(game.url).map(([key]) => key)).toEqual(GAME_RUN_KEYS);
  const query = Object.fromEntries(queryEntries(game.url));
  expect(query).toMatchObject({
    account_id: 'Q7K',
    ad_platform: 'wb',
    gameid: GAME_ID,
    lcgame_act_no: 'rookie',
    realnameType: '3',
    referfrom: 'lcsingle_exe',
    type: '微端',
    userid: userId,
  });
  expect(game.url).toContain('type=%E5%BE%AE%E7%AB%AF');
  expect(await (await player.find({ css: '#userid' })).text()).toBe(userId);
  expect(await (await player.find({ css: '#sessionid' })).text()).toBe(query.sessionid);
  const [gameRun] = await received(sim, { host: 'web', method: 'GET', path: '/gamerun' });
  expect(gameRun.query).toEqual(query);

  // The game window's own page was opened on that address; the launcher page is gone.
  const pages = await player.pages();
  expect(pages.map((page) => page.label).filter(Boolean)).toEqual([GAME_LABEL]);
  await player.usePage(GAME_LABEL);
  expect(new URL(await player.session.url()).searchParams.get('src')).toBe(game.url);

  // Neither the session nor the account name is stored.
  expect(await player.localStorage()).toEqual({});

  // Developer tools do not open over the game page by either key: no window of their own, and
  // none docked into the game window (which would shrink the page's viewport).
  const viewport = () => player.session.execute<[number, number]>('return [innerWidth, innerHeight]');
  await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  const viewportBefore = await viewport();
  await x.activate(gameWindow.id);
  await x.clickAt(gameWindow.client.x + 720, gameWindow.client.y + 650);
  await x.pressKeys('F12', 'ctrl+shift+i');
  await sleep(1000);
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)]);
  expect((await player.session.windowHandles()).length).toBe(pages.length);
  expect(await viewport()).toEqual(viewportBefore);

  // Closing the game window ends the program with 0 at once, without asking.
  const closedAt = Date.now();
  await x.clickFrameCloseButton(gameWindow.id);
  expect(await player.run.waitForExit(5000)).toBe(0);
  expect(Date.now() - closedAt).toBeLessThan(3000);
});
