// The stand-in game page's opening sound in a real browser: by default the game makes its audio
// context and starts a tone as it loads (what the journeys check of the webview); told through
// the control port, it is served as a still page that makes no audio context at all, until the
// next reset.
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../../../tests/browser/support/chromium';
import { startSimulator, type Simulator } from '../client';
import { SIM_TEST_PORT_OFFSET } from './support';

// Counts, before the page's own script runs, every audio context it makes and every source it starts.
const COUNT_AUDIO = `
  window.audioUse = { contexts: 0, started: 0 };
  const Context = window.AudioContext;
  window.AudioContext = class extends Context {
    constructor(...args) { super(...args); window.audioUse.contexts += 1; }
  };
  const start = AudioScheduledSourceNode.prototype.start;
  AudioScheduledSourceNode.prototype.start = function (...args) { window.audioUse.started += 1; return start.apply(this, args); };`;

interface Loaded {
  audioUse: { contexts: number; started: number };
  sound: Record<string, unknown>;
  shown: string | null;
}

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

/** Loads the game page in a fresh page of the browser and reads what it did about sound. */
async function loadGamePage(): Promise<Loaded> {
  const page = await browser.newPage();
  try {
    await page.addInitScript(COUNT_AUDIO);
    await page.goto(`${sim.urls.web}/gamerun?userid=1&sessionid=s1`);
    await page.waitForFunction(() => 'gameProbe' in window);
    return await page.evaluate(() => {
      const w = window as unknown as { audioUse: Loaded['audioUse']; gameProbe: { sound: Record<string, unknown> } };
      return { audioUse: w.audioUse, sound: { ...w.gameProbe.sound }, shown: document.getElementById('sound')!.textContent };
    });
  } finally {
    await page.close();
  }
}

describe('the stand-in game page\'s opening sound', { timeout: 30_000 }, () => {
  it('plays by default, is off while the control port says so, and is back after a reset', async () => {
    const played = { audioUse: { contexts: 1, started: 1 } };
    expect(await loadGamePage()).toMatchObject(played);

    await sim.setGameSound(false);
    expect(await loadGamePage()).toEqual({ audioUse: { contexts: 0, started: 0 }, sound: { off: true }, shown: 'off' });

    await sim.setGameSound(true);
    expect(await loadGamePage()).toMatchObject(played);
    await sim.setGameSound(false);
    await sim.reset();
    expect(await loadGamePage()).toMatchObject(played);
  });

  it('refuses a control request without a yes or no', async () => {
    const res = await fetch(`${sim.controlUrl}/game-sound`, { method: 'POST', body: JSON.stringify({ on: 'no' }) });
    expect(res.status).toBe(403); // no token: refused before anything else
    await expect(sim.setGameSound('no' as unknown as boolean)).rejects.toThrow(/400 .*on must be true or false/);
  });
});
