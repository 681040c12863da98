// The account service refuses a sign-in: a wrong password stays on the form with "密码错误"; an
// account at risk is sent to the account portal, which is told where to return to.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { errorLine, LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import { received } from '../support/platform.ts';
import { GAME_ID } from '../support/game.ts';
import { sleep } from '../support/wait.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

journey('wrong password: "密码错误" in the error line, no toast, the launcher stays', async ({ sim, start, step }) => {
  await sim.createAccount('player77', 'right1234');
  const player = await start();
  step('sign in with a wrong password');
  await signIn(player, { username: 'player77', password: 'wrong1234', remember: true });

  const [signInRequest] = await received(sim, { host: 'account', method: 'POST', path: '/v1/auth/signin' });
  expect(signInRequest.body).toMatchObject({ username: 'player77' });
  expect(await errorLine(player)).toBe('密码错误');
  await sleep(500);
  expect(await player.session.execute('return document.querySelectorAll(".toast-message").length')).toBe(0);

  // Nothing was entered: same window, no report, no session stored.
  await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  expect(await sim.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);
  expect(await sim.requests({ host: 'account', path: '/session/v1/register' })).toEqual([]);
  expect(await player.localStorage()).toEqual({});
});

journey('account at risk (4002): risk dialog, "去验证" opens the portal with the game-run address to return to', async ({ sim, start, step }) => {
  await sim.markRisky('suspect01');
  const player = await start();
  step('sign up a name flagged risky');
  await signIn(player, { username: 'suspect01', password: 'abc123def' });

  expect(await player.textOf({ css: '.notice-dialog .notice-title' })).toBe('提示');
  expect(await player.textOf({ css: '.notice-dialog .notice-content' })).toBe('您的账号存在风险,我们需要对您的账号进行身份验证');
  expect(await errorLine(player)).toBe('账号异常');

  step('"去验证"');
  await (await player.findText('去验证', 'notice-actions')).click();

  // The launcher's own page goes to the portal's login page.
  const expectedReturn =
    `${sim.urls.web}/gamerun?account_id=Q7K&ad_platform=wb&gameid=${GAME_ID}&referfrom=lcsingle_exe&type=%E5%BE%AE%E7%AB%AF`;
  const [portalVisit] = await received(sim, { host: 'portal', method: 'GET', path: '/lcuser/login.html' });
  expect(portalVisit.rawQuery).toBe(`redirect_url=${encodeURIComponent(expectedReturn)}`);
  await player.usePageWhere('the portal login page in the launcher', (page) => page.url.startsWith(`${sim.urls.portal}/lcuser/login.html`));
  expect(await (await player.find({ css: '#redirect_url' })).text()).toBe(expectedReturn);
  const [launcherWindow] = await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  expect(launcherWindow).toBeDefined();
  expect((await player.pages()).some((page) => page.label === LAUNCHER_LABEL)).toBe(false);
  expect(await sim.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);
});
