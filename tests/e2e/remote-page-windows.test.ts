// What remote pages can do to the windows they are shown in: a pop-up's title names the site it
// really shows, pages cannot move or resize their windows (this build is driven by automation,
// where WebKit itself would apply a page's requests), frames of other sites load inside the portal
// while the front end stays out of them, and one click opens one pop-up.
import { expect } from 'vitest';
import { isGamePage } from '../support/game.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { signIn } from '../support/launcher.ts';
import { received } from '../support/platform.ts';
import type { Player } from '../support/player.ts';
import type { Simulator } from '../../tools/platform-sim/client.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

const GAME_WINDOW_WIDTH = windows.gameWindow.width;
/**
 * How long a check that something does not happen waits: what a refused navigation or a page's
 * window request would have done by now (neither leaves anything to wait for).
 */
const SETTLE_MS = 1500;

async function openGame(player: Player, sim: Simulator, username: string): Promise<string> {
  await signIn(player, { username, password: 'abc123def' });
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
  const game = await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  return new URL(game.url).origin;
}

/** Puts a button into the current page that runs `onclick` (page script) when the player clicks it. */
async function addButton(player: Player, id: string, onclick: string): Promise<void> {
  await player.session.execute(
    `var b = document.createElement('button'); b.id = arguments[0]; b.textContent = arguments[0];
     b.onclick = new Function(arguments[1]); document.body.prepend(b);`,
    id,
    onclick,
  );
}

async function popups(player: Player) {
  return (await player.windows()).filter((w) => w.client.width !== GAME_WINDOW_WIDTH);
}

/** The page asks to move and resize its window every way it can; the window stays where it was. */
async function expectWindowToStayPut(player: Player, id: x.WindowId): Promise<void> {
  const before = await x.frameGeometry(id);
  await player.session.execute(
    `window.moveTo(0, 0); window.moveBy(120, 80); window.resizeTo(400, 300); window.resizeBy(-100, -100);
     window.moveTo(arguments[0], arguments[1]);`,
    before.x + 37,
    before.y + 23,
  );
  await sleep(SETTLE_MS); // checks that the window does not move or change size meanwhile
  expect(await x.frameGeometry(id)).toEqual(before);
}

journey('a pop-up is titled by the site it shows, and may not go to an address with user information', async ({ sim, start, step }) => {
  const player = await start();
  step('sign in, the game page shows');
  const origin = await openGame(player, sim, `titled${Date.now() % 100000}`);
  const { host } = new URL(origin);
  const spoofing = `http://graph.qq.com.login-secure.qq.com@${host}/gamegift`;

  step('a pop-up on a click, its address dressed up with a path and query');
  await addButton(player, 'open-vip', `window.open(${JSON.stringify(`${origin}/gamevip?graph.qq.com/oauth2.0`)}, 'vip', 'width=500,height=400')`);
  await player.click({ css: '#open-vip' });
  const [popup] = await waitFor('the pop-up', async () => {
    const found = await popups(player);
    return found.length === 1 ? found : undefined;
  });
  await waitFor(`the pop-up's title to read ${origin}`, async () => (await x.windowTitle(popup.id)) === origin);

  step('the pop-up sends itself to an address with user information');
  await player.usePageWhere('the pop-up page', (page) => page.url.startsWith(`${origin}/gamevip`));
  await player.session.execute('location.href = arguments[0];', spoofing);
  await sleep(SETTLE_MS); // checks that the refused navigation does not happen after all
  expect(await player.session.execute<string>('return location.href')).toBe(`${origin}/gamevip?graph.qq.com/oauth2.0`);
  expect(await x.windowTitle(popup.id)).toBe(origin);
  expect(await sim.requests({ host: 'web', path: '/gamegift' })).toEqual([]);

  step('the game page opens an address with user information on a click');
  await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  await addButton(player, 'open-spoof', `window.__opened = window.open(${JSON.stringify(spoofing)}, 'spoof', 'width=500,height=400') !== null`);
  await player.click({ css: '#open-spoof' });
  // Refused at once: the page gets no window, so none can come later.
  expect(await player.session.execute<boolean>('return window.__opened')).toBe(false);
  const titles = await Promise.all((await popups(player)).map((w) => x.windowTitle(w.id)));
  expect(titles).toEqual([origin]);
  expect(await sim.requests({ host: 'web', path: '/gamegift' })).toEqual([]);
});

journey('the game page cannot move or resize the game window', async ({ sim, start, step }) => {
  const player = await start();
  step('sign in, the game page shows');
  await openGame(player, sim, `unmoved${Date.now() % 100000}`);
  const [gameWindow] = await player.waitForWindowSizes([sizeOf(windows.gameWindow)]);
  step('the game page moves and resizes its window');
  await expectWindowToStayPut(player, gameWindow.id);
});

