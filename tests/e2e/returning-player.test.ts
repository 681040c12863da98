// A returning player ticks "记住登录状态": the next start goes straight to the game, closing the
// game asks first, and signing out on the way out brings the form back with the name filled in.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { accountFieldValue, GAME_LABEL, LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import { cancelExit, chooseSignOut, closeIconExit, confirmExit, signOutChoice } from '../support/exitWindow.ts';
import { queryEntries, received } from '../support/platform.ts';
import { isGamePage } from '../support/game.ts';
import type { Player } from '../support/player.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

const SESSION_LIFETIME_MS = 604_800_000;
const USERNAME_LIFETIME_MS = 2_592_000_000;

interface StoredRecord {
  data: unknown;
  expire: number;
}

/** The records of the front end's local storage, read on the game window's page. */
async function storedRecords(player: Player): Promise<Record<string, string>> {
  await player.usePage(GAME_LABEL);
  return player.localStorage();
}

function parseRecord(text: string | undefined): StoredRecord {
  expect(text, 'record present').toBeDefined();
  const record = JSON.parse(text!) as StoredRecord;
  expect(Object.keys(record)).toEqual(['data', 'expire']);
  return record;
}

async function closeGameWindow(player: Player): Promise<x.WindowId> {
  const game = await player.windowSized(...sizeOf(windows.gameWindow));
  await x.clickFrameCloseButton(game.id);
  return game.id;
}

journey('returning player: remembered session, straight to the game, exit window, sign out', async ({ sim, start, step }) => {
  const { user_id: userId } = await sim.createAccount('veteran01', 'secret123');

  step('first start');
  // First start: sign in with "记住登录状态" ticked.
  const first = await start();
  const signedInAt = Date.now();
  await signIn(first, { username: 'veteran01', password: 'secret123', remember: true });
  await first.waitForWindowSizes([sizeOf(windows.gameWindow)]);
  expect((await sim.requests({ host: 'account', method: 'POST' })).map((r) => r.path)).toEqual([
    '/v1/shield/captcha/init',
    '/v1/auth/signup',
    '/v1/shield/captcha/init',
    '/v1/auth/signin',
  ]);
  step('signed in');
  const game = await first.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  const sessionId = Object.fromEntries(queryEntries(game.url)).sessionid;

  step('read the stored records');
  const records = await storedRecords(first);
  expect(Object.keys(records).sort()).toEqual(['local_sessionid', 'local_userid', 'local_username']);
  const stored = {
    userid: parseRecord(records.local_userid),
    sessionid: parseRecord(records.local_sessionid),
    username: parseRecord(records.local_username),
  };
  expect(stored.userid.data).toBe(userId);
  expect(stored.sessionid.data).toBe(sessionId);
  expect(stored.username.data).toBe('veteran01');
  const now = Date.now();
  for (const [record, lifetime] of [
    [stored.userid, SESSION_LIFETIME_MS],
    [stored.sessionid, SESSION_LIFETIME_MS],
    [stored.username, USERNAME_LIFETIME_MS],
  ] as const) {
    expect(record.expire).toBeGreaterThanOrEqual(signedInAt + lifetime);
    expect(record.expire).toBeLessThanOrEqual(now + lifetime);
  }

  step('close, confirm without signing out');
  // Closing the game asks first; confirming without signing out ends the program.
  await closeGameWindow(first);
  await first.waitForWindowSizes([sizeOf(windows.gameWindow), sizeOf(windows.exit)]);
  await confirmExit(first, false);
  expect(await first.run.waitForExit()).toBe(0);

  step('second start');
  // Second start: straight into the game without any input.
  await sim.reset();
  const second = await start();
  const [gameWindow] = await second.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
  step('in the game again');
  const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
  expect(report.body).toEqual({ account_id: 'Q7K', ad_platform: 'wb', user_id: userId });
  const resumed = await second.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  expect(Object.fromEntries(queryEntries(resumed.url))).toMatchObject({ userid: userId, sessionid: sessionId });
  expect(await sim.requests({ host: 'account' })).toEqual([]);
  // Entering the game from the stored session writes nothing back.
  expect(await storedRecords(second)).toEqual(records);

  step('close the game window');
  // Close: the exit window comes, on top and centred; the game window stays.
  await closeGameWindow(second);
  const [, exitWindow] = await second.waitForWindowSizes([sizeOf(windows.gameWindow), sizeOf(windows.exit)]).then((ws) =>
    ws.sort((a, b) => b.client.width - a.client.width),
  );
  expect(await x.windowStates(exitWindow.id)).toContain('ABOVE');
  const screen = await x.screenSize();
  expect(Math.abs(exitWindow.client.x - (screen.width - windows.exit.width) / 2)).toBeLessThanOrEqual(1);
  expect(Math.abs(exitWindow.client.y - (screen.height - windows.exit.height) / 2)).toBeLessThanOrEqual(1);

  step('close again while the exit window is open');
  // A second close request while it is open leaves exactly one exit window.
  await x.activate(gameWindow.id);
  await closeGameWindow(second);
  await sleep(500);
  await second.waitForWindowSizes([sizeOf(windows.gameWindow), sizeOf(windows.exit)]);
  await waitFor('the exit window to have the focus', async () => (await x.activeWindow()) === exitWindow.id);

  step('tick the sign-out choice, then cancel');
  // "取消" keeps the game and drops the choice.
  await chooseSignOut(second, true);
  await cancelExit(second);
  // The windows as the wait found them: a fresh look while the exit window is being destroyed can
  // briefly find none.
  const [remaining] = await second.waitForWindowSizes([sizeOf(windows.gameWindow)]);
  expect(second.run.exitStatus()).toBeUndefined();
  expect(remaining.id).toBe(gameWindow.id);

  step('close, then the close icon');
  await closeGameWindow(second);
  await second.waitForWindowSizes([sizeOf(windows.gameWindow), sizeOf(windows.exit)]);
  expect(await signOutChoice(second)).toBe(false);
  await closeIconExit(second);
  await second.waitForWindowSizes([sizeOf(windows.gameWindow)]);

  step('close, sign out and confirm');
  // Closing again opens a fresh exit window; signing out there ends the program.
  await closeGameWindow(second);
  await second.waitForWindowSizes([sizeOf(windows.gameWindow), sizeOf(windows.exit)]);
  expect(await signOutChoice(second)).toBe(false);
  await confirmExit(second, true);
  expect(await second.run.waitForExit()).toBe(0);

  step('third start');
  // Third start: the form, with the account name filled in; nothing signs in by itself.
  await sim.reset();
  const third = await start();
  await third.usePage(LAUNCHER_LABEL);
  expect(await waitFor('the account name to be filled in', () => accountFieldValue(third))).toBe('veteran01');
  await sleep(1500);
  await third.waitForWindowSizes([sizeOf(windows.launcher)]);
  expect(await sim.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);
  expect(Object.keys(await third.localStorage())).toEqual(['local_username']);
});
