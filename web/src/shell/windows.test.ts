import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, uninstallFakeBridge } from '../testing/fakeBridge';
import {
  findOrCreateChildWebview,
  getCurrentWindow,
  listWindows,
  onWindowResized,
  openExternalUrl,
  openOrFocusWindow,
  webviewHandle,
  windowOptionsOf,
} from './windows';
import { EXIT_WINDOW_LABEL, GAME_WINDOW_LABEL, LAUNCHER_LABEL } from './windowLabels';

const EXIT_OPTIONS = windowOptionsOf(__HXQD_WINDOWS__.exit);
const CHILD = { url: 'http://game/', x: 0, y: 0, width: __HXQD_WINDOWS__.gameWindow.width, height: __HXQD_WINDOWS__.gameWindow.height, devtools: false };

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(uninstallFakeBridge);

describe('openOrFocusWindow', () => {
  it('creates a missing window with its options', async () => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
    const handle = await openOrFocusWindow(EXIT_WINDOW_LABEL, EXIT_OPTIONS);
    expect(handle.label).toBe(EXIT_WINDOW_LABEL);
    expect(shell.calls.map((c) => c.operation)).toEqual(['window.list', 'webview.createWindow']);
    expect(shell.callsOf('webview.createWindow')[0].args).toEqual({ label: EXIT_WINDOW_LABEL, options: EXIT_OPTIONS });
  });

  it('focuses then shows an existing window, ignoring the new options and address', async () => {
    const shell = installFakeBridge({ windowLabel: LAUNCHER_LABEL, windows: [GAME_WINDOW_LABEL] });
    const handle = await openOrFocusWindow(GAME_WINDOW_LABEL, { url: '/?src=other' });
    expect(handle.label).toBe(GAME_WINDOW_LABEL);
    expect(shell.calls).toEqual([
      { operation: 'window.list', args: {} },
      { operation: 'window.setFocus', args: { label: GAME_WINDOW_LABEL } },
      { operation: 'window.show', args: { label: GAME_WINDOW_LABEL } },
    ]);
  });

  it('does not wait for focus and show, and ignores their failures', async () => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL, windows: [EXIT_WINDOW_LABEL] });
    shell.respond('window.setFocus', () => new Promise(() => {}));
    shell.respond('window.show', () => Promise.reject('Command window.show not allowed by ACL'));
    await expect(openOrFocusWindow(EXIT_WINDOW_LABEL, EXIT_OPTIONS)).resolves.toMatchObject({ label: EXIT_WINDOW_LABEL });
  });

  it.each([
    ['the list cannot be read', 'window.list'],
    ['the creation is refused', 'webview.createWindow'],
  ])('fails with the shell text when %s', async (_name, operation) => {
    installFakeBridge({ windowLabel: LAUNCHER_LABEL, failures: { [operation]: `Command ${operation} not allowed by ACL` } });
    await expect(openOrFocusWindow(GAME_WINDOW_LABEL, {})).rejects.toBe(`Command ${operation} not allowed by ACL`);
  });

  it('lets the shell refuse the second of two racing creations', async () => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
    const results = await Promise.allSettled([openOrFocusWindow(EXIT_WINDOW_LABEL, {}), openOrFocusWindow(EXIT_WINDOW_LABEL, {})]);
    expect(results.map((r) => r.status)).toEqual(['fulfilled', 'rejected']);
    expect(shell.windows()).toEqual([GAME_WINDOW_LABEL, EXIT_WINDOW_LABEL]);
  });
});

describe('windowOptionsOf', () => {
  it('opens a kind with everything it declares but its label and the second-launch rule', () => {
    const kind = { label: 'k', title: 'T', width: 3, height: 2, theme: 'dark', alwaysOnTop: true, focusedOnSecondLaunch: true } as const;
    expect(windowOptionsOf(kind)).toEqual({ title: 'T', width: 3, height: 2, theme: 'dark', alwaysOnTop: true });
  });
});

describe('findOrCreateChildWebview', () => {
  it('creates a missing webview inside the current window', async () => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
    const handle = await findOrCreateChildWebview('webview_core', CHILD);
    expect(handle.label).toBe('webview_core');
    expect(shell.callsOf('webview.create')[0].args).toEqual({ windowLabel: GAME_WINDOW_LABEL, label: 'webview_core', options: CHILD });
  });

  it('returns an existing webview of any window unchanged', async () => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL, webviews: [{ label: 'webview_core', windowLabel: 'other' }] });
    await findOrCreateChildWebview('webview_core', { ...CHILD, width: 1 });
    expect(shell.calls.map((c) => c.operation)).toEqual(['webview.list']);
  });

  it.each(['webview.list', 'webview.create'])('fails with the shell text when %s fails', async (operation) => {
    installFakeBridge({ windowLabel: GAME_WINDOW_LABEL, failures: { [operation]: 'refused' } });
    await expect(findOrCreateChildWebview('webview_core', CHILD)).rejects.toBe('refused');
  });
});