journey('the portal page cannot move or resize the launcher', async ({ sim, start, step }) => {
  await sim.markRisky('suspect03');
  const player = await start();
  step('a flagged player goes to the portal');
  await signIn(player, { username: 'suspect03', password: 'abc123def' });
  await (await player.findText('去验证', 'notice-actions')).click();
  await player.usePageWhere('the portal login page in the launcher', (page) => page.url.startsWith(`${sim.urls.portal}/lcuser/login.html`));
  const [launcher] = await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  step('the portal page moves and resizes its window');
  await expectWindowToStayPut(player, launcher.id);
});

journey('the portal in the launcher shows a frame of another site, never the front end in one, and stays the launcher\'s page', async ({ sim, start, step }) => {
  await sim.markRisky('suspect04');
  const player = await start();
  step('a flagged player goes to the portal');
  await signIn(player, { username: 'suspect04', password: 'abc123def' });
  await (await player.findText('去验证', 'notice-actions')).click();
  const portal = await player.usePageWhere('the portal login page in the launcher', (page) => page.url.startsWith(`${sim.urls.portal}/lcuser/login.html`));
  const [launcher] = await player.waitForWindowSizes([sizeOf(windows.launcher)]);

  step('the portal embeds a captcha of another origin');
  await player.session.execute(
    `window.__frames = [];
     window.addEventListener('message', function (e) { window.__frames.push({ origin: e.origin, data: e.data }); });
     var f = document.createElement('iframe'); f.id = 'captcha'; f.src = arguments[0]; document.body.append(f);`,
    `${sim.urls.provider}/captcha`,
  );
  const loaded = await waitFor('the captcha frame to say it loaded', async () => {
    const messages = await player.session.execute<{ origin: string; data: unknown }[]>('return window.__frames');
    return messages.length > 0 ? messages : undefined;
  });
  expect(loaded).toEqual([{ origin: sim.urls.provider, data: { widget: 'captcha', loaded: true } }]);

  step('the portal embeds the front end');
  await player.session.execute(
    `var f = document.createElement('iframe'); f.id = 'front-end'; f.src = 'hxqd://localhost/index.html'; document.body.append(f);`,
  );
  await sleep(SETTLE_MS); // checks that the front end does not load in the frame after all
  // An empty frame is the portal's own origin and readable; a front-end page would not be.
  expect(
    await player.session.execute<string>(
      `try { return document.getElementById('front-end').contentWindow.location.href; } catch (e) { return 'a page of another origin'; }`,
    ),
  ).toBe('about:blank');

  step('the portal sends the launcher itself to the captcha\'s site');
  await player.session.execute('location.href = arguments[0];', `${sim.urls.provider}/captcha?top`);
  await sleep(SETTLE_MS); // checks that the refused navigation does not happen after all
  expect(await player.session.execute<string>('return location.href')).toBe(portal.url);
  // While it shows a remote page, the launcher is titled by that page's site.
  expect(await x.windowTitle(launcher.id)).toBe(sim.urls.portal);
});

journey('one click in the game page opens one pop-up, however many the page asks for', async ({ sim, start, step }) => {
  const player = await start();
  step('sign in, the game page shows');
  const origin = await openGame(player, sim, `oneclick${Date.now() % 100000}`);
  // Each click asks for four new windows (names no window has yet), and the page notes which of its
  // asks got a window: a refused one gets none, then or later.
  await addButton(
    player,
    'open-four',
    `window.__opened = window.__opened || [];
     var opened = [];
     for (var i = 0; i < 4; i += 1) {
       opened.push(window.open(${JSON.stringify(`${origin}/gamegift`)} + '?n=' + i, 'gift' + window.__opened.length + '-' + i, 'width=400,height=300') !== null);
     }
     window.__opened.push(opened);`,
  );
  const gifts = { host: 'web', method: 'GET', path: '/gamegift' };
  step('one click');
  await player.click({ css: '#open-four' });
  expect(await player.session.execute<boolean[][]>('return window.__opened')).toEqual([[true, false, false, false]]);
  await waitFor('a pop-up', async () => (await popups(player)).length > 0);
  expect(await popups(player)).toHaveLength(1);

  step('a second click opens a second one');
  await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  await player.click({ css: '#open-four' });
  expect(await player.session.execute<boolean[][]>('return window.__opened')).toEqual([[true, false, false, false], [true, false, false, false]]);
  await waitFor('a second pop-up', async () => (await popups(player)).length === 2);
  // Each pop-up loaded the first address its click asked for.
  expect((await received(sim, gifts, 2)).map((r) => r.rawQuery)).toEqual(['n=0', 'n=0']);
});
