// The page bridge in the real shell, driven through WebKitWebDriver (automation build): what a
// front-end page can make the shell do, what pages that are not the front end's can not, close
// requests, child webviews and drag regions. Run through tools/with-desktop.sh, with the
// automation build (build-automation/hxqd, see tests/support/program.ts).
// The exact refusal text for remote pages is checked in tests/native: in the real shell a remote
// page has no way to send a request at all, which is what these tests check instead.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { describe, expect, it } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { Player } from '../support/player.ts';
import { sizeOf, windows } from '../support/windowKinds.ts';
import { sleep, waitFor } from '../support/wait.ts';
import * as x from '../support/x11.ts';
import { useDrivenLauncher } from './support/drivenLauncher.ts';

const exec = promisify(execFile);
const settings = loadSettings();
const LAUNCHER = windows.launcher.label;
const PORTAL_LOGIN = `${settings.hosts.portal}/lcuser/login.html`;

const program = useDrivenLauncher(20_000);
const startLauncher = () => program.start();

/** Runs `request` in the current page and gives back its outcome (result or failure text). */
function request(player: Player, operation: string, args: Record<string, unknown> = {}) {
  return player.session.executeAsync<{ ok?: unknown; failed?: unknown }>(
    `const done = arguments[arguments.length - 1];
     window.__HXQD__.request(arguments[0], arguments[1]).then((ok) => done({ ok }), (failed) => done({ failed }));`,
    operation,
    args,
  );
}

async function launcherWindow(player: Player): Promise<x.WindowId> {
  return (await player.windowSized(...sizeOf(windows.launcher))).id;
}

