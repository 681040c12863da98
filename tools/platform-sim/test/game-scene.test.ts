// The game scene switched on and off through the control port, and its report route.
import { afterAll, beforeAll, beforeEach, expect, it } from 'vitest';
import { startSimulator, type Simulator } from '../client';
import { SCENE_PATH } from '../pages/game-scene';
import { http, SIM_TEST_PORT_OFFSET } from './support';

let sim: Simulator;

beforeAll(async () => {
  sim = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET });
}, 60_000);

afterAll(async () => {
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
});

const gamePage = async () => (await http(`${sim.urls.web}/gamerun?userid=1&sessionid=s1`)).text;

// What a reset undoes is checked with everything else the control port sets (cors-and-control.test.ts).
it('draws the scene on the game page only while switched on', async () => {
  expect(await gamePage()).not.toContain(SCENE_PATH);
  await sim.setGameScene(true);
  expect(await gamePage()).toContain(SCENE_PATH);
  await sim.setGameScene(false);
  expect(await gamePage()).not.toContain(SCENE_PATH);
});

it.each([['yes'], [1], [null]])('refuses %j for on', async (on) => {
  await expect(sim.setGameScene(on as unknown as boolean)).rejects.toThrow(/on must be true or false/);
});

it('records what the scene reports', async () => {
  const report = { instance: 'abc', levels: 3, frames: 120, meshes: 180 };
  const reply = await fetch(`${sim.urls.web}${SCENE_PATH}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(report) });
  expect(reply.status).toBe(200);
  const [recorded] = await sim.requests({ host: 'web', method: 'POST', path: SCENE_PATH });
  expect(recorded?.body).toEqual(report);
});
