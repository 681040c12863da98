// What a player does on the launcher's sign-in panel, through WebDriver on the `login` page.
import type { Player } from './player.ts';
import { waitFor } from './wait.ts';

export const LAUNCHER_LABEL = 'login';
export const GAME_LABEL = 'webview';
export const EXIT_LABEL = 'exit';

const ACCOUNT_INPUT = { css: '.right input[type="text"]' };
const PASSWORD_INPUT = { css: '.right input[type="password"]' };
const REMEMBER_BOX = { css: '.check_remember input[type="checkbox"]' };
const START_PICTURE = { css: '.right img.submit' };
const ERROR_LINE = { css: '.right .error' };

export interface SignInInput {
  username: string;
  password: string;
  remember?: boolean;
}

/** Types the account and password, sets "记住登录状态" as asked, and clicks the start picture. */
export async function signIn(player: Player, input: SignInInput): Promise<void> {
  await player.usePage(LAUNCHER_LABEL);
  const account = await player.find(ACCOUNT_INPUT);
  await account.clear();
  await account.type(input.username);
  const password = await player.find(PASSWORD_INPUT);
  await password.clear();
  await password.type(input.password);
  const remember = await player.find(REMEMBER_BOX);
  if ((await remember.property<boolean>('checked')) !== (input.remember ?? false)) {
    await player.click({ css: '.check_remember' });
    await waitFor('"记住登录状态" to change', async () => (await remember.property<boolean>('checked')) === (input.remember ?? false));
  }
  await player.click(START_PICTURE);
}

/** The account name field as the player sees it. */
export async function accountFieldValue(player: Player): Promise<string> {
  await player.usePage(LAUNCHER_LABEL);
  return (await player.find(ACCOUNT_INPUT)).property<string>('value');
}

/** Waits for the launcher's error line to show something and returns it. */
export async function errorLine(player: Player): Promise<string> {
  return waitFor('the error line', async () => (await (await player.session.find(ERROR_LINE)).text()).trim() || undefined);
}

/** Clicks a provider badge ("QQ" or "微信") under "其他账号登录:". */
export async function clickProviderBadge(player: Player, name: 'QQ' | '微信'): Promise<void> {
  await player.usePage(LAUNCHER_LABEL);
  await player.click({ css: `.other [aria-label="${name}"]` });
}