describe('handles', () => {
  it.each([
    ['close', 'window.close'],
    ['minimize', 'window.minimize'],
    ['destroy', 'window.destroy'],
  ] as const)('current window %s asks the shell for its own label', async (method, operation) => {
    const shell = installFakeBridge({ windowLabel: LAUNCHER_LABEL });
    await getCurrentWindow()[method]();
    expect(shell.calls).toEqual([{ operation, args: { label: LAUNCHER_LABEL } }]);
  });

  it('lists every window as handles', async () => {
    installFakeBridge({ windowLabel: GAME_WINDOW_LABEL, windows: [EXIT_WINDOW_LABEL] });
    expect((await listWindows()).map((w) => w.label)).toEqual([GAME_WINDOW_LABEL, EXIT_WINDOW_LABEL]);
  });

  it('sizes and closes a webview by label', async () => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL, webviews: [{ label: 'webview_core', windowLabel: GAME_WINDOW_LABEL }] });
    await webviewHandle('webview_core').setSize({ width: 1500, height: 800 });
    await webviewHandle('webview_core').close();
    expect(shell.calls).toEqual([
      { operation: 'webview.setSize', args: { label: 'webview_core', width: 1500, height: 800 } },
      { operation: 'webview.close', args: { label: 'webview_core' } },
    ]);
  });

  it('opens an external address through the opener and passes its failure on', async () => {
    const shell = installFakeBridge({ windowLabel: LAUNCHER_LABEL });
    await openExternalUrl('https://example.com/a');
    expect(shell.calls).toEqual([{ operation: 'opener.openUrl', args: { url: 'https://example.com/a' } }]);
    shell.respond('opener.openUrl', () => {
      throw 'Not allowed to open url ftp://x';
    });
    await expect(openExternalUrl('ftp://x')).rejects.toBe('Not allowed to open url ftp://x');
  });
});

describe('close requests', () => {
  it.each([
    ['not prevented: destroyed after the handler completes', false, [{ label: GAME_WINDOW_LABEL }]],
    ['prevented: stays open', true, []],
  ])('%s', async (_name, prevent, destroyed) => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
    let handlerDone = false;
    await getCurrentWindow().onCloseRequested(async (event) => {
      await flush();
      if (prevent) event.preventDefault();
      handlerDone = true;
    });
    shell.emit('window:close-requested', GAME_WINDOW_LABEL, null);
    expect(shell.callsOf('window.destroy')).toHaveLength(0);
    await vi.waitFor(() => expect(handlerDone).toBe(true));
    await flush();
    expect(shell.callsOf('window.destroy').map((c) => c.args)).toEqual(destroyed);
  });

  it('keeps the window when the handler fails', async () => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
    await getCurrentWindow().onCloseRequested(() => Promise.reject(new Error('exit window refused')));
    shell.emit('window:close-requested', GAME_WINDOW_LABEL, null);
    await flush();
    expect(shell.callsOf('window.destroy')).toHaveLength(0);
  });

  it('subscribes for its own window and ends the subscription', async () => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
    const unlisten = await getCurrentWindow().onCloseRequested(() => {});
    expect(shell.callsOf('event.listen')[0].args).toEqual({ event: 'window:close-requested', target: GAME_WINDOW_LABEL });
    await unlisten();
    expect(shell.listenerCount('window:close-requested')).toBe(0);
  });
});

describe('onWindowResized', () => {
  it('reports the new inner size of the current window only', async () => {
    const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
    const sizes: unknown[] = [];
    const unlisten = await onWindowResized((size) => sizes.push(size));
    shell.emit('window:resized', EXIT_WINDOW_LABEL, { width: 1, height: 1 });
    shell.emit('window:resized', GAME_WINDOW_LABEL, { width: 2880, height: 1400 });
    await unlisten();
    shell.emit('window:resized', GAME_WINDOW_LABEL, { width: 3, height: 3 });
    expect(sizes).toEqual([{ width: 2880, height: 1400 }]);
  });

  it('fails outside the shell', async () => {
    await expect(onWindowResized(() => {})).rejects.toBeTruthy();
  });
});