/** Colours of screen pixels, as ImageMagick names them ("srgb(0,255,0)"). */
async function pixels(points: [number, number][]): Promise<string[]> {
  const dir = mkdtempSync(join(tmpdir(), 'hxqd-bridge-shot-'));
  try {
    const file = join(dir, 'screen.png');
    await x.screenshot(file);
    const format = points.map(([px, py]) => `%[pixel:p{${Math.round(px)},${Math.round(py)}}]`).join('\\n');
    const { stdout } = await exec('convert', [file, '-format', format, 'info:']);
    return stdout.trim().split('\n');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const GREEN = /^(srgb|rgb)\(0,255,0\)$/;

describe('requests from the front end', () => {
  it('answers window.list and refuses operations outside the permission set', async () => {
    const player = await startLauncher();
    expect(await request(player, 'window.list')).toEqual({ ok: [LAUNCHER] });
    expect(await request(player, 'window.setSize', { label: LAUNCHER, width: 10, height: 10 })).toEqual({
      failed: 'Command window.setSize not allowed by ACL',
    });
    expect(await request(player, 'fetch.send', {})).toEqual({ failed: 'Command fetch.send not found' });
    expect(await request(player, 'opener.openUrl', { url: 'file:///etc/passwd' })).toEqual({
      failed: 'Not allowed to open url file:///etc/passwd',
    });
  });

  it('window.destroy of the last window ends the program with status 0', async () => {
    const player = await startLauncher();
    await player.session
      .execute("window.__HXQD__.request('window.destroy', { label: arguments[0] }); return null;", LAUNCHER)
      .catch(() => {}); // the page may be gone before the driver hears back
    expect(await program.run().waitForExit(15_000)).toBe(0);
  });

  it('an existing window is focused and shown as it is: a second creation with its label is refused', async () => {
    const player = await startLauncher();
    const open = { label: 'probe', options: { url: 'index.html?first=1', width: 500, height: 400, title: 'probe' } };
    expect(await request(player, 'webview.createWindow', open)).toEqual({ ok: null });
    const probe = await player.windowSized(500, 400);

    // The launcher takes the focus back, then asks for the probe window the way the window helpers do.
    const launcher = await launcherWindow(player);
    await x.activate(launcher);
    await waitFor('the launcher in front', async () => (await x.activeWindow()) === launcher);
    const again = { label: 'probe', options: { ...open.options, url: 'index.html?second=1' } };
    expect(await request(player, 'webview.createWindow', again)).toHaveProperty('failed');
    expect(await request(player, 'window.setFocus', { label: 'probe' })).toEqual({ ok: null });
    expect(await request(player, 'window.show', { label: 'probe' })).toEqual({ ok: null });

    await waitFor('the probe window in front', async () => (await x.activeWindow()) === probe.id);
    const probePage = (await player.pages()).filter((page) => page.label === 'probe');
    expect(probePage.map((page) => new URL(page.url).search)).toEqual(['?first=1']);
    expect(await request(player, 'window.list')).toEqual({ ok: [LAUNCHER, 'probe'] });
  });

  it('a close-request subscriber keeps the window open and is told; without one the window closes', async () => {
    const player = await startLauncher();
    const launcher = await launcherWindow(player);
    const subscription = await player.session.executeAsync<number>(
      `const done = arguments[arguments.length - 1];
       window.__closeRequests = [];
       window.__HXQD__.listen('window:close-requested', arguments[0], (e) => window.__closeRequests.push(e)).then(done);`,
      LAUNCHER,
    );
    expect(await request(player, 'window.close', { label: LAUNCHER })).toEqual({ ok: null });
    // Closing through the window manager is a close request too.
    await exec('xdotool', ['windowactivate', '--sync', launcher, 'key', '--clearmodifiers', 'alt+F4']);
    const requests = await waitFor('two close requests', async () => {
      const seen = await player.session.execute<{ event: string; id: number; payload: unknown }[]>('return window.__closeRequests');
      return seen.length >= 2 ? seen : undefined;
    });
    expect(requests[0]).toEqual({ event: 'window:close-requested', id: subscription, payload: null });
    expect(await x.isViewable(launcher)).toBe(true);
    expect(program.run().exitStatus()).toBeUndefined();

    await player.session.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__HXQD__.unlisten('window:close-requested', arguments[0]).then(() => done(null));`,
      subscription,
    );
    await player.session
      .execute("window.__HXQD__.request('window.close', { label: arguments[0] }); return null;", LAUNCHER)
      .catch(() => {});
    expect(await program.run().waitForExit(15_000)).toBe(0);
  });
});

describe('pages that are not the front end', () => {
  it('a remote page in a front-end window has neither the bridge nor the message handler', async () => {
    const player = await startLauncher();
    // The launcher's page asks the shell to take it to the portal, as its risk dialog does.
    await player.session.execute(
      "window.__HXQD__.request('webview.navigate', { url: arguments[0] }); return null;",
      `${PORTAL_LOGIN}?redirect_url=${encodeURIComponent(`${settings.hosts.web}/gamerun`)}`,
    );
    await player.usePageWhere('the portal login page', (page) => page.url.startsWith(PORTAL_LOGIN));
    const reach = await player.session.execute<{ bridge: string; handler: boolean }>(
      "return { bridge: typeof window.__HXQD__, handler: !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.hxqd) };",
    );
    expect(reach).toEqual({ bridge: 'undefined', handler: false });
  });

  // A front-end window loads no frames at all (its navigations are the shell's); the frame's
  // initial document, of the page's own origin, still gets nothing from the relay.
  it('a frame of the front end cannot hand the relay a port of its own', async () => {
    const player = await startLauncher();
    const launcher = await launcherWindow(player);
    const outcome = await player.session.executeAsync<{ frameAddress: string; frameBridge: string; frameHandler: boolean; reply: unknown }>(
      `const done = arguments[arguments.length - 1];
       const label = arguments[0];
       const frame = document.createElement('iframe');
       frame.src = '/index.html?frame=1';
       document.body.appendChild(frame);
       setTimeout(() => {
         const w = frame.contentWindow;
         const channel = new w.MessageChannel();
         let reply = 'no reply';
         channel.port1.onmessage = (e) => { reply = e.data; };
         w.parent.postMessage({ hxqdBridgePort: true }, '*', [channel.port2]);
         channel.port1.postMessage({ id: 1, message: JSON.stringify({ id: 1, op: 'window.minimize', args: { label } }) });
         setTimeout(() => done({
           frameAddress: w.location.href,
           frameBridge: typeof w.__HXQD__,
           frameHandler: !!(w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.hxqd),
           reply,
         }), 1500);
       }, 1000);`,
      LAUNCHER,
    );
    expect(outcome).toEqual({ frameAddress: 'about:blank', frameBridge: 'undefined', frameHandler: false, reply: 'no reply' });
    expect(await x.isMinimized(launcher)).toBe(false);
    // The launcher's own bridge still works.
    expect(await request(player, 'window.list')).toEqual({ ok: [LAUNCHER] });
  });
  it('a pop-up has neither the bridge nor the message handler, and cannot load a front-end page', async () => {
    const player = await startLauncher();
    const remote = `${settings.hosts.web}/?popup=remote`;
    await player.session.execute(
      "window.open(arguments[0], 'remote', 'width=400,height=300'); window.open('/index.html?popup=local', 'local', 'width=400,height=300'); return null;",
      remote,
    );
    await player.usePageWhere('the remote pop-up', (page) => page.url === remote);
    const reach = await player.session.execute<{ bridge: string; handler: boolean; opener: boolean }>(
      "return { bridge: typeof window.__HXQD__, handler: !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.hxqd), opener: !!window.opener };",
    );
    expect(reach).toEqual({ bridge: 'undefined', handler: false, opener: true });
    await sleep(1000);
    const pages = await player.pages();
    expect(pages.filter((page) => page.label !== null).map((page) => page.label)).toEqual([LAUNCHER]);
    expect(pages.some((page) => page.url.includes('popup=local'))).toBe(false);
  });
});

describe('child webviews and resize notifications', () => {
  it('places a child webview at its box and sizes it from the window\'s physical size', async () => {
    const player = await startLauncher();
    expect(
      await request(player, 'webview.createWindow', {
        label: 'probe',
        options: { width: 600, height: 400, resizable: true, decorations: false, title: 'bridge probe' },
      }),
    ).toEqual({ ok: null });
    const probe = await player.windowSized(600, 400);
    await player.usePage('probe');
    await player.session.setTimeouts({ script: 20_000 });
    // The page keeps its child at half the window's size, as the game window keeps its game page.
    await player.session.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__sizes = [];
       window.__HXQD__.listen('window:resized', 'probe', (e) => {
         window.__sizes.push(e.payload);
         window.__HXQD__.request('webview.setSize', { label: 'probe-child', width: e.payload.width / 2, height: e.payload.height / 2 });
       }).then(() => done(null));`,
    );
    expect(
      await request(player, 'webview.create', {
        windowLabel: 'probe',
        label: 'probe-child',
        options: { url: 'data:text/html,<body style="margin:0;background:rgb(0,255,0)"></body>', x: 50, y: 40, width: 200, height: 100 },
      }),
    ).toEqual({ ok: null });
    const { x: left, y: top } = probe.client;
    const inside = (dx: number, dy: number): [number, number] => [left + 50 + dx, top + 40 + dy];
    await waitFor('the child webview to show', async () => GREEN.test((await pixels([inside(5, 5)]))[0]));
    const [topLeft, bottomRight, rightOf, below, before] = await pixels([
      inside(2, 2), inside(197, 97), inside(205, 50), inside(100, 105), inside(-5, 10),
    ]);
    expect([topLeft, bottomRight].every((c) => GREEN.test(c))).toBe(true);
    expect([rightOf, below, before].some((c) => GREEN.test(c))).toBe(false);
    expect(await request(player, 'webview.list')).toEqual({
      ok: expect.arrayContaining([{ label: 'probe-child', windowLabel: 'probe' }, { label: 'probe', windowLabel: 'probe' }]),
    });

    await exec('xdotool', ['windowsize', '--sync', probe.id, '800', '600']);
    await waitFor('the resize notification', async () =>
      (await player.session.execute<{ width: number; height: number }[]>('return window.__sizes')).some(
        (s) => s.width === 800 && s.height === 600,
      ),
    );
    await waitFor('the child webview to follow', async () => GREEN.test((await pixels([inside(395, 295)]))[0]));
    expect(GREEN.test((await pixels([inside(405, 150)]))[0])).toBe(false);
  });
});

describe('showing and hiding webviews', () => {
  const RED = /^(srgb|rgb)\(255,0,0\)$/;
  type Colours = { child: string; own: string };

  /** A 600x400 window `probe` whose own page is red all over, with a green child `probe-child` at (50, 40). */
  async function openProbeWithChild(player: Player) {
    expect(
      await request(player, 'webview.createWindow', {
        label: 'probe',
        options: { width: 600, height: 400, resizable: false, decorations: false, title: 'visibility probe' },
      }),
    ).toEqual({ ok: null });
    const probe = await player.windowSized(600, 400);
    await player.usePage('probe');
    await player.session.execute(
      `const cover = document.createElement('div');
       cover.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:rgb(255,0,0)';
       document.documentElement.appendChild(cover);
       window.__alive = 0;
       setInterval(() => { window.__alive += 1; }, 50);
       return null;`,
    );
    await player.usePage(LAUNCHER);
    expect(
      await request(player, 'webview.create', {
        windowLabel: 'probe',
        label: 'probe-child',
        options: { url: 'data:text/html,<body style="margin:0;background:rgb(0,255,0)"></body>', x: 50, y: 40, width: 200, height: 100 },
      }),
    ).toEqual({ ok: null });
    const { x: left, y: top } = probe.client;
    // One point inside the child, one on the window's own page.
    const colours = async (): Promise<Colours> => {
      const [atChild, atOwn] = await pixels([[left + 150, top + 90], [left + 450, top + 300]]);
      return { child: GREEN.test(atChild) ? 'green' : RED.test(atChild) ? 'red' : 'other', own: RED.test(atOwn) ? 'red' : 'other' };
    };
    const showing = (wanted: Colours) =>
      waitFor(`the probe window showing ${JSON.stringify(wanted)}`, async () => {
        const now = await colours();
        return now.child === wanted.child && now.own === wanted.own ? now : undefined;
      });
    await showing({ child: 'green', own: 'red' });
    return { probe, colours, showing };
  }

  it('a hidden child webview uncovers its window\'s page and stays hidden when the window is shown again', async () => {
    const player = await startLauncher();
    const { colours, showing } = await openProbeWithChild(player);

    expect(await request(player, 'webview.hide', { label: 'probe-child' })).toEqual({ ok: null });
    await showing({ child: 'red', own: 'red' });
    expect(await request(player, 'webview.list')).toEqual({
      ok: expect.arrayContaining([{ label: 'probe-child', windowLabel: 'probe' }]),
    });
    // Showing its window (as the window helpers do for an existing window) leaves it hidden.
    expect(await request(player, 'window.show', { label: 'probe' })).toEqual({ ok: null });
    await sleep(500);
    expect(await colours()).toEqual({ child: 'red', own: 'red' });

    expect(await request(player, 'webview.show', { label: 'probe-child' })).toEqual({ ok: null });
    await showing({ child: 'green', own: 'red' });
  });

  it('hiding a window\'s own webview leaves the window, its child and its running page', async () => {
    const player = await startLauncher();
    const { probe, showing } = await openProbeWithChild(player);

    expect(await request(player, 'webview.hide', { label: 'probe' })).toEqual({ ok: null });
    await showing({ child: 'green', own: 'other' });
    expect(await x.isViewable(probe.id)).toBe(true);
    await player.usePage('probe');
    const alive = await player.session.execute<number>('return window.__alive');
    await waitFor('the hidden page to keep running', async () =>
      (await player.session.execute<number>('return window.__alive')) > alive ? true : undefined,
    );
    await player.usePage(LAUNCHER);
    expect(await request(player, 'webview.show', { label: 'probe' })).toEqual({ ok: null });
    await showing({ child: 'green', own: 'red' });

    expect(await request(player, 'webview.hide', { label: 'nowhere' })).toEqual({ failed: 'webview not found: nowhere' });
    expect(await request(player, 'webview.show', {})).toEqual({
      failed: 'Invalid arguments for webview.show: arguments field "label" is missing',
    });
  });

  it('refuses to place a child webview where its window cannot hold it', async () => {
    const player = await startLauncher();
    const create = (x: number, y: number, width = 100, height = 100) =>
      request(player, 'webview.create', {
        windowLabel: LAUNCHER,
        label: 'misplaced',
        options: { url: 'data:text/html,x', x, y, width, height },
      });
    expect(await create(-20, 0)).toEqual({
      failed:
        'Invalid arguments for webview.create: options field "x" is out of range: the offset from the window\'s left edge must be from 0 to 32767 pixels',
    });
    expect(await create(0, 40000)).toHaveProperty('failed', expect.stringContaining('options field "y" is out of range'));
    expect(await create(0, 0, 70000)).toHaveProperty('failed', expect.stringContaining('options field "width" is out of range'));
    expect(await request(player, 'webview.list')).toEqual({ ok: [{ label: LAUNCHER, windowLabel: LAUNCHER }] });
  });
});

describe('drag regions', () => {
  it('pressing on the launcher\'s drag region and moving the mouse moves the window', async () => {
    const player = await startLauncher();
    const launcher = await launcherWindow(player);
    // A point whose topmost element is itself a drag region, once the page has laid out its pictures.
    const findPoint = `
      for (const el of document.querySelectorAll('[data-hxqd-drag-region]')) {
        if (el.getAttribute('data-hxqd-drag-region') === 'false') continue;
        const r = el.getBoundingClientRect();
        for (let y = r.top + 2; y < r.bottom; y += 7) for (let x = r.left + 2; x < r.right; x += 7) {
          if (document.elementFromPoint(x, y) === el) return { x: Math.round(x), y: Math.round(y) };
        }
      }
      return null;`;
    const point = await waitFor(
      "a point on the launcher's drag region",
      async () => (await player.session.execute<{ x: number; y: number } | null>(findPoint)) ?? undefined,
    );
    const before = await x.clientGeometry(launcher);
    const [sx, sy] = [before.x + point.x, before.y + point.y];
    await exec('xdotool', [
      'mousemove', '--sync', String(sx), String(sy), 'sleep', '0.2', 'mousedown', '1', 'sleep', '0.3',
      'mousemove', String(sx + 40), String(sy + 30), 'sleep', '0.2',
      'mousemove', String(sx + 120), String(sy + 80), 'sleep', '0.3', 'mouseup', '1',
    ]);
    const after = await waitFor('the launcher to move', async () => {
      const now = await x.clientGeometry(launcher);
      return now.x !== before.x || now.y !== before.y ? now : undefined;
    });
    expect([after.x - before.x, after.y - before.y]).toEqual([120, 80]);
    await sleep(100);
  });
});
