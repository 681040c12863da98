// A journey: one player's story from a fresh profile against the local platform simulator. On
// failure it adds to the error what the player would have seen (a picture of the screen, the
// program's pages and their text) and what the simulator received, then cleans up.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, test } from 'vitest';
import { startSimulator, type RecordedRequest, type Simulator } from '../../tools/platform-sim/client.ts';
import { repoRoot } from '../../tools/settings.ts';
import { freshProfile, startProgram, type Profile } from './program.ts';
import { Player } from './player.ts';
import * as x from './x11.ts';

export const ARTIFACTS = join(repoRoot, 'test-artifacts', 'e2e');

export interface Journey {
  sim: Simulator;
  /** A fresh profile for this journey; reused by every start unless another is given. */
  profile: Profile;
  /** Starts the program under WebDriver; the journey stops it at the end if it still runs. */
  start(profile?: Profile): Promise<Player>;
  /** Marks where the story is; a failure report lists the steps reached. */
  step(text: string): void;
}

let sharedSim: Simulator | undefined;

/** Starts the simulator (on the fixed ports the program points at) once for the file. */
export function useSimulator(): void {
  beforeAll(async () => {
    x.requireDisplay();
    sharedSim = await startSimulator();
  });
  afterAll(async () => {
    await sharedSim?.stop();
    sharedSim = undefined;
  });
}

/** The file's simulator, for tests that run the program without a journey (no WebDriver). */
export function sharedSimulator(): Simulator {
  if (!sharedSim) throw new Error('useSimulator() was not called in this file');
  return sharedSim;
}

function slug(text: string): string {
  return text.replace(/[^\p{L}\p{N}]+/gu, '-').replace(/^-|-$/g, '').slice(0, 80) || 'journey';
}

export function describeRequest(r: RecordedRequest): string {
  const query = r.rawQuery ? `?${r.rawQuery}` : '';
  const body = r.rawBody ? ` ${r.rawBody.slice(0, 300)}` : '';
  const fault = r.fault ? ` [fault ${JSON.stringify(r.fault)}]` : '';
  return `#${r.seq} ${r.method} ${r.host} ${r.path}${query}${body}${fault}`;
}

/** Writes what a failed journey left behind into `lines`, as it goes: a report cut short keeps what it had. */
async function report(name: string, sim: Simulator, players: Player[], steps: string[], lines: string[]): Promise<void> {
  mkdirSync(ARTIFACTS, { recursive: true });
  const base = join(ARTIFACTS, slug(name));
  lines.push('', '--- steps reached ---', ...steps, '--- what the player saw ---');
  try {
    await x.screenshot(`${base}-screen.png`);
    lines.push(`screen: ${base}-screen.png`);
  } catch (error) {
    lines.push(`screen: not taken (${(error as Error).message})`);
  }
  for (const [index, player] of players.entries()) {
    const status = player.run.exitStatus();
    lines.push(`program start ${index + 1} (pid ${player.pid}): ${status === undefined ? 'running' : `ended with ${status}`}`);
    const output = player.run.driverLog().trim();
    if (output) lines.push(`  driver and program output (last lines):\n    ${output.split('\n').slice(-12).join('\n    ')}`);
    if (status !== undefined) continue;
    for (const w of await player.windows().catch(() => [])) {
      lines.push(`  window "${w.title}" ${w.client.width}x${w.client.height}+${w.client.x}+${w.client.y}`);
    }
    for (const page of await player.pages().catch(() => [])) {
      lines.push(`  page ${page.label ?? '(platform)'} ${page.url}`);
      lines.push(`    text: ${page.text.replace(/\s+/g, ' ').trim().slice(0, 400)}`);
      try {
        await player.session.switchToWindow(page.handle);
        const file = `${base}-page-${index + 1}-${slug(page.label ?? 'platform')}.png`;
        writeFileSync(file, await player.session.screenshot());
        lines.push(`    picture: ${file}`);
      } catch {
        // the page went away
      }
    }
  }
  lines.push('--- what the simulator received ---');
  try {
    const requests = await sim.requests();
    writeFileSync(`${base}-requests.json`, JSON.stringify(requests, null, 2));
    lines.push(...requests.filter((r) => r.method !== 'OPTIONS').map(describeRequest));
    lines.push(`(all ${requests.length} with headers: ${base}-requests.json)`);
  } catch (error) {
    lines.push(`not available: ${(error as Error).message}`);
  }
}

/** Declares a journey test; the simulator is reset (accounts too) before it starts. */
export function journey(name: string, body: (j: Journey) => Promise<void>, timeoutMs = 150_000): void {
  test(name, async () => {
    const sim = sharedSim;
    if (!sim) throw new Error('useSimulator() was not called in this file');
    await sim.reset({ wipeAccounts: true });
    const profile = freshProfile();
    const players: Player[] = [];
    const began = Date.now();
    const steps: string[] = [];
    const j: Journey = {
      step: (text) => {
        steps.push(`${((Date.now() - began) / 1000).toFixed(1)} s: ${text}`);
        if (process.env.HXQD_E2E_TRACE) console.log(steps.at(-1));
      },
      sim,
      profile,
      start: async (p = profile) => {
        const player = new Player(await startProgram(p));
        players.push(player);
        return player;
      },
    };
    // Give up a little before the runner does, so that the report still gets written.
    let timer: NodeJS.Timeout | undefined;
    const deadline = new Promise<never>((_, fail) => {
      timer = setTimeout(() => fail(new Error(`journey still running after ${timeoutMs - 45_000} ms`)), timeoutMs - 45_000);
    });
    try {
      await Promise.race([body(j), deadline]);
    } catch (error) {
      const lines: string[] = [];
      const ending = await Promise.race([
        report(name, sim, players, steps, lines).then(
          () => '',
          (e: Error) => `(report failed: ${e.message})`,
        ),
        new Promise<string>((done) => setTimeout(() => done('(report cut short after 20 s)'), 20_000)),
      ]);
      const text = [...lines, ending].join('\n');
      if (error instanceof Error) {
        error.message += text;
        throw error;
      }
      throw new Error(String(error) + text, { cause: error });
    } finally {
      clearTimeout(timer);
      for (const player of players) await player.run.stop().catch(() => {});
      await profile.remove();
    }
  }, timeoutMs);
}
