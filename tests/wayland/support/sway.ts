// What the tests can read about windows under sway (tools/with-sway.sh), where no client may look at
// another client's windows: sway's IPC (`swaymsg`) tells where every window is and what the output
// is, in logical pixels, and grim takes pictures of the output in physical pixels.
import { execFile } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { waitFor } from '../../support/wait.ts';
import { ARTIFACTS, type Box } from './weston.ts';

const exec = promisify(execFile);

export function requireSway(): void {
  if (!process.env.SWAYSOCK) throw new Error('no private sway: run this project through tools/with-sway.sh');
}

async function swaymsg<T>(type: string): Promise<T> {
  const { stdout } = await exec('swaymsg', ['--raw', '-t', type], { maxBuffer: 16 * 1024 * 1024 });
  return JSON.parse(stdout) as T;
}

/** The output as sway has it: its logical box (what clients lay out in), scale and physical mode. */
export interface Output {
  name: string;
  box: Box;
  scale: number;
  mode: { width: number; height: number };
}

export async function outputs(): Promise<Output[]> {
  const found = await swaymsg<{ name: string; rect: Box; scale: number; current_mode: { width: number; height: number } }[]>('get_outputs');
  return found.map((o) => ({ name: o.name, box: o.rect, scale: o.scale, mode: { width: o.current_mode.width, height: o.current_mode.height } }));
}

/**
 * One window in sway's tree, in logical pixels on the layout. `box` is the client's window (its
 * xdg_surface window geometry: a title bar GTK draws included, its shadow not); `outer` adds what
 * sway draws round it (its own title bar and borders, for a client that asks for them).
 */
export interface SwayWindow {
  pid: number;
  title: string;
  appId: string;
  box: Box;
  outer: Box;
  /** What sway draws round it: "csd" (nothing: the client decorates itself), "normal" (title bar and borders), "pixel" (borders) or "none". */
  border: string;
  floating: boolean;
}

interface Node {
  type: string;
  pid?: number;
  name?: string | null;
  app_id?: string | null;
  border?: string;
  /** The container less sway's title bar (i3's convention), its borders included. */
  rect: Box;
  /** sway's title bar. */
  deco_rect: Box;
  /** The client's window, relative to rect. */
  window_rect: Box;
  nodes?: Node[];
  floating_nodes?: Node[];
}

/** Every window sway holds (shown or not), floating or tiled. */
export async function windows(): Promise<SwayWindow[]> {
  const found: SwayWindow[] = [];
  const visit = (node: Node, floating: boolean): void => {
    if (node.pid !== undefined && node.app_id !== undefined) {
      const { rect, window_rect: inner, deco_rect: title } = node;
      found.push({
        pid: node.pid,
        title: node.name ?? '',
        appId: node.app_id ?? '',
        box: { x: rect.x + inner.x, y: rect.y + inner.y, width: inner.width, height: inner.height },
        outer: { x: rect.x, y: rect.y - title.height, width: rect.width, height: rect.height + title.height },
        border: node.border ?? '',
        floating,
      });
    }
    for (const child of node.nodes ?? []) visit(child, floating);
    for (const child of node.floating_nodes ?? []) visit(child, true);
  };
  visit(await swaymsg<Node>('get_tree'), false);
  return found;
}

export async function windowsOf(pid: number): Promise<SwayWindow[]> {
  return (await windows()).filter((w) => w.pid === pid);
}

/** A picture of the whole output (physical pixels) into test-artifacts/wayland/<name>.png; returns its path. */
export async function screenshot(name: string): Promise<string> {
  mkdirSync(ARTIFACTS, { recursive: true });
  const path = join(ARTIFACTS, `${name}.png`);
  await exec('grim', [path]);
  return path;
}

/** Sets the output's scale and resolves with the output once sway has it. */
export async function setOutputScale(scale: number): Promise<Output> {
  const [first] = await outputs();
  if (!first) throw new Error('sway has no output');
  await exec('swaymsg', ['output', first.name, 'scale', String(scale)]);
  const [output] = await outputs();
  if (output.scale !== scale) throw new Error(`sway's output ${output.name} is at scale ${output.scale}, not ${scale}`);
  return output;
}

/**
 * The one window of the program's that `wanted` accepts, once sway reports the same place and size twice
 * in a row (for a moment after a change sway may report the client's window off by its title bar).
 */
export async function settledWindow(what: string, pid: number, wanted: (window: SwayWindow) => boolean, timeoutMs = 10_000): Promise<SwayWindow> {
  let last = '';
  return waitFor(what, async () => {
    const found = (await windowsOf(pid)).filter(wanted);
    const now = found.length === 1 ? found[0] : undefined;
    const seen = JSON.stringify(now ?? null);
    const settled = now && seen === last;
    last = seen;
    return settled ? now : undefined;
  }, { timeoutMs, intervalMs: 250 });
}
