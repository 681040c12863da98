// The launcher as a screen reader and a keyboard-only player meet it: the real program on a
// private desktop, its user interface read from the accessibility bus (AT-SPI, through pyatspi),
// keys pressed on the X keyboard. Run through tests/a11y/support/with-a11y-session.sh, which gives
// the run its own D-Bus session and accessibility bus, inside tests/support/isolated.sh (the simulator's
// fixed ports).
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import { startSimulator, type Simulator } from '../../tools/platform-sim/client.ts';
import { freshProfile, type Profile } from '../support/program.ts';
import { sleep, waitFor } from '../support/wait.ts';
import { windows as kinds } from '../support/windowKinds.ts';
import { activate, activeWindow, clientGeometry, pressKeys, requireDisplay, windowsOfProcess, xdotool } from '../support/x11.ts';
import { SHELL_BINARY } from '../desktop/support/shell.ts';

const exec = promisify(execFile);
const ATSPI = join(import.meta.dirname, 'support', 'atspi.py');

interface Accessible {
  role: string;
  name: string;
  states: string[];
}

async function atspi<T>(command: 'controls' | 'focused', pid: number): Promise<T> {
  const { stdout } = await exec(ATSPI, [command, String(pid)], { env: process.env, maxBuffer: 8 * 1024 * 1024 });
  const value = JSON.parse(stdout) as T | { error: string };
  if (value && typeof value === 'object' && 'error' in value) throw new Error(value.error);
  return value as T;
}

const describeControl = (a: Accessible | null) => (a ? `${a.role} ${a.name}` : '(nothing)');

// What the launcher shows, in reading order: window pictures, link pictures, the carousel's dots
// (one per banner of the simulator), "更多" and the news entries, then the sign-in panel.
const BEFORE_NEWS = ['push button 最小化', 'push button 关闭', 'link 游戏官网', 'link VIP中心', 'link 福利礼包', 'link 客服中心'];
const SIGN_IN_PANEL = [
  'entry 新建账号:',
  'password text 新建密码:',
  'check box 记住登录状态',
  'check box 我已阅读并同意《隐私协议》和《用户协议》',
  'link 《隐私协议》',
  'link 《用户协议》',
  'push button 开始游戏',
  'push button QQ',
  'push button 微信',
];

let sim: Simulator;
let profile: Profile | undefined;
let program: ChildProcess | undefined;

beforeAll(async () => {
  requireDisplay();
  if (!process.env.DBUS_SESSION_BUS_ADDRESS) throw new Error('no D-Bus session: run through tests/a11y/support/with-a11y-session.sh');
  sim = await startSimulator();
});
afterAll(() => sim?.stop());
afterEach(async () => {
  if (program && program.exitCode === null && program.signalCode === null) {
    program.kill('SIGTERM');
    await Promise.race([new Promise((done) => program!.once('exit', done)), sleep(5000)]);
  }
  program = undefined;
  await profile?.remove();
  await sim.reset({ wipeAccounts: true });
});

/** Starts the program with the accessibility bridge on and waits until its page is on the bus. */
async function startLauncher(): Promise<{ pid: number; window: string }> {
  profile = freshProfile();
  const env: NodeJS.ProcessEnv = { ...process.env, ...profile.env };
  delete env.NO_AT_BRIDGE;
  program = spawn(SHELL_BINARY, [], { env, stdio: 'ignore' });
  const pid = program.pid!;
  const window = await waitFor('the launcher window', async () => (await windowsOfProcess(pid))[0], { timeoutMs: 30_000 });
  // The page is read once its last control and the news entries are there.
  await waitFor(
    'the launcher page on the accessibility bus',
    async () => {
      const controls = await atspi<Accessible[]>('controls', pid).catch(() => []);
      return controls.some((c) => c.name === '微信') && controls.some((c) => c.name.startsWith('置顶'));
    },
    { timeoutMs: 30_000, intervalMs: 500 },
  );
  await activate(window);
  return { pid, window };
}

/** What the last read found focused (the keys pressed between reads besides Tab, typing and Space, leave the focus where it is). */
let lastFocused: { pid: number; focused: string } | undefined;

/**
 * Reads the bus until `settled` holds for what has the focus; gives what was read last when it never
 * does, for the caller's check to show.
 */
async function focusedOnceSettled(pid: number, settled: (focused: Accessible | null) => boolean): Promise<Accessible | null> {
  let last: Accessible | null = null;
  const found = await waitFor(
    'the focus to move',
    async () => {
      last = await atspi<Accessible | null>('focused', pid);
      return settled(last) ? { focused: last } : undefined;
    },
    { timeoutMs: 5000, intervalMs: 50 },
  ).then(
    ({ focused }) => focused,
    () => last,
  );
  lastFocused = { pid, focused: describeControl(found) };
  return found;
}

/**
 * Presses Tab and reads the control the focus moves to: another one than before the press (while it
 * moves, the bus may show nothing focused for a moment).
 */
async function pressTab(pid: number): Promise<Accessible | null> {
  const before = lastFocused?.pid === pid ? lastFocused.focused : describeControl(await atspi<Accessible | null>('focused', pid));
  await pressKeys('Tab');
  return focusedOnceSettled(pid, (focused) => focused !== null && describeControl(focused) !== before);
}

