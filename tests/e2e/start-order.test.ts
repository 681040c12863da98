// With a remembered session, the launcher's start issues the sign-in report before the landing
// report, the banners and the news. The order is read in the launcher page itself, from when each
// request was started (Resource Timing): the four go to two services over separate connections, so
// the order in which the platform receives them says nothing about the order they were issued in.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { LAUNCHER_LABEL, launcherStarted } from '../support/launcher.ts';
import { received, userIdOf } from '../support/platform.ts';
import { GAME_ID } from '../support/game.ts';
import { waitFor } from '../support/wait.ts';

useSimulator();

const CALLS = [
  ['sign-in report', 'ad', '/api/login/report'],
  ['landing report', 'ad', '/api/ad/landed'],
  ['banners', 'web', `/api/davuzor/v1/game/${GAME_ID}/material`],
  ['news', 'web', `/api/davuzor/v1/game/${GAME_ID}/detail`],
] as const;

type Started = { name: string; startTime: number };

/**
 * The calls in the order the page started them. Resource Timing counts in whole milliseconds, so
 * two calls started within one millisecond tie and keep the expected order; a call started a
 * millisecond or more out of turn shows up.
 */
function issueOrder(started: Started[]): Started[] {
  return [...started].sort((a, b) => a.startTime - b.startTime); // stable: ties keep their places
}

journey('a remembered session: the sign-in report is issued first, then the landing report, banners and news', async ({ sim, start, step }) => {
  await sim.createAccount('orderly01', 'secret123');
  const userId = userIdOf(sim, 'orderly01');

  step('store a session and close the launcher');
  const first = await start();
  await launcherStarted(first, sim);
  await first.session.execute(
    `const expire = Date.now() + 86400000;
     localStorage.setItem('local_userid', JSON.stringify({ data: arguments[0], expire }));
     localStorage.setItem('local_sessionid', JSON.stringify({ data: 'S-ORDER', expire }));`,
    userId,
  );
  await first.clickClosing({ css: '.tool .max' });
  expect(await first.run.waitForExit()).toBe(0);

  // The sign-in report is refused once, so the launcher stays open (the game window would replace
  // it) and its timing can be read after all four calls have finished.
  step('start again, the sign-in report refused once');
  await sim.reset();
  await sim.fail({ host: 'ad', method: 'POST', path: '/api/login/report', status: 500, times: 1 });
  const second = await start();
  await second.usePage(LAUNCHER_LABEL);
  const [report] = await received(sim, { host: 'ad', method: 'POST', path: '/api/login/report' });
  expect((report.body as { user_id: unknown }).user_id).toBe(userId);
  for (const [, host, path] of CALLS.slice(1)) await received(sim, { host, path });

  const started = await waitFor("the four calls in the launcher's timing", async () => {
    const entries = await second.session.execute<Started[]>(
      "return performance.getEntriesByType('resource').map((e) => ({ name: e.name, startTime: e.startTime }))",
    );
    const calls = CALLS.map(([name, host, path]) => {
      const entry = entries.find((e) => e.name.startsWith(`${sim.urls[host]}${path}?`));
      return entry && { name, startTime: entry.startTime };
    });
    return calls.every((call) => call !== undefined) ? (calls as Started[]) : undefined;
  });
  const order = issueOrder(started);
  expect(order.map(({ name }) => name), order.map(({ name, startTime }) => `${name} @${Math.round(startTime)} ms`).join(', ')).toEqual(
    CALLS.map(([name]) => name),
  );

  step('close the launcher');
  await second.clickClosing({ css: '.tool .max' });
  expect(await second.run.waitForExit()).toBe(0);
});
