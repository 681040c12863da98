// Going back in a window's history in the real shell (automation build, through
// tools/with-desktop.sh): the front-end page that comes back has a working page bridge.
import { afterAll, afterEach, beforeAll, expect, it } from 'vitest';
import { startSimulator, type Simulator } from '../../tools/platform-sim/client.ts';
import { loadSettings } from '../../tools/settings.ts';
import { Player } from '../e2e/support/player.ts';
import { freshProfile, startProgram, type Profile, type ProgramRun } from '../e2e/support/program.ts';
import { waitFor } from '../e2e/support/wait.ts';
import * as x from '../e2e/support/x11.ts';

const PORTAL_LOGIN = `${loadSettings().hosts.portal}/lcuser/login.html`;

let sim: Simulator;
let profile: Profile | undefined;
let run: ProgramRun | undefined;

beforeAll(async () => {
  x.requireDisplay();
  sim = await startSimulator();
});
afterAll(() => sim?.stop());
afterEach(async () => {
  await run?.stop();
  await profile?.remove();
  run = undefined;
  profile = undefined;
  await sim.reset();
});

it('the launcher page that comes back after the portal login page can still reach the shell', async () => {
  profile = freshProfile();
  run = await startProgram(profile);
  const player = new Player(run);
  await player.usePage('login');
  await player.session.setTimeouts({ script: 10_000 });

  await player.session.execute('location.href = arguments[0]; return null;', PORTAL_LOGIN);
  await player.usePageWhere('the portal login page', (page) => page.url.startsWith(PORTAL_LOGIN));
  await player.session.execute('history.back(); return null;');
  await player.usePageWhere('the launcher page again', (page) => page.url.startsWith('hxqd://localhost/index.html'));
  await waitFor('the page bridge', () =>
    player.session.execute<boolean>("return typeof window.__HXQD__ === 'object' || null;"),
  );

  const outcome = await player.session.executeAsync<{ ok?: unknown; failed?: unknown }>(
    `const done = arguments[arguments.length - 1];
     window.__HXQD__.request('window.list', {}).then((ok) => done({ ok }), (failed) => done({ failed }));`,
  );
  expect(outcome).toEqual({ ok: ['login'] });
});
