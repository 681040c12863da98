import { afterEach, describe, expect, it } from 'vitest';
import { fakeBridgeScript, installFakeBridge, uninstallFakeBridge } from './fakeBridge';

afterEach(uninstallFakeBridge);

const shell = () => window.__HXQD__!;

describe('fake bridge', () => {
  it('has the labels, frozen, with the webview label defaulting to the window label', () => {
    installFakeBridge({ windowLabel: 'login' });
    expect([shell().windowLabel, shell().webviewLabel, Object.isFrozen(shell())]).toEqual(['login', 'login', true]);
  });

  it('fails with texts only, whatever a handler throws', async () => {
    const fake = installFakeBridge({ windowLabel: 'login', failures: { 'window.hide': 'Command window.hide not found' } });
    fake.respond('window.show', () => {
      throw new Error('broken');
    });
    await expect(shell().request('window.show', { label: 'login' })).rejects.toBe('broken');
    await expect(shell().request('window.hide', { label: 'login' })).rejects.toBe('Command window.hide not found');
  });

  it('prefers handlers, then fixed results, then its model of windows', async () => {
    installFakeBridge({ windowLabel: 'login', results: { 'window.list': ['x'], 'window.title': 'T' }, handlers: { 'window.list': () => ['y'] } });
    expect(await shell().request('window.list')).toEqual(['y']);
    expect(await shell().request('window.title', { label: 'login' })).toBe('T');
    expect(await shell().request('window.isVisible', { label: 'login' })).toBeNull();
  });

  it('asks subscribers on close instead of closing, like the shell', async () => {
    const fake = installFakeBridge({ windowLabel: 'webview', windows: ['exit'] });
    const asked: unknown[] = [];
    await shell().listen('window:close-requested', 'webview', (e) => asked.push(e.payload));
    await shell().request('window.close', { label: 'webview' });
    await shell().request('window.close', { label: 'exit' });
    expect(asked).toEqual([null]);
    expect(fake.windows()).toEqual(['webview']);
    await shell().request('window.destroy', { label: 'webview' });
    expect(fake.windows()).toEqual([]);
    expect(fake.webviews()).toEqual([]);
  });

  it('builds an init script that installs the same fake', () => {
    const script = fakeBridgeScript({ windowLabel: 'exit', windows: ['webview'] });
    uninstallFakeBridge();
    new Function(script)();
    expect(shell().windowLabel).toBe('exit');
    expect(window.__HXQD_FAKE__!.windows()).toEqual(['exit', 'webview']);
  });
});
