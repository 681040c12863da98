// Dragging the launcher on a Wayland desktop. A Wayland client cannot move its window: it asks
// the compositor to start an interactive move (xdg_toplevel.move) with the serial of a real press
// of the seat's pointer, and the compositor moves the window with the pointer from then on.
// Headless weston has no seat, so this runs on weston's X11 back end (tools/test.sh runs this
// project with HXQD_WESTON_BACKEND=x11): its seat's pointer follows a private Xvfb, which xdotool
// drives (support/weston.ts, seatInput).
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { loadSettings } from '../../../tools/settings.ts';
import { InstanceScope, type ShellProcess } from '../../desktop/support/shell.ts';
import { waitFor } from '../../support/wait.ts';
import { boxOf, windows as kinds } from '../../support/windowKinds.ts';
import { linkCompositor, pixels, ProtocolLog, requireWayland, screenshot, seatInput, toplevelsOf, type Toplevel } from '../support/weston.ts';

const productName = loadSettings().productName;
// Launcher layout (CSS pixels from the window's top-left corner), as in tests/desktop.
const FRAME_LEFT_SIDE = { x: 40, y: 350 };
const FRAME_TOP_EDGE = { x: 200, y: 60 };
const ACCOUNT_FIELD = { x: 675, y: 192 };
const MOVE_REQUEST = /^xdg_toplevel@\d+\.move\(wl_seat@\d+, \d+\)$/;

describe('on a Wayland desktop with a seat (weston, X11 back end)', () => {
  let scope: InstanceScope;
  let log: ProtocolLog | undefined;

  beforeEach(async () => {
    requireWayland();
    scope = await InstanceScope.create();
    linkCompositor(scope.runtimeDir);
  });
  afterEach(async () => {
    log?.stop();
    log = undefined;
    await scope.dispose();
  });

  async function launcherOf(shell: ShellProcess): Promise<Toplevel> {
    const [launcher] = await waitFor('the launcher\'s window', async () => {
      const windows = await toplevelsOf(shell.pid);
      return windows.length > 0 ? windows : undefined;
    });
    expect(launcher).toMatchObject({ title: productName, box: boxOf(kinds.launcher) });
    // Drawn, so that its page (and the drag region's script) is in.
    await waitFor(
      'the launcher\'s artwork on the screen',
      async () => {
        const shot = await screenshot('seat-launcher');
        const [r, g, b] = (await pixels(shot, [{ x: launcher.box.x + FRAME_TOP_EDGE.x, y: launcher.box.y + FRAME_TOP_EDGE.y }]))[0].split(',').map(Number);
        return r > 150 && r > g && g > b;
      },
      { timeoutMs: 30_000, intervalMs: 500 },
    );
    return launcher;
  }

  test('dragging the framed background moves the launcher with the pointer; a press on a field does not', async () => {
    const shell = scope.startShell();
    const launcher = await launcherOf(shell);
    const { x, y } = launcher.box;
    log = await ProtocolLog.start();

    // A click on the account field: plain use of the page, no move.
    await seatInput('mousemove', '--sync', String(x + ACCOUNT_FIELD.x), String(y + ACCOUNT_FIELD.y), 'click', '1');

    const from = { x: x + FRAME_LEFT_SIDE.x, y: y + FRAME_LEFT_SIDE.y };
    await seatInput('mousemove', '--sync', String(from.x), String(from.y), 'mousedown', '1');
    // The page asks the shell to drag on the press; the shell asks weston with the press's serial.
    await waitFor('xdg_toplevel.move', () => log!.requests(MOVE_REQUEST).length > 0, { timeoutMs: 10_000 }).catch((error: Error) => {
      throw new Error(`${error.message}; ${log!.pointerSummary()}`);
    });
    for (const step of [1, 2, 3, 4]) {
      await seatInput('mousemove', '--sync', String(from.x + 30 * step), String(from.y + 15 * step));
    }
    await seatInput('mouseup', '1');

    // The pointer travelled (120, 60) after the press; weston may still be catching up with it.
    let last: Toplevel | undefined;
    await waitFor('the launcher to follow the pointer by (120, 60)', async () => {
      [last] = await toplevelsOf(shell.pid);
      return last?.box.x === x + 120 && last.box.y === y + 60;
    }).catch((error: Error) => {
      throw new Error(`${error.message}; launcher from (${x}, ${y}) to ${JSON.stringify(last?.box)}`);
    });
    expect(log.requests(MOVE_REQUEST)).toHaveLength(1);
    await screenshot('seat-launcher-moved');
  });
});
