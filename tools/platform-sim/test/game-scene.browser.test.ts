// The game scene in a real browser: it draws every frame, builds a level of textured meshes every
// few seconds, deletes the level before (so that what a webview keeps of it is the webview's own),
// and reports how far it got.
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { launchChromium } from '../../../tests/browser/support/chromium';
import { startSimulator, type Simulator } from '../client';
import { SCENE, SCENE_PATH } from '../pages/game-scene';
import { SIM_TEST_PORT_OFFSET } from './support';

// Counts, before the page's own script runs, the textures and buffers it makes and deletes.
const COUNT_OBJECTS = `
  window.glObjects = { textures: 0, buffers: 0, deletedTextures: 0, deletedBuffers: 0 };
  const gl = WebGLRenderingContext.prototype;
  const count = (name, key) => {
    const original = gl[name];
    gl[name] = function (...args) { window.glObjects[key] += 1; return original.apply(this, args); };
  };
  count('createTexture', 'textures');
  count('createBuffer', 'buffers');
  count('deleteTexture', 'deletedTextures');
  count('deleteBuffer', 'deletedBuffers');`;

let sim: Simulator;
let browser: Browser;

beforeAll(async () => {
  sim = await startSimulator({ portOffset: SIM_TEST_PORT_OFFSET });
  browser = await launchChromium();
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await sim?.stop();
});

it('draws, replaces each level by the next and keeps one level\'s worth of textures and buffers', { timeout: 60_000 }, async () => {
  await sim.reset();
  await sim.setGameScene(true);
  const page = await browser.newPage();
  try {
    await page.addInitScript(COUNT_OBJECTS);
    await page.goto(`${sim.urls.web}/gamerun?userid=1&sessionid=s1`);
    await page.waitForFunction(() => (window as unknown as { gameScene: { levels: number } }).gameScene?.levels >= 3, null, { timeout: 4 * SCENE.levelMs });
    const { scene, objects } = await page.evaluate(() => {
      const w = window as unknown as { gameScene: Record<string, unknown>; glObjects: Record<string, number> };
      return { scene: { ...w.gameScene }, objects: { ...w.glObjects } };
    });
    expect(scene.error).toBeUndefined();
    expect(scene.frames).toBeGreaterThan(10);
    const levels = scene.levels as number;
    expect(objects).toEqual({
      textures: levels * SCENE.meshes,
      buffers: levels * SCENE.meshes,
      deletedTextures: (levels - 1) * SCENE.meshes,
      deletedBuffers: (levels - 1) * SCENE.meshes,
    });
    const [first] = await sim.requests({ host: 'web', method: 'POST', path: SCENE_PATH });
    expect(first?.body).toMatchObject({ instance: scene.instance, levels: 1, meshes: SCENE.meshes });
  } finally {
    await page.close();
  }
});
