// The windows on a HiDPI desktop (GDK_SCALE=2, on a 3840 x 2160 screen: tools/test.sh runs this
// project with HXQD_SCREEN): twice the size in physical pixels with the same layout, and the game
// page's child webview still covering the whole game window. The player's clicks land at the
// launcher's layout points (CSS pixels, as in tests/desktop/views-windows.test.ts) times two. The
// artwork is drawn sharp: a picture on the screen keeps the edges of its drawing rendered at twice
// its shown size, which a 1x picture enlarged by the webview does not.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { repoRoot } from '../../tools/settings.ts';
import {
  FRAME_TOP_EDGE,
  GAME_PAGE_COLOUR,
  START_PICTURE,
  screenPixel,
  signInAt,
  startLauncherRun,
  type LauncherRun,
  type Rect,
} from '../support/launcherOnScreen.ts';
import { waitFor } from '../support/wait.ts';
import { windows, type WindowKind } from '../support/windowKinds.ts';
import { requireDisplay } from '../support/x11.ts';
import { screenshot, windowSized } from '../desktop/support/shell.ts';
import { drawnAt, drawnAtHalfAndEnlarged, edgeEnergy, placeOf, screenRegion } from './support/sharpness.ts';

const SCALE = 2;
/** A window of the kind in physical pixels: its declared size times the scale. */
const physical = (kind: WindowKind): [number, number] => [SCALE * kind.width, SCALE * kind.height];
// The start picture: 290 CSS pixels wide at x 490, its height following the drawing's proportions;
// its top follows the form above it, so the test looks for it near START_PICTURE.
const START_DRAWING = { svg: join(repoRoot, 'tools', 'artwork', 'start.svg'), width: 411, height: 132 };
const START_LEFT = 490;
const START_WIDTH = 290;
// Its words, in the drawing's units: hard-edged glyphs on the opaque face of the plate.
const START_WORDS: Rect = { x: 95, y: 36, width: 221, height: 56 };
// Share of the drawing's edge energy a sharp picture keeps on the screen. A 1x picture enlarged to
// twice its size keeps about a third (checked below), the sharp one nearly all.
const SHARP_ENOUGH = 0.8;
// Mean grey difference (0-255) under which the drawing is taken as found on the screen.
const FOUND = 24;

describe('at scale 2', () => {
  let run: LauncherRun;

  beforeAll(async () => {
    requireDisplay();
    run = await startLauncherRun({ scale: SCALE });
  });
  afterAll(async () => {
    await run?.dispose();
  });

  const at = (point: { x: number; y: number }) => ({ x: run.launcher.x + SCALE * point.x, y: run.launcher.y + SCALE * point.y });

  test(`the launcher is ${physical(windows.launcher).join(' x ')} physical pixels with its artwork where the layout puts it`, async () => {
    expect([run.launcher.width, run.launcher.height]).toEqual(physical(windows.launcher));
    const edge = at(FRAME_TOP_EDGE);
    await waitFor(
      'the frame\'s gold band at twice its layout position',
      async () => {
        const [r, g, b] = await screenPixel(edge.x, edge.y);
        return r > 150 && r > g && g > b ? true : undefined;
      },
      { timeoutMs: 60_000, intervalMs: 250 },
    );
    await screenshot('hidpi-launcher');
  });

  test('the start picture keeps the sharp edges of its drawing rendered at twice its shown size', async () => {
    const width = SCALE * START_WIDTH;
    const height = Math.round((width * START_DRAWING.height) / START_DRAWING.width);
    const toPixels = (rect: Rect): Rect => ({
      x: Math.round((rect.x * width) / START_DRAWING.width),
      y: Math.round((rect.y * height) / START_DRAWING.height),
      width: Math.round((rect.width * width) / START_DRAWING.width),
      height: Math.round((rect.height * height) / START_DRAWING.height),
    });
    const words = toPixels(START_WORDS);
    const wordsAt = (x: number, y: number): Rect => ({ ...words, x: words.x + x, y: words.y + y });
    const sharp = await drawnAt(START_DRAWING.svg, width, height);
    const sharpEnergy = edgeEnergy(sharp, wordsAt(0, 0));

    // The measure tells a 1x picture from a sharp one.
    const enlarged = await drawnAtHalfAndEnlarged(START_DRAWING.svg, width, height);
    expect(edgeEnergy(enlarged, wordsAt(0, 0)) / sharpEnergy).toBeLessThan(SHARP_ENOUGH);

    // On the screen: a few pixels' play across, a few dozen down (the form's text above it).
    const centre = at(START_PICTURE);
    const search: Rect = { x: run.launcher.x + SCALE * START_LEFT - 4, y: Math.round(centre.y - height / 2) - 24, width: width + 8, height: height + 48 };
    const { screen, place } = await waitFor(
      'the start picture on the screen',
      async () => {
        const screen = await screenRegion(search);
        const place = placeOf(screen, sharp);
        return place.difference < FOUND ? { screen, place } : undefined;
      },
      { timeoutMs: 30_000, intervalMs: 250 },
    );
    const kept = edgeEnergy(screen, wordsAt(place.x, place.y)) / sharpEnergy;
    expect(kept, `share of the drawing's edge energy on the screen (found at ${JSON.stringify(place)})`).toBeGreaterThan(SHARP_ENOUGH);
  });

  test(`the game window is ${physical(windows.gameWindow).join(' x ')} and its child webview covers all of it`, async () => {
    await signInAt(at, `hidpi${Date.now().toString(36)}`);

    const game = await windowSized(run.shell, ...physical(windows.gameWindow));
    for (const corner of [
      { x: game.client.x + 3, y: game.client.y + 3 },
      { x: game.client.x + game.client.width - 3, y: game.client.y + game.client.height - 3 },
    ]) {
      await waitFor(
        `the game page at (${corner.x}, ${corner.y})`,
        async () => ((await screenPixel(corner.x, corner.y)).join(',') === GAME_PAGE_COLOUR ? true : undefined),
        { timeoutMs: 60_000, intervalMs: 250 },
      );
    }
    await screenshot('hidpi-game-window');
  });
});
