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
} from './windows';

const EXIT_OPTIONS = { width: 460, height: 315, theme: 'dark', alwaysOnTop: true, center: true, decorations: false } as const;
const CHILD = { url: 'http://game/', x: 0, y: 0, width: 1440, height: 700, devtools: false };

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(uninstallFakeBridge);

describe('openOrFocusWindow', () => {
  it('creates a missing window with its options', async () => {
    const shell = installFakeBridge({ windowLabel: 'webview' });
    const handle = await openOrFocusWindow('exit', EXIT_OPTIONS);
    expect(handle.label).toBe('exit');
    expect(shell.calls.map((c) => c.operation)).toEqual(['window.list', 'webview.createWindow']);
    expect(shell.callsOf('webview.createWindow')[0].args).toEqual({ label: 'exit', options: EXIT_OPTIONS });
  });

  it('focuses then shows an existing window, ignoring the new options and address', async () => {
    const shell = installFakeBridge({ windowLabel: 'login', windows: ['webview'] });
    const handle = await openOrFocusWindow('webview', { url: '/?src=other' });
    expect(handle.label).toBe('webview');
    expect(shell.calls).toEqual([
      { operation: 'window.list', args: {} },
      { operation: 'window.setFocus', args: { label: 'webview' } },
      { operation: 'window.show', args: { label: 'webview' } },
    ]);
  });

  it('does not wait for focus and show, and ignores their failures', async () => {
    const shell = installFakeBridge({ windowLabel: 'webview', windows: ['exit'] });
    shell.respond('window.setFocus', () => new Promise(() => {}));
    shell.respond('window.show', () => Promise.reject('Command window.show not allowed by ACL'));
    await expect(openOrFocusWindow('exit', EXIT_OPTIONS)).resolves.toMatchObject({ label: 'exit' });
  });

  it.each([
    ['the list cannot be read', 'window.list'],
    ['the creation is refused', 'webview.createWindow'],
  ])('fails with the shell text when %s', async (_name, operation) => {
    installFakeBridge({ windowLabel: 'login', failures: { [operation]: `Command ${operation} not allowed by ACL` } });
    await expect(openOrFocusWindow('webview', {})).rejects.toBe(`Command ${operation} not allowed by ACL`);
  });

  it('lets the shell refuse the second of two racing creations', async () => {
    const shell = installFakeBridge({ windowLabel: 'webview' });
    const results = await Promise.allSettled([openOrFocusWindow('exit', {}), openOrFocusWindow('exit', {})]);
    expect(results.map((r) => r.status)).toEqual(['fulfilled', 'rejected']);
    expect(shell.windows()).toEqual(['webview', 'exit']);
  });
});

describe('findOrCreateChildWebview', () => {
  it('creates a missing webview inside the current window', async () => {
    const shell = installFakeBridge({ windowLabel: 'webview' });
    const handle = await findOrCreateChildWebview('webview_core', CHILD);
    expect(handle.label).toBe('webview_core');
    expect(shell.callsOf('webview.create')[0].args).toEqual({ windowLabel: 'webview', label: 'webview_core', options: CHILD });
  });

  it('returns an existing webview of any window unchanged', async () => {
    const shell = installFakeBridge({ windowLabel: 'webview', webviews: [{ label: 'webview_core', windowLabel: 'other' }] });
    await findOrCreateChildWebview('webview_core', { ...CHILD, width: 1 });
    expect(shell.calls.map((c) => c.operation)).toEqual(['webview.list']);
  });

  it.each(['webview.list', 'webview.create'])('fails with the shell text when %s fails', async (operation) => {
    installFakeBridge({ windowLabel: 'webview', failures: { [operation]: 'refused' } });
    await expect(findOrCreateChildWebview('webview_core', CHILD)).rejects.toBe('refused');
  });
});

describe('handles', () => {
  it.each([
    ['close', 'window.close'],
    ['minimize', 'window.minimize'],
    ['destroy', 'window.destroy'],
  ] as const)('current window %s asks the shell for its own label', async (method, operation) => {
    const shell = installFakeBridge({ windowLabel: 'login' });
    await getCurrentWindow()[method]();
    expect(shell.calls).toEqual([{ operation, args: { label: 'login' } }]);
  });

  it('lists every window as handles', async () => {
    installFakeBridge({ windowLabel: 'webview', windows: ['exit'] });
    expect((await listWindows()).map((w) => w.label)).toEqual(['webview', 'exit']);
  });

  it('sizes and closes a webview by label', async () => {
    const shell = installFakeBridge({ windowLabel: 'webview', webviews: [{ label: 'webview_core', windowLabel: 'webview' }] });
    await webviewHandle('webview_core').setSize({ width: 1500, height: 800 });
    await webviewHandle('webview_core').close();
    expect(shell.calls).toEqual([
      { operation: 'webview.setSize', args: { label: 'webview_core', width: 1500, height: 800 } },
      { operation: 'webview.close', args: { label: 'webview_core' } },
    ]);
  });

  it('opens an external address through the opener and passes its failure on', async () => {
    const shell = installFakeBridge({ windowLabel: 'login' });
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
    ['not prevented: destroyed after the handler completes', false, [{ label: 'webview' }]],
    ['prevented: stays open', true, []],
  ])('%s', async (_name, prevent, destroyed) => {
    const shell = installFakeBridge({ windowLabel: 'webview' });
    let handlerDone = false;
    await getCurrentWindow().onCloseRequested(async (event) => {
      await flush();
      if (prevent) event.preventDefault();
      handlerDone = true;
    });
    shell.emit('window:close-requested', 'webview', null);
    expect(shell.callsOf('window.destroy')).toHaveLength(0);
    await vi.waitFor(() => expect(handlerDone).toBe(true));
    await flush();
    expect(shell.callsOf('window.destroy').map((c) => c.args)).toEqual(destroyed);
  });

  it('keeps the window when the handler fails', async () => {
    const shell = installFakeBridge({ windowLabel: 'webview' });
    await getCurrentWindow().onCloseRequested(() => Promise.reject(new Error('exit window refused')));
    shell.emit('window:close-requested', 'webview', null);
    await flush();
    expect(shell.callsOf('window.destroy')).toHaveLength(0);
  });

  it('subscribes for its own window and ends the subscription', async () => {
    const shell = installFakeBridge({ windowLabel: 'webview' });
    const unlisten = await getCurrentWindow().onCloseRequested(() => {});
    expect(shell.callsOf('event.listen')[0].args).toEqual({ event: 'window:close-requested', target: 'webview' });
    await unlisten();
    expect(shell.listenerCount('window:close-requested')).toBe(0);
  });
});

describe('onWindowResized', () => {
  it('reports the new inner size of the current window only', async () => {
    const shell = installFakeBridge({ windowLabel: 'webview' });
    const sizes: unknown[] = [];
    const unlisten = await onWindowResized((size) => sizes.push(size));
    shell.emit('window:resized', 'exit', { width: 1, height: 1 });
    shell.emit('window:resized', 'webview', { width: 2880, height: 1400 });
    await unlisten();
    shell.emit('window:resized', 'webview', { width: 3, height: 3 });
    expect(sizes).toEqual([{ width: 2880, height: 1400 }]);
  });

  it('fails outside the shell', async () => {
    await expect(onWindowResized(() => {})).rejects.toBeTruthy();
  });
});
