// The figures that need a player's input or a look inside a page: the launcher's carousel slide
// (frame by frame) and the program with its game window open on the simulator's stand-in game
// page. This start is the automation build driven by WebKit's own driver, as in the player
// journeys; the driver is a process of its own and is not counted.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import type { Simulator } from '../../tools/platform-sim/client.ts';
import { startProgram, type Profile } from '../../tests/e2e/support/program.ts';
import { Player } from '../../tests/e2e/support/player.ts';
import { LAUNCHER_LABEL, signIn } from '../../tests/e2e/support/launcher.ts';
import { isGamePage } from '../../tests/e2e/support/game.ts';
import { waitFor } from '../../tests/e2e/support/wait.ts';
import { recordSlide, type SlideFrames } from './carousel.ts';
import { memoryOf, processTree, type Memory } from './processes.ts';

const exec = promisify(execFile);

export interface DrivenRun {
  slide: SlideFrames;
  gameWindow: Memory;
}

export async function drivenRun(profile: Profile, sim: Simulator, settleMs: number): Promise<DrivenRun> {
  const player = new Player(await startProgram(profile));
  try {
    await player.usePage(LAUNCHER_LABEL);
    await waitFor('the carousel with its banners', () =>
      player.session.execute<boolean>('return document.querySelectorAll(".banner_slide img").length > 1'),
    );
    await exec('xdotool', ['mousemove', '0', '0']); // the carousel pauses under the pointer
    const slide = await recordSlide(player);

    await signIn(player, { username: `bench${Date.now() % 1e9}`, password: 'bench2026x', remember: false });
    await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url), { timeoutMs: 30_000 });
    await waitFor('the game page to finish loading', () =>
      player.session.execute<boolean>('return document.readyState === "complete"'),
    );
    await new Promise((done) => setTimeout(done, settleMs));
    return { slide, gameWindow: memoryOf(processTree(player.pid)) };
  } finally {
    await player.run.stop();
  }
}
