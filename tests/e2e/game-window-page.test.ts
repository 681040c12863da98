// The game window's own front-end page behind the game: while the game view covers the whole
// window nobody sees that page, so the shell takes it out of the window (it is not drawn when the
// game draws, and counts as hidden) and puts it back as soon as any of it shows. Its script runs
// on either way: it still answers the window's close request.
import { cancelExit } from '../support/exitWindow.ts';
import { enterGame, useGamePage } from '../support/game.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { GAME_LABEL } from '../support/launcher.ts';
import { waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

journey('the game window\'s page counts as hidden while the game covers it, and is back when it does not', async (j) => {
  const { player, gameWindow } = await enterGame(j, { username: 'behind2026', remember: true });
  await useGamePage(player, j.sim);
  await player.usePage(GAME_LABEL);
  const visibility = () => player.session.execute<string>('return document.visibilityState');
  const resizeGame = (width: number, height: number) =>
    player.session.executeAsync(
      'const done = arguments[arguments.length - 1];' +
        'window.__HXQD__.request("webview.setSize", { label: "webview_core", width: arguments[0], height: arguments[1] }).then(done, done);',
      width,
      height,
    );
  const full = await player.session.execute<{ width: number; height: number }>(
    'return { width: Math.round(innerWidth * devicePixelRatio), height: Math.round(innerHeight * devicePixelRatio) }',
  );

  j.step('the game covers the window');
  await waitFor('the game window\'s page to count as hidden', async () => (await visibility()) === 'hidden');

  j.step('the game made smaller than the window, then whole again');
  await resizeGame(full.width - 100, full.height);
  await waitFor('the game window\'s page to be seen again', async () => (await visibility()) === 'visible');
  await resizeGame(full.width, full.height);
  await waitFor('the game window\'s page to count as hidden again', async () => (await visibility()) === 'hidden');

  j.step('its script still answers the close request');
  await x.clickFrameCloseButton(gameWindow.id);
  await player.waitForWindowSizes([sizeOf(windows.gameWindow), sizeOf(windows.exit)]);
  await cancelExit(player);
});
