// What remote pages (the game page and the frames in it, pop-ups, the account portal in the
// launcher) may not raise over the program's windows: WebKit's print dialog, which is modal to
// every window of the program; an HTTP authentication prompt worded by the page; fullscreen, where
// nothing names the page's origin. The hostile pages are the simulator's (tools/platform-sim/hosts/trap.ts,
// on the stand-in provider's host: an origin other than the platform's).
//
// A view driven by automation never prints, so the print journeys run the release build
// (build/hxqd, or $HXQD_BINARY) without WebDriver, on X input alone; the others run the
// automation build through WebDriver and type on the keyboard as the player would.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { TRAP_FULLSCREEN_PATH, TRAP_PASSWORD_PATH, TRAP_PRINT_PATH, TRAP_SEEN_PATH } from '../../tools/platform-sim/hosts/trap.ts';
import type { Simulator } from '../../tools/platform-sim/client.ts';
import { SHELL_BINARY } from '../desktop/support/shell.ts';
import { isGamePage } from '../support/game.ts';
import { ARTIFACTS, journey, sharedSimulator, useSimulator } from '../support/journey.ts';
import { signIn } from '../support/launcher.ts';
import { ACCOUNT_FIELD, GAME_SIZE, screenPixels, settledGeometry, signInAt, type Point } from '../support/launcherOnScreen.ts';
import type { Player } from '../support/player.ts';
import { freshProfile } from '../support/program.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

/** What a credential typed into a prompt, or a refused request, would have done by now. */
const SETTLE_MS = 1500;

/** The "what" of every beacon the pages sent so far (TRAP_SEEN_PATH). */
async function seen(sim: Simulator): Promise<string[]> {
  return (await sim.requests({ host: 'provider', path: TRAP_SEEN_PATH })).map((r) => String(r.query.what));
}

// ---- print: the release build on X input alone ----

interface PrintCase {
  name: string;
  /** Where the printing page is: a frame the game page holds from the start, or a pop-up the player's first click opens. */
  printsFrom: 'frame' | 'pop-up';
}

/**
 * The game page the platform serves in this journey: any click is reported, the first one opens
 * the printing pop-up when asked, and the printing frame is there from the start when asked.
 */
function printingGamePage(sim: Simulator, printsFrom: PrintCase['printsFrom']): string {
  const print = JSON.stringify(`${sim.urls.provider}${TRAP_PRINT_PATH}`);
  const beacon = JSON.stringify(`${sim.urls.provider}${TRAP_SEEN_PATH}`);
  const frame = printsFrom === 'frame' ? `<iframe src=${print} style="position:fixed;right:0;bottom:0;width:320px;height:200px"></iframe>` : '';
  return `<!doctype html><html><head><meta charset="utf-8"><title>砾川传说</title></head>
<body style="margin:0;height:100vh;background:#1d140c">${frame}
<script>
var clicks = 0;
document.addEventListener('click', function () {
  clicks += 1;
  fetch(${beacon} + '?what=click-' + clicks, { mode: 'no-cors' });
  if (${printsFrom === 'pop-up'} && clicks === 1) window.open(${print}, 'ad', 'width=400,height=300');
});
</script></body></html>`;
}

/**
 * Clicks the launcher's account field and waits until it is drawn focused (its border lights up):
 * keys typed into a field that has not taken the focus yet are lost, and signInAt cannot tell its
 * focus being drawn from its text.
 */
async function focusAccountField(toScreen: (p: Point) => Point): Promise<void> {
  const from = toScreen({ x: ACCOUNT_FIELD.x - 90, y: ACCOUNT_FIELD.y - 14 });
  const region = { x: from.x, y: from.y, width: 180, height: 28 };
  const unfocused = await screenPixels(region);
  const at = toScreen(ACCOUNT_FIELD);
  await x.clickAt(at.x, at.y);
  const changed = (pixels: number[][]) => pixels.filter((pixel, i) => pixel.join() !== unfocused[i].join()).length;
  // A caret changes a few pixels; the border changes a few hundred.
  await waitFor('the account field to be drawn focused', async () => changed(await screenPixels(region)) > 100);
}

