// The program's windows on a Wayland desktop: GDK_BACKEND=wayland on weston's headless back end
// (tools/with-wayland.sh; tools/test.sh runs this project there), the automation build driven
// through WebKitWebDriver against the local platform simulator (tests/support/isolated.sh gives the
// run its own network). The headless compositor has no seat, so the player's clicks and typing
// come through WebDriver; what the desktop shows comes from weston (support/weston.ts). Where a
// window appears is weston's choice on Wayland: nothing here expects a place.
import { describe, expect, test } from 'vitest';
import { gameView, useGamePage } from '../support/game.ts';
import { EXIT_LABEL, GAME_LABEL, signIn } from '../support/launcher.ts';
import { launchAgain } from '../support/program.ts';
import { waitFor } from '../support/wait.ts';
import { boxOf, sizeText, windows as kinds } from '../support/windowKinds.ts';
import { launcherWindow, useWaylandSuite, windowOperation } from './support/program.ts';
import { DESKTOP_COLOUR, pixels, screenshot, toplevels, toplevelsOf } from './support/weston.ts';

const APP_ID = 'com.hxqd.app';
const { launcher: LAUNCHER, gameWindow: GAME, exit: EXIT } = kinds;
// Launcher layout (CSS pixels from the window's top-left corner), as in tests/desktop.
const FRAME_TOP_EDGE = { x: 200, y: 60 };
// The simulator's game page paints its body in this colour.
const GAME_PAGE_COLOUR = '29,20,12';
// The headless compositor's one output (tools/with-wayland.sh).
const SCREEN = { width: 1920, height: 1080 };

function rgb(text: string): number[] {
  return text.split(',').map(Number);
}

