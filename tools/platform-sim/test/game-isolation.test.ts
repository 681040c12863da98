// The game's files on the web host, and the control port's switch that serves the game page and
// those files cross-origin isolated (the headers threaded WebAssembly needs).
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Simulator } from '../client';
import { THREADS_GAME_DIR } from '../hosts/game-files';
import { THREADS_GAME_FILES, THREADS_GAME_PATH } from '../pages/game-threads';
import { http, useSimulatorForFile, type HttpReply } from './support';

const ISOLATION_HEADERS = ['cross-origin-opener-policy', 'cross-origin-embedder-policy', 'cross-origin-resource-policy'];
const ISOLATED = {
  'cross-origin-opener-policy': 'same-origin',
  'cross-origin-embedder-policy': 'require-corp',
  'cross-origin-resource-policy': 'same-origin',
};

let sim: Simulator;
useSimulatorForFile((started) => (sim = started), { resetEach: true });

function isolationHeaders(reply: HttpReply): Record<string, unknown> {
  return Object.fromEntries(ISOLATION_HEADERS.filter((name) => reply.headers[name] !== undefined).map((name) => [name, reply.headers[name]]));
}

const gamePage = () => http(`${sim.urls.web}/gamerun?userid=1&sessionid=s1`);
const gameFile = (name: string) => fetch(`${sim.urls.web}${THREADS_GAME_PATH}/${name}`);

describe('the threaded game\'s files', () => {
  it.each([
    ['threads-game.js', 'text/javascript; charset=utf-8'],
    ['threads-game.wasm', 'application/wasm'],
    ['threads-game.worker.js', 'text/javascript; charset=utf-8'],
  ])('serves %s as built, as %s, to same-origin pages only', async (name, type) => {
    expect(THREADS_GAME_FILES).toContain(name);
    const res = await gameFile(name);
    expect(res.status).toBe(200);
    expect(res.headers.get('content-type')).toBe(type);
    expect(res.headers.get('cross-origin-resource-policy')).toBe('same-origin');
    expect(res.headers.get('cross-origin-embedder-policy')).toBeNull();
    expect(Buffer.from(await res.arrayBuffer()).equals(readFileSync(resolve(THREADS_GAME_DIR, name)))).toBe(true);
  });

  it.each(['threads-game.c', 'build.sh', 'missing.js', '..%2Fthreads%2Fthreads-game.c'])('has no %s', async (name) => {
    const res = await gameFile(name);
    expect(res.status).toBe(404);
    expect(res.headers.get('cross-origin-resource-policy')).toBe('same-origin');
  });
});

describe('the game page\'s cross-origin isolation', () => {
  it('is off by default: the page has none of the headers', async () => {
    const page = await gamePage();
    expect(page.status).toBe(200);
    expect(isolationHeaders(page)).toEqual({});
  });

  it('when on, serves the page and every game file isolated, and nothing else', async () => {
    await sim.setGameIsolation(true);
    expect(isolationHeaders(await gamePage())).toEqual(ISOLATED);
    for (const name of [...THREADS_GAME_FILES, 'missing.js']) {
      expect(isolationHeaders(await http(`${sim.urls.web}${THREADS_GAME_PATH}/${name}`)), name).toEqual(ISOLATED);
    }
    expect(isolationHeaders(await http(`${sim.urls.web}/gamehome`))).toEqual({});
  });

  it('can be turned off again, and is off after a reset', async () => {
    await sim.setGameIsolation(true);
    await sim.setGameIsolation(false);
    expect(isolationHeaders(await gamePage())).toEqual({});
    await sim.setGameIsolation(true);
    await sim.reset();
    expect(isolationHeaders(await gamePage())).toEqual({});
    expect(isolationHeaders(await http(`${sim.urls.web}${THREADS_GAME_PATH}/threads-game.js`))).toEqual({
      'cross-origin-resource-policy': 'same-origin',
    });
  });

  it.each([
    ['no value', undefined],
    ['a string', 'true'],
    ['a number', 1],
    ['null', null],
    ['a list', [true]],
  ])('refuses %s for on, and keeps the isolation as it was', async (_label, on) => {
    await sim.setGameIsolation(true);
    await expect(sim.setGameIsolation(on as never)).rejects.toThrow(/400 .*on must be true or false/);
    expect(isolationHeaders(await gamePage())).toEqual(ISOLATED);
  });
});
