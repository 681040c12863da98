// Hours of play in one run: memory that keeps growing shows only over a long time, so the soak
// keeps four sessions open side by side for MINUTES and reads each whole session's PSS (the
// program or the reference and every process under it) every 30 s:
//
//   - the game window (the program, signed in) on the stand-in game page drawing its WebGL scene,
//     which builds and deletes a level of textured meshes every few seconds (pages/game-scene.ts),
//     beside a bare webview (the reference's --page) on the same page;
//   - the launcher with its carousel playing, beside the bare webview sliding the same box over a
//     clear background, composited (--slide-clear), as the launcher is drawn.
//
// After the warm-up, the least-squares slope of each session's PSS in MiB per hour is set against
// its bare webview's. The samples, each process's share and the mappings of every process at the
// warm-up's end and at the end (what grew) go to test-artifacts/soak-<time>.json and .csv,
// rewritten at every sample, so that a run cut short still leaves what it measured; each
// process's whole smaps at those two times to test-artifacts/soak-<time>-smaps/.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { execFile } from 'node:child_process';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { startSimulator, type Simulator } from '../../tools/platform-sim/client.ts';
import { SCENE_PATH } from '../../tools/platform-sim/pages/game-scene.ts';
import { freshProfile, type Profile } from '../../tests/support/program.ts';
import { drivenRun } from './driven.ts';
import { mappingGrowth, pssByMapping, type MappingPss } from './mappings.ts';
import { cpuReadings, cpuSecondsByProcess, processTree, stop, type CpuReading } from './processes.ts';
import { afterWarmUp, slopePerHour, type Sample } from './slope.ts';
import { startGameWindow, startLauncher, startReference, startReferencePage, type Started } from './starts.ts';
import { table, type Figure } from './stats.ts';

const SAMPLE_MS = 30_000;
/** The goals: how much faster than its bare webview a session may grow, in MiB per hour. */
const GAME_GOAL_MIB_PER_HOUR = 10;
const LAUNCHER_GOAL_MIB_PER_HOUR = 5;

const exec = promisify(execFile);
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

export interface SoakOptions {
  program: string;
  reference: string;
  minutes: number;
  /** Samples before this are left out of the slopes (the pages' loading, first collections). */
  warmUpMinutes: number;
  /** Where the samples are written. */
  folder: string;
}

interface ProcessPss {
  pid: number;
  name: string;
  kib: number;
  /** Anonymous and shared-memory PSS alone: the part that other programs mapping the same libraries do not move. */
  ownKib: number;
}

interface SessionSample extends Sample {
  /** The session's anonymous and shared-memory PSS (see ProcessPss.ownKib), in MiB. */
  ownMib: number;
  processes: ProcessPss[];
}

interface SceneReport {
  instance: string;
  levels: number;
  frames: number;
  meshes: number;
  error?: string;
}

interface Session {
  name: string;
  started: Started;
  profile: Profile;
  /** Keep the profile (the signed-in one belongs to the run). */
  ownProfile: boolean;
  samples: SessionSample[];
  /** The scene's id on the game page this session shows. */
  scene?: string;
  endedAtMs?: number;
  cpuAtWarmUp?: Map<number, CpuReading>;
  cpuShare?: number;
  mappingsAtWarmUp?: Record<number, { name: string; mappings: MappingPss }>;
  mappingsAtEnd?: Record<number, { name: string; mappings: MappingPss }>;
}

function processesOf(root: number): ProcessPss[] {
  const found: ProcessPss[] = [];
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
      found.push({ pid, name: readFileSync(`/proc/${pid}/comm`, 'utf8').trim(), kib: field('Pss'), ownKib: field('Pss_Anon') + field('Pss_Shmem') });
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

/** Each process's PSS by mapping; the whole smaps is kept in `folder` too, for a closer look. */
function mappingsOf(root: number, folder: string, when: string): Record<number, { name: string; mappings: MappingPss }> {
  const all: Record<number, { name: string; mappings: MappingPss }> = {};
  mkdirSync(folder, { recursive: true });
  for (const pid of processTree(root)) {
    try {
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      const smaps = readFileSync(`/proc/${pid}/smaps`, 'utf8');
      writeFileSync(join(folder, `${when}-${pid}-${name.replace(/\W/g, '')}.smaps`), smaps);
      all[pid] = { name, mappings: pssByMapping(smaps) };
    } catch {
      // gone meanwhile
    }
  }
  return all;
}

const alive = (session: Session) => session.started.child.exitCode === null && session.started.child.signalCode === null;

async function sceneReports(sim: Simulator, since: number): Promise<SceneReport[]> {
  return (await sim.requests({ host: 'web', method: 'POST', path: SCENE_PATH, since })).map((r) => r.body as SceneReport);
}

/** Waits for the first report of a scene not among `known`: the one the program just started shows. */
async function newScene(sim: Simulator, since: number, known: Set<string>, what: string): Promise<string> {
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline) {
    const fresh = (await sceneReports(sim, since)).find((r) => !known.has(r.instance));
    if (fresh?.error) throw new Error(`the game scene in ${what} failed: ${fresh.error}`);
    if (fresh) return fresh.instance;
    await sleep(250);
  }
  throw new Error(`the game scene in ${what} did not report within 60 s`);
}

