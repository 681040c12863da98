// What needs a player's input or a look inside a page: the launcher's carousel slide (frame by
// frame), and a sign-in that the profile remembers, so that the program started again in that
// profile opens its game window by itself (measured without the driver: bench/run.ts). This start
// is the automation build driven by WebKit's own driver, as in the player journeys.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import type { Simulator } from '../../tools/platform-sim/client.ts';
import { startProgram, type Profile } from '../../tests/support/program.ts';
import { Player } from '../../tests/support/player.ts';
import { LAUNCHER_LABEL, signIn } from '../../tests/support/launcher.ts';
import { isGamePage } from '../../tests/support/game.ts';
import { waitFor } from '../../tests/support/wait.ts';
import { recordSlide, type SlideFrames } from './carousel.ts';

const exec = promisify(execFile);

export interface DrivenRun {
  slide: SlideFrames;
  /** The address of the game page the game window showed (the stand-in game, with this sign-in). */
  gamePage: string;
}

/** Records a slide, then signs in with "记住登录状态" ticked and waits for the game page; the profile keeps the session. */
export async function drivenRun(profile: Profile, sim: Simulator): Promise<DrivenRun> {
  const player = new Player(await startProgram(profile));
  try {
    await player.usePage(LAUNCHER_LABEL);
    await waitFor('the carousel with its banners', () =>
      player.session.execute<boolean>('return document.querySelectorAll(".banner_slide img").length > 1'),
    );
    await exec('xdotool', ['mousemove', '0', '0']); // the carousel pauses under the pointer
    const slide = await recordSlide(player);

    await signIn(player, { username: `bench${Date.now() % 1e9}`, password: 'bench2026x', remember: true });
    const game = await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url), { timeoutMs: 30_000 });
    await waitFor('the game page to finish loading', () =>
      player.session.execute<boolean>('return document.readyState === "complete"'),
    );
    return { slide, gamePage: game.url };
  } finally {
    await player.run.stop();
  }
}
