// The real program's launcher on an X desktop, for suites that look at its windows on the screen
// and click them at the places the pages lay out (tests/hidpi, tests/screens): a network namespace
// with the platform simulator, the program in a fresh profile (at a given GDK_SCALE), the launcher's
// window once it has settled, and the screen's pixels read through ImageMagick's `import`.
import { execFile, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { loadSettings } from '../../tools/settings.ts';
import { InstanceScope, waitForShellWindow, type ShellProcess } from '../desktop/support/shell.ts';
import { startSimulatorIn } from '../desktop/support/simulator.ts';
import { freshProfile, type Profile } from './program.ts';
import { sleep, waitFor } from './wait.ts';
import { boxOf, windows } from './windowKinds.ts';
import { clickAt, clientGeometry, type Geometry, type WindowId } from './x11.ts';

const exec = promisify(execFile);
const productName = loadSettings().productName;

export interface Point {
  x: number;
  y: number;
}

export type Rect = Geometry;

// The windows' declared sizes (settings/windows.json), and the pages' layout points in CSS pixels
// from their window's top-left corner (as measured in tests/desktop/views-windows.test.ts).
export const LAUNCHER_SIZE = boxOf(windows.launcher);
export const GAME_SIZE = boxOf(windows.gameWindow);
export const EXIT_SIZE = boxOf(windows.exit);
export const ACCOUNT_FIELD: Point = { x: 675, y: 192 };
export const PASSWORD_FIELD: Point = { x: 675, y: 234 };
export const REMEMBER_BOX: Point = { x: 498, y: 278 };
export const START_PICTURE: Point = { x: 635, y: 386 };
export const FRAME_TOP_EDGE: Point = { x: 200, y: 60 };
/** The game page's background, as "r,g,b". */
export const GAME_PAGE_COLOUR = '29,20,12';

/** One program start: its process and its launcher's window as first settled on the screen. */
export interface LauncherStart {
  shell: ShellProcess;
  profile: Profile;
  id: WindowId;
  launcher: Geometry;
}

export interface LauncherRun extends LauncherStart {
  /** Starts the program again in another fresh profile (the earlier one has ended). */
  startAgain(): Promise<LauncherStart>;
  dispose(): Promise<void>;
}

/** A window's client geometry once two reads a little apart agree (the shell places it after it is mapped). */
export async function settledGeometry(id: WindowId): Promise<Geometry> {
  let last = await clientGeometry(id);
  return waitFor(
    'the window to settle',
    async () => {
      await sleep(300);
      const now = await clientGeometry(id);
      const same = JSON.stringify(now) === JSON.stringify(last);
      last = now;
      return same ? now : undefined;
    },
    { timeoutMs: 10_000, intervalMs: 0 },
  );
}

/** The simulator in a network namespace of its own, where the program can be started again and again. */
export interface LauncherPlatform {
  /** Starts the program in a fresh profile and waits for its launcher to settle on the screen. */
  start(): Promise<LauncherStart>;
  /** Stops every program started here and the simulator, and removes their folders. */
  dispose(): Promise<void>;
}

/** Starts the simulator; `scale` is the GDK_SCALE of every program started on it. */
export async function startLauncherPlatform(options: { scale?: number } = {}): Promise<LauncherPlatform> {
  const scope = await InstanceScope.create();
  const simData = mkdtempSync(join(tmpdir(), 'hxqd-screen-sim-'));
  const profiles: Profile[] = [];
  let sim: ChildProcess | undefined;
  const dispose = async () => {
    await scope.dispose();
    sim?.kill('SIGTERM');
    for (const profile of profiles) await profile.remove();
    await rm(simData, { recursive: true, force: true });
  };
  const start = async (): Promise<LauncherStart> => {
    const profile = freshProfile();
    profiles.push(profile);
    if (options.scale) profile.env.GDK_SCALE = String(options.scale);
    const shell = scope.startShell(profile);
    const id = await waitForShellWindow(shell, productName);
    return { shell, profile, id, launcher: await settledGeometry(id) };
  };
  try {
    sim = await startSimulatorIn(scope, simData);
    return { start, dispose };
  } catch (error) {
    await dispose();
    throw error;
  }
}

/** Starts the simulator and the program; `scale` is the program's GDK_SCALE. */
export async function startLauncherRun(options: { scale?: number } = {}): Promise<LauncherRun> {
  const platform = await startLauncherPlatform(options);
  try {
    return { ...(await platform.start()), startAgain: platform.start, dispose: platform.dispose };
  } catch (error) {
    await platform.dispose();
    throw error;
  }
}

/** One screen pixel as [r, g, b], cropped before encoding (a whole large screen is slow to encode). */
export async function screenPixel(x: number, y: number): Promise<number[]> {
  return (await screenPixels({ x: Math.round(x), y: Math.round(y), width: 1, height: 1 }))[0];
}

/** The pixels of a region of the screen as [r, g, b], row after row. */
export async function screenPixels(rect: Rect): Promise<number[][]> {
  const { x, y, width, height } = rect;
  const { stdout } = await exec(
    'sh',
    ['-c', 'import -window root -crop "$0x$1+$2+$3" +repage -depth 8 rgb:-', String(width), String(height), String(x), String(y)],
    { encoding: 'buffer', env: process.env, maxBuffer: 64 * 1024 * 1024 },
  );
  if (stdout.length !== width * height * 3) throw new Error(`no pixels read in ${JSON.stringify(rect)}`);
  const pixels: number[][] = [];
  for (let i = 0; i < stdout.length; i += 3) pixels.push([stdout[i], stdout[i + 1], stdout[i + 2]]);
  return pixels;
}

/** How many pixels of two same-sized pictures differ. */
function differing(one: number[][], other: number[][]): number {
  return one.filter((pixel, i) => pixel.join(',') !== other[i].join(',')).length;
}

/**
 * Clicks a text field and types into it, then waits until the typed text is drawn and has stopped
 * changing: the webview takes keys through its input method, which may hand them over after a click
 * that came later, so the next click waits for this field's text.
 */
async function typeInto(toScreen: (point: Point) => Point, field: Point, text: string): Promise<void> {
  const from = toScreen({ x: field.x - 90, y: field.y - 9 });
  const to = toScreen({ x: field.x + 90, y: field.y + 9 });
  const region = { x: Math.round(from.x), y: Math.round(from.y), width: Math.round(to.x - from.x), height: Math.round(to.y - from.y) };
  const at = toScreen(field);
  await clickAt(Math.round(at.x), Math.round(at.y));
  const before = await screenPixels(region);
  await exec('xdotool', ['type', '--delay', '30', text]);
  // A blinking caret changes a few pixels; typed text changes many.
  const few = region.height * 3;
  let last = before;
  await waitFor(
    `the text typed at (${Math.round(at.x)}, ${Math.round(at.y)})`,
    async () => {
      await sleep(400);
      const now = await screenPixels(region);
      const settled = differing(now, before) > few && differing(now, last) <= few;
      last = now;
      return settled ? true : undefined;
    },
    { timeoutMs: 20_000, intervalMs: 0 },
  );
}

/** Types the account and the password into the launcher's form and presses the start picture; `toScreen` maps layout points. */
export async function signInAt(toScreen: (point: Point) => Point, account: string, options: { remember?: boolean } = {}): Promise<void> {
  const click = async (point: Point) => {
    const at = toScreen(point);
    await clickAt(Math.round(at.x), Math.round(at.y));
  };
  await typeInto(toScreen, ACCOUNT_FIELD, account);
  await typeInto(toScreen, PASSWORD_FIELD, 'secret123');
  if (options.remember) await click(REMEMBER_BOX);
  await click(START_PICTURE);
}
