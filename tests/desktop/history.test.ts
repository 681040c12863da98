// Going back in a window's history in the real shell (automation build, through
// tools/with-desktop.sh): the front-end page that comes back has a working page bridge.
import { expect, it } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { waitFor } from '../support/wait.ts';
import { windows } from '../support/windowKinds.ts';
import { useDrivenLauncher } from './support/drivenLauncher.ts';

const settings = loadSettings();
const PORTAL_LOGIN = `${settings.hosts.portal}/lcuser/login.html`;
const RETURN_ADDRESS = `${settings.hosts.web}/gamerun?gameid=g`;
const launcher = useDrivenLauncher(10_000);

it('the launcher page that comes back after the portal login page can still reach the shell', async () => {
  const player = await launcher.start();

  // The launcher's page asks the shell to take it to the portal, as its risk dialog does.
  await player.session.execute(
    "window.__HXQD__.request('webview.navigate', { url: arguments[0] }); return null;",
    `${PORTAL_LOGIN}?redirect_url=${encodeURIComponent(RETURN_ADDRESS)}`,
  );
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
  expect(outcome).toEqual({ ok: [windows.launcher.label] });
});
