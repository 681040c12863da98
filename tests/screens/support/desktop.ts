// A private X desktop of a given screen size for one group of tests: Xvfb (its display number
// chosen by the server), openbox, and a panel (support/panel.py) that reserves space along one edge,
// so that the work area is smaller than the screen as on a real desktop. The desktop's display
// becomes $DISPLAY of this process (the X helpers and the programs started here use it) until it
// is stopped.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { repoRoot } from '../../../tools/settings.ts';
import { sleep, waitFor } from '../../support/wait.ts';

const exec = promisify(execFile);
const PANEL = join(repoRoot, 'tests', 'screens', 'support', 'panel.py');

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface DesktopSpec {
  width: number;
  height: number;
  /** The panel's edge and thickness in screen pixels. */
  panel: { edge: 'top' | 'bottom'; thickness: number };
}

export interface Desktop {
  display: string;
  /** The usable area as the window manager announces it (_NET_WORKAREA of the first desktop). */
  workArea(): Promise<Rect>;
  /** Moves or resizes the panel and waits until the work area follows. */
  movePanel(edge: 'top' | 'bottom', thickness: number): Promise<Rect>;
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

export async function startDesktop(spec: DesktopSpec): Promise<Desktop> {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', `${spec.width}x${spec.height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const number = await new Promise<string>((done, fail) => {
    let text = '';
    xvfb.stdout!.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) done(text.trim());
    });
    xvfb.once('exit', (code) => fail(new Error(`Xvfb ended (${code})`)));
  });
  const display = `:${number}`;
  process.env.DISPLAY = display;
  const started: ChildProcess[] = [xvfb];
  const stop = async () => {
    for (const child of started.reverse()) {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await Promise.race([ended(child), sleep(3000)]);
    }
  };
  try {
    const openbox = spawn('openbox', ['--sm-disable'], { env: process.env, stdio: 'ignore' });
    started.push(openbox);
    await waitFor(
      'openbox to manage the screen',
      async () => /window id/.test((await exec('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: process.env })).stdout),
      { timeoutMs: 15_000, intervalMs: 100 },
    );
    const panel = spawn(PANEL, [spec.panel.edge, String(spec.panel.thickness)], { env: process.env, stdio: ['pipe', 'pipe', 'inherit'] });
    started.push(panel);
    let said = '';
    panel.stdout!.on('data', (chunk: Buffer) => {
      said += chunk.toString();
    });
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
    await expectArea(spec.panel.edge, spec.panel.thickness);
    return {
      display,
      workArea: readWorkArea,
      async movePanel(edge, thickness) {
        panel.stdin!.write(`${edge} ${thickness}\n`);
        await waitFor('the panel to move', () => said.includes('panel moved'));
        said = '';
        return expectArea(edge, thickness);
      },
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
