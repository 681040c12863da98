// The exit window (label `exit`): what the player does there, through WebDriver.
import { EXIT_LABEL } from './launcher.ts';
import type { Player } from './player.ts';
import { waitFor } from './wait.ts';

const SIGN_OUT_BOX = { css: '.checkbox input[type="checkbox"]' };

export async function signOutChoice(player: Player): Promise<boolean> {
  await player.usePage(EXIT_LABEL);
  return (await player.find(SIGN_OUT_BOX)).property<boolean>('checked');
}

/** Clicks "取消". */
export async function cancelExit(player: Player): Promise<void> {
  await player.usePage(EXIT_LABEL);
  await player.clickClosing(await player.findText('取消', 'btns'));
}

/** Clicks the close icon at the top right. */
export async function closeIconExit(player: Player): Promise<void> {
  await player.usePage(EXIT_LABEL);
  await player.clickClosing({ css: '.img_close' });
}

/** Sets "退出当前登录账号" by clicking its label. */
export async function chooseSignOut(player: Player, signOut: boolean): Promise<void> {
  if ((await signOutChoice(player)) === signOut) return;
  await player.click({ css: '.checkbox .ui-checkbox-label' });
  await waitFor('"退出当前登录账号" to change', async () => (await signOutChoice(player)) === signOut);
}

/** Sets "退出当前登录账号" as asked, then clicks "确认退出". */
export async function confirmExit(player: Player, signOut: boolean): Promise<void> {
  await chooseSignOut(player, signOut);
  await player.clickClosing(await player.findText('确认退出', 'btns'));
}
