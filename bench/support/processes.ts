// What a running program costs the machine, read from /proc: its process tree (the program and
// WebKit's web and network processes with their sandbox helpers), their proportional memory and
// the processor time they have used.
import { readFileSync, readdirSync } from 'node:fs';
import { spawn, type ChildProcess } from 'node:child_process';

/** Clock ticks per second of /proc/<pid>/stat's times (USER_HZ; 100 on Linux). */
const TICKS_PER_SECOND = 100;

interface Stat {
  parent: number;
  /** User and system time, in clock ticks. */
  ticks: number;
}

function statOf(pid: number | string): Stat | undefined {
  try {
    // The command name may hold spaces and brackets: the fields after it follow its last ')'.
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) };
  } catch {
    return undefined; // gone meanwhile
  }
}

/** The process and every process under it. */
export function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = statOf(entry);
    if (stat) children.set(stat.parent, [...(children.get(stat.parent) ?? []), Number(entry)]);
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) ?? []));
  return tree;
}

export interface Memory {
  pssMiB: number;
  rssMiB: number;
  /** Each process's proportional share, for the log. */
  byProcess: string;
}

/** Proportional and (summed) resident set sizes of the processes. */
export function memoryOf(pids: number[]): Memory {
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
      if (pss >= 1024) shares.push(`${name} ${(pss / 1024).toFixed(0)}`);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return { pssMiB: pssKiB / 1024, rssMiB: rssKiB / 1024, byProcess: shares.join(', ') };
}

/**
 * One reading of a process's processor time (user and system): in clock ticks from its stat,
 * which count every thread it has had, and in nanoseconds per thread still running, which are
 * exact. An idle webview uses a few ticks in a whole idle window, so the exact count is what
 * tells two idle programs apart.
 */
export interface CpuReading {
  name: string;
  ticks: number;
  /** Nanoseconds on the processor so far, per thread id. */
  threadNs: Map<number, number>;
}

function threadTimes(pid: number): Map<number, number> {
  const times = new Map<number, number>();
  try {
    for (const tid of readdirSync(`/proc/${pid}/task`)) {
      try {
        times.set(Number(tid), Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]));
      } catch {
        // the thread ended meanwhile
      }
    }
  } catch {
    // the process ended meanwhile
  }
  return times;
}

/** Processor time used so far by every process of the tree under `root`. */
export function cpuReadings(root: number): Map<number, CpuReading> {
  const readings = new Map<number, CpuReading>();
  for (const pid of processTree(root)) {
    const stat = statOf(pid);
    if (!stat) continue;
    let name = '?';
    try {
      name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    } catch {
      // gone meanwhile
    }
    readings.set(pid, { name, ticks: stat.ticks, threadNs: threadTimes(pid) });
  }
  return readings;
}

/**
 * Processor seconds one process used between two readings (absent before: it started since).
 * The threads' exact times, unless the ticks tell more than their rounding allows: then a thread
 * ended in between, with time of its own, and the ticks are the better count.
 */
export function processSeconds(before: CpuReading | undefined, after: CpuReading): number {
  const tickSeconds = (after.ticks - (before?.ticks ?? 0)) / TICKS_PER_SECOND;
  let ns = 0;
  for (const [tid, now] of after.threadNs) ns += now - (before?.threadNs.get(tid) ?? 0);
  const exactSeconds = ns / 1e9;
  return tickSeconds - exactSeconds > 1.1 / TICKS_PER_SECOND ? tickSeconds : exactSeconds;
}

export interface ProcessShare {
  pid: number;
  name: string;
  seconds: number;
}

/** Processor seconds each process of the tree used between two readings, in process id order. */
export function cpuSecondsByProcess(before: Map<number, CpuReading>, after: Map<number, CpuReading>): ProcessShare[] {
  return [...after]
    .sort(([a], [b]) => a - b)
    .map(([pid, reading]) => ({ pid, name: reading.name, seconds: processSeconds(before.get(pid), reading) }));
}

export function ended(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => child.once('exit', () => done()));
}

/** Ends a started program (SIGTERM, then SIGKILL after a while) and waits for it. */
export async function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await ended(child);
  clearTimeout(timer);
}

/**
 * Runs a program to its end and returns its wall time in milliseconds and its exit status; one
 * still running after `timeoutMs` is killed and counts as a failure.
 */
export async function timedRun(program: string, env: NodeJS.ProcessEnv, timeoutMs = 20_000): Promise<{ ms: number; status: number | null }> {
  const started = process.hrtime.bigint();
  const child = spawn(program, [], { env, stdio: 'ignore' });
  const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
  const status = await new Promise<number | null>((done) => child.once('exit', (code) => done(code)));
  clearTimeout(timer);
  return { ms: Number(process.hrtime.bigint() - started) / 1e6, status };
}