function write(options: SoakOptions, stamp: string, sessions: Session[], load: Sample[], warmUpMs: number): void {
  mkdirSync(options.folder, { recursive: true });
  const base = join(options.folder, `soak-${stamp}`);
  const json = {
    began: stamp,
    minutes: options.minutes,
    warmUpMinutes: options.warmUpMinutes,
    sampleSeconds: SAMPLE_MS / 1000,
    load,
    sessions: sessions.map((s) => ({
      name: s.name,
      endedAtMs: s.endedAtMs,
      cpuShare: s.cpuShare,
      slopeMiBPerHour: afterWarmUp(s.samples, warmUpMs).length >= 2 ? slopePerHour(afterWarmUp(s.samples, warmUpMs)) : null,
      samples: s.samples,
      mappingsAtWarmUp: s.mappingsAtWarmUp,
      mappingsAtEnd: s.mappingsAtEnd,
    })),
  };
  writeFileSync(`${base}.json`, JSON.stringify(json));
  const rows = [['seconds', 'load', ...sessions.map((s) => `${s.name} (MiB)`)].map((c) => JSON.stringify(c)).join(',')];
  sessions[0].samples.forEach((sample, i) => {
    rows.push([(sample.ms / 1000).toFixed(0), load[i]?.mib.toFixed(2) ?? '', ...sessions.map((s) => s.samples[i]?.mib.toFixed(1) ?? '')].join(','));
  });
  writeFileSync(`${base}.csv`, `${rows.join('\n')}\n`);
}

const mib = (kib: number) => (kib / 1024).toFixed(1);

/** What grew in each process of a session between the warm-up's end and the end. */
function describeGrowth(session: Session): string[] {
  const lines: string[] = [];
  for (const [pid, end] of Object.entries(session.mappingsAtEnd ?? {})) {
    const warm = session.mappingsAtWarmUp?.[Number(pid)];
    if (!warm) continue;
    const total = (m: MappingPss) => Object.values(m).reduce((sum, kib) => sum + kib, 0);
    const grown = total(end.mappings) - total(warm.mappings);
    if (Math.abs(grown) < 2048) continue;
    const top = mappingGrowth(warm.mappings, end.mappings, 5)
      .map((g) => `${g.mapping} ${mib(g.beforeKiB)} → ${mib(g.afterKiB)}`)
      .join('; ');
    lines.push(`  ${session.name}, ${end.name} (${pid}): ${mib(total(warm.mappings))} → ${mib(total(end.mappings))} MiB: ${top}`);
  }
  return lines;
}

export async function soak(options: SoakOptions): Promise<void> {
  // In a network namespace of its own (isolated.sh) the simulator's ports are this run's alone.
  const ownLock = join(tmpdir(), `hxqd-bench-sim-${process.pid}.lock`);
  const sim = await startSimulator(process.env.HXQD_E2E_ISOLATED === '1' ? { lockFile: ownLock } : {});
  try {
    await soakWith(sim, options);
  } finally {
    await sim.stop();
    rmSync(ownLock, { force: true });
  }
}

async function soakWith(sim: Simulator, options: SoakOptions): Promise<void> {
  const stamp = new Date().toISOString().replace(/[:.]/g, '-');
  const warmUpMs = options.warmUpMinutes * 60_000;
  const smapsFolder = join(options.folder, `soak-${stamp}-smaps`);
  await sim.setGameSound(false);
  await sim.setGameScene(true);
  const signedIn = freshProfile();
  const sessions: Session[] = [];
  try {
    const driven = await drivenRun(signedIn, sim);
    const known = new Set((await sceneReports(sim, 0)).map((r) => r.instance));
    const since = Math.max(0, ...(await sim.requests()).map((r) => r.seq));
    const open = async (name: string, start: (profile: Profile) => Promise<Started>, profile = freshProfile()) => {
      const session: Session = { name, started: await start(profile), profile, ownProfile: profile !== signedIn, samples: [] };
      sessions.push(session);
      return session;
    };
    const game = await open('game window', (p) => startGameWindow(options.program, p, sim), signedIn);
    game.scene = await newScene(sim, since, known, 'the game window');
    known.add(game.scene);
    const bare = await open('bare webview on the game page', (p) => startReferencePage(options.reference, p, sim, driven.gamePage));
    bare.scene = await newScene(sim, since, known, 'the bare webview');
    await open('launcher', (p) => startLauncher(options.program, p, sim));
    await open('bare webview sliding the box, clear and composited', (p) => startReference(options.reference, p, ['--slide-clear']));
    await exec('xdotool', ['mousemove', '0', '0']); // the carousel pauses under the pointer

    const began = Date.now();
    const end = began + options.minutes * 60_000;
    const load: Sample[] = [];
    for (let next = began; next <= end; next += SAMPLE_MS) {
      await sleep(Math.max(0, next - Date.now()));
      const ms = Date.now() - began;
      load.push({ ms, mib: loadavg()[0] });
      for (const session of sessions) {
        if (!alive(session)) {
          session.endedAtMs ??= ms;
          continue;
        }
        const processes = processesOf(session.started.child.pid!);
        const sum = (of: (p: ProcessPss) => number) => processes.reduce((total, p) => total + of(p), 0) / 1024;
        session.samples.push({ ms, mib: sum((p) => p.kib), ownMib: sum((p) => p.ownKib), processes });
        if (session.cpuAtWarmUp === undefined && ms >= warmUpMs) {
          session.cpuAtWarmUp = cpuReadings(session.started.child.pid!);
          session.mappingsAtWarmUp = mappingsOf(session.started.child.pid!, smapsFolder, 'warm');
        }
      }
      write(options, stamp, sessions, load, warmUpMs);
    }
    for (const session of sessions.filter(alive)) {
      const pid = session.started.child.pid!;
      session.mappingsAtEnd = mappingsOf(pid, smapsFolder, 'end');
      if (session.cpuAtWarmUp) {
        const seconds = cpuSecondsByProcess(session.cpuAtWarmUp, cpuReadings(pid)).reduce((sum, p) => sum + p.seconds, 0);
        session.cpuShare = seconds / ((Date.now() - began - warmUpMs) / 1000);
      }
    }
    write(options, stamp, sessions, load, warmUpMs);
    const scenes = await sceneReports(sim, since);
    report(options, sessions, load, warmUpMs, scenes, stamp);
  } finally {
    for (const session of sessions) {
      await stop(session.started.child);
      if (session.ownProfile) await session.profile.remove();
    }
    await signedIn.remove();
    await sim.setGameScene(false);
  }
}

