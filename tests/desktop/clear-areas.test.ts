// The launcher's transparent parts after something has moved over them and gone: the clear top
// margin above the frame shows what it showed before an error toast came and went, on an X
// desktop with a compositor (the desktop shows through) and on one without (the clear parts are
// black there, and must stay so).
import { spawn, execFile, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { freshProfile } from '../support/program.ts';
import { sleep, waitFor } from '../support/wait.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';
import { clickAt, requireDisplay } from '../support/x11.ts';
import { InstanceScope, windowSized, type ShellProcess } from './support/shell.ts';
import { startSimulatorIn } from './support/simulator.ts';

const exec = promisify(execFile);

// The start picture's middle in the launcher window; pressed with both fields empty it shows the
// toast "请输入正确格式的账号" at the top and sends nothing.
const START_PICTURE = { x: 637, y: 385 };
// The window's top rows, above the frame picture (which starts 20.37 down): clear but for the logo.
const TOP_MARGIN = { height: 20 };

/** The launcher's top margin as it is on the screen (RGB bytes). */
async function topMargin(client: { x: number; y: number; width: number }): Promise<Buffer> {
  const crop = `${client.width}x${TOP_MARGIN.height}+${client.x}+${client.y}`;
  const { stdout } = await exec('sh', ['-c', 'import -window root -crop "$0" rgb:-', crop], {
    encoding: 'buffer',
    maxBuffer: 16 * 1024 * 1024,
    env: process.env,
  });
  return stdout;
}

function differingPixels(a: Buffer, b: Buffer): number {
  let count = 0;
  for (let i = 0; i + 2 < Math.min(a.length, b.length); i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) count += 1;
  }
  return count + Math.abs(a.length - b.length) / 3;
}

/** An X display of our own with a window manager and no compositor. */
async function startPlainDesktop(): Promise<{ display: string; stop(): void }> {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const number = await new Promise<string>((done, fail) => {
    xvfb.stdout!.once('data', (chunk: Buffer) => done(chunk.toString().trim()));
    xvfb.once('exit', (code) => fail(new Error(`Xvfb exited (${code})`)));
  });
  const display = `:${number}`;
  const wm: ChildProcess = spawn('openbox', [], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  await sleep(500);
  return {
    display,
    stop() {
      wm.kill('SIGTERM');
      xvfb.kill('SIGTERM');
    },
  };
}

describe.each([
  ['with a compositor', false],
  ['without a compositor', true],
])('the launcher %s', (_name, plainDesktop) => {
  let scope: InstanceScope;
  let shell: ShellProcess;
  let desktop: { display: string; stop(): void } | undefined;
  let sim: ChildProcess | undefined;
  let previousDisplay: string | undefined;
  const simData = mkdtempSync(join(tmpdir(), 'hxqd-sim-'));

  beforeAll(async () => {
    previousDisplay = requireDisplay();
    if (plainDesktop) {
      desktop = await startPlainDesktop();
      process.env.DISPLAY = desktop.display;
    }
    scope = await InstanceScope.create();
    sim = await startSimulatorIn(scope, simData);
    shell = scope.startShell(freshProfile());
  });
  afterAll(async () => {
    await scope?.dispose();
    sim?.kill('SIGTERM');
    desktop?.stop();
    process.env.DISPLAY = previousDisplay;
    rmSync(simData, { recursive: true, force: true });
  });

  test('shows its clear top margin as before once an error toast has come and gone', async () => {
    const { client } = await windowSized(shell, ...sizeOf(windows.launcher));
    // Settled: the page, its logo and the landing requests' answers are in, nothing moves.
    let before = await topMargin(client);
    await waitFor(
      'the launcher to settle',
      async () => {
        await sleep(1000);
        const now = await topMargin(client);
        const settled = differingPixels(now, before) === 0 && now.some((byte) => byte !== now[0]);
        before = now;
        return settled;
      },
      { timeoutMs: 30_000 },
    );

    await clickAt(client.x + START_PICTURE.x, client.y + START_PICTURE.y);
    await waitFor('the toast to show in the top margin', async () => differingPixels(await topMargin(client), before) > 100, {
      timeoutMs: 5000,
      intervalMs: 100,
    });
    // It stays 3000 ms and leaves over 300 ms; give the screen a moment more.
    await sleep(4500);
    expect(differingPixels(await topMargin(client), before)).toBe(0);
  });
});
