// The launcher's transparent parts on a Wayland desktop after something has moved over them and
// gone: the clear top margin above the frame shows what it showed before (the desktop, and the
// logo) once an error toast has come and gone, in pictures of the output as weston composites it
// (headless weston, tools/with-wayland.sh). The same check on X11: tests/desktop/clear-areas.test.ts.
import { describe, expect, test } from 'vitest';
import { sleep, waitFor } from '../support/wait.ts';
import { launcherWindow, useWaylandSuite } from './support/program.ts';
import { DESKTOP_COLOUR, region, screenshot, type Box } from './support/weston.ts';

// The start picture, pressed with both fields empty, shows the toast "请输入正确格式的账号" at the
// top and sends nothing.
const START_PICTURE = { css: '.right img.submit' };
// The window's top rows, above the frame picture (which starts 20.37 down): clear but for the logo.
const TOP_MARGIN_HEIGHT = 20;

/** The launcher's top margin as weston shows it now (RGB bytes). */
async function topMargin(launcher: Box, name: string): Promise<Buffer> {
  return region(await screenshot(name), { x: launcher.x, y: launcher.y, width: launcher.width, height: TOP_MARGIN_HEIGHT });
}

function differingPixels(a: Buffer, b: Buffer): number {
  let count = 0;
  for (let i = 0; i + 2 < Math.min(a.length, b.length); i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) count += 1;
  }
  return count + Math.abs(a.length - b.length) / 3;
}

function desktopPixels(margin: Buffer): number {
  const [r, g, b] = DESKTOP_COLOUR.split(',').map(Number);
  let count = 0;
  for (let i = 0; i + 2 < margin.length; i += 3) if (margin[i] === r && margin[i + 1] === g && margin[i + 2] === b) count += 1;
  return count;
}

describe('the launcher on a Wayland desktop (weston, headless)', () => {
  const suite = useWaylandSuite();

  test('shows its clear top margin as before once an error toast has come and gone', async () => {
    const player = await suite.startPlayer();
    const { box } = await launcherWindow(player);
    // Settled: the page, its logo and the landing requests' answers are in, nothing moves.
    let before = await topMargin(box, 'clear-areas-before');
    await waitFor(
      'the launcher to settle',
      async () => {
        await sleep(1000);
        const now = await topMargin(box, 'clear-areas-before');
        const settled = differingPixels(now, before) === 0 && now.some((byte) => byte !== now[0]);
        before = now;
        return settled;
      },
      { timeoutMs: 30_000 },
    );
    // Most of the margin is clear: the desktop shows through it.
    expect(desktopPixels(before)).toBeGreaterThan((box.width * TOP_MARGIN_HEIGHT) / 2);

    await player.click(START_PICTURE);
    await waitFor('the toast to show in the top margin', async () => differingPixels(await topMargin(box, 'clear-areas-toast'), before) > 100, {
      timeoutMs: 5000,
      intervalMs: 100,
    });
    // It stays 3000 ms and leaves over 300 ms; give the screen a moment more.
    await sleep(4500);
    expect(differingPixels(await topMargin(box, 'clear-areas-after'), before)).toBe(0);
  });
});
