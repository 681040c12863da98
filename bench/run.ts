// The benchmark: the program side by side with a bare WebKitGTK program (bench/reference), in
// alternating order over several rounds, each program started cold in a fresh profile, against
// the local platform simulator. Prints one table: per figure the median, minimum and maximum of
// the per-round ratios, with its goal. Absolute times on these machines are not stable; ratios to
// a reference measured in the same round are.
//
//   bench/run.sh [--quick] [--rounds N] [--idle-seconds S] [--thread-rounds R]
//   bench/run.sh --soak MINUTES     # memory over a long session instead (bench/support/soak.ts)
//
// (bench/run.sh builds what is needed and runs this on a private X desktop in a network namespace
// of its own.) --quick: 2 rounds, a 10 s idle window, 3 second launches per round, 3 passes of the
// threaded game per engine. --thread-rounds: the threaded game's work per run (rounds of its sum).
import { execFile } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { parseArgs, promisify } from 'node:util';
import { startSimulator, type Simulator } from '../tools/platform-sim/client.ts';
import { repoRoot } from '../tools/settings.ts';
import { freshProfile, type Profile } from '../tests/support/program.ts';
import { drivenRun } from './support/driven.ts';
import { cpuReadings, cpuSecondsByProcess, memoryOf, processTree, stop, timedRun, type Memory } from './support/processes.ts';
import { servingRatio, type ServingTimes } from './support/serving.ts';
import { shippedSizes } from './support/sizes.ts';
import { startGameWindow, startLauncher, startReference, startReferencePage, type Started } from './support/starts.ts';
import type { SlideFrames } from './support/carousel.ts';
import { soak } from './support/soak.ts';
import { median, table, type Figure } from './support/stats.ts';
import { threadedRound, type ThreadsRound } from './support/threaded-game.ts';
import { speedUp, THREAD_COUNTS, type ThreadsWork, type ThreadTimes } from './support/threads.ts';

const { values: options } = parseArgs({
  options: {
    quick: { type: 'boolean', default: false },
    rounds: { type: 'string' },
    'idle-seconds': { type: 'string' },
    'thread-rounds': { type: 'string' },
    /** Minutes of the memory soak (bench/support/soak.ts), run instead of the rounds. */
    soak: { type: 'string' },
    build: { type: 'string', default: 'build' },
    /** Another executable of the program to measure (for comparing two builds). */
    program: { type: 'string' },
  },
});
const ROUNDS = Number(options.rounds ?? (options.quick ? 2 : 5));
const IDLE_MS = 1000 * Number(options['idle-seconds'] ?? (options.quick ? 10 : 30));
const SECOND_LAUNCHES = options.quick ? 3 : 5;
/** Time a page is left to finish drawing and fetching before its memory is read. */
const SETTLE_MS = 3000;
/**
 * The game window's figures: players keep it open for hours, so its idle is measured once the
 * page's loading work is over (its garbage collections, the web processes' first memory
 * measures) and over a window long enough for each web process's two-minute memory measure to
 * weigh as it does in an hour.
 */
const GAME_SETTLE_MS = options.quick ? SETTLE_MS : 30_000;
const GAME_IDLE_MS = options.quick ? IDLE_MS : 120_000;
const SERVING_MIN_SECONDS = options.quick ? 0.2 : 0.5;
/**
 * The threaded game's fixed work: 1024 rounds of its sum take about half a second on one thread
 * in JavaScriptCore and in V8 on the 2-core machines the team measures on.
 */
const THREADS_WORK: ThreadsWork = { rounds: Number(options['thread-rounds'] ?? 1024), passes: options.quick ? 3 : 5 };

const BUILD = join(repoRoot, options.build!);
const PROGRAM = options.program ? resolve(options.program) : join(BUILD, 'hxqd');
const REFERENCE = join(BUILD, 'bench', 'hxqd-bench-reference');
const LIBRARIES_ONLY = join(BUILD, 'bench', 'hxqd-bench-libraries-only');
const SERVING = join(BUILD, 'bench', 'hxqd-bench-serving');

const exec = promisify(execFile);
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

