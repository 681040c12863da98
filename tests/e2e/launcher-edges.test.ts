// The launcher at the edges of a sign-in: a refused sign-in report, an expired remembered
// session, and its own close picture.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { accountFieldValue, GAME_LABEL, LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import { received } from '../support/platform.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

journey('the sign-in report is refused: its message as a toast, no game window, the launcher stays', async ({ sim, start }) => {
  await sim.fail({
    host: 'ad',
    method: 'POST',
    path: '/api/login/report',
    body: JSON.stringify({ code: 1005, message: '上报服务繁忙', data: null }),
    times: 1,
  });
  const player = await start();
  await signIn(player, { username: 'unlucky01', password: 'abc123def' });

  await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
  expect(await player.toastText()).toBe('上报服务繁忙');
  await sleep(1000);
  await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  expect((await player.pages()).map((page) => page.label)).toEqual([LAUNCHER_LABEL]);
  expect(await sim.requests({ host: 'web', path: '/gamerun' })).toEqual([]);
});

journey('a remembered session past its 7 days: the next start shows the form with the name', async ({ sim, start, step }) => {
  await sim.createAccount('sleeper01', 'secret123');
  const first = await start();
  await signIn(first, { username: 'sleeper01', password: 'secret123', remember: true });
  await first.waitForWindowSizes([sizeOf(windows.gameWindow)]);

  step('let the session records run out');
  await first.usePage(GAME_LABEL);
  await first.session.execute(`
    for (const key of ['local_userid', 'local_sessionid']) {
      const record = JSON.parse(localStorage.getItem(key));
      localStorage.setItem(key, JSON.stringify({ data: record.data, expire: Date.now() - 1000 }));
    }`);
  // With nothing valid stored, closing the game window asks nothing and ends the program.
  const game = await first.windowSized(...sizeOf(windows.gameWindow));
  await x.clickFrameCloseButton(game.id);
  expect(await first.run.waitForExit()).toBe(0);

  step('next start');
  await sim.reset();
  const second = await start();
  expect(await waitFor('the account name to be filled in', () => accountFieldValue(second))).toBe('sleeper01');
  await sleep(1500);
  await second.waitForWindowSizes([sizeOf(windows.launcher)]);
  expect(await sim.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);
});

journey('the launcher\'s close picture ends the program with 0', async ({ start }) => {
  const player = await start();
  await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  await player.usePage(LAUNCHER_LABEL);
  await player.clickClosing({ css: '.tool .max' });
  expect(await player.run.waitForExit()).toBe(0);
});
