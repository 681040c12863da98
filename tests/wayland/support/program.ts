// The automation build on the Wayland desktop: started under WebKitWebDriver (as in
// tests/support/program.ts) in a fresh profile that reaches the compositor.
import { rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { startSimulator, type Simulator } from '../../../tools/platform-sim/client.ts';
import { LAUNCHER_LABEL } from '../../support/launcher.ts';
import { Player } from '../../support/player.ts';
import { freshProfile, startProgram, type Profile } from '../../support/program.ts';
import { waitFor } from '../../support/wait.ts';
import { linkCompositor, ProtocolLog, requireWayland, toplevelsOf, type Toplevel } from './weston.ts';

/** A fresh profile whose runtime folder leads to the compositor. */
export function waylandProfile(): Profile {
  const profile = freshProfile();
  linkCompositor(profile.runtimeDir);
  return profile;
}

/** Starts the program and makes the launcher's page the target of page commands. */
export async function startPlayer(profile: Profile): Promise<Player> {
  const player = new Player(await startProgram(profile));
  await player.usePage(LAUNCHER_LABEL).catch(async (error: Error) => {
    await player.run.stop();
    throw error;
  });
  return player;
}

/** The launcher's window as weston shows it, once it is there. */
export async function launcherWindow(player: Player): Promise<Toplevel> {
  const [launcher] = await waitFor('the launcher\'s window', async () => {
    const windows = await toplevelsOf(player.pid);
    return windows.length > 0 ? windows : undefined;
  });
  return launcher;
}

/** Sends a window operation about the current page's own window through the page bridge, as the front end does; its result, or the refusal's text. */
export function windowOperation(player: Player, operation: string): Promise<unknown> {
  return player.session.executeAsync(
    'var done = arguments[arguments.length - 1]; var b = window.__HXQD__;' +
      'b.request(arguments[0], { label: b.windowLabel }).then(done, function (e) { done("refused: " + e); })',
    operation,
  );
}

/** A suite's simulator, and each test's program, profile and protocol log, ended after the test. */
export interface WaylandSuite {
  readonly sim: Simulator;
  /** The profile of the program the test started. */
  readonly profile: Profile;
  /** Starts the program in a fresh profile, its launcher's page the target of page commands. */
  startPlayer(): Promise<Player>;
  /** Starts reading the compositor's protocol log. */
  watchProtocol(): Promise<ProtocolLog>;
}

export function useWaylandSuite(): WaylandSuite {
  let sim: Simulator | undefined;
  let profile: Profile | undefined;
  let player: Player | undefined;
  let log: ProtocolLog | undefined;
  // In a network namespace of its own (tests/support/isolated.sh, as tools/test.sh runs these
  // suites) the simulator's ports are this run's alone: it need not queue behind other suites for
  // the machine-wide lock.
  const ownLock = join(tmpdir(), `hxqd-wayland-sim-${process.pid}.lock`);
  beforeAll(async () => {
    requireWayland();
    sim = await startSimulator(process.env.HXQD_E2E_ISOLATED === '1' ? { lockFile: ownLock } : {});
  });
  afterAll(async () => {
    await sim?.stop();
    rmSync(ownLock, { force: true });
  });
  afterEach(async () => {
    log?.stop();
    await player?.run.stop();
    await profile?.remove();
    [log, player, profile] = [undefined, undefined, undefined];
    await sim?.reset({ wipeAccounts: true });
  });
  return {
    get sim() {
      if (!sim) throw new Error('the simulator is not running');
      return sim;
    },
    get profile() {
      if (!profile) throw new Error('no program was started');
      return profile;
    },
    async startPlayer() {
      profile = waylandProfile();
      player = await startPlayer(profile);
      return player;
    },
    async watchProtocol() {
      log = await ProtocolLog.start();
      return log;
    },
  };
}
