// What the journeys expect of the game window and the game page.
import type { Simulator } from '../../../tools/platform-sim/client.ts';

/** The game the platform knows, from the build's launch query. */
export const GAME_ID = 'r58kqa2nvw3pe0zt9h00';

/** The game window's title, as the login controller opens it. */
export const GAME_TITLE = '砾川游戏';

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
