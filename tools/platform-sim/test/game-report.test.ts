// A check handed to the stand-in game page through the control port, and its report route.
import { expect, it } from 'vitest';
import type { Simulator } from '../client';
import { REPORT_PATH } from '../pages/game-report';
import { http, useSimulatorForFile } from './support';

let sim: Simulator;
useSimulatorForFile((started) => (sim = started), { resetEach: true });

const gamePage = async () => (await http(`${sim.urls.web}/gamerun?userid=1&sessionid=s1`)).text;

// What a reset undoes is checked with everything else the control port sets (cors-and-control.test.ts).
it('puts the check into the game page, escaped, until it is taken away', async () => {
  expect(await gamePage()).not.toContain(REPORT_PATH);
  const check = 'return "</script><b>" + (await Promise.resolve(2));';
  await sim.setGameReport(check);
  const page = await gamePage();
  expect(page).toContain(REPORT_PATH);
  // The check reaches the page as a string, never as markup that could end the script early.
  expect(page).not.toContain('</script><b>');
  expect(page).toContain(JSON.stringify(check).replace(/</g, '\\u003c').replace(/>/g, '\\u003e'));
  await sim.setGameReport(null);
  expect(await gamePage()).not.toContain(REPORT_PATH);
});

it.each([[''], ['   '], [42], [{}], [undefined]])('refuses %j as a check and keeps the one set', async (script) => {
  await sim.setGameReport('return 1;');
  await expect(sim.setGameReport(script as string)).rejects.toThrow(/script must be/);
  expect(await gamePage()).toContain(REPORT_PATH);
});

it('records what the page reports', async () => {
  const reply = await fetch(`${sim.urls.web}${REPORT_PATH}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ value: { sum: 3 } }),
  });
  expect(reply.status).toBe(200);
  const [recorded] = await sim.requests({ host: 'web', method: 'POST', path: REPORT_PATH });
  expect(recorded?.body).toEqual({ value: { sum: 3 } });
});
