// The game page plays like a game: its sound starts with it, its media formats play, it has the
// keyboard, no browser furniture gets in its way, and fullscreen fills the screen and gives the
// game window back at its size and place. The stand-in game page records what it meets in `gameProbe`.
import { expect } from 'vitest';
import { CLIP_PATH, KEYS_PATH, MEDIA_TYPES } from '../../tools/platform-sim/pages/game-checks.ts';
import { cancelExit } from '../support/exitWindow.ts';
import { enterGame, gameView, readProbe, useGamePage } from '../support/game.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { GAME_LABEL } from '../support/launcher.ts';
import { received } from '../support/platform.ts';
import { webProcessesOf } from '../support/processes.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { boxOf, sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

/** Time given to something that must not happen (a menu, a zoom, a navigation) to show itself. */
const SETTLE_MS = 1500;

journey('sound: the game page\'s audio runs from the start without a click; front-end pages keep the default', async (j) => {
  const { player } = await enterGame(j, { username: 'sound2026' });
  await useGamePage(player, j.sim);
  const sound = await waitFor('the game\'s sound check', async () => {
    const probe = await readProbe(player);
    return probe.sound.later !== undefined || probe.sound.error !== undefined ? probe.sound : undefined;
  });
  expect(sound).toMatchObject({ later: 'running' });
  expect(sound.clock).toBeGreaterThan(0);

  j.step('the game window\'s own front-end page');
  await player.usePage(GAME_LABEL);
  const frontEnd = await player.session.executeAsync<string>(`
    const done = arguments[arguments.length - 1];
    const audio = new AudioContext();
    setTimeout(() => { done(audio.state); audio.close(); }, 1000);`);
  expect(frontEnd).toBe('suspended');
});

journey('media: H.264/AAC and the usual web formats play in the game page', async (j) => {
  const { player } = await enterGame(j, { username: 'media2026' });
  await useGamePage(player, j.sim);
  const probe = await readProbe(player);
  const unplayable = Object.keys(MEDIA_TYPES).filter((name) => !['maybe', 'probably'].includes(probe.canPlay[name]));
  expect(unplayable, 'formats the game page cannot play').toEqual([]);

  j.step('play the opening clip (H.264 and AAC in MP4)');
  // The simulator makes the clip on its first request: made before the page asks for it.
  expect((await fetch(j.sim.urls.web + CLIP_PATH)).status).toBe(200);
  await player.session.execute('window.gameProbe.playClip().then(function (result) { window.gameProbe.clip = result; })');
  const clip = await waitFor('the clip to play to its end', async () => (await readProbe(player)).clip, { timeoutMs: 30_000 });
  expect(clip).toMatchObject({ end: 'ended', play: 'started', error: null, width: 320, height: 240 });
  expect(clip.currentTime).toBeGreaterThan(1.5);
  expect(clip.audioTracks, 'sound tracks').toBe(1);
});

journey('focus: the game page has the keyboard when the game window opens and when it is focused again', async (j) => {
  const { gameWindow } = await enterGame(j, { username: 'focus2026' });
  // Nothing here reaches into the game page through the driver (switching the driver to a page
  // focuses it): what has the keyboard is read from the key reports the game page sends.
  await waitFor('the game window to be active', async () => (await x.activeWindow()) === gameWindow.id);
  await received(j.sim, { host: 'web', method: 'GET', path: '/gamerun' });
  const reports = async () =>
    (await j.sim.requests({ host: 'web', method: 'POST', path: KEYS_PATH })).map((r) => r.body as { key: string; focus: boolean });
  // The player types at once, without clicking into the game (keys before the page is ready are lost).
  await waitFor(
    'the game to get the keys',
    async () => {
      await x.pressKeys('w');
      return (await reports()).length > 0;
    },
    { timeoutMs: 20_000, intervalMs: 500 },
  );
  expect(new Set((await reports()).map((r) => JSON.stringify(r)))).toEqual(new Set([JSON.stringify({ key: 'w', focus: true })]));

  j.step('another window takes the focus, then the game window gets it back');
  const other = await x.openOtherWindow();
  try {
    await x.activate(other.id);
    await waitFor('the other window to be active', async () => (await x.activeWindow()) === other.id);
    await x.pressKeys('a');
    await x.activate(gameWindow.id);
    await waitFor('the game window to be active again', async () => (await x.activeWindow()) === gameWindow.id);
    await x.pressKeys('d');
    const last = await waitFor('the game to get the key', async () => (await reports()).find((r) => r.key === 'd'));
    expect(last.focus).toBe(true);
    expect((await reports()).map((r) => r.key)).not.toContain('a');
  } finally {
    other.stop();
  }
});

