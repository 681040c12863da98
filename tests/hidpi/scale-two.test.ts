// The windows on a HiDPI desktop (GDK_SCALE=2, on a 3840 x 2160 screen: tools/test.sh runs this
// project with HXQD_SCREEN): twice the size in physical pixels with the same layout, and the game
// page's child webview still covering the whole game window. The player's clicks land at the
// launcher's layout points (CSS pixels, as in tests/desktop/views-windows.test.ts) times two.
import { execFile, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { freshProfile, type Profile } from '../e2e/support/program.ts';
import { waitFor } from '../e2e/support/wait.ts';
import { clickAt, clientGeometry, requireDisplay, type Geometry } from '../e2e/support/x11.ts';
import { InstanceScope, screenshot, waitForShellWindow, windowSized, type ShellProcess } from '../desktop/support/shell.ts';
import { startSimulatorIn } from '../desktop/support/simulator.ts';

const exec = promisify(execFile);
const productName = loadSettings().productName;
const SCALE = 2;
const ACCOUNT_FIELD = { x: 675, y: 192 };
const PASSWORD_FIELD = { x: 675, y: 234 };
const START_PICTURE = { x: 635, y: 386 };
const FRAME_TOP_EDGE = { x: 200, y: 60 };
const GAME_PAGE_COLOUR = '29,20,12';

/** One screen pixel as "r,g,b", cropped before encoding: the whole 3840 x 2160 screen is slow to encode. */
async function screenPixel(x: number, y: number): Promise<string> {
  const { stdout } = await exec('sh', ['-c', 'import -window root -crop "1x1+$0+$1" +repage -depth 8 txt:- | tail -n 1', String(x), String(y)]);
  const match = /\((\d+),(\d+),(\d+)/.exec(stdout);
  if (!match) throw new Error(`no pixel read at (${x}, ${y}): ${stdout}`);
  return match.slice(1, 4).join(',');
}

describe('at scale 2', () => {
  let scope: InstanceScope;
  let sim: ChildProcess | undefined;
  let simData: string;
  let profile: Profile;
  let shell: ShellProcess;
  let launcher: Geometry;

  beforeAll(async () => {
    requireDisplay();
    scope = await InstanceScope.create();
    simData = mkdtempSync(join(tmpdir(), 'hxqd-hidpi-sim-'));
    sim = await startSimulatorIn(scope, simData);
    profile = freshProfile();
    profile.env.GDK_SCALE = String(SCALE);
    shell = scope.startShell(profile);
    launcher = await clientGeometry(await waitForShellWindow(shell, productName));
  });
  afterAll(async () => {
    await scope?.dispose();
    sim?.kill('SIGTERM');
    await profile?.remove();
    if (simData) await rm(simData, { recursive: true, force: true });
  });

  const at = (point: { x: number; y: number }) => ({ x: launcher.x + SCALE * point.x, y: launcher.y + SCALE * point.y });

  test('the launcher is 1800 x 1400 physical pixels with its artwork where the layout puts it', async () => {
    expect([launcher.width, launcher.height]).toEqual([1800, 1400]);
    const edge = at(FRAME_TOP_EDGE);
    await waitFor(
      'the frame\'s gold band at twice its layout position',
      async () => {
        const [r, g, b] = (await screenPixel(edge.x, edge.y)).split(',').map(Number);
        return r > 150 && r > g && g > b ? true : undefined;
      },
      { timeoutMs: 60_000, intervalMs: 250 },
    );
    await screenshot('hidpi-launcher');
  });

  test('the game window is 2880 x 1400 and its child webview covers all of it', async () => {
    const type = async (point: { x: number; y: number }, text: string) => {
      const { x, y } = at(point);
      await clickAt(x, y);
      await exec('xdotool', ['type', '--delay', '30', text]);
    };
    await type(ACCOUNT_FIELD, `hidpi${Date.now().toString(36)}`);
    await type(PASSWORD_FIELD, 'secret123');
    const start = at(START_PICTURE);
    await clickAt(start.x, start.y);

    const game = await windowSized(shell, 2880, 1400);
    for (const corner of [
      { x: game.client.x + 3, y: game.client.y + 3 },
      { x: game.client.x + game.client.width - 3, y: game.client.y + game.client.height - 3 },
    ]) {
      await waitFor(
        `the game page at (${corner.x}, ${corner.y})`,
        async () => ((await screenPixel(corner.x, corner.y)) === GAME_PAGE_COLOUR ? true : undefined),
        { timeoutMs: 60_000, intervalMs: 250 },
      );
    }
    await screenshot('hidpi-game-window');
  });
});
