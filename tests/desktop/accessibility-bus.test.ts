// A session whose accessibility bus is gone: the session bus (or AT_SPI_BUS_ADDRESS) names an
// accessibility bus whose socket folder has been deleted, as after a test or a session that removed
// its runtime folder. WebKit's sandbox cannot bind that folder for its D-Bus proxy and ends the
// program at its first web process; the program goes without accessibility instead, says so once
// on stderr, and the launcher comes up and draws its page. An abstract socket nobody listens on is
// turned off the same way (WebKit binds nothing for it, but every web process would warn).
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { freshProfile } from '../support/program.ts';
import { waitFor } from '../support/wait.ts';
import { requireDisplay } from '../support/x11.ts';
import { InstanceScope, screenPixel, waitForShellWindow } from './support/shell.ts';

const productName = loadSettings().productName;
const NOTICE = 'hxqd: the accessibility bus cannot be reached';

/** Processes whose environment holds this exact entry. */
function processesMarked(entry: string): number[] {
  const found: number[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (readFileSync(`/proc/${name}/environ`, 'latin1').split('\0').includes(entry)) found.push(Number(name));
    } catch {
      // ended meanwhile, or another user's
    }
  }
  return found;
}

/**
 * A session bus of its own whose accessibility bus (started on demand by the bus, its socket in
 * the session's runtime folder) loses its runtime folder. Started without a display, so that the
 * accessibility bus does not announce itself on the shared desktop's root window.
 */
class SessionWithDeletedAccessibilityBus {
  readonly busFolder = mkdtempSync(join(tmpdir(), 'hxqd-a11y-session-'));
  readonly runtimeFolder = mkdtempSync(join(tmpdir(), 'hxqd-a11y-runtime-'));
  readonly mark = `HXQD_A11Y_SESSION=${this.busFolder}`;
  private daemon?: ChildProcess;
  address = '';
  accessibilityAddress = '';

  async start(): Promise<void> {
    const config = join(this.busFolder, 'session.conf');
    writeFileSync(
      config,
      `<busconfig><type>session</type><listen>unix:dir=${this.busFolder}</listen><auth>EXTERNAL</auth>` +
        `<standard_session_servicedirs/><policy context="default"><allow send_destination="*" eavesdrop="true"/>` +
        `<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>`,
    );
    const env: NodeJS.ProcessEnv = { ...process.env, XDG_RUNTIME_DIR: this.runtimeFolder, HXQD_A11Y_SESSION: this.busFolder };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    this.daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    this.address = await new Promise<string>((done) => this.daemon!.stdout!.once('data', (chunk: Buffer) => done(chunk.toString().trim())));
    const call = spawnSync('gdbus', ['call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus', '--method', 'org.a11y.Bus.GetAddress'], {
      env: { ...env, DBUS_SESSION_BUS_ADDRESS: this.address },
      encoding: 'utf8',
    });
    this.accessibilityAddress = /'([^']+)'/.exec(call.stdout)?.[1] ?? '';
    rmSync(this.runtimeFolder, { recursive: true, force: true });
  }

  stop(): void {
    this.daemon?.kill();
    for (const pid of processesMarked(this.mark)) process.kill(pid, 'SIGTERM');
    rmSync(this.busFolder, { recursive: true, force: true });
  }
}

describe('a desktop session whose accessibility bus is gone', () => {
  const session = new SessionWithDeletedAccessibilityBus();
  beforeAll(async () => {
    requireDisplay();
    await session.start();
  });
  afterAll(() => session.stop());

  test('the session is what it should be: a live bus naming an accessibility bus socket in a deleted folder', () => {
    expect(session.address).toMatch(/^unix:path=/);
    expect(session.accessibilityAddress).toContain(`unix:path=${session.runtimeFolder}/`);
  });

  const deletedSocket = () => session.accessibilityAddress.replace(/^unix:path=([^,]*).*$/, '$1');
  // The program runs in a network namespace of its own (InstanceScope), where no abstract socket listens.
  const abstractName = `hxqd-no-accessibility-bus-${process.pid}`;
  const cases: { name: string; env: () => Record<string, string>; why: () => string }[] = [
    { name: 'the session bus names it', env: () => ({ DBUS_SESSION_BUS_ADDRESS: session.address }), why: () => `${deletedSocket()} does not exist` },
    { name: 'AT_SPI_BUS_ADDRESS names it', env: () => ({ AT_SPI_BUS_ADDRESS: session.accessibilityAddress }), why: () => `${deletedSocket()} does not exist` },
    {
      name: 'AT_SPI_BUS_ADDRESS names an abstract socket nobody listens on',
      env: () => ({ AT_SPI_BUS_ADDRESS: `unix:abstract=${abstractName}` }),
      why: () => `nothing answers at the abstract socket ${abstractName}`,
    },
  ];

  test.each(cases)('$name: the launcher comes up and draws its page, and stderr says accessibility is off', async ({ env, why }) => {
    const scope = await InstanceScope.create();
    const profile = freshProfile();
    // Test profiles turn GTK's bridge off themselves; here the program must find the fault on its own.
    delete profile.env.NO_AT_BRIDGE;
    try {
      const shell = scope.startShell(profile, [], env());
      const ended = shell.exited.then((status) => {
        throw new Error(`the program ended (${JSON.stringify(status)}) before its launcher showed\n${shell.output()}`);
      });
      ended.catch(() => undefined); // raced below; its end at clean-up is no failure
      await Promise.race([waitForShellWindow(shell, productName, 60_000), ended]);
      // Drawn only once a web process runs: the launcher's artwork covers the screen's centre.
      const desktop = await screenPixel(100, 100);
      await Promise.race([
        waitFor('the launcher page to be drawn', async () => (await screenPixel(960, 540)) !== desktop, { timeoutMs: 60_000, intervalMs: 500 }),
        ended,
      ]);
      expect(shell.child.exitCode, shell.output()).toBeNull();
      expect(shell.child.signalCode, shell.output()).toBeNull();
      const notices = shell.output().split('\n').filter((line) => line.startsWith(NOTICE));
      expect(notices, shell.output()).toEqual([`${NOTICE} (${why()}); accessibility is off for this run`]);
    } finally {
      await scope.dispose();
      await profile.remove();
    }
  }, 150_000);
});