interface Run {
  firstRequestMs: number;
  memory: Memory;
  /** Processor time of the process tree over the idle window ÷ the window's length. */
  idleShare: number;
  /** Each process's share over the idle window, for the log. */
  idleByProcess: string;
}

interface Round {
  reference: Run;
  /** The reference sliding a box as the launcher's carousel does (idle CPU only). */
  referenceSliding: Run;
  /** The same sliding box drawn as the launcher draws: over a clear background, composited. */
  referenceClear: Run;
  /** The launcher, shown with its carousel playing. */
  program: Run;
  /** The same launcher, minimised (its memory is the shown launcher's, read before). */
  launcherMinimised: Run;
  /** The reference showing the stand-in game page, as the game window's game view does. */
  referencePage: Run;
  /** The program's game window on the stand-in game page (the program, not the automation build). */
  gameWindow: Run;
  secondLaunchMs: number;
  librariesOnlyMs: number;
  slide: SlideFrames;
  serving: ServingTimes;
  /** The threaded game's times in the game window, a bare webview and Chromium. */
  threads: ThreadsRound;
}

/** Keeps the pointer off the carousel (which pauses under it) and off every window. */
async function parkPointer(): Promise<void> {
  await exec('xdotool', ['mousemove', '0', '0']);
}

async function idleShare(pid: number, idleMs = IDLE_MS): Promise<{ share: number; byProcess: string }> {
  await parkPointer();
  const before = cpuReadings(pid);
  const began = process.hrtime.bigint();
  await sleep(idleMs);
  const after = cpuReadings(pid);
  const seconds = Number(process.hrtime.bigint() - began) / 1e9;
  const shares = cpuSecondsByProcess(before, after);
  return {
    share: shares.reduce((sum, p) => sum + p.seconds, 0) / seconds,
    byProcess: shares.map((p) => `${p.name} ${((100 * p.seconds) / seconds).toFixed(2)}`).join(', '),
  };
}

/** Minimises every window of the process, as the player does from the launcher's own button. */
async function minimiseWindowsOf(pid: number): Promise<void> {
  const { stdout } = await exec('xdotool', ['search', '--onlyvisible', '--pid', String(pid)]).catch(() => ({ stdout: '' }));
  const windows = stdout.split('\n').filter(Boolean);
  if (windows.length === 0) throw new Error(`the program (pid ${pid}) shows no window to minimise`);
  for (const id of windows) await exec('xdotool', ['windowminimize', '--sync', id]);
}

/**
 * Starts a program in a profile (a fresh one unless given, then removed), lets it settle, reads
 * its memory and its idle processor time, then runs `also` on it before stopping it.
 */
async function measure(
  start: (profile: Profile) => Promise<Started>,
  options: {
    profile?: Profile;
    also?: (profile: Profile, started: Started, run: Run) => Promise<void>;
    settleMs?: number;
    idleMs?: number;
  } = {},
): Promise<Run> {
  const profile = options.profile ?? freshProfile();
  try {
    const started = await start(profile);
    try {
      await sleep(options.settleMs ?? SETTLE_MS);
      const memory = memoryOf(processTree(started.child.pid!));
      const idle = await idleShare(started.child.pid!, options.idleMs);
      const run = { firstRequestMs: started.firstRequestMs, memory, idleShare: idle.share, idleByProcess: idle.byProcess };
      await options.also?.(profile, started, run);
      return run;
    } finally {
      await stop(started.child);
    }
  } finally {
    if (!options.profile) await profile.remove();
  }
}

/** Second launches against the running program, each beside a start of the libraries-only program. */
async function secondLaunches(profile: Profile, pid: number): Promise<{ secondLaunchMs: number; librariesOnlyMs: number }> {
  const env = { ...process.env, ...profile.env };
  const second: number[] = [];
  const floor: number[] = [];
  for (let i = 0; i < SECOND_LAUNCHES; i++) {
    const launch = await timedRun(PROGRAM, env);
    // Killed (null) when it did not end: it did not hand over but ran as a second instance.
    if (launch.status !== 0) throw new Error(`a second launch ended with ${launch.status ?? 'no status within 20 s'}`);
    second.push(launch.ms);
    floor.push((await timedRun(LIBRARIES_ONLY, env)).ms);
  }
  try {
    process.kill(pid, 0);
  } catch {
    throw new Error('the running program ended during the second launches');
  }
  return { secondLaunchMs: median(second), librariesOnlyMs: median(floor) };
}

