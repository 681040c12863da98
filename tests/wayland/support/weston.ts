// What the tests can read about windows on a Wayland desktop, where no client may look at another
// client's windows: weston itself tells (tools/with-wayland.sh starts it with its debug protocol).
// - The scene graph (`weston-debug scene-graph`): every window's client process, title, app id,
//   place and size on the output, and whether weston treats it as opaque. A minimized window has
//   no view there (weston's desktop shell takes it off every layer).
// - The protocol log (`weston-debug proto`): every request the clients make, as weston receives
//   it (xdg_toplevel.set_minimized, xdg_toplevel.move, ...).
// - Pictures of the output as composited (`weston-screenshooter`), transparency included.
// On weston's X11 back end its seat's pointer and keyboard follow a private Xvfb: `seatInput`.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { repoRoot } from '../../../tools/settings.ts';
import { waitFor } from '../../support/wait.ts';

const exec = promisify(execFile);

export const ARTIFACTS = join(repoRoot, 'test-artifacts', 'wayland');
/** The desktop's colour (weston.ini of tools/with-wayland.sh), as "r,g,b". */
export const DESKTOP_COLOUR = '47,95,47';

export function requireWayland(): void {
  if (!process.env.HXQD_WAYLAND_SOCKET || !process.env.WAYLAND_DISPLAY || process.env.GDK_BACKEND !== 'wayland') {
    throw new Error('no private Wayland compositor: run the suite through tools/with-wayland.sh');
  }
}

/**
 * Makes the compositor reachable from a program that runs with `runtimeDir` as its own runtime
 * folder: a link named $WAYLAND_DISPLAY there, to the compositor's socket.
 */
export function linkCompositor(runtimeDir: string): void {
  const link = join(runtimeDir, process.env.WAYLAND_DISPLAY!);
  if (!existsSync(link)) symlinkSync(process.env.HXQD_WAYLAND_SOCKET!, link);
}

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** One window (xdg_toplevel) on the output, as weston's scene graph describes it. */
export interface Toplevel {
  pid: number;
  title: string;
  appId: string;
  box: Box;
  opaque: boolean;
}

/** Every top-level window that has a view on a layer of the output, top first. */
export async function toplevels(): Promise<Toplevel[]> {
  const { stdout } = await exec('weston-debug', ['scene-graph'], { maxBuffer: 16 * 1024 * 1024 });
  const found: Toplevel[] = [];
  // A view's lines: its header, then indented facts up to the next view or layer.
  for (const block of stdout.split(/\n(?=\s*View \d+ )/)) {
    const header = /View \d+ \(role xdg_toplevel, PID (\d+), surface ID \d+, top-level window '(.*)' of (\S*), 0x[0-9a-f]+\):/.exec(block);
    const position = /position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)/.exec(block);
    if (!header || !position) continue;
    const [x1, y1, x2, y2] = position.slice(1, 5).map(Number);
    found.push({
      pid: Number(header[1]),
      title: header[2],
      appId: header[3],
      box: { x: x1, y: y1, width: x2 - x1, height: y2 - y1 },
      opaque: !/\[not opaque\]/.test(block),
    });
  }
  return found;
}

export async function toplevelsOf(pid: number): Promise<Toplevel[]> {
  return (await toplevels()).filter((t) => t.pid === pid);
}

