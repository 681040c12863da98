// The launcher's way back from the account portal is the address the front end handed the portal
// and nothing else: a pop-up opened earlier (opener.location) or the portal page itself sending
// the launcher to the game-run page with another player's "userid" and "sessionid" leaves it on
// the portal, with nobody signed in; the portal's own "完成验证并返回游戏" still works.
import { expect } from 'vitest';
import { isGamePage } from '../support/game.ts';
import { journey, useSimulator, type Journey } from '../support/journey.ts';
import { clickProviderBadge, LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import type { Player } from '../support/player.ts';
import { sleep } from '../support/wait.ts';

useSimulator();

const ATTACKER = { userid: '10000666', sessionid: 'attackers0session0id0000000000ff' };

/** The return address with the attacker's session added, as a login forgery would send it. */
function forged(returnAddress: string): string {
  const url = new URL(returnAddress);
  url.searchParams.set('userid', ATTACKER.userid);
  url.searchParams.set('sessionid', ATTACKER.sessionid);
  return url.toString();
}

/** A flagged player goes to the portal with "去验证"; the return address the portal was handed. */
async function toThePortal(j: Journey, player: Player, username: string): Promise<string> {
  await player.usePage(LAUNCHER_LABEL);
  await signIn(player, { username, password: 'abc123def' });
  await (await player.findText('去验证', 'notice-actions')).click();
  const portal = await player.usePageWhere('the portal login page in the launcher', (page) =>
    page.url.startsWith(`${j.sim.urls.portal}/lcuser/login.html`),
  );
  return new URL(portal.url).searchParams.get('redirect_url')!;
}

/** No page of the program shows the game on the attacker's session, and the launcher shows the portal. */
async function expectStillOnThePortal(j: Journey, player: Player): Promise<void> {
  const pages = await player.pages();
  expect(pages.filter((page) => new URL(page.url).searchParams.get('userid') === ATTACKER.userid)).toEqual([]);
  expect(pages.filter((page) => page.url.startsWith(`${j.sim.urls.portal}/lcuser/login.html`))).toHaveLength(1);
  expect(pages.filter((page) => isGamePage(j.sim, page.url))).toEqual([]);
}

journey('a pop-up opened earlier cannot send the launcher back from the portal on another session', async (j) => {
  await j.sim.markRisky('suspect11');
  const player = await j.start();
  j.step('the provider pop-up, opened from the launcher');
  await clickProviderBadge(player, 'QQ');
  await player.usePageWhere('the provider page in a pop-up', (page) => page.url.startsWith(`${j.sim.urls.provider}/authorize?`));
  const returnAddress = await toThePortal(j, player, 'suspect11');

  j.step('the pop-up assigns its opener the return address with the attacker\'s session');
  await player.usePageWhere('the provider pop-up again', (page) => page.url.startsWith(`${j.sim.urls.provider}/`));
  await player.session.execute('opener.location.href = arguments[0]; return true;', forged(returnAddress));
  await sleep(1500);  // what an allowed navigation would have done by now
  await expectStillOnThePortal(j, player);

  j.step('the portal\'s own way back still works');
  await player.usePageWhere('the portal login page', (page) => page.url.startsWith(`${j.sim.urls.portal}/lcuser/login.html`));
  await player.click({ css: '#return' });
  const back = await player.usePageWhere('the game-run page in the launcher window', (page) => isGamePage(j.sim, page.url));
  expect(back.url).toBe(returnAddress);
});

journey('the portal page cannot send the launcher back on another session', async (j) => {
  await j.sim.markRisky('suspect12');
  const player = await j.start();
  const returnAddress = await toThePortal(j, player, 'suspect12');

  j.step('the portal page itself goes to the return address with the attacker\'s session');
  await player.session.execute('location.href = arguments[0]; return true;', forged(returnAddress));
  await sleep(1500);  // what an allowed navigation would have done by now
  await expectStillOnThePortal(j, player);
});