async function round(sim: Simulator, index: number): Promise<Round> {
  let handover = { secondLaunchMs: NaN, librariesOnlyMs: NaN };
  let launcherMinimised: Run | undefined;
  const runReference = () => measure((profile) => startReference(REFERENCE, profile));
  const runReferenceSliding = () => measure((profile) => startReference(REFERENCE, profile, ['--slide']));
  const runReferenceClear = () => measure((profile) => startReference(REFERENCE, profile, ['--slide-clear']));
  const runProgram = () =>
    measure((profile) => startLauncher(PROGRAM, profile, sim), {
      also: async (profile, started, shown) => {
        handover = await secondLaunches(profile, started.child.pid!);
        // Then the same launcher minimised, as a player leaves it while doing something else.
        await minimiseWindowsOf(started.child.pid!);
        await sleep(SETTLE_MS);
        const idle = await idleShare(started.child.pid!);
        launcherMinimised = { ...shown, idleShare: idle.share, idleByProcess: idle.byProcess };
      },
    });
  // Alternate which goes first, so that neither always meets the machine in the same state.
  let reference: Run;
  let referenceSliding: Run;
  let referenceClear: Run;
  let program: Run;
  if (index % 2 === 1) {
    reference = await runReference();
    referenceSliding = await runReferenceSliding();
    referenceClear = await runReferenceClear();
    program = await runProgram();
  } else {
    program = await runProgram();
    referenceClear = await runReferenceClear();
    referenceSliding = await runReferenceSliding();
    reference = await runReference();
  }

  // A sign-in remembered in the profile: the program started again there opens its game window.
  const signedIn = freshProfile();
  let slide: SlideFrames;
  let referencePage: Run;
  let gameWindow: Run;
  let threads: ThreadsRound;
  try {
    const driven = await drivenRun(signedIn, sim);
    slide = driven.slide;
    const game = { settleMs: GAME_SETTLE_MS, idleMs: GAME_IDLE_MS };
    const runReferencePage = () => measure((profile) => startReferencePage(REFERENCE, profile, sim, driven.gamePage), game);
    const runGameWindow = () => measure((profile) => startGameWindow(PROGRAM, profile, sim), { ...game, profile: signedIn });
    if (index % 2 === 1) {
      referencePage = await runReferencePage();
      gameWindow = await runGameWindow();
    } else {
      gameWindow = await runGameWindow();
      referencePage = await runReferencePage();
    }
    // Last, so that the figures above meet the game page as it always is (not isolated, no check).
    threads = await threadedRound(sim, { program: PROGRAM, reference: REFERENCE, signedIn, gamePage: driven.gamePage, work: THREADS_WORK }, index);
  } finally {
    await signedIn.remove();
  }
  const serving = await servingRatio(SERVING, SERVING_MIN_SECONDS);
  return { reference, referenceSliding, referenceClear, program, launcherMinimised: launcherMinimised!, referencePage, gameWindow, ...handover, slide, serving, threads };
}

const threadMs = (times: ThreadTimes) => THREAD_COUNTS.map((t) => times[t].toFixed(0)).join(' / ');

