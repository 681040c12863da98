// Remote pages stay contained. The account portal may take a flagged player back into the game;
// a pop-up cannot move the launcher; the game page opens windows only on the player's click, inside
// the screen, and saves no files; the profile is the player's alone, and never kept where another
// local user could read or plant it; and the programs the shell starts get the player's file mask.
import { chmodSync, chownSync, existsSync, lchownSync, lstatSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { CLIENT_DOWNLOAD_NAME, CLIENT_DOWNLOAD_PATH } from '../../tools/platform-sim/hosts/web.ts';
import { NEEDS_ROOT, otherUserUid } from '../desktop/support/other-user.ts';
import { GAME_ID, isGamePage } from '../support/game.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { clickProviderBadge, GAME_LABEL, LAUNCHER_LABEL, signIn } from '../support/launcher.ts';
import type { Player } from '../support/player.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';

useSimulator();

const IDENTIFIER = 'com.hxqd.app';
/** Pop-ups a remote page may hold open at once. */
const MAX_OPEN_POPUPS = 4;

/** Every file and folder under `root` with its permission bits (symbolic links left out). */
function modesUnder(root: string): { path: string; folder: boolean; mode: number }[] {
  const found: { path: string; folder: boolean; mode: number }[] = [];
  const visit = (path: string) => {
    const info = lstatSync(path);
    if (info.isSymbolicLink()) return;
    found.push({ path, folder: info.isDirectory(), mode: info.mode & 0o777 });
    if (info.isDirectory()) for (const name of readdirSync(path)) visit(join(path, name));
  };
  if (existsSync(root)) visit(root);
  return found;
}

/** Paths under `root` whose name is `name`. */
function filesNamed(root: string, name: string): string[] {
  return modesUnder(root)
    .filter((entry) => entry.path.endsWith(`/${name}`))
    .map((entry) => entry.path);
}

/** Waits until a local storage file under `root` holds `key` (SQLite keeps text as UTF-8 or UTF-16). */
async function storedOnDisk(root: string, key: string): Promise<void> {
  const forms = [Buffer.from(key, 'utf8'), Buffer.from(key, 'utf16le')];
  await waitFor(`${key} in a local storage file under ${root}`, () =>
    modesUnder(root).some((entry) => !entry.folder && entry.path.includes('localstorage') && forms.some((form) => readFileSync(entry.path).includes(form))),
  );
}

async function openGame(player: Player, username: string): Promise<void> {
  await signIn(player, { username, password: 'abc123def' });
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
}

journey('a flagged player verifies on the portal and is sent on to the game-run page in the launcher window', async ({ sim, start, step }) => {
  await sim.markRisky('suspect02');
  const player = await start();
  step('sign up a name flagged risky, "去验证"');
  await signIn(player, { username: 'suspect02', password: 'abc123def' });
  await (await player.findText('去验证', 'notice-actions')).click();
  await player.usePageWhere('the portal login page in the launcher', (page) => page.url.startsWith(`${sim.urls.portal}/lcuser/login.html`));

  step('"完成验证并返回游戏"');
  await player.click({ css: '#return' });
  const back = await player.usePageWhere('the game-run page in the launcher window', (page) => isGamePage(sim, page.url));
  expect(new URL(back.url).searchParams.get('gameid')).toBe(GAME_ID);
  expect(await player.textOf({ css: 'h1' })).toBeTruthy();

  // A remote page in the frameless launcher gets the system frame: the player can move and close it.
  const [launcher] = await player.waitForWindowSizes([sizeOf(windows.launcher)]);
  await waitFor('the launcher window to have a frame', async () => {
    const frame = await x.frameGeometry(launcher.id);
    const client = await x.clientGeometry(launcher.id);
    return frame.height > client.height;
  });
  step('close the window with its frame');
  await x.clickFrameCloseButton(launcher.id);
  expect(await player.run.waitForExit()).toBe(0);
});

journey('a pop-up cannot move the launcher: opener assignments are refused and the launcher keeps its page', async ({ sim, start, step }) => {
  const player = await start();
  await player.usePage(LAUNCHER_LABEL);
  await player.find({ css: '.other [aria-label="QQ"]' });
  const launcherAddress = await player.session.execute<string>('return location.href');
  const landingReportsBefore = await waitFor('the landing report', async () => {
    const count = (await sim.requests({ host: 'ad', path: '/api/ad/landed' })).length;
    return count > 0 ? count : undefined;
  });

  step('open the provider pop-up');
  await clickProviderBadge(player, 'QQ');
  await player.usePageWhere('the provider page in a pop-up', (page) => page.url.startsWith(`${sim.urls.provider}/authorize?`));

  step('the pop-up tries to move its opener');
  const evil = `hxqd://localhost/index.html?account_id=EVIL&ad_platform=evil&gameid=${GAME_ID}&referfrom=evil&type=evil`;
  const outcome = await player.session.execute<string[]>(
    `var results = [];
     try { opener.location.href = arguments[0]; results.push('assigned'); } catch (e) { results.push('threw'); }
     try { opener.location.replace('about:blank'); results.push('assigned'); } catch (e) { results.push('threw'); }
     try { opener.document.body.innerHTML = 'owned'; results.push('document reached'); } catch (e) { results.push('document refused'); }
     return results;`,
    evil,
  );
  expect(outcome[2]).toBe('document refused');
  await sleep(1500);  // checks that the refused navigations do not happen after all

  step('the launcher still shows its own page');
  await player.usePage(LAUNCHER_LABEL);
  const address = await player.session.execute<string>('return location.href');
  expect(address).not.toContain('EVIL');
  expect(new URL(address).pathname).toBe(new URL(launcherAddress).pathname);
  expect(await player.find({ css: '.other [aria-label="QQ"]' })).toBeDefined();
  expect(await player.session.execute<string>('return document.visibilityState')).toBe('visible');
  await player.waitForWindowSizes([sizeOf(windows.launcher), [720, 500]]);

  // No report went out with the foreign attribution, and the launcher did not start again.
  const reports = await sim.requests({ host: 'ad' });
  expect(reports.filter((r) => JSON.stringify(r).includes('EVIL'))).toEqual([]);
  expect((await sim.requests({ host: 'ad', path: '/api/ad/landed' })).length).toBe(landingReportsBefore);
});

journey('a hostile game page: no window without a click, a clicked one inside the screen, no file saved', async ({ sim, start, step, profile }) => {
  const player = await start();
  step('sign in, the game page shows');
  await openGame(player, `contained${Date.now() % 100000}`);
  const game = await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  const origin = new URL(game.url).origin;

  step('a pop-up without a gesture');
  const refused = await player.session.execute<boolean>(
    `return window.open(arguments[0] + '/gamehome', 'auto', 'width=300,height=300') === null`,
    origin,
  );
  expect(refused).toBe(true);
  await sleep(1000); // checks that no window comes after all
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)]);

  step('an oversized, off-screen pop-up on a click');
  await player.session.execute(
    `var b = document.createElement('button'); b.id = 'hostile-open'; b.textContent = 'open';
     b.onclick = function () { window.open(${JSON.stringify(`${origin}/gamevip`)}, 'big', 'width=5000,height=4000,left=-3000,top=-3000'); };
     document.body.prepend(b);`,
  );
  await player.click({ css: '#hostile-open' });
  const screen = await x.screenSize();
  const popup = await waitFor('the clicked pop-up', async () => (await player.windows()).find((w) => w.client.width !== windows.gameWindow.width));
  const frame = await x.frameGeometry(popup.id);
  expect(popup.client.width).toBeLessThanOrEqual(screen.width);
  expect(popup.client.height).toBeLessThanOrEqual(screen.height);
  expect(frame.x).toBeGreaterThanOrEqual(0);
  expect(frame.y).toBeGreaterThanOrEqual(0);
  expect(frame.x + frame.width).toBeLessThanOrEqual(screen.width + 1);
  await waitFor('the pop-up to show its site in its title', async () => (await x.windowTitle(popup.id)) === origin);

  step('more pop-ups, one per click, than may be open at once');
  await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  await player.session.execute(
    `var b = document.createElement('button'); b.id = 'hostile-many'; b.textContent = 'many';
     b.onclick = function () { window.open(${JSON.stringify(`${origin}/gamegift`)}, '_blank', 'width=400,height=300'); };
     document.body.prepend(b);`,
  );
  for (let i = 0; i < 5; i += 1) await player.click({ css: '#hostile-many' });
  const popups = async () => (await player.windows()).filter((w) => w.client.width !== windows.gameWindow.width);
  await waitFor(`${MAX_OPEN_POPUPS} pop-ups`, async () => (await popups()).length >= MAX_OPEN_POPUPS);
  await sleep(1000); // checks that no more come
  expect(await popups()).toHaveLength(MAX_OPEN_POPUPS);

  step('a download the page starts by itself, then one the player clicks');
  await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url));
  const downloadUrl = `${origin}${CLIENT_DOWNLOAD_PATH}`;
  await player.session.execute(`location.href = arguments[0];`, downloadUrl);
  await waitFor('the download request', async () => (await sim.requests({ host: 'web', path: CLIENT_DOWNLOAD_PATH })).length === 1);
  await sleep(1000); // checks that the system browser is not asked to open it
  expect(profile.openedInBrowser()).toEqual([]);
  await player.session.execute(
    `var a = document.createElement('a'); a.id = 'client-download'; a.href = arguments[0]; a.textContent = 'download the client';
     document.body.prepend(a);`,
    downloadUrl,
  );
  await player.click({ css: '#client-download' });
  await waitFor('the clicked download to open in the system browser', async () => profile.openedInBrowser().includes(downloadUrl));
  await sleep(1000); // checks that it is opened once only

  expect(profile.openedInBrowser()).toEqual([downloadUrl]);
  expect(filesNamed(profile.root, CLIENT_DOWNLOAD_NAME)).toEqual([]);
  // The game page is still where it was.
  expect(isGamePage(sim, await player.session.execute<string>('return location.href'))).toBe(true);
});

