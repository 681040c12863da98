// The launcher's transparent parts on a Wayland desktop after something has moved over them and
// gone: the clear top margin above the frame shows what it showed before (the desktop, and the
// logo) once an error toast has come and gone, in pictures of the output as weston composites it
// (headless weston, tools/with-wayland.sh). The same check on X11: tests/desktop/clear-areas.test.ts.
import { describe, expect, test } from 'vitest';
import { sleep, waitFor } from '../support/wait.ts';
import { launcherWindow, useWaylandSuite } from './support/program.ts';
import { DESKTOP_COLOUR, pixels, region, screenshot, type Box } from './support/weston.ts';

// The start picture, pressed with both fields empty, shows the toast "请输入正确格式的账号" at the
// top and sends nothing.
const START_PICTURE = { css: '.right img.submit' };
// The window's top rows, above the frame picture (which starts 20.37 down): clear but for the logo.
const TOP_MARGIN_HEIGHT = 20;
// A point of the frame picture's gold top edge (as in ./windows.test.ts).
const FRAME_TOP_EDGE = { x: 200, y: 60 };

/** A picture of the output now, and the launcher's top margin in it (RGB bytes). */
async function topMargin(launcher: Box, name: string): Promise<{ picture: string; margin: Buffer }> {
  const picture = await screenshot(name);
  return { picture, margin: await region(picture, { x: launcher.x, y: launcher.y, width: launcher.width, height: TOP_MARGIN_HEIGHT }) };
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
    // Settled: the page with its artwork and logo is on the screen, the landing requests' answers
    // are in, nothing moves.
    const edge = { x: box.x + FRAME_TOP_EDGE.x, y: box.y + FRAME_TOP_EDGE.y };
    const clear = box.width * TOP_MARGIN_HEIGHT;
    let before: Buffer = Buffer.alloc(0);
    await waitFor(
      'the launcher to settle',
      async () => {
        await sleep(1000);
        const { picture, margin } = await topMargin(box, 'clear-areas-before');
        const [r, g, b] = (await pixels(picture, [edge]))[0].split(',').map(Number);
        const drawn = r > 150 && r > g && g > b && desktopPixels(margin) < clear;
        const settled = drawn && differingPixels(margin, before) === 0;
        before = margin;
        return settled;
      },
      { timeoutMs: 30_000 },
    );
    // Most of the margin is clear: the desktop shows through it, around the logo.
    expect(desktopPixels(before)).toBeGreaterThan(clear / 2);

    await player.click(START_PICTURE);
    await waitFor('the toast to show in the top margin', async () => differingPixels((await topMargin(box, 'clear-areas-toast')).margin, before) > 100, {
      timeoutMs: 5000,
      intervalMs: 100,
    });
    // It stays 3000 ms and leaves over 300 ms; give the screen a moment more.
    await sleep(4500);
    expect(differingPixels((await topMargin(box, 'clear-areas-after')).margin, before)).toBe(0);
  });
});