journey('right click: no native menu over the game page, which still gets the click', async (j) => {
  const { player, gameWindow } = await enterGame(j, { username: 'menu2026' });
  await useGamePage(player, j.sim);
  const before = await x.windowsOfProcess(player.pid);
  const inGame = { x: gameWindow.client.x + 200, y: gameWindow.client.y + 400 };
  await x.clickButtonAt(inGame.x, inGame.y, 3);
  await waitFor('the game page to get the right click', async () => (await readProbe(player)).contextMenus === 1);
  await sleep(SETTLE_MS);
  const menus = (await x.windowsOfProcess(player.pid)).filter((id) => !before.includes(id));
  await x.pressKeys('Escape');
  expect(menus, 'windows that came with the right click').toEqual([]);

});

journey('zoom: Ctrl+wheel and Ctrl+plus/minus reach the game but do not zoom it', async (j) => {
  const { player, gameWindow } = await enterGame(j, { username: 'zoom2026' });
  await useGamePage(player, j.sim);
  const start = await gameView(player);
  expect(start).toMatchObject({ ...boxOf(windows.gameWindow), ratio: 1 });
  const inGame = { x: gameWindow.client.x + 200, y: gameWindow.client.y + 400 };
  await x.clickAt(inGame.x, inGame.y);

  const cases: [string, () => Promise<void>, (probe: Awaited<ReturnType<typeof readProbe>>) => boolean][] = [
    ['Ctrl+wheel up', () => x.clickButtonAt(inGame.x, inGame.y, 4, ['ctrl'], 3), (p) => p.wheels >= 3],
    ['Ctrl+wheel down', () => x.clickButtonAt(inGame.x, inGame.y, 5, ['ctrl'], 6), (p) => p.wheels >= 9],
    ['Ctrl+plus', () => x.pressKeys('ctrl+plus', 'ctrl+equal', 'ctrl+KP_Add'), (p) => p.keys.filter((k) => k === '=' || k === '+').length >= 3],
    ['Ctrl+minus', () => x.pressKeys('ctrl+minus', 'ctrl+minus', 'ctrl+KP_Subtract'), (p) => p.keys.filter((k) => k === '-').length >= 3],
  ];
  for (const [what, press, arrived] of cases) {
    j.step(what);
    await press();
    await waitFor(`the game page to get ${what}`, async () => arrived(await readProbe(player)));
    await sleep(SETTLE_MS);
    expect(await gameView(player), `after ${what}`).toEqual(start);
  }
});

journey('going back: Backspace, Alt+Left and the mouse back button leave the game where it is', async (j) => {
  const { player, gameWindow } = await enterGame(j, { username: 'back2026' });
  await useGamePage(player, j.sim);
  // The game moves on to its second stage: there is a page to go back to.
  await player.click({ css: '#next-stage' });
  await waitFor('the second stage', async () => new URL(await player.session.url()).searchParams.get('stage') === '2');
  await useGamePage(player, j.sim);
  const stage = await readProbe(player);
  const address = await player.session.url();
  const inGame = { x: gameWindow.client.x + 200, y: gameWindow.client.y + 400 };
  await x.clickAt(inGame.x, inGame.y);

  const cases: [string, () => Promise<void>, (probe: Awaited<ReturnType<typeof readProbe>>) => boolean][] = [
    ['Backspace', () => x.pressKeys('BackSpace'), (p) => p.keys.includes('Backspace')],
    ['Alt+Left', () => x.pressKeys('alt+Left'), (p) => p.keys.includes('ArrowLeft')],
    // The webview gives the page no event for the back button: nothing to wait for but the settling.
    ['the mouse back button', () => x.clickButtonAt(inGame.x, inGame.y, 8), () => true],
  ];
  for (const [what, press, arrived] of cases) {
    j.step(what);
    await press();
    await waitFor(`the game page to get ${what}`, async () => arrived(await readProbe(player)));
    await sleep(SETTLE_MS);
    expect(await player.session.url(), `after ${what}`).toBe(address);
    expect((await readProbe(player)).loadedAt, `after ${what}`).toBe(stage.loadedAt);
  }
});