describe('print', () => {
  const cases: PrintCase[] = [
    { name: 'a frame of another site in the game page', printsFrom: 'frame' },
    { name: 'a pop-up the game page opens', printsFrom: 'pop-up' },
  ];

  test.each(cases)('$name calls print() over and over: no dialog holds the windows; the game window takes a click and closes', async ({ printsFrom }) => {
    if (!existsSync(SHELL_BINARY)) throw new Error(`${SHELL_BINARY} is missing: build it with tools/build.sh`);
    const sim = sharedSimulator();
    await sim.reset({ wipeAccounts: true });
    await sim.fail({ host: 'web', path: '/gamerun', status: 200, contentType: 'text/html; charset=utf-8', body: printingGamePage(sim, printsFrom) });
    const profile = freshProfile();
    const program = spawn(SHELL_BINARY, [], { env: { ...process.env, ...profile.env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    program.stdout!.on('data', (chunk: Buffer) => (output += chunk.toString()));
    program.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()));
    const ended = new Promise<number | null>((done) => program.once('exit', (code) => done(code)));
    const windowSized = (width: number, height: number) =>
      waitFor(`a ${width} x ${height} window of the program`, async () => {
        for (const id of await x.windowsOfProcess(program.pid!)) {
          const client = await x.clientGeometry(id);
          if (client.width === width && client.height === height) return { id, client };
        }
        return undefined;
      }, { timeoutMs: 30_000 });
    try {
      const launcher = await windowSized(...sizeOf(windows.launcher));
      // The launcher asks for the news once its form is in place (tests/support/launcher.ts, launcherStarted).
      await waitFor('the launcher to ask for the news', async () => (await sim.requests({ host: 'web' })).some(({ path }) => path.endsWith('/detail')));
      const at = await settledGeometry(launcher.id);
      const toScreen = (p: Point) => ({ x: at.x + p.x, y: at.y + p.y });
      await focusAccountField(toScreen);
      await signInAt(toScreen, `printed${Date.now() % 100000}`);
      const game = await windowSized(GAME_SIZE.width, GAME_SIZE.height);
      await waitFor('the game page', async () => (await sim.requests({ host: 'web', path: '/gamerun' })).length > 0);
      const clickGame = (offset: number) => x.clickAt(game.client.x + 120 + offset, game.client.y + 120 + offset);
      if (printsFrom === 'pop-up') {
        await clickGame(0);
        await waitFor('the pop-up', async () => (await sim.requests({ host: 'provider', path: TRAP_PRINT_PATH })).length > 0);
      }
      // Each print() returns at once when no dialog is run. A dialog holds the call that opened it
      // (a call made while the page still loads returns at once: WebKit prints once it has loaded).
      await waitFor(`the ${printsFrom}'s print() calls to return`, async () => (await seen(sim)).includes('printed-3'));

      const click = `click-${printsFrom === 'pop-up' ? 2 : 1}`;
      await clickGame(40);
      await waitFor('the game window to take the player\'s click', async () => (await seen(sim)).includes(click));
      await x.clickFrameCloseButton(game.id);
      const status = await Promise.race([ended, sleep(15_000).then(() => 'still running' as const)]);
      expect(status).toBe(0);
    } catch (error) {
      mkdirSync(ARTIFACTS, { recursive: true });
      const picture = join(ARTIFACTS, `print-${printsFrom}-screen.png`);
      await x.screenshot(picture).catch(() => {});
      if (error instanceof Error) error.message += `\nscreen: ${picture}\nbeacons: ${(await seen(sim)).join(', ')}\nprogram output:\n${output.slice(-3000)}`;
      throw error;
    } finally {
      if (program.exitCode === null && program.signalCode === null) {
        program.kill('SIGTERM');
        if ((await Promise.race([ended.then(() => true), sleep(5000).then(() => false)])) === false) program.kill('SIGKILL');
      }
      await profile.remove();
    }
  }, 120_000);
});

// ---- the rest: the automation build through WebDriver ----

async function openGame(player: Player, sim: Simulator, username: string): Promise<x.WindowId> {
  await signIn(player, { username, password: 'abc123def' });
  const [gameWindow] = await player.waitForWindowSizes([[GAME_SIZE.width, GAME_SIZE.height]], { timeoutMs: 20_000 });
  await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  return gameWindow.id;
}

async function openPortal(player: Player, sim: Simulator, username: string): Promise<x.WindowId> {
  await sim.markRisky(username);
  await signIn(player, { username, password: 'abc123def' });
  await (await player.findText('去验证', 'notice-actions')).click();
  await player.usePageWhere('the portal login page in the launcher', (page) => page.url.startsWith(`${sim.urls.portal}/lcuser/login.html`));
  const [launcher] = await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  return launcher.id;
}

/** Puts a button into the current page that runs `onclick` (page script), and clicks it. */
async function clickNewButton(player: Player, onclick: string): Promise<void> {
  const id = `button-${Date.now()}`;
  await player.session.execute(
    `var b = document.createElement('button'); b.id = arguments[0]; b.textContent = arguments[0];
     b.onclick = new Function(arguments[1]); document.body.prepend(b);`,
    id,
    onclick,
  );
  await player.click({ css: `#${id}` });
}

/**
 * Opens a pop-up from the current page on a click; its window's id. With `usePage`, the pop-up's
 * page becomes the driver's once it shows `address`.
 */
async function openPopup(player: Player, address: string, { usePage }: { usePage: boolean }): Promise<x.WindowId> {
  const before = new Set((await player.windows()).map((w) => w.id));
  await clickNewButton(player, `window.open(${JSON.stringify(address)}, 'trap', 'width=500,height=400')`);
  const popup = await waitFor('the pop-up window', async () => (await player.windows()).find((w) => !before.has(w.id)));
  if (usePage) await player.usePageWhere('the pop-up page', (page) => page.url.startsWith(address));
  return popup.id;
}

/** Adds a frame of `address` to the current page. */
async function addFrame(player: Player, address: string): Promise<void> {
  await player.session.execute(`var f = document.createElement('iframe'); f.src = arguments[0]; document.body.append(f);`, address);
}

interface PasswordCase {
  name: string;
  /** Shows the page that answers 401; the window it is in. */
  open: (player: Player, sim: Simulator) => Promise<x.WindowId>;
  /** What the view the page asked from now shows (a frame's document is another origin's, not to be read). */
  shown?: (player: Player, sim: Simulator) => Promise<string[]>;
}

describe('HTTP authentication', () => {
  const cases: PasswordCase[] = [
    {
      name: 'a frame of another site in the game page',
      open: async (player, sim) => {
        const id = await openGame(player, sim, `framed${Date.now() % 100000}`);
        await addFrame(player, `${sim.urls.provider}${TRAP_PASSWORD_PATH}`);
        return id;
      },
    },
    {
      name: 'a frame of the portal page in the launcher',
      open: async (player, sim) => {
        const id = await openPortal(player, sim, `suspect${Date.now() % 100000}`);
        await addFrame(player, `${sim.urls.provider}${TRAP_PASSWORD_PATH}`);
        return id;
      },
    },
    {
      name: 'a pop-up the game page opens',
      open: async (player, sim) => {
        await openGame(player, sim, `popped${Date.now() % 100000}`);
        return openPopup(player, `${sim.urls.provider}${TRAP_PASSWORD_PATH}`, { usePage: false });
      },
      shown: async (player, sim) => {
        const popups = (await player.pages()).filter((page) => page.label === null && !isGamePage(sim, page.url));
        return popups.map((page) => `${page.url} ${JSON.stringify(page.text.trim())}`);
      },
    },
  ];

  for (const { name, open, shown } of cases) {
    journey(`${name} answers 401 with a realm of its own words: no prompt, and nothing the player types reaches the page's server`, async ({ sim, start, step }) => {
      const player = await start();
      step('the page asks for a password');
      const id = await open(player, sim);
      await waitFor('the challenge', async () => (await sim.requests({ host: 'provider', path: TRAP_PASSWORD_PATH })).length > 0);

      step('the player types a name and a password into the window and presses Enter');
      await x.activate(id);
      await x.xdotool('type', '--delay', '20', 'victim01');
      await x.pressKeys('Tab');
      await x.xdotool('type', '--delay', '20', 'hunter22');
      await x.pressKeys('Return');
      await sleep(SETTLE_MS);
      // Typed into WebKit's prompt, they would have gone out with the page's next request.
      const sent = (await sim.requests()).filter((r) => r.headers.authorization !== undefined);
      expect(sent.map((r) => `${r.host} ${r.path}: ${r.headers.authorization}`)).toEqual([]);
      // The load ended without the page: the pop-up shows nothing of its site.
      if (shown) expect(await shown(player, sim)).toEqual(['about:blank ""']);
    });
  }
});

describe('fullscreen', () => {
  // The game page's own fullscreen: tests/e2e/game-page.test.ts, "fullscreen: the game fills the screen; …".
  const cases: { name: string; open: (player: Player, sim: Simulator) => Promise<x.WindowId>; request: (player: Player) => Promise<void> }[] = [
    {
      name: 'a pop-up',
      open: async (player, sim) => {
        await openGame(player, sim, `poppedfs${Date.now() % 100000}`);
        return openPopup(player, `${sim.urls.provider}${TRAP_FULLSCREEN_PATH}`, { usePage: true });
      },
      request: (player) => player.click({ css: '#fullscreen' }),
    },
    {
      name: 'the portal page in the launcher',
      open: (player, sim) => openPortal(player, sim, `suspectfs${Date.now() % 100000}`),
      request: (player) =>
        clickNewButton(
          player,
          `var refused = function (error) { window.fullscreenResult = 'refused: ' + error.name; };
           try {
             document.documentElement.requestFullscreen().then(function () { window.fullscreenResult = 'entered'; }, refused);
           } catch (error) {
             refused(error);
           }`,
        ),
    },
  ];

  for (const { name, open, request } of cases) {
    journey(`${name} asks for fullscreen on a click: refused, the window keeps its size and its title`, async ({ sim, start, step }) => {
      const player = await start();
      const id = await open(player, sim);
      const before = { client: await x.clientGeometry(id), title: await x.windowTitle(id) };
      step('the player clicks what asks for fullscreen');
      await request(player);
      const result = await waitFor('the page to learn how its request ended', () =>
        player.session.execute<string | null>('return window.fullscreenResult || null'),
      );
      expect(result).toMatch(/^refused/);
      expect(await player.session.execute('return document.fullscreenElement === null')).toBe(true);
      expect(await x.windowStates(id)).not.toContain('FULLSCREEN');
      expect({ client: await x.clientGeometry(id), title: await x.windowTitle(id) }).toEqual(before);
    });
  }
});
