// A private X desktop of a given screen for one group of tests: an X server (its display number
// chosen by the server), openbox, and optionally a panel (support/panel.py) that reserves space
// along one edge, so that the work area is smaller than the screen as on a real desktop. One
// monitor covering the screen runs on Xvfb; several monitors run on Xorg with its dummy video
// driver, whose outputs xrandr lays out as the monitors (Xvfb has a single output and ignores
// the monitors `xrandr --setmonitor` defines; with +xinerama its screens all lie at 0,0). The
// desktop's display becomes $DISPLAY of this process (the X helpers and the programs started
// here use it) until it is stopped.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { repoRoot } from '../../../tools/settings.ts';
import type { Rect } from '../../support/launcherOnScreen.ts';
import { sleep, waitFor } from '../../support/wait.ts';

const exec = promisify(execFile);
const PANEL = join(repoRoot, 'tests', 'screens', 'support', 'panel.py');
const XORG = '/usr/lib/xorg/Xorg';

export type { Rect };

export interface PanelSpec {
  edge: 'top' | 'bottom';
  /** Thickness in screen pixels. */
  thickness: number;
}

export interface DesktopSpec {
  /** The screen (the X root window) in pixels. */
  width: number;
  height: number;
  /** Monitors in screen pixels, the first the primary one; one covering the screen when absent. */
  monitors?: Rect[];
  panel?: PanelSpec;
}

export interface Desktop {
  display: string;
  /** The usable area as the window manager announces it (_NET_WORKAREA of the first desktop). */
  workArea(): Promise<Rect>;
  /** Moves or resizes the panel and waits until the work area follows. */
  movePanel(edge: 'top' | 'bottom', thickness: number): Promise<Rect>;
  /** Switches a monitor off, as when it is unplugged (several monitors only). */
  removeMonitor(index: number): Promise<void>;
  stop(): Promise<void>;
}

function ended(child: ChildProcess): Promise<void> {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) done();
    else child.once('exit', () => done());
  });
}

async function readWorkArea(): Promise<Rect> {
  const { stdout } = await exec('xprop', ['-root', '_NET_WORKAREA'], { env: process.env });
  const numbers = (/=\s*(.*)$/m.exec(stdout)?.[1] ?? '').split(',').map((n) => Number(n.trim()));
  if (numbers.length < 4 || numbers.some(Number.isNaN)) throw new Error(`no work area: ${stdout}`);
  const [x, y, width, height] = numbers;
  return { x, y, width, height };
}

/** Starts an X server that prints its display number on its standard output (-displayfd 1). */
async function startServer(command: string, args: string[]): Promise<{ server: ChildProcess; display: string }> {
  const server = spawn(command, ['-displayfd', '1', ...args], { stdio: ['ignore', 'pipe', 'ignore'] });
  const number = await new Promise<string>((done, fail) => {
    let text = '';
    server.stdout!.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) done(text.trim());
    });
    server.once('exit', (code) => fail(new Error(`${command} ended (${code})`)));
  });
  return { server, display: `:${number}` };
}

// Xorg with the dummy driver: a virtual screen as large as asked, and outputs DUMMY0... to lay out.
function xorgConfig(width: number, height: number): string {
  return `Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam ${Math.ceil((width * height * 4 * 2) / 1024) + 16384}
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual ${width} ${height}
  EndSubSection
EndSection
`;
}

/** Gives each dummy output a mode of its monitor's size and puts it at its place. */
async function layOutMonitors(monitors: Rect[], width: number, height: number): Promise<void> {
  const args = ['--fb', `${width}x${height}`];
  for (const [index, monitor] of monitors.entries()) {
    const name = `hxqd${index}`;
    // A plain 60 Hz timing of exactly this size (cvt would round the width to a multiple of 8).
    const [hTotal, vTotal] = [monitor.width + 160, monitor.height + 30];
    const clock = ((hTotal * vTotal * 60) / 1e6).toFixed(2);
    await exec('xrandr', ['--newmode', name, clock, ...[monitor.width, monitor.width + 48, monitor.width + 80, hTotal, monitor.height, monitor.height + 3, monitor.height + 8, vTotal].map(String), '-hsync', '+vsync'], { env: process.env });
    await exec('xrandr', ['--addmode', `DUMMY${index}`, name], { env: process.env });
    args.push('--output', `DUMMY${index}`, '--mode', name, '--pos', `${monitor.x}x${monitor.y}`, ...(index === 0 ? ['--primary'] : []));
  }
  await exec('xrandr', args, { env: process.env });
}