describe('the launcher on the accessibility bus', () => {
  test('names every control with its role, and Tab walks them in reading order with no empty stop', async () => {
    const { pid } = await startLauncher();
    const controls = (await atspi<Accessible[]>('controls', pid)).map(describeControl);
    const dots = controls.filter((c) => /^push button 第\d+张$/.test(c));
    const news = controls.filter((c) => /^link (置顶|公告) .+ \d\d-\d\d$/.test(c));
    expect(dots.length).toBeGreaterThan(1);
    expect(news.length).toBeGreaterThan(1);
    expect(controls).toEqual([...BEFORE_NEWS, ...dots, 'link 更多', ...news, ...SIGN_IN_PANEL]);

    // Round the page once and on to the first control again.
    const walked: string[] = [];
    for (let press = 0; press <= controls.length; press += 1) walked.push(describeControl(await pressTab(pid)));
    expect(walked).toEqual([...controls, controls[0]]);
  });

  test('Space toggles the check boxes', async () => {
    const { pid } = await startLauncher();
    let focused = await pressTab(pid);
    while (focused?.role !== 'check box') focused = await pressTab(pid);
    for (const [name, initially] of [['记住登录状态', false], ['我已阅读并同意《隐私协议》和《用户协议》', true]] as const) {
      expect(focused?.name).toBe(name);
      const states: boolean[] = [focused!.states.includes('checked')];
      for (let press = 0; press < 2; press += 1) {
        const was = states.at(-1);
        await pressKeys('space');
        const now = await focusedOnceSettled(pid, (focused) => focused !== null && focused.states.includes('checked') !== was);
        states.push(now?.states.includes('checked') ?? was!);
      }
      expect(states).toEqual([initially, !initially, initially]);
      focused = await pressTab(pid);
    }
  });

  test('a keyboard-only player signs in, enters the game and quits through the exit window', async () => {
    const { pid, window } = await startLauncher();
    const tabTo = async (wanted: string) => {
      for (let press = 0; press < 40; press += 1) if (describeControl(await pressTab(pid)) === wanted) return;
      throw new Error(`Tab never reached ${wanted}`);
    };
    await tabTo('entry 新建账号:');
    await xdotool('type', '--delay', '30', 'keyboard01');
    await tabTo('password text 新建密码:');
    await xdotool('type', '--delay', '30', 'secret123');
    // Remembered, so that closing the game window asks in the exit window.
    await tabTo('check box 记住登录状态');
    await pressKeys('space');
    expect((await focusedOnceSettled(pid, (focused) => focused?.states.includes('checked') === true))?.states).toContain('checked');
    await tabTo('push button 开始游戏');
    await pressKeys('Return');

    // The game window (at its declared size, titled as the game) opens and the launcher goes.
    await waitFor(
      'the game window, and the launcher gone',
      async () => {
        const windows = await windowsOfProcess(pid);
        if (windows.includes(window)) return false;
        for (const id of windows) {
          const { width, height } = await clientGeometry(id);
          if (width === kinds.gameWindow.width && height === kinds.gameWindow.height) return true;
        }
        return false;
      },
      { timeoutMs: 30_000, intervalMs: 300 },
    );
    const signUps = await sim.requests({ host: 'account', method: 'POST', path: '/v1/auth/signup' });
    expect(signUps.map((r) => JSON.parse(r.rawBody ?? '{}').username)).toEqual(['keyboard01']);

    // Alt+F4 on the game window, once it has the focus: the exit window asks, its controls named
    // on the bus; Tab to "确认退出" and Enter end the program.
    const [game] = await windowsOfProcess(pid);
    await activate(game);
    await waitFor('the game window to have the focus', async () => (await activeWindow()) === game, { timeoutMs: 10_000, intervalMs: 200 });
    // The game page takes the keyboard a moment after its window is activated; a key pressed before
    // then was seen to go nowhere. Nothing on the bus or on X tells when it has (the page's focus is
    // not on the bus), and a second Alt+F4 could close an exit window still coming up: a pause.
    await sleep(500);
    await pressKeys('alt+F4');
    const exitWindow = await waitFor(
      `the exit window (${kinds.exit.width} × ${kinds.exit.height})`,
      async () => {
        for (const id of await windowsOfProcess(pid)) {
          const { width, height } = await clientGeometry(id);
          if (width === kinds.exit.width && height === kinds.exit.height) return id;
        }
        return undefined;
      },
      { timeoutMs: 20_000, intervalMs: 300 },
    );
    await waitFor(
      'the exit window on the accessibility bus',
      async () => (await atspi<Accessible[]>('controls', pid).catch(() => [])).some((c) => c.name === '确认退出'),
      { timeoutMs: 30_000, intervalMs: 500 },
    );
    const exitControls = (await atspi<Accessible[]>('controls', pid)).map(describeControl);
    expect(exitControls).toEqual(expect.arrayContaining(['check box 退出当前登录账号', 'push button 确认退出', 'push button 取消']));
    await activate(exitWindow);
    await tabTo('push button 确认退出');
    await pressKeys('Return');
    const status = await waitFor('the program to end', () => program!.exitCode ?? undefined, { timeoutMs: 20_000, intervalMs: 200 });
    expect(status).toBe(0);
  });
});