/** A picture of the whole output into test-artifacts/wayland/<name>.png; returns its path. */
export async function screenshot(name: string): Promise<string> {
  mkdirSync(ARTIFACTS, { recursive: true });
  // weston-screenshooter writes wayland-screenshot-<time>.png into its working folder.
  const folder = mkdtempSync(join(tmpdir(), 'hxqd-shot-'));
  try {
    await exec('weston-screenshooter', [], { cwd: folder });
    const [file] = readdirSync(folder).filter((f) => f.endsWith('.png'));
    if (!file) throw new Error('weston-screenshooter wrote no picture');
    const path = join(ARTIFACTS, `${name}.png`);
    renameSync(join(folder, file), path);
    return path;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** A box of a picture as raw RGB bytes, row by row. */
export async function region(picture: string, box: Box): Promise<Buffer> {
  const { stdout } = await exec('convert', [picture, '-crop', `${box.width}x${box.height}+${box.x}+${box.y}`, '+repage', '-depth', '8', 'rgb:-'], {
    encoding: 'buffer',
    maxBuffer: 16 * 1024 * 1024,
  });
  return stdout;
}

/** Colours of points of a picture, each as "r,g,b". */
export async function pixels(picture: string, points: { x: number; y: number }[]): Promise<string[]> {
  const format = points.map(({ x, y }) => `%[fx:int(255*p{${x},${y}}.r)],%[fx:int(255*p{${x},${y}}.g)],%[fx:int(255*p{${x},${y}}.b)]`);
  const { stdout } = await exec('convert', [picture, '-format', format.join(' '), 'info:']);
  return stdout.trim().split(' ');
}

/** Records weston's protocol log (every client's requests and events) from now until stop(). */
export class ProtocolLog {
  private constructor(
    private readonly child: ChildProcess,
    private readonly file: string,
  ) {}

  /** Resolves once the log records: another client's look at the globals shows up in it. */
  static async start(): Promise<ProtocolLog> {
    const file = join(mkdtempSync(join(tmpdir(), 'hxqd-proto-')), 'proto.log');
    const child = spawn('weston-debug', ['--output', file, 'proto'], { stdio: 'ignore' });
    const log = new ProtocolLog(child, file);
    await waitFor('weston\'s protocol log', async () => {
      await exec('weston-debug', ['--list']);
      return log.requests(/get_registry/).length > 0;
    });
    return log;
  }

  /** The requests recorded so far whose text (e.g. "xdg_toplevel@19.move(wl_seat@13, 9)") matches. */
  requests(pattern: RegExp): string[] {
    return this.messages('rq', pattern);
  }

  /** The events recorded so far whose text (e.g. "wl_pointer@12.button(9, 2119695152, 272, 1)") matches. */
  events(pattern: RegExp): string[] {
    return this.messages('ev', pattern);
  }

  private messages(kind: 'rq' | 'ev', pattern: RegExp): string[] {
    const text = existsSync(this.file) ? readFileSync(this.file, 'utf8') : '';
    const line = new RegExp(` ${kind} (.*)$`);
    return text
      .split('\n')
      .map((entry) => line.exec(entry)?.[1])
      .filter((message): message is string => message !== undefined && pattern.test(message));
  }

  /** What the seat's pointer did to clients so far, for failure messages. */
  pointerSummary(): string {
    const count = (what: string) => this.events(new RegExp(`^wl_pointer@\\d+\\.${what}\\(`)).length;
    return `pointer events to clients: ${count('enter')} enter, ${count('motion')} motion, ${count('button')} button`;
  }

  stop(): void {
    this.child.kill('SIGTERM');
    rmSync(join(this.file, '..'), { recursive: true, force: true });
  }
}

/**
 * Drives the seat's pointer and keyboard with xdotool (weston's X11 back end only: its output
 * covers the private X screen from its top left, so screen and output points agree).
 */
export async function seatInput(...args: string[]): Promise<void> {
  const display = process.env.HXQD_WESTON_X_DISPLAY;
  if (!display) throw new Error('weston has no seat here: run this project with HXQD_WESTON_BACKEND=x11 tools/with-wayland.sh');
  const env = { ...process.env, DISPLAY: display };
  // The X server is reached through its socket file: make sure it is the one weston runs on.
  seatChecked ??= exec('xwininfo', ['-root', '-children'], { env }).then(({ stdout }) => {
    if (!stdout.includes('"Weston Compositor')) throw new Error(`the X server on ${display} shows no weston window: the input would go elsewhere`);
  });
  await seatChecked;
  await exec('xdotool', args, { env });
}
let seatChecked: Promise<unknown> | undefined;
