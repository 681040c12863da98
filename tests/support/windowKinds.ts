// The program's windows as settings/windows.json declares them (label, size, title, options), for
// the tests that run in Node: a test compares what it sees with the declaration instead of
// restating it, so the declaration stays the one place a window's size or label is written.
//
//   import { windows, sizeOf } from '../support/windowKinds.ts';
//   await player.waitForWindowSizes([sizeOf(windows.gameWindow)]);
//   expect(title).toBe(windows.exit.title);
import { loadSettings, loadWindowKinds, type WindowKind, type WindowKinds } from '../../tools/settings.ts';

export type { WindowKind, WindowKinds };

/** The declared window kinds, with the settings file's product name written into their titles. */
export const windows: WindowKinds = loadWindowKinds(loadSettings().productName);

/** A kind's declared size as [width, height], the form the window waits of the harness take. */
export function sizeOf(kind: WindowKind): [number, number] {
  return [kind.width, kind.height];
}

/** A kind's declared size as { width, height }. */
export function boxOf(kind: WindowKind): { width: number; height: number } {
  return { width: kind.width, height: kind.height };
}

/** "900 x 700": a kind's declared size for a test's name or a step's description. */
export function sizeText(kind: WindowKind, by = 'x'): string {
  return `${kind.width} ${by} ${kind.height}`;
}
