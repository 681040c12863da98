// Runs the real program built for automation: WebKit's own driver (WebKitWebDriver) starts it for
// a WebDriver session, in a profile (HOME and XDG folders) of the journey's choosing. Second
// launches are started directly, as a player double-clicking the program again would.
import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { repoRoot } from '../../tools/settings.ts';
import { Session } from './webdriver.ts';
import { sleep, waitFor } from './wait.ts';

/** The executable under test: the automation build unless HXQD_E2E_PROGRAM names another. */
export const PROGRAM = resolve(process.env.HXQD_E2E_PROGRAM ?? join(repoRoot, 'build-automation', 'hxqd'));
const WRAPPER = resolve(import.meta.dirname, 'run-program.sh');
const DRIVER = process.env.HXQD_E2E_DRIVER ?? 'WebKitWebDriver';

/**
 * A player's profile: home and XDG folders, which hold the webview's local storage and cookies,
 * and a runtime folder of its own ($XDG_RUNTIME_DIR), which holds the single-instance lock: a
 * profile's launches hand over to each other only, never to a copy of the program that someone
 * else runs on the machine.
 */
export interface Profile {
  root: string;
  /** Where the program keeps its per-user data ($XDG_DATA_HOME/com.hxqd.app). */
  dataHome: string;
  /** The profile's runtime folder (0700), where the single-instance lock and listener live. */
  runtimeDir: string;
  env: Record<string, string>;
  /** Addresses handed to the system browser so far (a recording stand-in is the default one). */
  openedInBrowser(): string[];
  /** The file mask (umask, "0022") the stand-in browser was started with, once per address. */
  browserFileMasks(): string[];
  remove(): Promise<void>;
}

/**
 * Makes a recording script the default handler of web addresses in the profile, so that pages the
 * program opens "in the system browser" are written down instead of starting a real browser, each
 * with the file mask the browser got (what it would save its downloads with).
 */
function installBrowserStandIn(dataHome: string, configHome: string, log: string, maskLog: string): void {
  const script = join(dataHome, 'record-url.sh');
  writeFileSync(script, `#!/bin/sh\numask >> '${maskLog}'\nprintf '%s\\n' "$1" >> '${log}'\n`, { mode: 0o755 });
  mkdirSync(join(dataHome, 'applications'), { recursive: true });
  writeFileSync(
    join(dataHome, 'applications', 'hxqd-test-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Recording browser',
      `Exec=${script} %u`,
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;',
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  writeFileSync(
    join(configHome, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=hxqd-test-browser.desktop\nx-scheme-handler/https=hxqd-test-browser.desktop\n',
  );
}

export function freshProfile(): Profile {
  const root = mkdtempSync(join(tmpdir(), 'hxqd-e2e-profile-'));
  const folder = (name: string) => {
    const path = join(root, name);
    mkdirSync(path, { recursive: true });
    return path;
  };
  const dataHome = folder('data');
  const configHome = folder('config');
  // A runtime folder must be closed to others, or the program will not keep its lock there.
  const runtimeDir = folder('runtime');
  chmodSync(runtimeDir, 0o700);
  const browserLog = join(root, 'opened-in-browser.txt');
  const browserMaskLog = join(root, 'browser-file-masks.txt');
  installBrowserStandIn(dataHome, configHome, browserLog, browserMaskLog);
  const lines = (file: string) => (existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : []);
  return {
    root,
    dataHome,
    runtimeDir,
    openedInBrowser: () => lines(browserLog),
    browserFileMasks: () => lines(browserMaskLog),
    env: {
      HOME: folder('home'),
      XDG_DATA_HOME: dataHome,
      XDG_CACHE_HOME: folder('cache'),
      XDG_CONFIG_HOME: configHome,
      XDG_RUNTIME_DIR: runtimeDir,
      // No accessibility bus to look for on a test desktop, no shader cache to write.
      NO_AT_BRIDGE: '1',
      MESA_SHADER_CACHE_DISABLE: 'true',
    },
    // WebKit's helper processes may still be writing their caches for a moment after the program.
    remove: async () => {
      await rm(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 250 }).catch((error: Error) =>
        console.warn(`profile ${root} left behind: ${error.message}`),
      );
    },
  };
}

function programEnv(profile: Profile, extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  return { ...process.env, ...profile.env, ...extra };
}

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => done(port));
    });
  });
}