async function monitorCount(): Promise<number> {
  const { stdout } = await exec('xrandr', ['--listmonitors'], { env: process.env });
  return Number(/Monitors:\s*(\d+)/.exec(stdout)?.[1] ?? 0);
}

export async function startDesktop(spec: DesktopSpec): Promise<Desktop> {
  const several = (spec.monitors?.length ?? 1) > 1;
  let configDir: string | undefined;
  const started: ChildProcess[] = [];
  const stop = async () => {
    for (const child of started.reverse()) {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await Promise.race([ended(child), sleep(3000)]);
    }
    if (configDir) rmSync(configDir, { recursive: true, force: true });
  };
  let server: ChildProcess;
  let display: string;
  if (several) {
    configDir = mkdtempSync(join(tmpdir(), 'hxqd-xorg-'));
    writeFileSync(join(configDir, 'xorg.conf'), xorgConfig(spec.width, spec.height));
    mkdirSync(join(configDir, 'conf.d'));
    ({ server, display } = await startServer(XORG, [
      '-config', join(configDir, 'xorg.conf'), '-configdir', join(configDir, 'conf.d'), '-logfile', join(configDir, 'xorg.log'),
      '-noreset', '-nolisten', 'tcp', '-novtswitch', '-keeptty',
    ]));
  } else {
    ({ server, display } = await startServer('Xvfb', ['-screen', '0', `${spec.width}x${spec.height}x24`, '-nolisten', 'tcp']));
  }
  started.push(server);
  process.env.DISPLAY = display;
  try {
    if (several) {
      await layOutMonitors(spec.monitors!, spec.width, spec.height);
      await waitFor('the monitors', async () => ((await monitorCount()) === spec.monitors!.length ? true : undefined), { timeoutMs: 10_000, intervalMs: 100 });
    }
    // Openbox now and then ends at once on a display that has just come up: started again then.
    const startOpenbox = () => {
      const wm = spawn('openbox', ['--sm-disable'], { env: process.env, stdio: ['ignore', 'ignore', 'pipe'] });
      wm.stderr!.on('data', (chunk: Buffer) => (wmSaid += chunk.toString()));
      started.push(wm);
      return wm;
    };
    let wmSaid = '';
    let openbox = startOpenbox();
    let wmStarts = 1;
    await waitFor(
      'openbox to manage the screen',
      async () => {
        if (openbox.exitCode !== null && wmStarts < 3) {
          openbox = startOpenbox();
          wmStarts += 1;
        }
        const managed = /window id/.test((await exec('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: process.env })).stdout);
        if (!managed) throw new Error(`openbox started ${wmStarts} times; it said: ${wmSaid.trim() || 'nothing'}`);
        return true;
      },
      { timeoutMs: 30_000, intervalMs: 100 },
    );
    let panel: ChildProcess | undefined;
    let said = '';
    const expectArea = (edge: 'top' | 'bottom', thickness: number) =>
      waitFor(
        `the work area without a ${thickness} px ${edge} panel`,
        async () => {
          const area = await readWorkArea();
          const top = edge === 'top' ? thickness : 0;
          return area.y === top && area.height === spec.height - thickness ? area : undefined;
        },
        { timeoutMs: 15_000, intervalMs: 100 },
      );
    if (spec.panel) {
      panel = spawn(PANEL, [spec.panel.edge, String(spec.panel.thickness)], { env: process.env, stdio: ['pipe', 'pipe', 'inherit'] });
      started.push(panel);
      panel.stdout!.on('data', (chunk: Buffer) => {
        said += chunk.toString();
      });
      await expectArea(spec.panel.edge, spec.panel.thickness);
    }
    return {
      display,
      workArea: readWorkArea,
      async movePanel(edge, thickness) {
        if (!panel) throw new Error('this desktop has no panel');
        said = '';
        panel.stdin!.write(`${edge} ${thickness}\n`);
        await waitFor('the panel to move', () => said.includes('panel moved'));
        return expectArea(edge, thickness);
      },
      async removeMonitor(index) {
        if (!several) throw new Error('a single monitor cannot be removed');
        const before = await monitorCount();
        await exec('xrandr', ['--output', `DUMMY${index}`, '--off'], { env: process.env });
        await waitFor('the monitor to go', async () => ((await monitorCount()) === before - 1 ? true : undefined), { timeoutMs: 10_000, intervalMs: 100 });
      },
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