function describe(r: Round, index: number): string {
  const run = (what: string, p: Run, withStart = true) =>
    `  ${what}: ${withStart ? `first request ${p.firstRequestMs} ms, ` : ''}PSS ${p.memory.pssMiB.toFixed(0)} MiB (${p.memory.byProcess}), idle ${(100 * p.idleShare).toFixed(2)} % (${p.idleByProcess})`;
  return [
    `round ${index}:`,
    run('reference', r.reference),
    `  reference sliding a box: idle ${(100 * r.referenceSliding.idleShare).toFixed(2)} % (${r.referenceSliding.idleByProcess})`,
    run('reference sliding a box over a clear background, composited', r.referenceClear),
    run('launcher', r.program),
    `  launcher minimised: idle ${(100 * r.launcherMinimised.idleShare).toFixed(2)} % (${r.launcherMinimised.idleByProcess})`,
    run('reference on the game page', r.referencePage, false),
    run('game window', r.gameWindow, false),
    `  carousel slide: ${r.slide.frames} moves in ${r.slide.durationMs.toFixed(0)} ms, longest time without a move ${r.slide.longestGapMs.toFixed(1)} ms`,
    `  second launch ${r.secondLaunchMs.toFixed(1)} ms, libraries only ${r.librariesOnlyMs.toFixed(1)} ms`,
    `  serving ${r.serving.serveUs.toFixed(0)} µs, plain brotli ${r.serving.plainUs.toFixed(0)} µs (into warm buffers ${r.serving.warmUs.toFixed(0)} µs)`,
    `  threaded game, ms on ${THREAD_COUNTS.join(' / ')} threads: game window ${threadMs(r.threads.gameWindow)}, bare webview ${threadMs(r.threads.reference)}, Chromium ${threadMs(r.threads.chromium)}`,
  ].join('\n');
}

function figures(rounds: Round[]): Figure[] {
  const m = (values: number[], digits = 0) => median(values).toFixed(digits);
  const ref = rounds.map((r) => r.reference);
  const prog = rounds.map((r) => r.program);
  // The front end that the measured program's build folder built and embedded.
  const sizes = shippedSizes(join(dirname(PROGRAM), 'frontend'), PROGRAM);
  return [
    {
      name: `idle CPU, launcher with its carousel playing, ${IDLE_MS / 1000} s`,
      measure: 'CPU time ÷ wall time',
      values: prog.map((p) => p.idleShare),
      atMost: 0.03,
      digits: 3,
      context: `program ${m(prog.map((p) => 100 * p.idleShare), 2)} % of one core; reference (still page) ${m(ref.map((p) => 100 * p.idleShare), 2)} %`,
    },
    {
      name: 'idle CPU beside a bare webview sliding the same box',
      measure: 'program ÷ sliding reference',
      values: rounds.map((r) => r.program.idleShare / r.referenceSliding.idleShare),
      atMost: 1.3,
      digits: 2,
      context: `reference sliding a 330 × 192 box every 3000 ms (500 ms ease, not composited) ${m(rounds.map((r) => 100 * r.referenceSliding.idleShare), 2)} % of one core`,
    },
    {
      // The launcher is drawn composited over its clear margins (otherwise a toast leaves paint
      // there): this is the floor for that way of drawing.
      name: 'idle CPU beside a bare webview sliding the same box, drawn as the launcher is',
      measure: 'program ÷ clear composited sliding reference',
      values: rounds.map((r) => r.program.idleShare / r.referenceClear.idleShare),
      atMost: 1.3,
      digits: 2,
      context: `reference over a clear background, composited ${m(rounds.map((r) => 100 * r.referenceClear.idleShare), 2)} % of one core`,
    },
    {
      name: 'idle CPU, launcher minimised',
      measure: 'program ÷ reference (still page)',
      values: rounds.map((r) => r.launcherMinimised.idleShare / r.reference.idleShare),
      atMost: 1.5,
      digits: 2,
      context: `launcher minimised ${m(rounds.map((r) => 100 * r.launcherMinimised.idleShare), 2)} % of one core, reference (still page, shown) ${m(ref.map((p) => 100 * p.idleShare), 2)} %`,
    },
    {
      name: 'memory (PSS), launcher settled',
      measure: 'program ÷ reference',
      values: rounds.map((r) => r.program.memory.pssMiB / r.reference.memory.pssMiB),
      atMost: 1.1,
      digits: 2,
      context: `program ${m(prog.map((p) => p.memory.pssMiB))} MiB, reference ${m(ref.map((p) => p.memory.pssMiB))} MiB`,
    },
    {
      name: 'memory (PSS), launcher settled, beside a webview drawn as the launcher is',
      measure: 'program ÷ clear composited sliding reference',
      values: rounds.map((r) => r.program.memory.pssMiB / r.referenceClear.memory.pssMiB),
      atMost: 1.1,
      digits: 2,
      context: `program ${m(prog.map((p) => p.memory.pssMiB))} MiB, reference over a clear background, composited ${m(rounds.map((r) => r.referenceClear.memory.pssMiB))} MiB`,
    },
    {
      name: 'idle CPU, game window on the still stand-in game page',
      measure: 'program ÷ reference on that page',
      values: rounds.map((r) => r.gameWindow.idleShare / r.referencePage.idleShare),
      atMost: 1.15,
      digits: 2,
      context: `game window ${m(rounds.map((r) => 100 * r.gameWindow.idleShare), 2)} % of one core, bare webview showing the same page (1440 × 700, media allowed to start; the page plays nothing) ${m(rounds.map((r) => 100 * r.referencePage.idleShare), 2)} %`,
    },
    {
      name: 'memory (PSS), game window on the stand-in game page',
      measure: 'program ÷ reference on that page',
      values: rounds.map((r) => r.gameWindow.memory.pssMiB / r.referencePage.memory.pssMiB),
      atMost: 1.12,
      digits: 2,
      context: `game window ${m(rounds.map((r) => r.gameWindow.memory.pssMiB))} MiB, bare webview showing the same page ${m(rounds.map((r) => r.referencePage.memory.pssMiB))} MiB`,
    },
    {
      name: 'start to first request',
      measure: 'program ÷ reference',
      values: rounds.map((r) => r.program.firstRequestMs / r.reference.firstRequestMs),
      atMost: 1.15,
      digits: 2,
      context: `program ${m(prog.map((p) => p.firstRequestMs))} ms, reference ${m(ref.map((p) => p.firstRequestMs))} ms`,
    },
    {
      name: 'second launch: hand over and end',
      measure: 'program ÷ libraries only',
      values: rounds.map((r) => r.secondLaunchMs / r.librariesOnlyMs),
      atMost: 1.2,
      digits: 2,
      context: `second launch ${m(rounds.map((r) => r.secondLaunchMs), 1)} ms, libraries only ${m(rounds.map((r) => r.librariesOnlyMs), 1)} ms`,
    },
    {
      name: 'serving every embedded asset',
      measure: 'program ÷ plain brotli',
      values: rounds.map((r) => r.serving.ratio),
      atMost: 1.1,
      digits: 2,
      context: `serving ${m(rounds.map((r) => r.serving.serveUs))} µs, plain brotli into new buffers ${m(rounds.map((r) => r.serving.plainUs))} µs, into warm buffers ${m(rounds.map((r) => r.serving.warmUs))} µs, processor time per pass over all assets`,
    },
    {
      name: 'carousel: frames that moved the pictures during one 500 ms slide',
      measure: 'frames',
      values: rounds.map((r) => r.slide.frames),
      digits: 0,
      context: `slide from last still frame to first still frame ${m(rounds.map((r) => r.slide.durationMs))} ms (automation build)`,
    },
    {
      name: 'carousel: longest time without a move during the slide',
      measure: 'ms',
      values: rounds.map((r) => r.slide.longestGapMs),
      digits: 1,
    },
    ...threadFigures(rounds),
    ...sizes.map((s) => ({ name: `${s.what} size`, measure: 'bytes', values: [s.bytes], atMost: s.budget, digits: 0 })),
  ];
}

