// The launcher's stored records damaged on disk, and a program killed right after a remembered
// sign-in: the next start either has the whole session (straight to the game) or none of it (the
// form, with the remembered name where that record is sound), never half of one.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { accountFieldValue, GAME_LABEL, LAUNCHER_LABEL, launcherStarted, signIn } from '../support/launcher.ts';
import { queryEntries, received, userIdOf } from '../support/platform.ts';
import { isGamePage } from '../support/game.ts';
import type { Player } from '../support/player.ts';
import { sleep, waitFor } from '../support/wait.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

const DAY = 86_400_000;
/** The game's news, which the launcher asks for as it starts. */
const NEWS = { host: 'web', path: '/api/davuzor/v1/game/r58kqa2nvw3pe0zt9h00/detail' } as const;
const sound = (data: unknown, expire: unknown) => JSON.stringify({ data, expire });

interface Damage {
  what: string;
  records: Record<string, string>;
  /** What the account field shows on the next start. */
  name: string;
}

// Each row is one restart; the session records of every row are unusable, the name's sound or not.
function damages(now: number): Damage[] {
  const future = now + 3 * DAY;
  return [
    {
      what: 'garbage and truncated JSON',
      records: {
        local_userid: '\u0000\uFFFD garbage ]]',
        local_sessionid: sound('S-1', future).slice(0, 20),
        local_username: sound('keeper01', now + 20 * DAY),
      },
      name: 'keeper01',
    },
    {
      what: 'wrong types, an expiry far in the future as text',
      records: {
        local_userid: sound(['U-1'], future),
        local_sessionid: sound('S-1', '99999999999999'),
        local_username: sound('keeper02', now + 20 * DAY),
      },
      name: 'keeper02',
    },
    {
      what: 'records of two different saves, a name whose expiry is Infinity',
      records: {
        local_userid: sound('U-1', future),
        local_sessionid: sound('S-2', future + 1),
        local_username: '{"data":"keeper03","expire":1e999}',
      },
      name: '',
    },
  ];
}

/** Writes records into the front end's local storage from the launcher page. */
async function writeRecords(player: Player, records: Record<string, string>): Promise<void> {
  await player.usePage(LAUNCHER_LABEL);
  await player.session.execute('const records = arguments[0]; for (const key in records) localStorage.setItem(key, records[key]);', records);
}

/** The launcher's close picture: the program ends by itself, storage written out as on any exit. */
async function closeLauncher(player: Player): Promise<void> {
  await player.usePage(LAUNCHER_LABEL);
  await player.clickClosing({ css: '.tool .max' });
  expect(await player.run.waitForExit()).toBe(0);
}

journey('damaged stored records read as absent: each next start shows the form, with the name where its record is sound', async ({ sim, start, step }) => {
  const rows = damages(Date.now());
  let player = await start();
  await launcherStarted(player, sim);
  for (const row of rows) {
    step(`damage: ${row.what}`);
    await writeRecords(player, row.records);
    await closeLauncher(player);

    await sim.reset();
    player = await start();
    await player.usePage(LAUNCHER_LABEL);
    if (row.name !== '') {
      expect(await waitFor('the account name to be filled in', () => accountFieldValue(player)), row.what).toBe(row.name);
    }
    // Nothing signs in by itself: the launcher stays, alone, and no sign-in report goes out (it
    // would have gone with the news; the pause checks that none comes).
    await received(sim, NEWS);
    await sleep(1500);
    await player.waitForWindowSizes([sizeOf(windows.launcher)]);
    expect(await accountFieldValue(player), row.what).toBe(row.name);
    expect(await sim.requests({ host: 'ad', path: '/api/login/report' }), row.what).toEqual([]);
    // Damaged records are read, not repaired: they stay as they were until overwritten.
    const stored = await player.localStorage();
    for (const [key, text] of Object.entries(row.records)) expect(stored[key], `${row.what}: ${key}`).toBe(text);
  }
});

