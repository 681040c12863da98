// Sign-in through an outside provider: the badge opens the stand-in provider's page in a pop-up;
// authorising there completes the sign-in in the launcher, which enters the game. The agreement
// box plays no part in it.
import { expect } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { clickProviderBadge, LAUNCHER_LABEL } from '../support/launcher.ts';
import { providerUserIdOf, queryEntries, received } from '../support/platform.ts';
import { GAME_TITLE, isGamePage } from '../support/game.ts';
import { waitFor } from '../support/wait.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

const providers = loadSettings().providers;

const cases = [
  { badge: 'QQ', providerId: providers.QQ, clearPolicyFirst: false },
  { badge: '微信', providerId: providers.WX, clearPolicyFirst: true },
] as const;

for (const { badge, providerId, clearPolicyFirst } of cases) {
  const policy = clearPolicyFirst ? ', agreement box cleared' : '';
  journey(`provider sign-in (${badge}${policy}): pop-up on the provider page, authorise, the launcher enters the game`, async ({ sim, start, step }) => {
    const player = await start();
    if (clearPolicyFirst) {
      await player.usePage(LAUNCHER_LABEL);
      const box = await player.find({ css: '.check_policy input[type="checkbox"]' });
      await player.click({ css: '.check_policy .ui-checkbox' });
      await waitFor('the agreement box to be cleared', async () => !(await box.property<boolean>('checked')));
    }
    step(`click the ${badge} badge`);
    await clickProviderBadge(player, badge);

    // The pop-up shows the provider's page, sized 720 × 500, beside the launcher.
    const popup = await player.usePageWhere('the provider page in a pop-up', (page) => page.url.startsWith(`${sim.urls.provider}/authorize?`));
    const authorize = Object.fromEntries(queryEntries(popup.url));
    expect(authorize.provider_id).toBe(providerId);
    expect(authorize.redirect_uri).toBe(`${sim.urls.activity}/pc/buypage?account_id=Q7K&ad_platform=wb&type=lbaseauth`);
    await player.waitForWindowSizes([sizeOf(windows.launcher), [720, 500]]);
    expect(await player.textOf({ css: '#allow' })).toBe('授权登录');

    step('authorise');
    await player.click({ css: '#allow' });

    // The pop-up hands the session to the launcher and goes; the launcher enters the game.
    const [gameWindow] = await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
    expect(gameWindow.title).toBe(GAME_TITLE);
    const userId = providerUserIdOf(sim, providerId);
    const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
    expect(report.body).toEqual({ account_id: 'Q7K', ad_platform: 'wb', user_id: userId });
    const game = await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
    const query = Object.fromEntries(queryEntries(game.url));
    expect(query).toMatchObject({ userid: userId, account_id: 'Q7K', ad_platform: 'wb' });
    expect(await player.textOf({ css: '#userid' })).toBe(userId);
    expect(await player.textOf({ css: '#sessionid' })).toBe(query.sessionid);
  });
}

journey('provider sign-in refused: the pop-up says so and goes, the launcher stays; a second try gets in', async ({ sim, start, step }) => {
  const player = await start();
  step('click the QQ badge, refuse');
  await clickProviderBadge(player, 'QQ');
  await player.usePageWhere('the provider page in a pop-up', (page) => page.url.startsWith(`${sim.urls.provider}/authorize?`));
  await player.click({ css: '#deny' });
  await player.usePageWhere('the redirect page', (page) => page.url.startsWith(`${sim.urls.activity}/pc/buypage?`));
  expect(await player.textOf({ css: '#error' })).toBe('已取消授权');

  // The pop-up closes by itself; nothing was signed in.
  await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  expect(await sim.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);
  await player.usePage(LAUNCHER_LABEL);
  expect(await player.localStorage()).toEqual({});

  step('second try, authorise');
  await clickProviderBadge(player, 'QQ');
  await player.usePageWhere('the provider page in a pop-up', (page) => page.url.startsWith(`${sim.urls.provider}/authorize?`));
  await player.click({ css: '#allow' });
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
  const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
  expect(report.body).toMatchObject({ user_id: providerUserIdOf(sim, providers.QQ) });
});
