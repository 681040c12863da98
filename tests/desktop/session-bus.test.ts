// A private desktop (tools/with-desktop.sh) behaves the same whatever session the caller's
// environment names: a dead session bus, another live session bus whose accessibility bus has its
// socket in a folder deleted since, or none at all (where a session bus would be started for the
// display on demand). In each, two starts of the program one after the other both draw their
// launcher page, and nothing the desktop started is left running once it has ended.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { repoRoot } from '../../tools/settings.ts';
import { requireDisplay } from '../support/x11.ts';

const WITH_DESKTOP = join(repoRoot, 'tools', 'with-desktop.sh');
const TWO_LAUNCHES = join(repoRoot, 'tests', 'desktop', 'support', 'two-launches.ts');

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

/** A live session bus of its own (not the desktop's), whose accessibility bus socket is then deleted. */
class ForeignSession {
  readonly busFolder = mkdtempSync(join(tmpdir(), 'hxqd-foreign-bus-'));
  readonly runtimeFolder = mkdtempSync(join(tmpdir(), 'hxqd-foreign-runtime-'));
  readonly mark = `HXQD_FOREIGN_SESSION=${this.busFolder}`;
  private daemon?: ChildProcess;
  address = '';
  accessibilityAddress = '';

  async start(): Promise<void> {
    const config = join(this.busFolder, 'session.conf');
    writeFileSync(
      config,
      `<busconfig><type>session</type><listen>unix:dir=${this.busFolder}</listen><auth>EXTERNAL</auth>` +
        `<standard_session_servicedirs/><policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>`,
    );
    const env = { ...process.env, XDG_RUNTIME_DIR: this.runtimeFolder, HXQD_FOREIGN_SESSION: this.busFolder };
    this.daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    this.address = await new Promise<string>((done) => this.daemon!.stdout!.once('data', (chunk: Buffer) => done(chunk.toString().trim())));
    const call = spawnSync('gdbus', ['call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus', '--method', 'org.a11y.Bus.GetAddress'], {
      env: { ...env, DBUS_SESSION_BUS_ADDRESS: this.address },
      encoding: 'utf8',
    });
    this.accessibilityAddress = /'([^']+)'/.exec(call.stdout)?.[1] ?? '';
    // The folder of its accessibility bus's socket goes, as a test's profile does.
    rmSync(this.runtimeFolder, { recursive: true, force: true });
  }

  stop(): void {
    this.daemon?.kill();
    for (const pid of processesMarked(this.mark)) process.kill(pid, 'SIGTERM');
    rmSync(this.busFolder, { recursive: true, force: true });
  }
}

interface Outcome {
  display?: string;
  launches: { drawn: boolean; output: string }[];
}

function onPrivateDesktop(env: NodeJS.ProcessEnv, mark: string): Promise<{ outcome?: Outcome; log: string }> {
  return new Promise((done) => {
    const child = spawn(WITH_DESKTOP, ['npx', 'tsx', TWO_LAUNCHES], { cwd: repoRoot, env: { ...env, HXQD_CHECK_MARK: mark }, stdio: ['ignore', 'pipe', 'pipe'] });
    let log = '';
    child.stdout.on('data', (chunk: Buffer) => (log += chunk.toString()));
    child.stderr.on('data', (chunk: Buffer) => (log += chunk.toString()));
    child.once('exit', () => {
      const line = log.split('\n').find((text) => text.startsWith('{"display"'));
      done({ outcome: line ? (JSON.parse(line) as Outcome) : undefined, log: log.slice(-4000) });
    });
  });
}

describe('a private desktop ignores the session the environment names', () => {
  const foreign = new ForeignSession();
  beforeAll(async () => {
    requireDisplay();
    await foreign.start();
  });
  afterAll(() => foreign.stop());

  test('the foreign session is what it should be: a live bus, an accessibility bus whose socket is gone', () => {
    expect(foreign.address).toMatch(/^unix:path=/);
    expect(foreign.accessibilityAddress).toContain(foreign.runtimeFolder);
  });

  const cases: { name: string; env: () => NodeJS.ProcessEnv }[] = [
    { name: 'no session bus named (one could be started for the display)', env: () => ({ DBUS_SESSION_BUS_ADDRESS: undefined, AT_SPI_BUS_ADDRESS: undefined }) },
    { name: 'a dead session bus', env: () => ({ DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(foreign.runtimeFolder, 'bus')}` }) },
    {
      name: 'another live session bus, its accessibility bus in a deleted folder',
      env: () => ({ DBUS_SESSION_BUS_ADDRESS: foreign.address, AT_SPI_BUS_ADDRESS: foreign.accessibilityAddress }),
    },
    { name: 'another live session bus, under mutter', env: () => ({ DBUS_SESSION_BUS_ADDRESS: foreign.address, HXQD_WM: 'mutter' }) },
  ];

  test.each(cases)('$name: both starts draw the launcher, on a display of its own, and nothing is left', async ({ name, env }) => {
    const mark = `check-${process.pid}-${cases.findIndex((c) => c.name === name)}`;
    const { outcome, log } = await onPrivateDesktop({ ...process.env, ...env() }, mark);
    expect(outcome, log).toBeDefined();
    expect(outcome!.display).not.toBe(process.env.DISPLAY);
    expect(outcome!.launches.map((launch) => launch.drawn), JSON.stringify(outcome!.launches, null, 1)).toEqual([true, true]);
    await new Promise((done) => setTimeout(done, 1000));
    expect(processesMarked(`HXQD_CHECK_MARK=${mark}`)).toEqual([]);
  }, 300_000);
});