function report(options: SoakOptions, sessions: Session[], load: Sample[], warmUpMs: number, scenes: SceneReport[], stamp: string): void {
  const [game, bare, launcher, clear] = sessions;
  const slope = (s: Session) => slopePerHour(afterWarmUp(s.samples, warmUpMs));
  const first = (s: Session) => afterWarmUp(s.samples, warmUpMs)[0]?.mib ?? NaN;
  const last = (s: Session) => s.samples.at(-1)?.mib ?? NaN;
  // Other WebKit programs on the machine move the file part of every PSS (their share of the
  // libraries' pages): the anonymous and shared-memory part alone is given beside it.
  const ownSlope = (s: Session) => slopePerHour(afterWarmUp(s.samples, warmUpMs).map((x) => ({ ms: x.ms, mib: x.ownMib })));
  const row = (s: Session): Figure => ({
    name: `${s.name}: PSS slope`,
    measure: 'MiB per hour',
    values: [slope(s)],
    digits: 1,
    context: `anonymous and shared memory alone ${ownSlope(s).toFixed(1)} MiB/h; ${first(s).toFixed(0)} MiB at the warm-up's end, ${last(s).toFixed(0)} MiB at the end${s.endedAtMs === undefined ? '' : `; ended after ${(s.endedAtMs / 60_000).toFixed(1)} min`}; ${s.cpuShare === undefined ? '' : `${(100 * s.cpuShare).toFixed(1)} % of one core`}`,
  });
  const lastScene = (s: Session) => scenes.filter((r) => r.instance === s.scene).at(-1);
  const figures: Figure[] = [
    row(game),
    row(bare),
    { name: 'game window beside the bare webview', measure: 'difference of slopes, MiB per hour', values: [slope(game) - slope(bare)], atMost: GAME_GOAL_MIB_PER_HOUR, digits: 1 },
    row(launcher),
    row(clear),
    { name: 'launcher beside the bare webview drawn as it is', measure: 'difference of slopes, MiB per hour', values: [slope(launcher) - slope(clear)], atMost: LAUNCHER_GOAL_MIB_PER_HOUR, digits: 1 },
  ];
  const loads = load.map((l) => l.mib);
  const ended = sessions.filter((s) => s.endedAtMs !== undefined);
  console.log(
    `\nsoak: ${options.minutes} min, PSS of each whole session every ${SAMPLE_MS / 1000} s, slopes over the samples after the first ${options.warmUpMinutes} min; load average ${Math.min(...loads).toFixed(1)} to ${Math.max(...loads).toFixed(1)} (mean ${(loads.reduce((a, b) => a + b, 0) / loads.length).toFixed(1)})\n`,
  );
  console.log(table(figures));
  console.log('');
  for (const f of figures) if (f.context) console.log(`- ${f.name}: ${f.context}`);
  for (const s of [game, bare]) {
    const scene = lastScene(s);
    console.log(`- ${s.name}: the scene built ${scene?.levels ?? 0} levels (${scene?.meshes ?? 0} meshes) and drew ${scene?.frames ?? 0} frames by its last report${scene?.error ? `; failed: ${scene.error}` : ''}`);
  }
  const growth = sessions.flatMap(describeGrowth);
  if (growth.length) console.log(`\nwhat grew by 2 MiB or more from the warm-up's end to the end (PSS by mapping):\n${growth.join('\n')}`);
  console.log(`\nsamples: ${join(options.folder, `soak-${stamp}`)}.json and .csv`);
  if (ended.length) throw new Error(`${ended.map((s) => s.name).join(', ')} ended during the soak`);
}
