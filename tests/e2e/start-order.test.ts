// With a remembered session, the launcher's start sends the sign-in report before the landing
// report, the banners and the news: read back from the order in which the platform got them.
import { expect } from 'vitest';
import { journey, useSimulator } from './support/journey.ts';
import { LAUNCHER_LABEL } from './support/launcher.ts';
import { received, userIdOf } from './support/platform.ts';
import { GAME_ID } from './support/game.ts';
import type { RecordedRequest } from '../../tools/platform-sim/client.ts';

useSimulator();

const CALLS = [
  ['sign-in report', 'ad', '/api/login/report'],
  ['landing report', 'ad', '/api/ad/landed'],
  ['banners', 'web', `/api/davuzor/v1/game/${GAME_ID}/material`],
  ['news', 'web', `/api/davuzor/v1/game/${GAME_ID}/detail`],
] as const;

/** Each call's first request on the wire (its preflight where it has one), in arrival order. */
function issueOrder(requests: RecordedRequest[]): string[] {
  const first = CALLS.map(([name, host, path]) => ({ name, seq: requests.find((r) => r.host === host && r.path === path)?.seq }));
  const missing = first.filter((call) => call.seq === undefined).map((call) => call.name);
  if (missing.length > 0) throw new Error(`not received: ${missing.join(', ')}`);
  return first.sort((a, b) => a.seq! - b.seq!).map((call) => call.name);
}

journey('a remembered session: the sign-in report goes out first, then the landing report, banners and news', async ({ sim, start, step }) => {
  await sim.createAccount('orderly01', 'secret123');
  const userId = userIdOf(sim, 'orderly01');

  step('store a session and close the launcher');
  const first = await start();
  await first.usePage(LAUNCHER_LABEL);
  await first.session.execute(
    `const expire = Date.now() + 86400000;
     localStorage.setItem('local_userid', JSON.stringify({ data: arguments[0], expire }));
     localStorage.setItem('local_sessionid', JSON.stringify({ data: 'S-ORDER', expire }));`,
    userId,
  );
  await first.clickClosing({ css: '.tool .max' });
  expect(await first.run.waitForExit()).toBe(0);

  step('start again');
  await sim.reset();
  const second = await start();
  await second.waitForWindowSizes([[1440, 700]], { timeoutMs: 20_000 });
  const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
  expect((report.body as { user_id: unknown }).user_id).toBe(userId);
  await received(sim, { host: 'web', method: 'GET', path: `/api/davuzor/v1/game/${GAME_ID}/detail` });
  expect(issueOrder(await sim.requests())).toEqual(CALLS.map(([name]) => name));
});