/** The threaded game: the game window against itself on one thread, against Chromium and against a bare webview. */
function threadFigures(rounds: Round[]): Figure[] {
  const m = (values: number[], digits = 0) => median(values).toFixed(digits);
  const game = rounds.map((r) => r.threads.gameWindow);
  const chromium = rounds.map((r) => r.threads.chromium);
  const bare = rounds.map((r) => r.threads.reference);
  const work = `${THREADS_WORK.rounds} rounds of the sum per run, median of ${THREADS_WORK.passes} runs per thread count`;
  return [
    {
      name: 'threaded game: speed-up from 1 to 2 threads in the game window',
      measure: '1-thread time ÷ 2-thread time',
      values: game.map((t) => speedUp(t, 2)),
      atLeast: 1.6,
      digits: 2,
      context: `game window ${m(game.map((t) => t[1]))} ms on 1 thread, ${m(game.map((t) => t[2]))} ms on 2, ${m(game.map((t) => t[4]))} ms on 4 (speed-up ${m(game.map((t) => speedUp(t, 4)), 2)}); ${work}`,
    },
    {
      name: 'threaded game: speed-up to 2 threads beside Chromium\'s',
      measure: 'game window\'s speed-up ÷ Chromium\'s',
      values: rounds.map((r) => speedUp(r.threads.gameWindow, 2) / speedUp(r.threads.chromium, 2)),
      atLeast: 0.9,
      digits: 2,
      context: `Chromium (headless) ${m(chromium.map((t) => t[1]))} ms on 1 thread, ${m(chromium.map((t) => t[2]))} ms on 2 (speed-up ${m(chromium.map((t) => speedUp(t, 2)), 2)}), ${m(chromium.map((t) => t[4]))} ms on 4 (speed-up ${m(chromium.map((t) => speedUp(t, 4)), 2)})`,
    },
    {
      // JavaScriptCore's WebAssembly against V8's: what the engine gives, nothing the program chooses.
      name: 'threaded game: 1-thread time beside Chromium',
      measure: 'game window ÷ Chromium',
      values: rounds.map((r) => r.threads.gameWindow[1] / r.threads.chromium[1]),
      digits: 2,
    },
    ...THREAD_COUNTS.map((threads) => ({
      name: `threaded game on ${threads} thread${threads === 1 ? '' : 's'} beside a bare webview`,
      measure: 'game window ÷ bare webview',
      values: rounds.map((r) => r.threads.gameWindow[threads] / r.threads.reference[threads]),
      atMost: 1.05,
      digits: 2,
      context: `game window ${m(game.map((t) => t[threads]))} ms, bare webview (JSC_useSharedArrayBuffer=1, 1440 × 700) ${m(bare.map((t) => t[threads]))} ms`,
    })),
  ];
}

