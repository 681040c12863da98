// Threads for game pages: a cross-origin-isolated game page gets shared memory as a Chromium
// webview gives it (SharedArrayBuffer, shared WebAssembly memory posted to workers, Atomics.wait in
// a worker) and runs a real threaded WebAssembly build (Emscripten -pthread) to the right sum; a
// game page that is not isolated, and the front end's own pages, get none of it, also after an
// isolated game page has gone on to a page that is not isolated.
//
// The isolated page runs in a web context of its own, which WebDriver does not drive: it runs its
// checks as it loads and posts them to the simulator (game-report.ts).
import { expect } from 'vitest';
import { REPORT_PATH } from '../../tools/platform-sim/pages/game-report.ts';
import { isGamePage, useGamePage } from '../support/game.ts';
import { journey, useSimulator, type Journey } from '../support/journey.ts';
import { LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import { waitFor } from '../support/wait.ts';

useSimulator();

// What a page can do with shared memory. A worker gets a shared WebAssembly memory, adds to it
// with Atomics and waits on it with Atomics.wait until the page stores and notifies: both sides
// must see the same memory for the page to read the worker's sum and the worker the page's store.
const SHARED_MEMORY_CHECK = `
  const found = { sab: typeof SharedArrayBuffer, isolated: self.crossOriginIsolated === true };
  try {
    const memory = new WebAssembly.Memory({ shared: true, initial: 1, maximum: 1 });
    const cells = new Int32Array(memory.buffer);
    const worker = new Worker(URL.createObjectURL(new Blob([
      'onmessage = (e) => { const cells = new Int32Array(e.data.buffer);' +
      ' Atomics.add(cells, 0, 5); postMessage("added");' +
      ' const woke = Atomics.wait(cells, 1, 0, 10000); postMessage({ woke, seen: Atomics.load(cells, 1), sab: typeof SharedArrayBuffer }); };'
    ], { type: 'text/javascript' })));
    const replies = [];
    const next = () => new Promise((resolve, reject) => { worker.onmessage = (e) => resolve(e.data); worker.onerror = (e) => reject(new Error(e.message)); });
    let reply = next();
    worker.postMessage(memory);
    replies.push(await reply);
    found.added = Atomics.load(cells, 0);
    reply = next();
    Atomics.store(cells, 1, 7);
    Atomics.notify(cells, 1);
    found.worker = await reply;
    worker.terminate();
  } catch (error) {
    found.sharing = String(error && error.name ? error.name : error);
  }
  return found;`;

// A threaded sum on four threads, then (in the isolated page) the shared-memory check.
const ISOLATED_GAME_CHECK = `
  const sum = await window.gameThreads.run(4, 16);
  const memory = await (async () => { ${SHARED_MEMORY_CHECK} })();
  await fetch(${JSON.stringify(REPORT_PATH)}, { method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ value: { sum, memory } }) });
  // Then on to a page of the same site that is not isolated.
  location.replace('/gamehome');
  return new Promise(() => {});`;

async function report<T>(j: Journey): Promise<T> {
  const [posted] = await waitFor(
    'the game page\'s report',
    async () => {
      const found = await j.sim.requests({ host: 'web', method: 'POST', path: REPORT_PATH });
      return found.length > 0 ? found : undefined;
    },
    { timeoutMs: 60_000 },
  );
  const body = posted!.body as { value?: T; error?: string };
  if (body.error !== undefined) throw new Error(`the game page's check failed: ${body.error}`);
  return body.value as T;
}

interface MemoryFound {
  sab: string;
  isolated: boolean;
  added?: number;
  worker?: { woke: string; seen: number; sab: string };
  sharing?: string;
}

journey('a cross-origin-isolated game page runs its threads on shared memory; the page it goes on to gets none', async (j) => {
  await j.sim.setGameIsolation(true);
  await j.sim.setGameReport(ISOLATED_GAME_CHECK);
  const player = await j.start();

  j.step('the launcher has no shared memory');
  await player.usePage(LAUNCHER_LABEL);
  expect(await player.session.execute<string>('return typeof SharedArrayBuffer')).toBe('undefined');
  await signIn(player, { username: 'threads01', password: 'abc123def' });

  j.step('the isolated game page reports its threaded sum and its shared memory');
  const found = await report<{ sum: { sum: number; expected: number; threads: number; isolated: boolean }; memory: MemoryFound }>(j);
  expect(found.sum).toMatchObject({ threads: 4, isolated: true });
  expect(found.sum.sum).toBe(found.sum.expected);
  expect(found.memory).toMatchObject({ sab: 'function', isolated: true, added: 5, worker: { seen: 7, sab: 'function' } });
  // Woken by the page, or the page's store came first: either way not timed out, nor refused.
  expect(['ok', 'not-equal']).toContain(found.memory.worker?.woke);

  j.step('the page it went on to, not isolated, has none');
  await player.usePageWhere('the game home page in the game window', (page) => page.url.endsWith('/gamehome'), { timeoutMs: 30_000 });
  expect(
    await player.session.execute<{ sab: string; isolated: boolean }>(
      'return { sab: typeof SharedArrayBuffer, isolated: self.crossOriginIsolated === true }',
    ),
  ).toEqual({ sab: 'undefined', isolated: false });
});

journey('a game page that is not cross-origin isolated gets no shared memory and its threaded build cannot start', async (j) => {
  const player = await j.start();
  await signIn(player, { username: 'threads02', password: 'abc123def' });
  await useGamePage(player, j.sim, { timeoutMs: 30_000 });
  expect(isGamePage(j.sim, await player.session.url())).toBe(true);

  const memory = await player.session.executeAsync<MemoryFound>(
    `const done = arguments[arguments.length - 1]; (async () => { ${SHARED_MEMORY_CHECK} })().then(done, (e) => done({ failed: String(e) }));`,
  );
  expect(memory).toEqual({ sab: 'undefined', isolated: false, sharing: 'DataCloneError' });
  const threads = await player.session.executeAsync<string>(
    'const done = arguments[arguments.length - 1]; window.gameThreads.run(4, 16).then(() => done("ran"), (e) => done(String(e.message)));',
  );
  expect(threads).toMatch(/SharedArrayBuffer/);
});
