// What a game page finds in the game window beyond the basics, as a Chromium webview offers it: a
// storage quota it can ask for and persistence, the origin-private file system in the page and in
// a worker, a worker that draws with WebGL 2 on a canvas the page handed it, an audio worklet, the
// WebAssembly features engines build with, and the Gamepad API.
import { statfsSync } from 'node:fs';
import { expect } from 'vitest';
import { useGamePage } from '../support/game.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { signIn } from '../support/launcher.ts';

useSimulator();

// Smallest modules that need one WebAssembly feature each (the usual feature-detection bytes):
// validating them says whether the engine has it.
const WASM_FEATURES: Record<string, number[]> = {
  // a function returning a v128 constant
  simd: [0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1, 20, 0, 253, 12, ...Array(16).fill(0), 11],
  // memory.fill on a memory of one page
  bulkMemory: [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 1, 10, 13, 1, 11, 0, 65, 0, 65, 0, 65, 0, 252, 11, 0, 11],
  // a tag and a try/catch of it
  exceptions: [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 13, 3, 1, 0, 0, 10, 9, 1, 7, 0, 6, 64, 7, 0, 11, 11],
  // a shared memory and an atomic load from it
  threads: [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 4, 1, 3, 1, 1, 10, 11, 1, 9, 0, 65, 0, 254, 16, 2, 0, 26, 11],
};

const PROBE = `
  const done = arguments[arguments.length - 1];
  const wasm = arguments[0];
  const attempt = async (probe) => { try { return await probe(); } catch (error) { return String(error); } };
  const inWorker = (source, message, transfer) => new Promise((resolve) => {
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    worker.onmessage = (e) => { resolve(e.data); worker.terminate(); };
    worker.onerror = (e) => { resolve('error: ' + e.message); worker.terminate(); };
    worker.postMessage(message, transfer || []);
  });
  (async () => ({
    storage: await attempt(async () => {
      const { quota, usage } = await navigator.storage.estimate();
      return { quota, usage, persist: typeof (await navigator.storage.persist()), persisted: typeof (await navigator.storage.persisted()) };
    }),
    fileInPage: await attempt(async () => {
      const root = await navigator.storage.getDirectory();
      const file = await (await root.getFileHandle('probe.txt', { create: true })).createWritable();
      await file.write('from the page');
      await file.close();
      return (await (await root.getFileHandle('probe.txt')).getFile()).text();
    }),
    fileInWorker: await inWorker(
      'onmessage = async () => { try { const root = await navigator.storage.getDirectory();' +
      ' const handle = await root.getFileHandle("worker-probe.txt", { create: true });' +
      ' const file = await handle.createWritable(); await file.write("from a worker"); await file.close();' +
      ' postMessage(await (await handle.getFile()).text()); } catch (error) { postMessage(String(error)); } };'),
    webgl2InWorker: await attempt(async () => {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 4;
      const offscreen = canvas.transferControlToOffscreen();
      return inWorker(
        'onmessage = (e) => { const gl = e.data.getContext("webgl2"); if (!gl) { postMessage(null); return; }' +
        ' gl.clearColor(0, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); const pixel = new Uint8Array(4);' +
        ' gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel); postMessage(Array.from(pixel)); };',
        offscreen, [offscreen]);
    }),
    audioWorklet: await attempt(async () => {
      const audio = new AudioContext();
      await audio.audioWorklet.addModule(URL.createObjectURL(new Blob([
        'registerProcessor("silence", class extends AudioWorkletProcessor { process() { return true; } });'
      ], { type: 'text/javascript' })));
      const node = new AudioWorkletNode(audio, 'silence');
      node.connect(audio.destination);
      await audio.close();
      return node.constructor.name;
    }),
    wasm: Object.fromEntries(Object.entries(wasm).map(([name, bytes]) => [name, WebAssembly.validate(new Uint8Array(bytes))])),
    gamepads: typeof navigator.getGamepads === 'function' && Array.isArray(Array.from(navigator.getGamepads())),
  }))().then(done, (error) => done(String(error)));`;

journey('the game page has storage it can measure, files of its own, a worker that draws, an audio worklet and the WebAssembly engines need', async (j) => {
  const player = await j.start();
  await signIn(player, { username: 'features01', password: 'abc123def' });
  await useGamePage(player, j.sim, { timeoutMs: 30_000 });

  const found = await player.session.executeAsync<Record<string, unknown>>(PROBE, WASM_FEATURES);
  expect(found).toEqual({
    storage: { quota: expect.any(Number), usage: expect.any(Number), persist: 'boolean', persisted: 'boolean' },
    fileInPage: 'from the page',
    fileInWorker: 'from a worker',
    webgl2InWorker: [0, 255, 0, 255],
    audioWorklet: 'AudioWorkletNode',
    wasm: { simd: true, bulkMemory: true, exceptions: true, threads: true },
    gamepads: true,
  });

  // A quota worth a game's saves and assets (60 % of the volume as WebKit measures it; at least a
  // few GiB on any disk these tests run on), and never more than the disk the profile is on.
  const { quota, usage } = found.storage as { quota: number; usage: number };
  const disk = statfsSync(j.profile.root);
  expect(quota).toBeGreaterThan(2 ** 30);
  expect(quota).toBeLessThan(disk.blocks * disk.bsize);
  expect(usage).toBeLessThan(quota);
});
