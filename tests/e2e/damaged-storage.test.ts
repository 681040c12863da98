// The launcher's stored records damaged on disk, and a program killed right after a remembered
// sign-in: the next start either has the whole session (straight to the game) or none of it (the
// form, with the remembered name where that record is sound), never half of one.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { accountFieldValue, GAME_LABEL, LAUNCHER_LABEL, launcherStarted, signIn } from '../support/launcher.ts';
import { queryEntries, received, userIdOf } from '../support/platform.ts';
import { isGamePage } from '../support/game.ts';
import { freshProfile, type Profile } from '../support/program.ts';
import type { Player } from '../support/player.ts';
import { sleep, waitFor } from '../support/wait.ts';

useSimulator();

const DAY = 86_400_000;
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
    // Nothing signs in by itself: the launcher stays, alone, and no sign-in report goes out.
    await received(sim, { host: 'web', path: '/api/davuzor/v1/game/r58kqa2nvw3pe0zt9h00/detail' });
    await sleep(1500);
    await player.waitForWindowSizes([[900, 700]]);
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

// Killed at two moments: while the sign-in report is on its way (the session saved a moment
// before), and right as the game window appears.
journey('killed right after a remembered sign-in: the next start has the whole session or none of it', async ({ sim, start, step }) => {
  await sim.createAccount('steady01', 'secret123');
  const userId = userIdOf(sim, 'steady01');
  const outcomes: string[] = [];
  const profiles: Profile[] = [];
  try {
    for (const moment of ['the sign-in report arrives', 'the game window appears'] as const) {
      step(`sign in, kill when ${moment}`);
      await sim.reset();
      // Hold the first sign-in report a little, so that the kill lands while it is on its way.
      if (moment === 'the sign-in report arrives') {
        await sim.fail({ host: 'ad', method: 'POST', path: '/api/login/report', delayMs: 5000, times: 1 });
      }
      // Each moment in a profile of its own: the one before may have kept its session.
      const profile = freshProfile();
      profiles.push(profile);
      const first = await start(profile);
      await first.waitForWindowSizes([[900, 700]]);
      await signIn(first, { username: 'steady01', password: 'secret123', remember: true });
      if (moment === 'the sign-in report arrives') {
        await waitFor('the sign-in report', async () => (await sim.requests({ host: 'ad', path: '/api/login/report' })).length > 0, {
          intervalMs: 20,
        });
      } else {
        await waitFor('the game window', async () => (await first.windows()).some((w) => w.client.width === 1440), { intervalMs: 20 });
      }
      process.kill(first.pid, 'SIGKILL');
      expect(await first.run.waitForExit()).toBe(128 + 9);
      const [register] = await sim.requests({ host: 'account', path: '/session/v1/register' });
      await first.run.stop();

      step('start again');
      await sim.reset();
      const second = await start(profile);
      // A stored session sends its sign-in report as the launcher starts, along with the news; a
      // start without one never sends it. The two go to different services, so either may arrive
      // first: once the news is in, a report arriving soon after tells which start this is.
      await received(sim, { host: 'web', path: '/api/davuzor/v1/game/r58kqa2nvw3pe0zt9h00/detail' }, 1, 30_000);
      const resumed = await waitFor('a sign-in report', async () => (await sim.requests({ host: 'ad', path: '/api/login/report' })).length > 0, {
        timeoutMs: 3000,
      }).catch(() => false);
      const outcome = resumed ? 'game' : 'form';
      if (resumed) await second.waitForWindowSizes([[1440, 700]], { timeoutMs: 30_000 });
      else {
        await sleep(2000);
        await second.waitForWindowSizes([[900, 700]]);
      }
      outcomes.push(`${moment}: ${outcome}`);
      await second.usePage(outcome === 'game' ? GAME_LABEL : LAUNCHER_LABEL);
      const records = sessionRecords(await second.localStorage());
      if (outcome === 'game') {
        // The whole session: both records from the one save, and the game entered with them.
        expect(records.paired).toBe(true);
        expect(records.userid).toBe(userId);
        const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
        expect((report.body as { user_id: unknown }).user_id).toBe(userId);
        const game = await second.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
        expect(Object.fromEntries(queryEntries(game.url))).toMatchObject({ userid: userId, sessionid: records.sessionid });
        expect(register).toBeDefined();
      } else {
        // None of it: the form, nothing sent on the player's behalf, and no usable pair kept.
        expect(records.paired).toBe(false);
        expect(await sim.requests({ host: 'ad', path: '/api/login/report' })).toEqual([]);
        expect(await second.find({ css: '.right img.submit' })).toBeDefined();
      }
      await second.run.stop();
    }
  } finally {
    for (const profile of profiles) await profile.remove();
  }
  console.log(`killed after a remembered sign-in, next start: ${outcomes.join('; ')}`);
}, 240_000);
