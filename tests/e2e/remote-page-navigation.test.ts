// Where remote pages can take the program's webviews. A portal page that writes its own address
// cannot choose where the launcher goes when its web process dies and the page comes back; the
// game page can neither turn its own webview into a front-end page nor frame one.
import { expect } from 'vitest';
import { enterGame, isGamePage, useGamePage } from '../support/game.ts';
import { journey, useSimulator } from '../support/journey.ts';
import { GAME_LABEL, signIn } from '../support/launcher.ts';
import { received } from '../support/platform.ts';
import { webProcessesOf } from '../support/processes.ts';
import { sleep } from '../support/wait.ts';
import { windowsOfProcess, windowTitle } from '../support/x11.ts';

useSimulator();

const FRONT_END_PAGE = 'hxqd://localhost/index.html?src=x';
const HIJACK_PATH = '/hijacked-return';

journey('a portal page that rewrites its own address cannot pick the launcher\'s way back through a crash', async ({ sim, start, step }) => {
  // The portal turns hostile: it writes itself a login address whose way back is another origin
  // (history.replaceState: no navigation, nothing for the shell to check) and keeps trying to go there.
  const foreign = `${sim.urls.ad}${HIJACK_PATH}`;
  await sim.hijackPortal(foreign);
  await sim.markRisky('suspect05');
  const player = await start();
  step('a flagged player signs in and goes to the portal with "去验证"');
  await signIn(player, { username: 'suspect05', password: 'abc123def' });
  await (await player.findText('去验证', 'notice-actions')).click();
  await player.usePageWhere('the portal page, its address rewritten by itself', (page) =>
    page.url === `${sim.urls.portal}/lcuser/login.html?redirect_url=${encodeURIComponent(foreign)}`,
  );
  // Other-origin frames may load inside a remote page, so the page's own tries reach the other
  // host as requests; the launcher's main frame takes none of them as its document. A window
  // showing a remote page is titled with its origin (read from X: the driver's session does not
  // outlive the web process).
  const launcherShows = async () => {
    const titles = await Promise.all((await windowsOfProcess(player.pid)).map((id) => windowTitle(id)));
    return titles.filter((title) => title.startsWith('http'));
  };
  const tries = { host: 'ad', method: 'GET', path: HIJACK_PATH };
  await received(sim, tries, 2);  // the page's first tries to leave, refused
  expect(await launcherShows()).toEqual([new URL(sim.urls.portal).origin]);

  step('the launcher\'s web process dies');
  const processes = webProcessesOf(player.pid);
  expect(processes.length, 'web processes of the program').toBeGreaterThan(0);
  for (const pid of processes) process.kill(pid, 'SIGKILL');
  const logins = await received(sim, { host: 'portal', method: 'GET', path: '/lcuser/login.html' }, 2, 30_000);

  step('the page is back and tries again');
  await received(sim, { ...tries, since: logins[1].seq }, 2);
  // The shell loaded again the address it had let through, with the way back the launcher asked for.
  const returns = logins.map((r) => new URLSearchParams(r.rawQuery).get('redirect_url'));
  expect(returns[1]).toBe(returns[0]);
  expect(new URL(returns[0]!).origin).toBe(sim.urls.web);
  expect(await launcherShows()).toEqual([new URL(sim.urls.portal).origin]);
  expect(player.run.exitStatus()).toBeUndefined();
});

journey('the game page stays off the front end: neither its own webview nor a frame in it loads a front-end page', async (j) => {
  const { player } = await enterGame(j, { username: `offfront${Date.now() % 100000}` });
  await useGamePage(player, j.sim);

  j.step('the game page frames a front-end address');
  const framed = await player.session.executeAsync<string>(
    `const done = arguments[arguments.length - 1];
     const frame = document.createElement('iframe');
     frame.id = 'front-end-frame';
     frame.src = arguments[0];
     document.body.prepend(frame);
     setTimeout(() => {
       let where;
       try { where = frame.contentWindow.location.href; } catch (e) { where = 'another origin: ' + e.name; }
       done(where);
     }, 2500);`,
    FRONT_END_PAGE,
  );
  // Refused, the frame keeps its first empty document (of the game page's own origin).
  expect.soft(framed).toBe('about:blank');

  j.step('the game page sends its own webview to the front end');
  await player.session.execute('location.href = arguments[0]; return null;', FRONT_END_PAGE);
  await sleep(2500); // checks that the refused navigation does not happen after all
  const pages = await player.pages();
  // The game page is where it was; the only page with the bridge is the game window's own.
  expect(pages.some((page) => isGamePage(j.sim, page.url)), 'the game page still shown').toBe(true);
  expect(pages.filter((page) => page.url.startsWith('hxqd://')).map((page) => page.label)).toEqual([GAME_LABEL]);
  const answers: string[] = [];
  for (const page of pages.filter((p) => p.label !== null && p.label !== GAME_LABEL)) {
    await player.session.switchToWindow(page.handle);
    answers.push(await player.session.executeAsync<string>(
      `const done = arguments[arguments.length - 1];
       window.__HXQD__.request('window.list').then((labels) => done('answered ' + JSON.stringify(labels)), (e) => done('refused ' + e));`,
    ));
  }
  expect(answers).toEqual([]);
});
