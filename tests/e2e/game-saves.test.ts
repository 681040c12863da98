// A game's saves last: what the game page keeps in IndexedDB, Cache Storage, local storage and the
// origin-private file system (written by the page and by a worker) is there again after the
// program ends through the exit window and starts on the remembered session, and after the web
// processes die under the game.
import { readFileSync } from 'node:fs';
import { expect } from 'vitest';
import { confirmExit } from '../support/exitWindow.ts';
import { enterGame, useGamePage } from '../support/game.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { signIn } from '../support/launcher.ts';
import { REPORT_PATH } from '../../tools/platform-sim/pages/game-report.ts';
import type { Simulator } from '../../tools/platform-sim/client.ts';
import type { Player } from '../support/player.ts';
import { webProcessesOf } from '../support/processes.ts';
import { waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

const BALLAST_MIB = 256;

function residentKiB(pid: number): number {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
  } catch {
    return 0;  // the process has ended
  }
}

// Writes one save of each kind, each finished (transaction complete, stream closed) before it
// resolves.
const WRITE_SAVE = `async (save) => {
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('saves', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('slots');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    await new Promise((resolve, reject) => {
      const tx = db.transaction('slots', 'readwrite');
      tx.objectStore('slots').put({ save }, 'slot1');
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    db.close();
    const cache = await caches.open('levels');
    await cache.put('/levels/1.json', new Response(save, { headers: { 'content-type': 'application/json' } }));
    localStorage.setItem('save', save);
    const root = await navigator.storage.getDirectory();
    const file = await (await root.getFileHandle('slot1.sav', { create: true })).createWritable();
    await file.write(save);
    await file.close();
    const worker = new Worker(URL.createObjectURL(new Blob([
      'onmessage = async (e) => { try { const root = await navigator.storage.getDirectory();' +
      ' const file = await (await root.getFileHandle("worker.sav", { create: true })).createWritable();' +
      ' await file.write(e.data); await file.close(); postMessage("written"); } catch (error) { postMessage(String(error)); } };'
    ], { type: 'text/javascript' })));
    const fromWorker = await new Promise((resolve) => { worker.onmessage = (e) => resolve(e.data); worker.postMessage(save + '/worker'); });
    worker.terminate();
    if (fromWorker !== 'written') throw new Error('the worker could not write: ' + fromWorker);
    return 'saved';
  }`;

// Reads every save back; what is missing reads as null, what fails as its error.
const READ_SAVE = `async () => {
  const attempt = async (read) => { try { return await read(); } catch (error) { return String(error); } };
  return {
    indexedDB: await attempt(async () => {
      const db = await new Promise((resolve, reject) => {
        const open = indexedDB.open('saves', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('slots');
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      const value = await new Promise((resolve, reject) => {
        const get = db.transaction('slots').objectStore('slots').get('slot1');
        get.onsuccess = () => resolve(get.result);
        get.onerror = () => reject(get.error);
      });
      db.close();
      return value ? value.save : null;
    }),
    cache: await attempt(async () => {
      const found = await (await caches.open('levels')).match('/levels/1.json');
      return found ? found.text() : null;
    }),
    localStorage: localStorage.getItem('save'),
    file: await attempt(async () => (await (await (await navigator.storage.getDirectory()).getFileHandle('slot1.sav')).getFile()).text()),
    workerFile: await attempt(async () => (await (await (await navigator.storage.getDirectory()).getFileHandle('worker.sav')).getFile()).text()),
  };
}`;

/** Runs one of the functions above in the page WebDriver is on. */
function inPage<T>(player: Player, fn: string, ...args: unknown[]): Promise<T> {
  return player.session.executeAsync<T>(
    `const done = arguments[arguments.length - 1]; (${fn})(...Array.from(arguments).slice(0, -1)).then(done, (error) => done(String(error)));`,
    ...args,
  );
}

function savedAs(save: string) {
  return { indexedDB: save, cache: save, localStorage: save, file: save, workerFile: `${save}/worker` };
}

async function writeSave(player: Player, save: string): Promise<void> {
  expect(await inPage(player, WRITE_SAVE, save)).toBe('saved');
  expect(await inPage(player, READ_SAVE)).toEqual(savedAs(save));
}

journey('the game\'s saves are there after the exit window ends the program and the remembered session starts it again', async (j) => {
  const { player, gameWindow } = await enterGame(j, { username: 'saver01', remember: true });
  await useGamePage(player, j.sim, { timeoutMs: 30_000 });
  await writeSave(player, 'level-7:gold-1250');

  j.step('out through the exit window');
  await x.clickFrameCloseButton(gameWindow.id);
  await player.waitForWindowSizes([sizeOf(windows.gameWindow), sizeOf(windows.exit)]);
  await confirmExit(player, false);
  expect(await player.run.waitForExit()).toBe(0);

  j.step('started again: straight into the game, saves read back');
  const again = await j.start();
  await again.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 30_000 });
  await useGamePage(again, j.sim, { timeoutMs: 30_000 });
  expect(await inPage(again, READ_SAVE)).toEqual(savedAs('level-7:gold-1250'));
});

// A crash ends WebKit's WebDriver session, so the game page runs this check itself on each load
// and reports it: it reads the save, writes it when there is none, and then takes on a ballast
// that tells the test which web process is the game page's.
const SAVE_ON_LOAD = `
  const found = await (${READ_SAVE})();
  if (found.localStorage === null) found.wrote = await (${WRITE_SAVE})('level-3:gold-80');
  window.ballast = new Uint8Array(${BALLAST_MIB} << 20).fill(1);
  return found;`;

journey('the game\'s saves are there after the game page\'s web process dies and the page comes back', async (j) => {
  await j.sim.setGameReport(SAVE_ON_LOAD);
  const player = await j.start();
  await signIn(player, { username: 'saver02', password: 'abc123def' });
  const [first] = await reports(j.sim, 1);
  expect(first).toEqual({ ...blank, wrote: 'saved' });

  j.step('the game page\'s web process killed');
  const game = await waitFor('the web process that took on the ballast', () =>
    webProcessesOf(player.run.pid).find((pid) => residentKiB(pid) > BALLAST_MIB * 1024),
  );
  process.kill(game, 'SIGKILL');

  j.step('the game page back, saves read back');
  const [, second] = await reports(j.sim, 2);
  expect(second).toEqual(savedAs('level-3:gold-80'));
});

const blank = { indexedDB: null, cache: null, localStorage: null, file: expect.stringMatching(/NotFoundError/), workerFile: expect.stringMatching(/NotFoundError/) };

/** The first `count` reports of the game page, in order. */
async function reports(sim: Simulator, count: number): Promise<unknown[]> {
  const posted = await waitFor(
    `${count} report(s) of the game page`,
    async () => {
      const found = await sim.requests({ host: 'web', method: 'POST', path: REPORT_PATH });
      return found.length >= count ? found : undefined;
    },
    { timeoutMs: 60_000 },
  );
  return posted.map((r) => {
    const body = r.body as { value?: unknown; error?: string };
    if (body.error !== undefined) throw new Error(`the game page's check failed: ${body.error}`);
    return body.value;
  });
}
