// Test client of the local platform simulator. Starts it in its own process behind
// `flock /tmp/hxqd-sim-<offset>.lock`, so suites that need the same fixed ports wait for each
// other instead of colliding, and wraps the control port.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { loadSettings, repoRoot, settingsPath } from '../settings';
import { resolveEndpoints, type ServiceEndpoints } from './ports';
import type { RecordedRequest } from './state/recorder';
import type { FaultRule } from './state/faults';
import { TOKEN_HEADER } from './control/control-server';

export type { RecordedRequest, FaultRule };

export interface StartSimulatorOptions {
  /** Page origins (besides hxqd://localhost) that may call the services with credentials. */
  allowOrigins?: string[];
  /** Shifts every port; give each suite of your own a distinct offset. */
  portOffset?: number;
  /** Where the account database lives; a fresh temporary folder (removed on stop) by default. */
  dataDir?: string;
  /** How long to wait for the lock and the ready line. */
  readyTimeoutMs?: number;
  /** Settings file; the one of the build (HXQD_SETTINGS or settings/local.json) by default. */
  settingsFile?: string;
  /**
   * The lock that keeps simulators on the same ports apart; by default one per port offset,
   * shared machine-wide. A caller in a network namespace of its own may pass a lock of its own.
   */
  lockFile?: string;
}

export interface Simulator {
  /** Origins of the services: web, picture, ad, account, portal, activity, app, provider. */
  urls: Record<keyof ServiceEndpoints, string>;
  controlUrl: string;
  dataDir: string;
  reset(options?: { wipeAccounts?: boolean }): Promise<void>;
  fail(rule: FaultRule): Promise<void>;
  /** Closes a service's port: connections are refused until the next reset. */
  closePort(host: FaultRule['host']): Promise<void>;
  setLandedReply(data: unknown): Promise<void>;
  markRisky(username: string): Promise<void>;
  /** Turns the portal's login page hostile: it rewrites its own address to a way back to `target` and keeps trying to go there. */
  hijackPortal(target: string): Promise<void>;
  createAccount(username: string, password: string): Promise<{ user_id: string; username: string }>;
  /** Whether the stand-in game page plays its opening sound (until the next reset); without it, it is a still page. */
  setGameSound(on: boolean): Promise<void>;
  /** Whether the game page and its files are served cross-origin isolated (COOP and COEP), until the next reset. */
  setGameIsolation(on: boolean): Promise<void>;
  /** A check the game page runs as it loads and reports to REPORT_PATH, until the next reset (null: none). */
  setGameReport(script: string | null): Promise<void>;
  /** Whether the game page draws its WebGL scene, a new level every few seconds (pages/game-scene.ts), until the next reset. */
  setGameScene(on: boolean): Promise<void>;
  /** Recorded requests, oldest first; `since` keeps only those after that sequence number. */
  requests(filter?: { host?: string; method?: string; path?: string; since?: number }): Promise<RecordedRequest[]>;
  stop(): Promise<void>;
}

const MAIN = resolve(import.meta.dirname, 'main.ts');
const live = new Set<ChildProcess>();

/** Kills a started simulator's whole process group (flock and the server under it). */
function killGroup(child: ChildProcess): void {
  if (child.pid === undefined || child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    // already gone
  }
}

process.once('exit', () => {
  for (const child of live) killGroup(child);
});

/**
 * Waits until flock and the server under it are both gone: 'close' comes only once every holder
 * of the output pipes (the server too) has ended, so the ports are free when this resolves.
 */
