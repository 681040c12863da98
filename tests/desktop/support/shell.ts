// Starts the real shell (build/hxqd, or $HXQD_BINARY) directly, for desktop tests of windows,
// single instance and exit status. Reusable by any suite that needs the program without WebDriver.
//
// - Every start gets its own fresh profile (HOME and XDG folders) unless one is passed in.
// - All starts made through one InstanceScope share the scope's own runtime folder
//   ($XDG_RUNTIME_DIR, 0700), where the program keeps its single-instance lock and hand-over
//   listener: a test's second launch hands over to that test's first launch only, never to a copy
//   someone else is running on the shared machine.
// - They also share a private network namespace with only loopback up, so that the platform
//   hosts of the settings (fixed local ports) reach only what the test itself serves there.
// - X11 observations (windows, focus, geometry, minimize) are in tests/support/x11.ts; a
//   screenshot that shows transparency is `screenshot` below (xwd does not see the compositor).
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { repoRoot } from '../../../tools/settings.ts';
import { freshProfile, type Profile } from '../../support/program.ts';
import { sleep, waitFor } from '../../support/wait.ts';
import { clientGeometry, windowsOfProcess, windowTitle, type Geometry, type WindowId } from '../../support/x11.ts';

const exec = promisify(execFile);

export const SHELL_BINARY = resolve(process.env.HXQD_BINARY ?? join(repoRoot, 'build', 'hxqd'));
export const ARTIFACTS = join(repoRoot, 'test-artifacts', 'desktop');

export interface ExitStatus {
  code: number | null;
  signal: NodeJS.Signals | null;
}

/** One process of the shell. */
export interface ShellProcess {
  pid: number;
  child: ChildProcess;
  /** Resolves when the process has ended. */
  exited: Promise<ExitStatus>;
  /** Everything the process wrote to stdout and stderr so far. */
  output(): string;
  /** Ends the process (SIGTERM, then SIGKILL) unless it has ended already. */
  stop(): Promise<ExitStatus>;
}

function watchExit(child: ChildProcess): Promise<ExitStatus> {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) {
      done({ code: child.exitCode, signal: child.signalCode });
    } else {
      child.once('exit', (code, signal) => done({ code, signal }));
    }
  });
}

/** A runtime folder and a private network namespace that every shell started through it shares. */
export class InstanceScope {
  private readonly started: ShellProcess[] = [];

  private constructor(
    /** Keeps the network namespace alive; none where namespaces cannot be made (not root). */
    private readonly holder: ChildProcess | undefined,
    /** The scope's runtime folder (made by mkdtemp: 0700). */
    readonly runtimeDir: string,
  ) {}

  /** The single-instance lock file and the hand-over socket of the program in this scope. */
  get lockPath(): string {
    return join(this.runtimeDir, 'com.hxqd.app-sim');
  }
  get listenerPath(): string {
    return join(this.runtimeDir, 'com.hxqd.app-sic', 'com.hxqd.app-siw');
  }