journey('the profile is the player\'s alone: folders 0700, files 0600, a loose older profile tightened', async ({ start, step, profile }) => {
  const data = join(profile.dataHome, IDENTIFIER);
  mkdirSync(data, { recursive: true, mode: 0o755 });
  chmodSync(data, 0o755);
  writeFileSync(join(data, 'left-by-an-older-version'), 'x', { mode: 0o644 });

  const player = await start();
  step('sign in with "记住登录状态"');
  await signIn(player, { username: `private${Date.now() % 100000}`, password: 'abc123def', remember: true });
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
  await player.usePage(GAME_LABEL);
  await waitFor('the session to be stored', async () => Object.keys(await player.localStorage()).length > 0);
  await storedOnDisk(data, 'local_sessionid');

  const entries = [...modesUnder(data), ...modesUnder(join(profile.env.XDG_CACHE_HOME, IDENTIFIER))];
  expect(entries.some((entry) => !entry.folder && entry.path.includes('localstorage'))).toBe(true);
  const loose = entries
    .filter((entry) => entry.mode !== (entry.folder ? 0o700 : 0o600))
    .map((entry) => `${entry.path} ${entry.mode.toString(8)}`);
  expect(loose).toEqual([]);
});

journey('a link opens the player\'s browser with the player\'s file mask, and the profile stays 0700/0600', async ({ start, step, profile }) => {
  // A loose mask of the player's: the shell's own files must not follow it, the player's browser must.
  profile.env.HXQD_E2E_UMASK = '0002';
  const player = await start();
  await player.usePage(LAUNCHER_LABEL);
  step('open 游戏官网 in the system browser');
  await player.click({ css: '.group_btn img[alt="游戏官网"]' });
  await waitFor('the stand-in browser to start', () => profile.openedInBrowser().length > 0);
  expect(profile.browserFileMasks()).toEqual(['0002']);

  step('sign in with "记住登录状态"');
  await signIn(player, { username: `masked${Date.now() % 100000}`, password: 'abc123def', remember: true });
  await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
  await player.usePage(GAME_LABEL);
  await waitFor('the session to be stored', async () => Object.keys(await player.localStorage()).length > 0);
  await storedOnDisk(join(profile.dataHome, IDENTIFIER), 'local_sessionid');

  const entries = [...modesUnder(join(profile.dataHome, IDENTIFIER)), ...modesUnder(join(profile.env.XDG_CACHE_HOME, IDENTIFIER))];
  expect(entries.some((entry) => !entry.folder && entry.path.includes('localstorage'))).toBe(true);
  const loose = entries
    .filter((entry) => entry.mode !== (entry.folder ? 0o700 : 0o600))
    .map((entry) => `${entry.path} ${entry.mode.toString(8)}`);
  expect(loose).toEqual([]);
});

