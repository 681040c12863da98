// Sign-in through QQ: the badge opens the stand-in provider's page in a pop-up; authorising there
// completes the sign-in in the launcher, which enters the game.
import { expect } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { journey, useSimulator } from './support/journey.ts';
import { clickProviderBadge } from './support/launcher.ts';
import { providerUserIdOf, queryEntries, received } from './support/platform.ts';
import { GAME_TITLE, isGamePage } from './support/game.ts';

useSimulator();

journey('provider sign-in: QQ badge, pop-up on the provider page, authorise, the launcher enters the game', async ({ sim, start, step }) => {
  const qq = loadSettings().providers.QQ;
  const player = await start();
  step('click the QQ badge');
  await clickProviderBadge(player, 'QQ');

  // The pop-up shows the provider's page, sized 720 × 500, beside the launcher.
  const popup = await player.usePageWhere('the provider page in a pop-up', (page) => page.url.startsWith(`${sim.urls.provider}/authorize?`));
  const authorize = Object.fromEntries(queryEntries(popup.url));
  expect(authorize.provider_id).toBe(qq);
  expect(authorize.redirect_uri).toBe(`${sim.urls.activity}/pc/buypage?account_id=Q7K&ad_platform=wb&type=lbaseauth`);
  await player.waitForWindowSizes([[900, 700], [720, 500]]);
  expect(await player.textOf({ css: '#allow' })).toBe('授权登录');

  step('authorise');
  await player.click({ css: '#allow' });

  // The pop-up hands the session to the launcher and goes; the launcher enters the game.
  const [gameWindow] = await player.waitForWindowSizes([[1440, 700]], { timeoutMs: 20_000 });
  expect(gameWindow.title).toBe(GAME_TITLE);
  const userId = providerUserIdOf(sim, qq);
  const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
  expect(report.body).toEqual({ account_id: 'Q7K', ad_platform: 'wb', user_id: userId });
  const game = await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  expect(Object.fromEntries(queryEntries(game.url))).toMatchObject({ userid: userId, account_id: 'Q7K', ad_platform: 'wb' });
  expect(await player.textOf({ css: '#userid' })).toBe(userId);
  expect(await player.textOf({ css: '#sessionid' })).toBe(Object.fromEntries(queryEntries(game.url)).sessionid);
});