journey('fullscreen: the game fills the screen; Escape or the page leaving gives the window back exactly; a close request opens the exit window over it', async (j) => {
  const { player, gameWindow } = await enterGame(j, { username: 'screen2026', remember: true });
  await useGamePage(player, j.sim);
  const screen = await x.screenSize();
  const client = await x.clientGeometry(gameWindow.id);
  const frame = await x.frameGeometry(gameWindow.id);
  expect(frame.height, 'a framed game window').toBeGreaterThan(client.height);
  const windowed = { ...boxOf(windows.gameWindow), ratio: 1, fullscreen: false };
  expect(await gameView(player)).toEqual(windowed);

  const enterFullscreen = async () => {
    await player.click({ css: '#enter-fullscreen' });
    await waitFor('the game window to fill the screen', async () => {
      const now = await x.clientGeometry(gameWindow.id);
      return now.x === 0 && now.y === 0 && now.width === screen.width && now.height === screen.height;
    });
    await waitFor('the game page to fill the screen', async () => {
      const view = await gameView(player);
      return view.fullscreen && view.width === screen.width && view.height === screen.height;
    });
  };
  // The window comes back exactly: its inner box and place, its frame (a fixed window's, with no
  // resize handle) and the game page at its box, out of fullscreen.
  const expectWindowed = async (after: string) => {
    const wanted = JSON.stringify({ client, frame, view: windowed });
    let seen = '';
    await waitFor(`the game window as it was after ${after}`, async () => {
      const { width, height, ratio, fullscreen } = await gameView(player);
      const now = { client: await x.clientGeometry(gameWindow.id), frame: await x.frameGeometry(gameWindow.id), view: { width, height, ratio, fullscreen } };
      seen = JSON.stringify(now);
      return seen === wanted;
    }).catch((error: Error) => {
      throw new Error(`${error.message}: wanted ${wanted}, saw ${seen}`);
    });
  };

  j.step('fullscreen, then Escape');
  await enterFullscreen();
  await x.pressKeys('Escape');
  await expectWindowed('Escape');

  j.step('fullscreen, then the page leaves it');
  await enterFullscreen();
  await player.session.execute('document.exitFullscreen()');
  await expectWindowed('the page left fullscreen');

  j.step('a close request while fullscreen');
  // The exit window opens over the game; cancelling it leaves the game playing.
  await enterFullscreen();
  await x.activate(gameWindow.id);
  await x.pressKeys('alt+F4');
  const [, exitWindow] = await player.waitForWindowSizes([[screen.width, screen.height], sizeOf(windows.exit)]).then((ws) =>
    ws.sort((a, b) => b.client.width - a.client.width),
  );
  expect(await x.windowStates(exitWindow.id)).toContain('ABOVE');
  await waitFor('the exit window to have the focus', async () => (await x.activeWindow()) === exitWindow.id);
  await cancelExit(player);
  await player.waitForWindowSizes([[screen.width, screen.height]]);
  await useGamePage(player, j.sim);
  await x.activate(gameWindow.id);
  await x.pressKeys('Escape');
  await expectWindowed('Escape after the exit window');
  expect(player.run.exitStatus()).toBeUndefined();
});

journey('a game page whose web process dies is loaded again', async (j) => {
  const { player } = await enterGame(j, { username: 'crash2026' });
  await received(j.sim, { host: 'web', method: 'GET', path: '/gamerun' });
  await useGamePage(player, j.sim);
  const processes = webProcessesOf(player.pid);
  expect(processes.length, 'web processes of the program').toBeGreaterThan(0);
  // Every page goes down with them (and the driver's session too): the platform sees the game
  // page asked for again.
  for (const pid of processes) process.kill(pid, 'SIGKILL');
  await received(j.sim, { host: 'web', method: 'GET', path: '/gamerun' }, 2, 30_000);
  expect(player.run.exitStatus()).toBeUndefined();
});
