// A page whose web process dies is loaded again, so that its window does not stay empty; a page
// that keeps dying is not reloaded in a loop, and its window tells the player so, with a close
// button.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { FRAME_TOP_EDGE, screenPixel } from '../support/launcherOnScreen.ts';
import { threadNamesOf, webProcessesOf } from '../support/processes.ts';
import { sleep, waitFor } from '../support/wait.ts';
import { clickAt, clientGeometry, requireDisplay, type Geometry } from '../support/x11.ts';
import { exitWithin, InstanceScope, screenshot, waitForShellWindow, type ShellProcess } from './support/shell.ts';

const exec = promisify(execFile);

const productName = loadSettings().productName;

let scope: InstanceScope;
let shell: ShellProcess;
beforeAll(async () => {
  requireDisplay();
  scope = await InstanceScope.create();
  shell = scope.startShell();
  await waitForShellWindow(shell, productName);
});
afterAll(async () => {
  await scope?.dispose();
});

/** Waits until the launcher's page has drawn its frame's gold band: the page is loaded and in use. */
async function launcherDrawn(launcher: ShellProcess): Promise<void> {
  const client = await clientGeometry(await waitForShellWindow(launcher, productName));
  await waitFor(
    'the launcher page drawn',
    async () => {
      // Gold, not the near-white page the band is drawn over.
      const [r, g, b] = await screenPixel(client.x + FRAME_TOP_EDGE.x, client.y + FRAME_TOP_EDGE.y);
      return r > 150 && r - b > 50 && g > b;
    },
    { timeoutMs: 30_000, intervalMs: 100 },
  );
}

test('the launcher page comes back once after its web process is killed, not again within seconds', async () => {
  // The case checked is a page in use: the launcher's first load has finished.
  await launcherDrawn(shell);
  const [first] = await waitFor('the launcher web process', () => webProcessesOf(shell.pid)[0] !== undefined && webProcessesOf(shell.pid));
  process.kill(first, 'SIGKILL');
  const [second] = await waitFor('a new web process for the launcher', () => {
    const now = webProcessesOf(shell.pid).filter((pid) => pid !== first);
    return now.length > 0 && now;
  });

  process.kill(second, 'SIGKILL');
  await sleep(2000); // checks that no third web process comes
  expect(webProcessesOf(shell.pid).filter((pid) => pid !== first && pid !== second)).toEqual([]);
  expect(shell.child.exitCode).toBeNull();
});

/** Colours of the shell's crash notice: its panel and its close button. */
const NOTICE_PANEL = '#f4efe6';
const NOTICE_BUTTON = '#d9412b';

/**
 * Where `colour` shows inside `area` of the composited screen: the box around every pixel of that
 * colour, in screen coordinates, and the share of the area it covers; undefined when none does.
 */
async function colourIn(area: Geometry, colour: string): Promise<{ box: Geometry; share: number } | undefined> {
  const { stdout } = await exec('sh', [
    '-c',
    'import -window root png:- | convert png:- -crop "$0" +repage -fuzz 4% -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean] %@" info:',
    `${area.width}x${area.height}+${area.x}+${area.y}`,
    colour,
  ]);
  const match = /^([\d.e-]+) (\d+)x(\d+)\+(\d+)\+(\d+)/.exec(stdout.trim());
  if (!match || Number(match[1]) === 0) return undefined;
  const [width, height, x, y] = match.slice(2).map(Number);
  return { box: { x: area.x + x, y: area.y + y, width, height }, share: Number(match[1]) };
}

/** Kills the launcher page's web process, waits for the page to come back in a new one and kills that too. */
async function crashTwice(launcher: ShellProcess): Promise<void> {
  const [first] = await waitFor('the page\'s web process', () => webProcessesOf(launcher.pid)[0] !== undefined && webProcessesOf(launcher.pid));
  process.kill(first, 'SIGKILL');
  const [second] = await waitFor('a new web process for the page', () => {
    const now = webProcessesOf(launcher.pid).filter((pid) => pid !== first);
    return now.length > 0 && now;
  });
  // The page crashes again once it is back (a process killed while it starts takes WebKit's
  // program side down with it). The window keeps showing the dead page's last picture until the new
  // page paints, so the new process itself tells: once the page's scripts run, its JavaScript heap
  // has its helper threads.
  await waitFor('the page\'s scripts to run in the new web process', () => threadNamesOf(second).includes('HeapHelper'), { timeoutMs: 30_000 });
  process.kill(second, 'SIGKILL');
}

test('a launcher whose page dies twice within seconds shows a notice the player can close, and closing it ends the program', async () => {
  const own = await InstanceScope.create();
  try {
    const launcher = own.startShell();
    await launcherDrawn(launcher);
    await crashTwice(launcher);

    // The transparent, frameless launcher is seen again: an opaque notice fills it, with a button.
    const notice = await waitFor('the crash notice in the launcher', async () => {
      // Taking its system frame may give the window a new X window.
      const id = await waitForShellWindow(launcher, productName);
      const client = await clientGeometry(id);
      const panel = await colourIn(client, NOTICE_PANEL);
      const button = await colourIn(client, NOTICE_BUTTON);
      return panel !== undefined && panel.share > 0.5 && button !== undefined && { client, button: button.box };
    }, { timeoutMs: 15_000 }).catch(async (error: Error) => {
      throw new Error(`${error.message}\nscreen: ${await screenshot('crash-notice')}\n${launcher.output()}`);
    });
    expect(notice.button.width).toBeGreaterThan(notice.button.height);
    expect(notice.button.width).toBeLessThan(notice.client.width / 2);
    expect(launcher.child.exitCode).toBeNull();

    // Its button does what the launcher's close button does: the only window closes, the program ends.
    await clickAt(notice.button.x + notice.button.width / 2, notice.button.y + notice.button.height / 2);
    expect(await exitWithin(launcher, 10_000)).toEqual({ code: 0, signal: null });
  } finally {
    await own.dispose();
  }
});