/** The session records as stored, and whether they make one whole session. */
function sessionRecords(stored: Record<string, string>): { present: number; paired: boolean; userid?: unknown; sessionid?: unknown } {
  const userid = stored.local_userid === undefined ? undefined : (JSON.parse(stored.local_userid) as { data: unknown; expire: number });
  const sessionid = stored.local_sessionid === undefined ? undefined : (JSON.parse(stored.local_sessionid) as { data: unknown; expire: number });
  return {
    present: Number(userid !== undefined) + Number(sessionid !== undefined),
    paired: userid !== undefined && sessionid !== undefined && userid.expire === sessionid.expire,
    userid: userid?.data,
    sessionid: sessionid?.data,
  };
}

// Killed at three moments, each with the next start it must lead to: while the session is being
// registered (nothing saved yet: the form), while the sign-in report is on its way (the session
// saved a moment before: the game), and right as the game window appears (the game). Only the
// shell is killed; the records it had saved are kept by WebKit's own processes.
const KILLS: { moment: string; hold?: { host: 'account' | 'ad'; method: string; path: string }; next: 'game' | 'form' }[] = [
  { moment: 'while the session is being registered', hold: { host: 'account', method: 'GET', path: '/session/v1/register' }, next: 'form' },
  { moment: 'while the sign-in report is on its way', hold: { host: 'ad', method: 'POST', path: '/api/login/report' }, next: 'game' },
  { moment: 'as the game window appears', next: 'game' },
];
for (const kill of KILLS) {
  const next = kill.next === 'game' ? 'enters the game with the whole session' : 'shows the form with no session kept and sends nothing';
  journey(`killed ${kill.moment} after a remembered sign-in: the next start ${next}`, async ({ sim, start, step }) => {
    await sim.createAccount('steady01', 'secret123');
    const userId = userIdOf(sim, 'steady01');
    step(`sign in, kill ${kill.moment}`);
    // Hold the answer, so that the kill lands while the request is on its way.
    if (kill.hold) await sim.fail({ ...kill.hold, delayMs: 10_000, times: 1 });
    const first = await start();
    await first.waitForWindowSizes([sizeOf(windows.launcher)]);
    await signIn(first, { username: 'steady01', password: 'secret123', remember: true });
    if (kill.hold) {
      await received(sim, kill.hold, 1, 15_000);
    } else {
      await waitFor('the game window', async () => (await first.windows()).some((w) => w.client.width === windows.gameWindow.width), { intervalMs: 20 });
    }
    process.kill(first.pid, 'SIGKILL');
    expect(await first.run.waitForExit()).toBe(128 + 9);
    const [register] = await sim.requests({ host: 'account', path: '/session/v1/register' });
    await first.run.stop();

    step('start again');
    await sim.reset();
    const second = await start();
    if (kill.next === 'game') {
      // A stored session sends its sign-in report as the launcher starts and goes on to the game.
      await second.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 30_000 });
      await second.usePage(GAME_LABEL);
      const records = sessionRecords(await second.localStorage());
      // Both records from the one save, and the game entered with them.
      expect(records.paired).toBe(true);
      expect(records.userid).toBe(userId);
      const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
      expect((report.body as { user_id: unknown }).user_id).toBe(userId);
      const game = await second.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
      expect(Object.fromEntries(queryEntries(game.url))).toMatchObject({ userid: userId, sessionid: records.sessionid });
      expect(register).toBeDefined();
    } else {
      // A start without a session never sends the report; it would have gone out with the news.
      await received(sim, NEWS, 1, 30_000);
      await sleep(2000); // checks that no report and no game window come
      await second.waitForWindowSizes([sizeOf(windows.launcher)]);
      expect(await sim.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);
      await second.usePage(LAUNCHER_LABEL);
      expect(sessionRecords(await second.localStorage()).present).toBe(0);
      expect(await second.find({ css: '.right img.submit' })).toBeDefined();
    }
  });
}