async function main(): Promise<void> {
  for (const file of [PROGRAM, REFERENCE, LIBRARIES_ONLY, SERVING]) {
    if (!existsSync(file)) throw new Error(`${file} is missing: run bench/run.sh, which builds it`);
  }
  // In a network namespace of its own (isolated.sh) the simulator's ports are this run's alone: it
  // need not queue behind other suites for the machine-wide lock, nor hold it for the whole run.
  const ownLock = join(tmpdir(), `hxqd-bench-sim-${process.pid}.lock`);
  const sim = await startSimulator(process.env.HXQD_E2E_ISOLATED === '1' ? { lockFile: ownLock } : {});
  const rounds: Round[] = [];
  try {
    // The stand-in game page without its opening tone: a still page, as the idle figures need
    // (a running audio context renders all the time, in the reference as in the program).
    await sim.setGameSound(false);
    // One start of each first, not counted: the file cache then holds both as on a machine where
    // they have run before.
    await measureWarmUp(sim);
    for (let i = 1; i <= ROUNDS; i++) {
      const result = await round(sim, i);
      rounds.push(result);
      console.log(describe(result, i));
    }
  } finally {
    await sim.stop();
    rmSync(ownLock, { force: true });
  }
  const all = figures(rounds);
  console.log(`\n${ROUNDS} rounds, idle window ${IDLE_MS / 1000} s (game window ${GAME_IDLE_MS / 1000} s after ${GAME_SETTLE_MS / 1000} s), ${SECOND_LAUNCHES} second launches per round, threaded game ${THREADS_WORK.passes} passes of ${THREADS_WORK.rounds} rounds per engine\n`);
  console.log(table(all));
  console.log('');
  for (const f of all) if (f.context) console.log(`- ${f.name}: ${f.context}`);
}

async function measureWarmUp(sim: Simulator): Promise<void> {
  for (const start of [(p: Profile) => startReference(REFERENCE, p), (p: Profile) => startLauncher(PROGRAM, p, sim)]) {
    const profile = freshProfile();
    try {
      await stop((await start(profile)).child);
    } finally {
      await profile.remove();
    }
  }
}

if (options.soak !== undefined) {
  const minutes = Number(options.soak);
  // A tenth of a short try, three minutes of an hour's run: the pages' loading and first collections.
  await soak({ program: PROGRAM, reference: REFERENCE, minutes, warmUpMinutes: Math.min(3, minutes / 10), folder: join(repoRoot, 'test-artifacts') });
} else {
  await main();
}
