// The platform's services misbehaving while the real program runs: unreachable, answering 500,
// answering malformed JSON or an envelope failure, answering after the client's time-out. The
// program never crashes or freezes, the player sees the fixed texts, the launcher stays usable (a
// sign-in once the fault has cleared succeeds), and the landing report stops after six attempts.
import { expect } from 'vitest';
import type { Simulator } from '../../tools/platform-sim/client.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { accountFieldValue, errorLine, LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import { received } from '../support/platform.ts';
import { GAME_ID } from '../support/game.ts';
import type { Player } from '../support/player.ts';
import { sleep, waitFor } from '../support/wait.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

const CONTENT = [`/api/davuzor/v1/game/${GAME_ID}/material`, `/api/davuzor/v1/game/${GAME_ID}/detail`];
const AD = ['/api/ad/landed', '/api/login/report'];

interface Fault {
  what: string;
  /** Makes every service the launcher uses misbehave this way. */
  apply(sim: Simulator): Promise<void>;
  /** The toast of a failed platform call, when the fault makes one. */
  toast?: string;
  /** The error line after a sign-in attempt under the fault. */
  errorLine?: string;
}

async function failEverywhere(sim: Simulator, rule: { status?: number; body?: string; contentType?: string }): Promise<void> {
  for (const path of CONTENT) await sim.fail({ host: 'web', path, ...rule });
  for (const path of AD) await sim.fail({ host: 'ad', path, ...rule });
  await sim.fail({ host: 'account', path: '/v1/shield/captcha/init', ...rule });
}

const FAULTS: Fault[] = [
  {
    what: 'every service unreachable',
    apply: async (sim) => {
      for (const host of ['web', 'ad', 'account'] as const) await sim.closePort(host);
    },
    toast: 'Network Error',
    errorLine: '注册失败',
  },
  { what: 'answering 500', apply: (sim) => failEverywhere(sim, { status: 500, body: '{"code":500}' }), toast: 'Request failed with status code 500', errorLine: '注册失败' },
  {
    what: 'answering an envelope failure',
    apply: (sim) => failEverywhere(sim, { body: JSON.stringify({ code: 1005, message: '服务繁忙', data: null }) }),
    toast: '服务繁忙',
    errorLine: '注册失败',
  },
  // A body that is not JSON is taken as text: the lists read as empty and the sign-in finds no
  // session in it, so nothing is shown and nothing happens, as for any reply without a session.
  { what: 'answering malformed JSON', apply: (sim) => failEverywhere(sim, { body: '{"code":0,"data":[{"id":', contentType: 'application/json' }) },
];

/** The launcher answers: the account field takes typing and shows it. */
async function stillAnswers(player: Player): Promise<void> {
  await player.usePage(LAUNCHER_LABEL);
  const field = await player.find({ css: '.right input[type="text"]' });
  await field.clear();
  await field.type('typing01');
  expect(await accountFieldValue(player)).toBe('typing01');
}

journey('service faults: no crash, the fixed texts, the launcher usable, and a sign-in once the fault clears', async ({ sim, start, step }) => {
  let round = 0;
  for (const fault of FAULTS) {
    round += 1;
    step(fault.what);
    await sim.reset();
    await fault.apply(sim);
    const player = await start();
    await player.waitForWindowSizes([sizeOf(windows.launcher)]);
    if (fault.toast) expect(await player.toastText({ timeoutMs: 20_000 }), fault.what).toBe(fault.toast);
    await stillAnswers(player);

    step(`${fault.what}: sign in under the fault`);
    await signIn(player, { username: `faulty0${round}`, password: 'secret123' });
    if (fault.errorLine) expect(await errorLine(player), fault.what).toBe(fault.errorLine);
    else await received(sim, { host: 'account', path: '/v1/shield/captcha/init' });
    await sleep(1000);
    await player.waitForWindowSizes([sizeOf(windows.launcher)]);
    expect(player.run.exitStatus(), fault.what).toBeUndefined();

    step(`${fault.what}: cleared, sign in again`);
    await sim.reset();
    await signIn(player, { username: `faulty0${round}`, password: 'secret123' });
    await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
    await player.run.stop();
  }
  console.log(`service faults tried: ${FAULTS.map((f) => f.what).join('; ')}`);
}, 400_000);

// The unit tests hold the time-out's length and text (web/src/platform/platformClient.test.ts);
// only here does WebKit's own networking keep the requests hanging and end them at 30 s.
journey('a reply after the client\'s 30 s time-out: "timeout of 30000ms exceeded", the launcher answers meanwhile', async ({ sim, start, step }) => {
  for (const path of CONTENT) await sim.fail({ host: 'web', path, delayMs: 40_000 });
  const player = await start();
  await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  step('type while the content requests hang');
  await stillAnswers(player);
  step('wait for the time-out');
  expect(await player.toastText({ timeoutMs: 45_000, intervalMs: 250 })).toBe('timeout of 30000ms exceeded');
  expect(player.run.exitStatus()).toBeUndefined();
  step('sign in');
  await signIn(player, { username: 'patient01', password: 'secret123' });
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
}, 200_000);

// The waits after each failure (2, 4, 8, 16 and 30 s) and the stop after six attempts are held by
// the unit tests on fake time (web/src/platform/landedReport.test.ts). Here, what only the real
// program shows: the real failure's toast, the next attempt made by the running launcher after the
// first wait, and a launcher that stays usable and keeps its address while the report keeps failing.
const FIRST_WAIT_MS = 2000;

journey('a landing report that keeps failing: its toast, another attempt after the first wait; the launcher stays usable', async ({ sim, start, step }) => {
  await sim.fail({ host: 'ad', method: 'POST', path: '/api/ad/landed', status: 503 });
  const player = await start();
  expect(await player.toastText({ timeoutMs: 20_000 })).toBe('Request failed with status code 503');
  step('another attempt');
  const attempts = await received(sim, { host: 'ad', method: 'POST', path: '/api/ad/landed' }, 2, 30_000);
  // At least the wait; the attempt itself and a loaded machine add a little on top.
  expect(Date.parse(attempts[1].time) - Date.parse(attempts[0].time)).toBeGreaterThanOrEqual(FIRST_WAIT_MS - 50);
  // The address keeps its launch query: nothing was merged.
  await player.usePage(LAUNCHER_LABEL);
  expect(new URL(await player.session.url()).search).toBe(
    `?ad_platform=wb&gameid=${GAME_ID}&referfrom=lcsingle_exe&account_id=Q7K&type=%E5%BE%AE%E7%AB%AF`,
  );
  step('sign in');
  await signIn(player, { username: 'lander01', password: 'secret123' });
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
  await waitFor('the program still running', () => player.run.exitStatus() === undefined);
});
