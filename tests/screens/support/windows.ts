// The program's windows on a screen with a work area: finding the game and exit windows by their
// proportions (their sizes change with the fit), whether a box lies in an area, the zoom a window's
// page shows at, and the one probe loop that checks pixels at a page's layout points.
import { expect } from 'vitest';
import { EXIT_SIZE, GAME_SIZE, screenPixels, type Point, type Rect } from '../../support/launcherOnScreen.ts';
import { waitFor } from '../../support/wait.ts';
import { clientGeometry, frameGeometry, windowsOfProcess, type Geometry, type WindowId } from '../../support/x11.ts';
import type { ShellProcess } from '../../desktop/support/shell.ts';

export function inside(area: Rect, box: Geometry): boolean {
  return box.x >= area.x && box.y >= area.y && box.x + box.width <= area.x + area.width && box.y + box.height <= area.y + area.height;
}

/** The zoom a window's page shows at, in device pixels per CSS pixel: its shown size over its designed size (one side is exact). */
export function zoomOf(client: Geometry, designed: { width: number; height: number }): number {
  return Math.min(client.width / designed.width, client.height / designed.height);
}

/** Maps a page's layout point (CSS pixels) to the screen, for a page at `zoom` in the window's client area. */
export function pageMapper(client: Geometry, zoom: number): (point: Point) => Point {
  return (point) => ({ x: client.x + point.x * zoom, y: client.y + point.y * zoom });
}

/** A window of the program whose client area has these proportions, and optionally a size limit. */
async function windowShaped(shell: ShellProcess, what: string, designed: { width: number; height: number }, tolerance: number, maxWidth: number): Promise<{ id: WindowId; client: Geometry }> {
  return waitFor(
    what,
    async () => {
      for (const id of await windowsOfProcess(shell.pid)) {
        const client = await clientGeometry(id);
        if (Math.abs(client.width / client.height - designed.width / designed.height) < tolerance && client.width <= maxWidth) return { id, client };
      }
      return undefined;
    },
    { timeoutMs: 30_000, intervalMs: 200 },
  );
}

export const gameWindow = (shell: ShellProcess) => windowShaped(shell, 'the game window', GAME_SIZE, 0.01, Number.POSITIVE_INFINITY);
export const exitWindow = (shell: ShellProcess, scale: number) => windowShaped(shell, 'the exit window', EXIT_SIZE, 0.02, 600 * scale);

/** The window's frame and client area once its frame lies in `area` (the window manager frames it, the shell fits it again). */
export async function framedInside(id: WindowId, area: Rect, what: string, also: (client: Geometry) => boolean = () => true): Promise<{ frame: Geometry; client: Geometry }> {
  let last = '';
  return waitFor(
    `${what} with its frame in the work area ${JSON.stringify(area)}`,
    async () => {
      const frame = await frameGeometry(id);
      const client = await clientGeometry(id);
      last = JSON.stringify({ frame, client });
      return inside(area, frame) && also(client) ? { frame, client } : undefined;
    },
    { timeoutMs: 15_000, intervalMs: 200 },
  ).catch((error: Error) => {
    throw new Error(`${error.message}; last seen ${last}`);
  });
}

export type Colour = (rgb: number[]) => boolean;
export const red: Colour = ([r, g, b]) => r > 120 && r > g + 60 && r > b + 60;
export const white: Colour = ([r, g, b]) => r > 225 && g > 225 && b > 225;
export const gold: Colour = ([r, g, b]) => r > 150 && r > g && g > b;
export const sky: Colour = ([r, g, b]) => b > r && b > g + 10;
export const colour = (rgb: string): Colour => (pixel) => pixel.join(',') === rgb;

/** A pixel probe: a page's layout point, how many screen pixels round it may hold the colour, the colour. */
export interface Probe {
  what: string;
  at: Point;
  radius: number;
  looks: Colour;
}

/** Waits until each probe finds its colour within its radius of its point mapped to the screen. */
export async function probe(probes: Probe[], toScreen: (point: Point) => Point, timeoutMs = 30_000): Promise<void> {
  for (const { what, at, radius, looks } of probes) {
    const centre = toScreen(at);
    const region = { x: Math.round(centre.x) - radius, y: Math.round(centre.y) - radius, width: 2 * radius + 1, height: 2 * radius + 1 };
    let seen: number[][] = [];
    await waitFor(
      `${what} at (${Math.round(centre.x)}, ${Math.round(centre.y)})`,
      async () => {
        seen = await screenPixels(region);
        return seen.some(looks) ? true : undefined;
      },
      { timeoutMs, intervalMs: 250 },
    ).catch((error: Error) => {
      throw new Error(`${error.message}; saw ${seen.map((p) => p.join(',')).join(' ')}`);
    });
  }
  expect(probes.length).toBeGreaterThan(0);
}