  static async create(): Promise<InstanceScope> {
    const runtimeDir = mkdtempSync(join(tmpdir(), 'hxqd-runtime-'));
    // As tests/support/isolated.sh: without the privileges for a namespace, starts share the
    // machine's network (the runtime folder still keeps each scope's single instance apart).
    if (spawnSync('unshare', ['--net', 'true']).status !== 0) return new InstanceScope(undefined, runtimeDir);
    // The holder keeps the namespace alive; starts join it with nsenter (which execs the program,
    // so the pid we see is the program's own).
    const holder = spawn('unshare', ['--net', '--', 'sh', '-c', 'ip link set lo up && echo ready && exec sleep infinity'], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    await new Promise<void>((ready, fail) => {
      holder.stdout!.once('data', () => ready());
      holder.once('exit', (code) => fail(new Error(`could not create a network namespace (unshare exited ${code})`)));
    });
    return new InstanceScope(holder, runtimeDir);
  }

  /** Runs any command inside the namespace. */
  spawn(command: string, args: string[], env: NodeJS.ProcessEnv = process.env): ChildProcess {
    const [program, ...rest] = this.holder ? ['nsenter', `--net=/proc/${this.holder.pid}/ns/net`, '--', command, ...args] : [command, ...args];
    return spawn(program, rest, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  }

  /**
   * Starts the shell with a profile (fresh when none is given), optional arguments and optional
   * environment settings, in the scope's runtime folder unless `env` names another.
   */
  startShell(profile: Profile = freshProfile(), args: string[] = [], env: Record<string, string> = {}): ShellProcess {
    if (!existsSync(SHELL_BINARY)) throw new Error(`${SHELL_BINARY} is missing: build it with tools/build.sh`);
    return this.startProgramAt(SHELL_BINARY, profile, args, env);
  }

  /** As startShell, for a copy of the program somewhere else. */
  startProgramAt(binary: string, profile: Profile = freshProfile(), args: string[] = [], env: Record<string, string> = {}): ShellProcess {
    const child = this.spawn(binary, args, {
      ...process.env,
      ...profile.env,
      XDG_RUNTIME_DIR: this.runtimeDir,
      ...env,
    });
    let log = '';
    const keep = (chunk: Buffer) => {
      log = (log + chunk.toString()).slice(-16_000);
    };
    child.stdout!.on('data', keep);
    child.stderr!.on('data', keep);
    const exited = watchExit(child);
    const shell: ShellProcess = {
      pid: child.pid!,
      child,
      exited,
      output: () => log,
      stop: async () => {
        if (child.exitCode === null && child.signalCode === null) {
          child.kill('SIGTERM');
          const ended = await Promise.race([exited, sleep(5000).then(() => undefined)]);
          if (!ended) child.kill('SIGKILL');
        }
        return exited;
      },
    };
    this.started.push(shell);
    return shell;
  }

  /** Stops every shell started here, then the namespace, and removes the runtime folder. */
  async dispose(): Promise<void> {
    await Promise.all(this.started.map((shell) => shell.stop()));
    this.holder?.kill('SIGKILL');
    rmSync(this.runtimeDir, { recursive: true, force: true });
  }
}

/** Waits for a process to end and gives its status; fails after the timeout. */
/** The program's window whose inner size is exactly this. */
export function windowSized(shell: ShellProcess, width: number, height: number): Promise<{ id: WindowId; client: Geometry }> {
  return waitFor(
    `a ${width} x ${height} window`,
    async () => {
      for (const id of await windowsOfProcess(shell.pid)) {
        const client = await clientGeometry(id);
        if (client.width === width && client.height === height) return { id, client };
      }
      return undefined;
    },
    { timeoutMs: 30_000, intervalMs: 200 },
  );
}

export async function exitWithin(shell: ShellProcess, timeoutMs: number): Promise<ExitStatus> {
  const status = await Promise.race([shell.exited, sleep(timeoutMs).then(() => undefined)]);
  if (!status) throw new Error(`pid ${shell.pid} still runs after ${timeoutMs} ms\n${shell.output()}`);
  return status;
}

/** The first visible window of the process, optionally with a given title. */
export function waitForShellWindow(shell: ShellProcess, title?: string, timeoutMs = 20_000): Promise<WindowId> {
  return waitFor(
    `a window of pid ${shell.pid}${title ? ` titled "${title}"` : ''}`,
    async () => {
      for (const id of await windowsOfProcess(shell.pid)) {
        if (title === undefined || (await windowTitle(id)) === title) return id;
      }
      return undefined;
    },
    { timeoutMs, intervalMs: 100 },
  );
}

/** Every visible top-level window on the display with exactly this title. */
export async function windowsTitled(title: string): Promise<WindowId[]> {
  // xdotool also fails when a window vanishes while it searches: an empty answer is asked again.
  for (let attempt = 0; attempt < 3; attempt += 1) {
    try {
      const { stdout } = await exec('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
      const found = stdout.split('\n').filter(Boolean);
      if (found.length > 0) return found;
    } catch {
      // nothing matched, or the search failed
    }
    await sleep(200);
  }
  return [];
}

/** The whole screen as composited (transparency included) into test-artifacts/desktop/<name>.png. */
export async function screenshot(name: string): Promise<string> {
  mkdirSync(ARTIFACTS, { recursive: true });
  const path = join(ARTIFACTS, `${name}.png`);
  await exec('import', ['-window', 'root', path]);
  return path;
}

/** Colour of one screen pixel as "r,g,b" (from a fresh composited capture). */
export async function screenPixel(x: number, y: number): Promise<string> {
  const { stdout } = await exec('sh', [
    '-c',
    'import -window root png:- | convert png:- -format "%[fx:int(255*p{$0,$1}.r)],%[fx:int(255*p{$0,$1}.g)],%[fx:int(255*p{$0,$1}.b)]" info:',
    String(x),
    String(y),
  ]);
  return stdout.trim();
}
