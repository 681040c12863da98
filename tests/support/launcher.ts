// What a player does on the launcher's sign-in panel, through WebDriver on the launcher's page.
import type { Simulator } from '../../tools/platform-sim/client.ts';
import type { Player } from './player.ts';
import { waitFor } from './wait.ts';
import { windows } from './windowKinds.ts';

// The windows' labels (settings/windows.json); WebDriver names each window's page by its label.
export const LAUNCHER_LABEL = windows.launcher.label;
export const GAME_LABEL = windows.gameWindow.label;
export const EXIT_LABEL = windows.exit.label;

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

/**
 * Waits until the launcher has run its start, and with it read the remembered session: a page
 * is found as soon as it loads, but its start runs after the first frame, so storage written
 * before then would be read by this start rather than the next. The start reads the session
 * before it asks for the news, so the news request showing up at the platform marks it done.
 */
export async function launcherStarted(player: Player, sim: Simulator): Promise<void> {
  await player.usePage(LAUNCHER_LABEL);
  await waitFor('the launcher to ask for the news', async () =>
    (await sim.requests({ host: 'web' })).some(({ path }) => path.startsWith('/api/davuzor/v1/game/') && path.endsWith('/detail')),
  );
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