function waitForClose(child: ChildProcess, closed: Promise<void>, timeoutMs: number): Promise<void> {
  return new Promise((done) => {
    const timer = setTimeout(() => {
      if (child.pid !== undefined) {
        try {
          process.kill(-child.pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
      done();
    }, timeoutMs);
    void closed.then(() => {
      clearTimeout(timer);
      done();
    });
  });
}

function waitForReady(child: ChildProcess, timeoutMs: number, stderrTail: () => string): Promise<{ controlUrl: string; token: string }> {
  return new Promise((resolveReady, reject) => {
    const lines = createInterface({ input: child.stdout! });
    const timer = setTimeout(() => finish(new Error(`platform-sim not ready within ${timeoutMs} ms\n${stderrTail()}`)), timeoutMs);
    const onExit = (code: number | null) => finish(new Error(`platform-sim exited (${code}) before it was ready\n${stderrTail()}`));
    function finish(error: Error | undefined, value?: { controlUrl: string; token: string }) {
      clearTimeout(timer);
      child.off('exit', onExit);
      lines.close();
      if (error) reject(error);
      else resolveReady(value!);
    }
    child.once('exit', onExit);
    lines.on('line', (line) => {
      const match = /^platform-sim ready (\S+) (\S+)$/.exec(line.trim());
      if (match) finish(undefined, { controlUrl: match[1], token: match[2] });
    });
  });
}

export async function startSimulator(options: StartSimulatorOptions = {}): Promise<Simulator> {
  const portOffset = options.portOffset ?? 0;
  const settingsFile = options.settingsFile ?? settingsPath();
  const ownDataDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), 'hxqd-sim-data-'));
  const args = [
    options.lockFile ?? `/tmp/hxqd-sim-${portOffset}.lock`,
    process.execPath,
    '--import',
    'tsx',
    MAIN,
    '--settings',
    settingsFile,
    '--data',
    dataDir,
    '--port-offset',
    String(portOffset),
    ...(options.allowOrigins ?? []).flatMap((o) => ['--allow-origin', o]),
  ];
  // Its own process group, so that stopping reaches the server under flock too.
  const child = spawn('flock', args, { cwd: repoRoot, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  live.add(child);
  const closed = new Promise<void>((resolveClosed) => child.once('close', () => resolveClosed()));
  void closed.then(() => live.delete(child));
  let stderr = '';
  child.stderr!.on('data', (chunk: Buffer) => {
    stderr = (stderr + chunk.toString()).slice(-4000);
  });

  const stop = async () => {
    killGroup(child);
    await waitForClose(child, closed, 5000);
    if (ownDataDir) rmSync(dataDir, { recursive: true, force: true });
  };

  let ready: { controlUrl: string; token: string };
  try {
    ready = await waitForReady(child, options.readyTimeoutMs ?? 120_000, () => stderr);
  } catch (e) {
    await stop();
    throw e;
  }
  child.stdout!.resume();

  const endpoints = resolveEndpoints(loadSettings(settingsFile), portOffset);
  const urls = Object.fromEntries(Object.entries(endpoints).map(([role, e]) => [role, e.origin])) as Simulator['urls'];

  const call = async (method: string, path: string, body?: unknown): Promise<unknown> => {
    const res = await fetch(ready.controlUrl + path, {
      method,
      headers: { [TOKEN_HEADER]: ready.token, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`platform-sim control ${method} ${path}: ${res.status} ${text}`);
    return JSON.parse(text);
  };

  let stopping: Promise<void> | undefined;
  return {
    urls,
    controlUrl: ready.controlUrl,
    dataDir,
    reset: async (o = {}) => void (await call('POST', '/reset', { wipeAccounts: o.wipeAccounts === true })),
    fail: async (rule) => void (await call('POST', '/fail', rule)),
    closePort: async (host) => void (await call('POST', '/close', { host })),
    setLandedReply: async (data) => void (await call('POST', '/landed-reply', { data })),
    markRisky: async (username) => void (await call('POST', '/risky', { username })),
    hijackPortal: async (target) => void (await call('POST', '/portal-hijack', { target })),
    createAccount: async (username, password) => (await call('POST', '/accounts', { username, password })) as { user_id: string; username: string },
    setGameSound: async (on) => void (await call('POST', '/game-sound', { on })),
    setGameIsolation: async (on) => void (await call('POST', '/game-isolation', { on })),
    setGameReport: async (script) => void (await call('POST', '/game-report', { script })),
    setGameScene: async (on) => void (await call('POST', '/game-scene', { on })),
    requests: async (filter = {}) =>
      ((await call('GET', `/requests?since=${filter.since ?? 0}`)) as RecordedRequest[]).filter(
        (r) =>
          (filter.host === undefined || r.host === filter.host) &&
          (filter.method === undefined || r.method === filter.method.toUpperCase()) &&
          (filter.path === undefined || r.path === filter.path),
      ),
    stop: () => (stopping ??= stop()),
  };
}
