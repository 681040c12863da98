// Start-up benchmark: how long the program takes from its start to the launcher page asking the
// platform for its content, and how much memory the program and WebKit's processes hold once the
// launcher has settled. Each run starts the program in a fresh profile against the local platform
// simulator, as a first start on a player's machine.
//
//   tools/with-desktop.sh tests/e2e/isolated.sh npx tsx bench/startup.ts [runs] [program]
//
// Needs a display (isolated.sh gives it a network namespace, so that the simulator's fixed ports
// are its own; each run's fresh profile has its own runtime folder, so the single-instance lock is
// its own too). Prints the median and range of each figure and exits non-zero when a median is
// over its budget.
import { spawn, type ChildProcess } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startSimulator, type Simulator } from '../tools/platform-sim/client.ts';
import { repoRoot } from '../tools/settings.ts';
import { freshProfile } from '../tests/e2e/support/program.ts';

const RUNS = Number(process.argv[2] ?? 7);
const PROGRAM = resolve(process.argv[3] ?? join(repoRoot, 'build', 'hxqd'));
/** Time the launcher is left to finish drawing and fetching before its memory is read. */
const SETTLE_MS = 3000;

// Budgets. A bare WebKitGTK window loading one still page took 349 ms to load and held 243 MiB
// (proportional) on the same kind of machine. The launcher's motion puts its page into composited
// mode, whose GL (software under Xvfb) adds about 95 MiB to the web process: measured here, the
// launcher takes about 480 ms to its first request and holds about 330 MiB, 510 MiB summed resident.
const BUDGETS = { firstRequestMs: 1000, pssMiB: 360, rssMiB: 560 };

interface Sample {
  firstRequestMs: number;
  pssMiB: number;
  rssMiB: number;
  /** Proportional set size of each process, in MiB. */
  byProcess: string;
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** The program and every process under it (WebKit's web and network processes, their sandboxes). */
function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The command name may hold spaces and brackets: the parent id comes after its last ')'.
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) ?? []));
  return tree;
}

/** Sum of resident and proportional set sizes of the processes, in MiB, and each one's share. */
function memoryOf(pids: number[]): { pssMiB: number; rssMiB: number; byProcess: string } {
  let pssKiB = 0;
  let rssKiB = 0;
  const shares: string[] = [];
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const pss = Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      pssKiB += pss;
      rssKiB += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      shares.push(`${name} ${(pss / 1024).toFixed(0)}`);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return { pssMiB: pssKiB / 1024, rssMiB: rssKiB / 1024, byProcess: shares.join(', ') };
}

function ended(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => child.once('exit', () => done()));
}

async function firstRequestAfter(sim: Simulator, since: number, timeoutMs: number): Promise<Date> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const [first] = await sim.requests({ since });
    if (first) return new Date(first.time);
    await sleep(10);
  }
  throw new Error(`the launcher sent no request within ${timeoutMs} ms`);
}

async function measureOnce(sim: Simulator): Promise<Sample> {
  const profile = freshProfile();
  const since = Math.max(0, ...(await sim.requests()).map((r) => r.seq));
  const started = new Date();
  const program = spawn(PROGRAM, [], { env: { ...process.env, ...profile.env }, stdio: 'ignore' });
  try {
    const firstRequest = await firstRequestAfter(sim, since, 20_000);
    await sleep(SETTLE_MS);
    const pids = processTree(program.pid!);
    return { firstRequestMs: firstRequest.getTime() - started.getTime(), ...memoryOf(pids) };
  } finally {
    program.kill('SIGTERM');
    await ended(program);
    await profile.remove();
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function main() {
  const sim = await startSimulator();
  const samples: Sample[] = [];
  try {
    // One start first to warm the file cache, as on a machine where the program has run before.
    await measureOnce(sim);
    for (let run = 1; run <= RUNS; run++) {
      const sample = await measureOnce(sim);
      samples.push(sample);
      console.log(
        `run ${run}: first request ${sample.firstRequestMs} ms, PSS ${sample.pssMiB.toFixed(0)} MiB, ` +
          `RSS ${sample.rssMiB.toFixed(0)} MiB (PSS by process: ${sample.byProcess})`,
      );
    }
  } finally {
    await sim.stop();
  }
  let over = false;
  for (const [key, unit, what] of [
    ['firstRequestMs', 'ms', 'start to first launcher request'],
    ['pssMiB', 'MiB', 'proportional set size'],
    ['rssMiB', 'MiB', 'resident set size (summed)'],
  ] as const) {
    const values = samples.map((s) => s[key]);
    const middle = median(values);
    const budget = BUDGETS[key];
    over ||= middle > budget;
    console.log(
      `${what.padEnd(34)} median ${middle.toFixed(0).padStart(5)} ${unit} ` +
        `(${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})  budget ${budget} ${unit}  ${middle <= budget ? 'ok' : 'OVER'}`,
    );
  }
  process.exit(over ? 1 : 0);
}

await main();