// Another local user controls the profile's place (a shared or hostile XDG_DATA_HOME or
// XDG_CACHE_HOME). The program keeps the profile in memory instead: it says so, the player signs
// in as usual, and nothing is written into the other user's folder.
const foreignProfiles: { name: string; base: 'data' | 'cache'; link: boolean; says: RegExp }[] = [
  { name: 'a data folder owned by another user', base: 'data', link: false, says: /com\.hxqd\.app is owned by another user/ },
  { name: 'a data folder that is another user\'s link to their folder', base: 'data', link: true, says: /com\.hxqd\.app is a symbolic link/ },
  { name: 'a cache folder owned by another user', base: 'cache', link: false, says: /com\.hxqd\.app is owned by another user/ },
];
for (const foreign of foreignProfiles) {
  const name = `${foreign.name}: nothing is written into it, the player still signs in (not remembered), and the program says why`;
  if (process.getuid!() !== 0) {
    test.skip(`${name} (${NEEDS_ROOT})`, () => {});
    continue;
  }
  journey(name, async ({ start, step, profile }) => {
    const other = otherUserUid()!;
    const base = foreign.base === 'data' ? profile.dataHome : profile.env.XDG_CACHE_HOME;
    // The other user's folder, open to all so that nothing but the program's own rule keeps it out.
    const theirs = foreign.link ? mkdtempSync(join(tmpdir(), 'hxqd-their-profile-')) : join(base, IDENTIFIER);
    mkdirSync(theirs, { recursive: true });
    chmodSync(theirs, 0o777);
    chownSync(theirs, other, other);
    if (foreign.link) {
      symlinkSync(theirs, join(base, IDENTIFIER));
      lchownSync(join(base, IDENTIFIER), other, other);
    }
    try {
      const player = await start();
      await player.usePage(LAUNCHER_LABEL);
      expect(player.run.driverLog()).toMatch(
        new RegExp(`the profile cannot be kept private \\(.*${foreign.says.source}\\); this session is kept in memory only: the sign-in will not be remembered and the game's saves are lost when the program ends`),
      );

      step('sign in with "记住登录状态"');
      await signIn(player, { username: `foreign${Date.now() % 100000}`, password: 'abc123def', remember: true });
      await player.waitForWindowSizes([sizeOf(windows.gameWindow)], { timeoutMs: 20_000 });
      await player.usePage(GAME_LABEL);
      await waitFor('the session to be kept', async () => Object.keys(await player.localStorage()).length > 0);
      await sleep(2000);  // checks that local storage and cookies write nothing there meanwhile
      step('end the program');
      await player.run.stop();

      expect(modesUnder(theirs).map((entry) => entry.path)).toEqual([theirs]);
    } finally {
      if (foreign.link) rmSync(theirs, { recursive: true, force: true });
    }
  });
}
