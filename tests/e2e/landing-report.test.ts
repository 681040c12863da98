// The landing report's reply reaches the launcher's address, and with it the sign-in report and
// the game-run address; a failed first attempt is retried.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import { queryEntries, received, userIdOf } from '../support/platform.ts';
import { GAME_ID, GAME_RUN_KEYS, isGamePage } from '../support/game.ts';
import { waitFor } from '../support/wait.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

journey('landing report: bd_vid from its reply reaches the launcher address, the sign-in report and the game-run address', async ({ sim, start, step }) => {
  await sim.setLandedReply({ bd_vid: 'BD-77 x' });
  // The first attempt fails; the launcher tries again.
  await sim.fail({ host: 'ad', method: 'POST', path: '/api/ad/landed', status: 500, times: 1 });
  const player = await start();

  step('wait for the landing reply to reach the launcher address');
  const landed = await received(sim, { host: 'ad', method: 'POST', path: '/api/ad/landed' }, 2, 20_000);
  expect(landed[0].fault).toMatchObject({ status: 500 });
  expect(landed[1].fault).toBeUndefined();
  expect(landed[1].body).toMatchObject({ account_id: 'Q7K', ad_platform: 'wb', game_id: GAME_ID, page_type: '微端' });
  await player.usePage(LAUNCHER_LABEL);
  const launcherUrl = await waitFor('bd_vid in the launcher address', async () => {
    const url = await player.session.url();
    return new URL(url).searchParams.has('bd_vid') ? url : undefined;
  });
  expect(launcherUrl).toBe(
    `hxqd://localhost/index.html?account_id=Q7K&ad_platform=wb&bd_vid=BD-77%20x&gameid=${GAME_ID}&referfrom=lcsingle_exe&type=%E5%BE%AE%E7%AB%AF`,
  );

  step('sign up');
  await signIn(player, { username: 'adclick01', password: 'abc123def' });
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)]);
  const userId = userIdOf(sim, 'adclick01');

  const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
  expect(Object.keys(report.body as object)).toEqual(['bd_vid', 'account_id', 'ad_platform', 'user_id']);
  expect(report.body).toEqual({ bd_vid: 'BD-77 x', account_id: 'Q7K', ad_platform: 'wb', user_id: userId });
  const [signUp] = await received(sim, { host: 'account', method: 'POST', path: '/v1/auth/signup' });
  expect((signUp.body as { meta: unknown }).meta).toEqual({ bd_vid: 'BD-77 x', account_id: 'Q7K', ad_platform: 'wb' });

  const game = await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  // The game-run keys of a plain sign-in plus bd_vid, still in ascending order.
  expect(queryEntries(game.url).map(([key]) => key)).toEqual([...GAME_RUN_KEYS, 'bd_vid'].sort());
  expect(game.url).toContain('&bd_vid=BD-77%20x&');
  // No second landing report after the one that succeeded.
  expect(await sim.requests({ host: 'ad', method: 'POST', path: '/api/ad/landed' })).toHaveLength(2);
});
