// What the journeys expect of the game window and the game page.
import type { Simulator } from '../../tools/platform-sim/client.ts';
import type { Journey } from './journey.ts';
import { signIn } from './launcher.ts';
import type { DesktopWindow, Player } from './player.ts';
import { waitFor, type WaitOptions } from './wait.ts';
import { sizeOf, windows } from './windowKinds.ts';

/** The game the platform knows, from the build's launch query. */
export const GAME_ID = 'r58kqa2nvw3pe0zt9h00';

/** The game window's title as declared (settings/windows.json); the login controller opens it so. */
export const GAME_TITLE = windows.gameWindow.title;

/** Keys of the game-run address after a sign-in from the launch query alone, in written order. */
export const GAME_RUN_KEYS = [
  'account_id',
  'ad_platform',
  'gameid',
  'lcgame_act_no',
  'realnameType',
  'referfrom',
  'sessionid',
  'type',
  'userid',
];

/** Whether an address is the platform's game-run page (the simulator's stand-in game). */
export function isGamePage(sim: Simulator, address: string): boolean {
  return address.startsWith(`${sim.urls.web}/gamerun?`);
}

/** What the stand-in game page found out about its webview (tools/platform-sim/pages/game-checks.ts). */
export interface GameProbe {
  loadedAt: string;
  sound: { atStart?: string; later?: string; clock?: number; error?: string; off?: boolean };
  canPlay: Record<string, string>;
  keys: string[];
  focus: { atLoad: boolean; events: string[] };
  buttons: number[];
  contextMenus: number;
  wheels: number;
  fullscreen: ({ width: number; height: number; ratio: number; fullscreen: boolean } | { error: string })[];
  /** The opening clip's playback, once the test has started it and it has ended (or failed). */
  clip?: { end: string; play?: string; currentTime: number; width: number; height: number; frames: number | null; audioTracks: number | null; error: string | null };
}

/** The game page's findings so far (the game page must be the driver's current page). */
export function readProbe(player: Player): Promise<GameProbe> {
  return player.session.execute<GameProbe>('return JSON.parse(JSON.stringify(window.gameProbe))');
}

/** The game page's view: its size in CSS pixels, pixel ratio and whether it is in fullscreen. */
export function gameView(player: Player): Promise<{ width: number; height: number; ratio: number; fullscreen: boolean }> {
  return player.session.execute('return window.gameProbe.view()');
}

/** Makes the stand-in game page the driver's current page, once its checks are in place. */
export async function useGamePage(player: Player, sim: Simulator, options?: WaitOptions): Promise<void> {
  await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url), options);
  await waitFor('the game page\'s checks', () => player.session.execute<boolean>('return !!window.gameProbe'), options);
}

/** A player signs up and starts playing: the game window is open with the game page in it. */
export async function enterGame(
  j: Journey,
  { username, remember = false }: { username: string; remember?: boolean },
): Promise<{ player: Player; gameWindow: DesktopWindow }> {
  const player = await j.start();
  await signIn(player, { username, password: 'abc123def', remember });
  const [gameWindow] = await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 30_000 });
  return { player, gameWindow };
}
