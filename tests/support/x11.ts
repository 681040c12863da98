// What a player does and sees at the level of the X desktop, where WebDriver cannot reach: window
// frames and their close buttons, focus, minimizing, geometry, whole-screen pictures.
// xdotool, xwininfo, xprop and xwd (+ ImageMagick's convert) do the work on $DISPLAY.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';

const exec = promisify(execFile);

async function run(command: string, args: string[]): Promise<string> {
  const { stdout } = await exec(command, args, { env: process.env, maxBuffer: 64 * 1024 * 1024 });
  return stdout;
}

/** An X window id in the decimal form xdotool prints. */
export type WindowId = string;

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Visible top-level windows whose _NET_WM_PID is `pid`; none is not an error. */
export async function windowsOfProcess(pid: number): Promise<WindowId[]> {
  // A window destroyed while xdotool walks the tree makes it fail with an X error: look again.
  for (let attempt = 1; ; attempt++) {
    try {
      return (await run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)])).split('\n').filter(Boolean);
    } catch (error) {
      const xError = /X Error|BadWindow/.test(String((error as { stderr?: unknown }).stderr ?? ''));
      if (!xError || attempt === 3) return []; // xdotool exits 1 when nothing matches
    }
  }
}

export async function windowTitle(id: WindowId): Promise<string> {
  return (await run('xdotool', ['getwindowname', id])).replace(/\n$/, '');
}

/** Position of the client area on the screen and its size (frame excluded). */
export async function clientGeometry(id: WindowId): Promise<Geometry> {
  return parseXwininfo(await run('xwininfo', ['-id', id]));
}

function parseXwininfo(text: string): Geometry {
  const number = (label: string) => {
    const match = new RegExp(`${label}:\\s+(-?\\d+)`).exec(text);
    if (!match) throw new Error(`xwininfo printed no "${label}":\n${text}`);
    return Number(match[1]);
  };
  return {
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
  };
}

/** The window manager's frame around a client window (its top-level ancestor below the root). */
export async function frameGeometry(id: WindowId): Promise<Geometry> {
  let current = id;
  for (let depth = 0; depth < 8; depth += 1) {
    const tree = await run('xwininfo', ['-tree', '-id', current]);
    const root = /Root window id:\s+(0x[0-9a-f]+)/i.exec(tree)?.[1];
    const parent = /Parent window id:\s+(0x[0-9a-f]+)/i.exec(tree)?.[1];
    if (!parent || parent === root) return clientGeometry(current);
    current = String(Number.parseInt(parent, 16));
  }
  throw new Error(`no frame found for window ${id}`);
}

export async function screenSize(): Promise<{ width: number; height: number }> {
  const [width, height] = (await run('xdotool', ['getdisplaygeometry'])).trim().split(/\s+/).map(Number);
  return { width, height };
}

/** The window that has the keyboard focus according to the window manager, if any. */
export async function activeWindow(): Promise<WindowId | undefined> {
  try {
    return (await run('xdotool', ['getactivewindow'])).trim() || undefined;
  } catch {
    return undefined;
  }
}

/** The window manager's state atoms of a window, without the _NET_WM_STATE_ prefix (ABOVE, HIDDEN, …). */
export async function windowStates(id: WindowId): Promise<string[]> {
  const text = await run('xprop', ['-id', id, '_NET_WM_STATE']);
  return [...text.matchAll(/_NET_WM_STATE_([A-Z_]+)/g)].map((m) => m[1]);
}

export async function isMinimized(id: WindowId): Promise<boolean> {
  const text = await run('xprop', ['-id', id, '_NET_WM_STATE', 'WM_STATE']);
  return /_NET_WM_STATE_HIDDEN/.test(text) || /window state: Iconic/.test(text);
}

/** Whether the window is mapped (viewable) on the screen. */
export async function isViewable(id: WindowId): Promise<boolean> {
  try {
    return /Map State:\s+IsViewable/.test(await run('xwininfo', ['-id', id]));
  } catch {
    return false; // gone
  }
}

export async function activate(id: WindowId): Promise<void> {
  await run('xdotool', ['windowactivate', '--sync', id]);
}

export async function minimize(id: WindowId): Promise<void> {
  await run('xdotool', ['windowminimize', '--sync', id]);
}

/** Clicks the primary button at a screen position, as a player's pointer would. */
export async function clickAt(x: number, y: number): Promise<void> {
  await moveTo(x, y);
  await run('xdotool', ['click', '1']);
}

async function moveTo(x: number, y: number): Promise<void> {
  const [px, py] = [Math.round(x), Math.round(y)];
  const where = await run('xdotool', ['getmouselocation', '--shell']);
  const at = (name: string) => Number(new RegExp(`^${name}=(-?\\d+)$`, 'm').exec(where)?.[1]);
  // "mousemove --sync" waits for the pointer to move, which never happens when it is there already.
  if (at('X') !== px || at('Y') !== py) await run('xdotool', ['mousemove', '--sync', String(px), String(py)]);
}

/** Runs xdotool with these arguments (for input the helpers here do not cover). */
export async function xdotool(...args: string[]): Promise<void> {
  await run('xdotool', args);
}

/** Clicks a mouse button (1 primary, 3 secondary, 4/5 wheel, 8 back) at a screen position, modifier keys held. */
export async function clickButtonAt(x: number, y: number, button: number, modifiers: string[] = [], times = 1): Promise<void> {
  await moveTo(x, y);
  const hold = modifiers.flatMap((m) => ['keydown', m]);
  const release = modifiers.flatMap((m) => ['keyup', m]);
  await run('xdotool', [...hold, 'click', '--repeat', String(times), '--delay', '50', String(button), ...release]);
}

/** Presses keys (xdotool names, e.g. "ctrl+shift+i") on whatever window has the focus. */
export async function pressKeys(...keys: string[]): Promise<void> {
  await run('xdotool', ['key', '--clearmodifiers', ...keys]);
}

/**
 * Clicks the close button of the window manager's frame. Openbox draws it as the last button at
 * the right end of the title bar, a square as high as the title bar's inner height.
 */
export async function clickFrameCloseButton(id: WindowId): Promise<void> {
  const frame = await frameGeometry(id);
  const client = await clientGeometry(id);
  const titleBar = client.y - frame.y;
  if (titleBar < 8) throw new Error(`window ${id} has no title bar to click (frame ${JSON.stringify(frame)})`);
  await clickAt(frame.x + frame.width - titleBar / 2 - 2, frame.y + titleBar / 2);
}

/** The whole screen as a PNG file. */
export async function screenshot(path: string): Promise<void> {
  await exec('sh', ['-c', 'xwd -root -silent | convert xwd:- png:"$0"', path], { env: process.env });
}

/** Another program's window on the desktop (xlogo), to take the focus away from ours. */
export interface OtherWindow {
  id: WindowId;
  stop(): void;
}

export async function openOtherWindow(): Promise<OtherWindow> {
  const child = spawn('xlogo', ['-geometry', '240x240+20+20'], { env: process.env, stdio: 'ignore' });
  const stop = () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  };
  try {
    const id = (await run('xdotool', ['search', '--sync', '--onlyvisible', '--class', 'xlogo'])).split('\n').filter(Boolean).pop();
    if (!id) throw new Error('xlogo shows no window');
    return { id, stop };
  } catch (error) {
    stop();
    throw error;
  }
}

export function requireDisplay(): string {
  const display = process.env.DISPLAY;
  if (!display) throw new Error('DISPLAY is not set: run the suite through tools/with-desktop.sh');
  return display;
}