describe('on a Wayland desktop (weston, headless)', () => {
  const suite = useWaylandSuite();

  async function startOne() {
    const player = await suite.startPlayer();
    return { player, launcher: await launcherWindow(player) };
  }

  test(`the launcher shows ${sizeText(LAUNCHER)}, without a frame, the desktop showing through its corners`, async () => {
    const { player, launcher } = await startOne();
    expect(launcher).toMatchObject({ title: LAUNCHER.title, appId: APP_ID, box: boxOf(LAUNCHER), opaque: false });
    // The page gets the whole surface: no title bar or shadow of a client-side frame around it.
    expect(await player.session.execute('return [innerWidth, innerHeight, outerWidth, outerHeight]')).toEqual([LAUNCHER.width, LAUNCHER.height, LAUNCHER.width, LAUNCHER.height]);
    const { x, y } = launcher.box;
    const picture = await waitFor(
      'the launcher\'s artwork on the screen',
      async () => {
        const shot = await screenshot('launcher');
        const [r, g, b] = rgb((await pixels(shot, [{ x: x + FRAME_TOP_EDGE.x, y: y + FRAME_TOP_EDGE.y }]))[0]);
        return r > 150 && r > g && g > b ? shot : undefined;
      },
      { timeoutMs: 30_000, intervalMs: 500 },
    );
    // The artwork leaves its outermost corner pixels clear: the desktop shows there, exactly.
    const corners = [
      { x: x + 1, y: y + 1 },
      { x: x + 898, y: y + 1 },
      { x: x + 1, y: y + 698 },
      { x: x + 898, y: y + 698 },
    ];
    expect(await pixels(picture, corners)).toEqual(corners.map(() => DESKTOP_COLOUR));
  });

  test('the minimise button minimises the launcher, and a second launch hands over and leaves it so', async () => {
    const { player } = await startOne();
    const log = await suite.watchProtocol();
    await player.click({ css: '.tool img.min' });
    await waitFor('xdg_toplevel.set_minimized', () => log.requests(/^xdg_toplevel@\d+\.set_minimized\(\)$/).length > 0);
    await waitFor('the launcher to leave the desktop', async () => (await toplevelsOf(player.pid)).length === 0);
    // The compositor never tells a client that its window is minimised: the shell remembers it,
    // so that the one focus rule (a minimised window is left as it is) holds on Wayland too.
    expect(await windowOperation(player, 'window.isMinimized')).toBe(true);

    const second = await launchAgain(suite.profile);
    expect(second.status, second.output).toBe(0);
    expect(player.run.exitStatus()).toBeUndefined();
    // No window of a second instance, and the launcher still off the desktop. (weston 10 offers
    // no activation protocol, so the program could not have raised it here anyway; the focus
    // rule's own input is what the shell still knows: that the launcher is minimised.)
    expect((await toplevels()).filter((t) => t.appId === APP_ID)).toEqual([]);
    expect(await windowOperation(player, 'window.isMinimized')).toBe(true);
  });

  test.each([
    ['without arguments', []],
    ['with extra arguments', ['--mode', 'a|b', '微端']],
  ])('a second launch %s hands over to the running launcher and ends with 0', async (_name, args) => {
    const { player, launcher } = await startOne();
    const second = await launchAgain(suite.profile, args);
    expect(second.status, second.output).toBe(0);
    expect(player.run.exitStatus()).toBeUndefined();
    expect((await toplevels()).filter((t) => t.appId === APP_ID)).toEqual([launcher]);
  });

  test('the close button closes the launcher and the program ends with 0', async () => {
    const { player } = await startOne();
    await player.clickClosing({ css: '.tool img.max' });
    expect(await player.run.waitForExit(15_000)).toBe(0);
    expect((await toplevels()).filter((t) => t.appId === APP_ID)).toEqual([]);
  });

  // Where the game window comes back is the compositor's choice, and its size not exact (see the
  // README): what holds is that the game fills the screen and the program lives on.
  test('the game page\'s fullscreen fills the screen, and the page can leave it again', async () => {
    const { player } = await startOne();
    await signIn(player, { username: `fs${Date.now().toString(36)}`, password: 'abc123def' });
    await waitFor('the game window alone', async () => {
      const windows = await toplevelsOf(player.pid);
      return windows.length === 1 && windows[0].box.width >= GAME.width ? windows : undefined;
    }, { timeoutMs: 30_000 });
    await useGamePage(player, suite.sim);
    const gameBox = async () => (await toplevelsOf(player.pid))[0]?.box;

    for (const round of [1, 2]) {
      await player.click({ css: '#enter-fullscreen' });
      let seen = '';
      await waitFor(`the game window and page to fill the screen (${round})`, async () => {
        const [box, view] = [await gameBox(), await gameView(player)];
        seen = JSON.stringify({ box, view });
        return box?.width === SCREEN.width && box.height === SCREEN.height && view.fullscreen && view.width === SCREEN.width && view.height === SCREEN.height;
      }).catch((error: Error) => {
        throw new Error(`${error.message}: saw ${seen}`);
      });
      await player.session.execute('document.exitFullscreen()');
      await waitFor(`the game window and page out of fullscreen (${round})`, async () => {
        const [box, view] = [await gameBox(), await gameView(player)];
        return box !== undefined && box.height < SCREEN.height && !view.fullscreen && view.width < SCREEN.width;
      });
    }
    expect(player.run.exitStatus()).toBeUndefined();
  });

  test('after a sign-in the game window shows the game page, and a close request opens the exit window', async () => {
    const { player } = await startOne();
    await signIn(player, { username: `wl${Date.now().toString(36)}`, password: 'abc123def', remember: true });

    // The game window: the launcher gone, one window of the program with a page of its declared size in it.
    const [game] = await waitFor('the game window alone', async () => {
      const windows = await toplevelsOf(player.pid);
      return windows.length === 1 && windows[0].box.width >= GAME.width ? windows : undefined;
    }, { timeoutMs: 30_000 });
    expect(game).toMatchObject({ title: GAME.title, appId: APP_ID });
    await player.usePage(GAME_LABEL);
    expect(await player.session.execute('return [innerWidth, innerHeight]')).toEqual([GAME.width, GAME.height]);
    // Its child webview holds the game page over the whole window.
    await useGamePage(player, suite.sim);
    expect(await gameView(player)).toMatchObject(boxOf(GAME));
    const lowerMiddle = { x: game.box.x + Math.round(game.box.width / 2), y: game.box.y + game.box.height - 40 };
    await waitFor('the game page on the screen', async () => (await pixels(await screenshot('game-window'), [lowerMiddle]))[0] === GAME_PAGE_COLOUR, {
      timeoutMs: 30_000,
      intervalMs: 500,
    });

    // A close request with a remembered session (here from the page: the title bar's close
    // button needs a pointer, seat/close-button.test.ts): the exit window comes, the game window stays.
    await player.usePage(GAME_LABEL);
    expect(await windowOperation(player, 'window.close')).toBeNull();
    const exit = await waitFor('the exit window', async () => (await toplevelsOf(player.pid)).find((t) => t.box.width === EXIT.width && t.box.height === EXIT.height), {
      timeoutMs: 20_000,
    });
    expect(exit).toMatchObject({ appId: APP_ID, opaque: false });
    expect((await toplevelsOf(player.pid)).map((t) => t.box)).toContainEqual(game.box);
    await player.usePage(EXIT_LABEL);
    await player.findText('确认退出', 'btns');
    await waitFor(
      'the exit window\'s banner on the screen',
      async () => {
        const [r, g, b] = rgb((await pixels(await screenshot('exit-window'), [{ x: exit.box.x + 300, y: exit.box.y + 20 }]))[0]);
        return b > r && b > g + 10;
      },
      { timeoutMs: 20_000, intervalMs: 500 },
    );
  });
});
