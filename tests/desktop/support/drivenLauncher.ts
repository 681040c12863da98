// The real program under WebKitWebDriver (automation build), one start per test in a fresh profile,
// against the local platform simulator. Registers the suite's hooks: the simulator lives for the
// file, the program and its profile for one test.
import { afterAll, afterEach, beforeAll } from 'vitest';
import { startSimulator, type Simulator } from '../../../tools/platform-sim/client.ts';
import { Player } from '../../support/player.ts';
import { freshProfile, startProgram, type Profile, type ProgramRun } from '../../support/program.ts';
import { windows } from '../../support/windowKinds.ts';
import * as x from '../../support/x11.ts';

export interface DrivenLauncher {
  /** Starts the program and makes the launcher's page the target of page commands. */
  start(): Promise<Player>;
  /** The current test's program; only after start(). */
  run(): ProgramRun;
}

export function useDrivenLauncher(scriptTimeoutMs: number): DrivenLauncher {
  let sim: Simulator;
  let profile: Profile | undefined;
  let run: ProgramRun | undefined;

  beforeAll(async () => {
    x.requireDisplay();
    sim = await startSimulator();
  });
  afterAll(() => sim?.stop());
  afterEach(async () => {
    await run?.stop();
    await profile?.remove();
    run = undefined;
    profile = undefined;
    await sim.reset();
  });

  return {
    async start() {
      profile = freshProfile();
      run = await startProgram(profile);
      const player = new Player(run);
      await player.usePage(windows.launcher.label);
      await player.session.setTimeouts({ script: scriptTimeoutMs });
      return player;
    },
    run() {
      if (!run) throw new Error('the program has not been started in this test');
      return run;
    },
  };
}
