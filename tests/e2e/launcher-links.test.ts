// The launcher's links open platform pages in the system browser (a recording stand-in here) and
// leave the launcher as it was.
import { expect } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { LAUNCHER_LABEL } from '../support/launcher.ts';
import { GAME_ID } from '../support/game.ts';
import type { Locator } from '../support/webdriver.ts';
import { waitFor } from '../support/wait.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

journey('link buttons, news and agreement links open in the system browser; the launcher stays', async ({ sim, start, profile, step }) => {
  const settings = loadSettings();
  const newsPage = `${sim.urls.web}/gamedetail?gameid=${GAME_ID}`;
  const links: { what: string; locator: Locator; opens: string }[] = [
    { what: '游戏官网', locator: { css: '.group_btn img[alt="游戏官网"]' }, opens: `${sim.urls.web}/gamehome` },
    { what: 'VIP中心', locator: { css: '.group_btn img[alt="VIP中心"]' }, opens: `${sim.urls.web}/gamevip` },
    { what: '福利礼包', locator: { css: '.group_btn img[alt="福利礼包"]' }, opens: `${sim.urls.web}/gamegift` },
    { what: '客服中心', locator: { css: '.group_btn img[alt="客服中心"]' }, opens: settings.serviceChatUrl },
    { what: '更多', locator: { xpath: '//*[contains(@class, "news")]//*[normalize-space(text())="更多"]' }, opens: newsPage },
    { what: 'a news item', locator: { css: '.news_item' }, opens: newsPage },
    { what: '《隐私协议》', locator: { xpath: '//a[contains(@class, "policy-link")][1]' }, opens: `${settings.hosts.portal}/policy/privacy.html` },
    { what: '《用户协议》', locator: { xpath: '//a[contains(@class, "policy-link")][2]' }, opens: `${settings.hosts.app}/policy/lichuan-user-agreement` },
  ];

  const player = await start();
  await player.usePage(LAUNCHER_LABEL);
  await player.find({ css: '.news_item' });
  const launcherUrl = await player.session.url();
  const handles = await player.session.windowHandles();

  for (const [index, link] of links.entries()) {
    step(`click ${link.what}`);
    await player.click(link.locator);
    const opened = await waitFor(`${link.what} to open in the browser`, () => {
      const all = profile.openedInBrowser();
      return all.length > index ? all : undefined;
    });
    expect(opened[index]).toBe(link.opens);
  }

  await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  expect(await player.session.url()).toBe(launcherUrl);
  expect(await player.session.windowHandles()).toEqual(handles);
  expect(profile.openedInBrowser()).toHaveLength(links.length);
});
