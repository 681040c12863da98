// A second launch raises the running launcher under a window manager that prevents focus
// stealing (GNOME's mutter; tools/test.sh runs this project with HXQD_WM=mutter). The player used
// the launcher, then clicked another application's window, then started the program again from
// the desktop, which gives the launch a start-up id carrying the time of that start. The running
// instance may take the focus back only with that id: its own last user time is older than the
// click on the other window, so the window manager refuses a plain request.
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { freshProfile } from '../support/program.ts';
import { sleep, waitFor } from '../support/wait.ts';
import { activeWindow, clickAt, clientGeometry, requireDisplay } from '../support/x11.ts';
import { exitWithin, InstanceScope, waitForShellWindow } from '../desktop/support/shell.ts';

const productName = loadSettings().productName;
// The account field: a click there is plain use of the launcher.
const ACCOUNT_FIELD = { x: 675, y: 192 };

/** The X server's time now: Xvfb counts milliseconds of the monotonic clock, as Node's hrtime does. */
function xServerTime(): number {
  return Number((process.hrtime.bigint() / 1_000_000n) % 2n ** 32n);
}

describe('second launch under a focus-stealing-preventing window manager', () => {
  let scope: InstanceScope;
  let otherScope: InstanceScope | undefined;

  beforeEach(async () => {
    requireDisplay();
    scope = await InstanceScope.create();
  });
  afterEach(async () => {
    await otherScope?.dispose();
    otherScope = undefined;
    await scope.dispose();
  });

  test('raises the launcher with the start-up id the desktop gave the second launch', async () => {
    const first = scope.startShell();
    const launcher = await waitForShellWindow(first, productName);
    await waitFor('the launcher to be active', async () => ((await activeWindow()) === launcher ? true : undefined));
    const at = await clientGeometry(launcher);
    await clickAt(at.x + ACCOUNT_FIELD.x, at.y + ACCOUNT_FIELD.y);

    // Another GTK application, which tells the window manager the time of each click on it: here
    // the program itself, in a scope of its own so that it runs as an independent instance.
    otherScope = await InstanceScope.create();
    const otherShell = otherScope.startShell();
    const otherId = await waitForShellWindow(otherShell, productName);
    const otherAt = await clientGeometry(otherId);
    await sleep(300);
    await clickAt(otherAt.x + ACCOUNT_FIELD.x, otherAt.y + ACCOUNT_FIELD.y);
    await waitFor('the other window to be active', async () => ((await activeWindow()) === otherId ? true : undefined));

    const profile = freshProfile();
    profile.env.DESKTOP_STARTUP_ID = `hxqd-test-launch-${Date.now()}_TIME${xServerTime()}`;
    const second = scope.startShell(profile);
    expect(await exitWithin(second, 15_000)).toEqual({ code: 0, signal: null });
    await waitFor('the launcher to be the active window', async () => ((await activeWindow()) === launcher ? true : undefined), {
      timeoutMs: 5000,
    });
    expect(second.child.exitCode).toBe(0);
  });
});