function processAlive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function exited(child: ChildProcess): Promise<number | null> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((done) => child.once('exit', (code) => done(code)));
}

/** One start of the program under a WebDriver session. */
export interface ProgramRun {
  session: Session;
  /** Process id of the program itself (not of the driver or the wrapper). */
  pid: number;
  /** The program's exit status once it has ended, else undefined. */
  exitStatus(): number | undefined;
  /** Waits for the program to end by itself and returns its status. */
  waitForExit(timeoutMs?: number): Promise<number>;
  /** The driver's own output, for failure reports. */
  driverLog(): string;
  /** Ends the session, then whatever of the program and the driver is still running. */
  stop(): Promise<void>;
}

export async function startProgram(profile: Profile): Promise<ProgramRun> {
  if (!existsSync(PROGRAM)) {
    throw new Error(`${PROGRAM} is missing: build it with BUILD_DIR=build-automation tools/build.sh -DHXQD_AUTOMATION=ON`);
  }
  const runDir = mkdtempSync(join(profile.root, 'run-'));
  const port = await freePort();
  const driver = spawn(DRIVER, [`--port=${port}`, '--host=local'], {
    env: programEnv(profile, { HXQD_E2E_PROGRAM: PROGRAM, HXQD_E2E_RUN_DIR: runDir }),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  const keep = (chunk: Buffer) => {
    log = (log + chunk.toString()).slice(-8000);
  };
  driver.stdout!.on('data', keep);
  driver.stderr!.on('data', keep);
  const driverUrl = `http://127.0.0.1:${port}`;

  const stopDriver = async () => {
    if (driver.exitCode === null && driver.signalCode === null) driver.kill('SIGTERM');
    await Promise.race([exited(driver), sleep(3000)]);
    if (driver.exitCode === null && driver.signalCode === null) driver.kill('SIGKILL');
  };

  let session: Session;
  try {
    await waitFor('WebKitWebDriver to answer', async () => (await fetch(`${driverUrl}/status`)).ok, { timeoutMs: 10_000 });
    session = await Session.create(driverUrl, {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: WRAPPER, args: [] } },
    });
  } catch (error) {
    await stopDriver();
    throw new Error(`the program did not start under WebKitWebDriver: ${(error as Error).message}\n${log}`, { cause: error });
  }

  const pid = await waitFor('the program to record its process id', () => {
    const text = existsSync(join(runDir, 'pid')) ? readFileSync(join(runDir, 'pid'), 'utf8').trim() : '';
    return text ? Number(text) : undefined;
  });

  const exitStatus = () => {
    const file = join(runDir, 'status');
    return existsSync(file) ? Number(readFileSync(file, 'utf8').trim()) : undefined;
  };

  return {
    session,
    pid,
    exitStatus,
    waitForExit: (timeoutMs = 10_000) => waitFor('the program to end', exitStatus, { timeoutMs, intervalMs: 50 }),
    driverLog: () => log,
    stop: async () => {
      await session.delete().catch(() => {});
      if (exitStatus() === undefined && processAlive(pid)) {
        process.kill(pid, 'SIGTERM');
        await waitFor('the program to end after SIGTERM', () => !processAlive(pid), { timeoutMs: 5000 }).catch(() => {
          if (processAlive(pid)) process.kill(pid, 'SIGKILL');
        });
      }
      await stopDriver();
    },
  };
}

export interface LaunchResult {
  status: number | null;
  durationMs: number;
  output: string;
}

/** Starts the program once more, without a driver, and waits for that launch to end. */
export async function launchAgain(profile: Profile, args: string[] = [], timeoutMs = 20_000): Promise<LaunchResult> {
  const started = Date.now();
  const child = spawn(PROGRAM, args, { env: programEnv(profile), stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout!.on('data', (c: Buffer) => (output += c.toString()));
  child.stderr!.on('data', (c: Buffer) => (output += c.toString()));
  const status = await Promise.race([exited(child), sleep(timeoutMs).then(() => 'timeout' as const)]);
  if (status === 'timeout') {
    child.kill('SIGKILL');
    throw new Error(`the second launch was still running after ${timeoutMs} ms (a second instance?)\n${output}`);
  }
  return { status, durationMs: Date.now() - started, output };
}
