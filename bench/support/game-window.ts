// The program with its game window open on the simulator's stand-in game page. Signing in needs a
// player's input, so this start is the automation build driven by WebKit's own driver (as in the
// player journeys); the driver is a process of its own and is not counted.
import type { Simulator } from '../../tools/platform-sim/client.ts';
import { startProgram, type Profile } from '../../tests/e2e/support/program.ts';
import { Player } from '../../tests/e2e/support/player.ts';
import { signIn } from '../../tests/e2e/support/launcher.ts';
import { isGamePage } from '../../tests/e2e/support/game.ts';
import { waitFor } from '../../tests/e2e/support/wait.ts';
import { memoryOf, processTree, type Memory } from './processes.ts';

/** Signs a new player in, waits for the game page to load, lets it settle and reads the memory. */
export async function gameWindowMemory(profile: Profile, sim: Simulator, settleMs: number): Promise<Memory> {
  const player = new Player(await startProgram(profile));
  try {
    const username = `bench${Date.now() % 1e9}`;
    await signIn(player, { username, password: 'bench2026x', remember: false });
    await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url), { timeoutMs: 30_000 });
    await waitFor('the game page to finish loading', () =>
      player.session.execute<boolean>('return document.readyState === "complete"'),
    );
    await new Promise((done) => setTimeout(done, settleMs));
    return memoryOf(processTree(player.pid));
  } finally {
    await player.run.stop();
  }
}
