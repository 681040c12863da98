// The page bridge (`window.__HXQD__`) and its relay in a real browser. Chromium has no WebKit
// message handler or isolated world, so a recording stand-in for the native handler is put where
// the relay looks for it and both scripts run in the page's world; what is checked is the
// protocol: requests and replies, failures as texts, notifications, the one-time port hand-over
// and the relay ignoring every other sender.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, afterEach, describe, expect, it } from 'vitest';
import { launchChromium } from './support/chromium.ts';
import { bridgeScriptFor, pageScriptSource, serveStaticPages, TEST_ORIGIN } from './fixtures/pageScripts.ts';

// Stand-in for the native handler: records each posted text and answers from `respond`
// (an envelope object or a rejected promise); with `hold` set the answer never comes, with
// `defer` set it waits in `deferred` until the test calls it.
const NATIVE_HANDLER = `(() => {
  const native = { messages: [], hold: false, defer: false, deferred: [],
                   respond: (req) => ({ id: req.id, ok: true, result: { op: req.op } }) };
  window.__native = native;
  window.webkit = { messageHandlers: { hxqd: { postMessage(text) {
    native.messages.push(text);
    if (native.hold) return new Promise(() => {});
    if (native.defer) return new Promise((resolve) => native.deferred.push(() => resolve(JSON.stringify(native.respond(JSON.parse(text))))));
    try { return Promise.resolve(JSON.stringify(native.respond(JSON.parse(text)))); }
    catch (error) { return Promise.reject(error); }
  } } } };
})();`;

const PAGE = '<!doctype html><html><body><iframe id="frame" src="/frame.html"></iframe></body></html>';

let browser: Browser;
let context: BrowserContext;

beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(() => browser?.close());
afterEach(() => context?.close());

async function openPage(scripts: string[]): Promise<Page> {
  context = await browser.newContext();
  await serveStaticPages(context, { '/index.html': PAGE, '/frame.html': '<p>frame</p>' });
  for (const script of scripts) await context.addInitScript(script);
  const page = await context.newPage();
  await page.goto(`${TEST_ORIGIN}/index.html`);
  return page;
}

const withBridge = () => openPage([NATIVE_HANDLER, pageScriptSource('bridge_relay'), bridgeScriptFor('webview', 'webview')]);
const nativeMessages = (page: Page) =>
  page.evaluate(() => ((window as any).__native.messages as string[]).map((m) => JSON.parse(m)));

describe('window.__HXQD__', () => {
  it('carries the labels and cannot be replaced or changed', async () => {
    const page = await withBridge();
    const facts = await page.evaluate(() => {
      const bridge = window.__HXQD__!;
      try { (window as any).__HXQD__ = { windowLabel: 'spoof' }; } catch { /* refused, as it should be */ }
      try { (bridge as any).windowLabel = 'spoof'; } catch { /* refused, as it should be */ }
      return { window: window.__HXQD__!.windowLabel, webview: window.__HXQD__!.webviewLabel, frozen: Object.isFrozen(window.__HXQD__), same: window.__HXQD__ === bridge };
    });
    expect(facts).toEqual({ window: 'webview', webview: 'webview', frozen: true, same: true });
  });

  it('sends a request as JSON text and resolves with the result', async () => {
    const page = await withBridge();
    const result = await page.evaluate(() =>
      window.__HXQD__!.request('window.minimize', { label: 'login' }, { headers: { 'X-Test': '1' } }));
    expect(result).toEqual({ op: 'window.minimize' });
    expect(await nativeMessages(page)).toEqual([
      { id: 1, op: 'window.minimize', args: { label: 'login' }, headers: { 'X-Test': '1' } },
    ]);
  });

  it('rejects with the shell\'s text, with the handler\'s text, and for arguments it cannot send', async () => {
    const page = await withBridge();
    const outcomes = await page.evaluate(async () => {
      const native = (window as any).__native;
      const settle = (p: Promise<unknown>) => p.then((v) => ({ resolved: v }), (e) => ({ rejected: e }));
      native.respond = (req: any) => ({ id: req.id, ok: false, error: `Command ${req.op} not allowed by ACL` });
      const refused = await settle(window.__HXQD__!.request('window.center', { label: 'login' }));
      native.respond = () => { throw new Error('handler gone'); };
      const broken = await settle(window.__HXQD__!.request('window.list'));
      const unsendable = await settle(window.__HXQD__!.request('window.close', { label: 10n as unknown as string }));
      const unnamed = await settle(window.__HXQD__!.request(''));
      return { refused, broken, unsendable, unnamed, sent: native.messages.length };
    });
    expect(outcomes.refused).toEqual({ rejected: 'Command window.center not allowed by ACL' });
    expect(outcomes.broken).toEqual({ rejected: 'handler gone' });
    expect(typeof (outcomes.unsendable as { rejected: unknown }).rejected).toBe('string');
    expect(typeof (outcomes.unnamed as { rejected: unknown }).rejected).toBe('string');
    expect(outcomes.sent).toBe(2);
  });

  it('passes large replies whole', async () => {
    const page = await withBridge();
    const length = await page.evaluate(async () => {
      (window as any).__native.respond = (req: any) => ({ id: req.id, ok: true, result: 'x'.repeat(8 * 1024 * 1024) });
      return ((await window.__HXQD__!.request('window.title', { label: 'webview' })) as string).length;
    });
    expect(length).toBe(8 * 1024 * 1024);
  });

  it('completes concurrent requests in whatever order the shell answers', async () => {
    const page = await withBridge();
    const results = await page.evaluate(async () => {
      const native = (window as any).__native;
      native.defer = true;
      native.respond = (req: any) => ({ id: req.id, ok: true, result: req.args.n });
      const order: number[] = [];
      const all = [1, 2, 3].map((n) => window.__HXQD__!.request('window.list', { n }).then((r) => { order.push(r as number); return r; }));
      while (native.deferred.length < 3) await new Promise((r) => setTimeout(r, 5));
      native.deferred[2](); native.deferred[0](); native.deferred[1]();
      const values = await Promise.all(all);
      return { values, order };
    });
    expect(results).toEqual({ values: [1, 2, 3], order: [3, 1, 2] });
  });

  it('delivers notifications to the listening handler until it unlistens', async () => {
    const page = await withBridge();
    const received = await page.evaluate(async () => {
      const native = (window as any).__native;
      native.respond = (req: any) => ({ id: req.id, ok: true, result: req.op === 'event.listen' ? 77 : null });
      const got: unknown[] = [];
      const id = await window.__HXQD__!.listen('window:resized', 'webview', (e) => got.push(e));
      const handler = JSON.parse(native.messages[0]).args.handler;
      const deliver = (window as any).__hxqdDeliver;
      const wait = () => new Promise((r) => setTimeout(r, 20));
      deliver({ event: 'window:resized', id, handler, payload: { width: 2880, height: 1400 } });
      deliver({ event: 'window:resized', id: 78, handler: handler + 1, payload: 'not ours' });
      await wait();
      await window.__HXQD__!.unlisten('window:resized', id);
      deliver({ event: 'window:resized', id, handler, payload: { width: 1, height: 1 } });
      await wait();
      return { id, got, sent: native.messages.map((m: string) => JSON.parse(m)) };
    });
    expect(received.id).toBe(77);
    expect(received.got).toEqual([{ event: 'window:resized', id: 77, payload: { width: 2880, height: 1400 } }]);
    expect(received.sent).toEqual([
      { id: 1, op: 'event.listen', args: { event: 'window:resized', target: 'webview', handler: expect.any(Number) } },
      { id: 2, op: 'event.unlisten', args: { event: 'window:resized', id: 77 } },
    ]);
  });

  it('drops pending replies once the page is hidden for unloading', async () => {
    const page = await withBridge();
    const outcome = await page.evaluate(async () => {
      const native = (window as any).__native;
      native.hold = true;
      let settled = false;
      window.__HXQD__!.request('window.list').then(() => { settled = true; }, () => { settled = true; });
      window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));
      const after = await window.__HXQD__!.request('window.list').then(() => 'resolved', (e) => e);
      await new Promise((r) => setTimeout(r, 20));
      return { settled, after };
    });
    expect(outcome).toEqual({ settled: false, after: 'The page has been unloaded' });
  });
});

describe('relay', () => {
  it('serves only the first port handed over by its own window', async () => {
    const page = await withBridge();
    await page.evaluate(() => window.__HXQD__!.request('window.list'));
    const reached = await page.evaluate(async () => {
      const attempt = (from: Window) => {
        const channel = new MessageChannel();
        from.postMessage({ hxqdBridgePort: true }, '*', [channel.port2]);
        channel.port1.postMessage({ id: 1, message: JSON.stringify({ id: 1, op: 'window.close', args: { label: 'webview' } }) });
      };
      attempt(window); // a second hand-over from the page itself
      const frame = (document.getElementById('frame') as HTMLIFrameElement).contentWindow!;
      (frame as any).eval(`(${attempt.toString()})(window.parent)`); // from a frame
      await new Promise((r) => setTimeout(r, 100));
      return (window as any).__native.messages.map((m: string) => JSON.parse(m).op);
    });
    expect(reached).toEqual(['window.list']);
  });

  it('ignores a hand-over whose source is a frame, then accepts its own window\'s', async () => {
    const page = await openPage([NATIVE_HANDLER, pageScriptSource('bridge_relay')]);
    const reached = await page.evaluate(async () => {
      const attempt = (from: Window, op: string) => {
        const channel = new MessageChannel();
        from.postMessage({ hxqdBridgePort: true }, '*', [channel.port2]);
        channel.port1.postMessage({ id: 1, message: JSON.stringify({ id: 1, op, args: {} }) });
        return new Promise((resolve) => { channel.port1.onmessage = (e) => resolve(e.data); setTimeout(() => resolve('no reply'), 200); });
      };
      (window as any).__attempt = attempt;
      const frame = (document.getElementById('frame') as HTMLIFrameElement).contentWindow!;
      const fromFrame = await (frame as any).eval(`(${attempt.toString()})(window.parent, 'from.frame')`);
      const fromWindow = await attempt(window, 'from.window');
      return { fromFrame, fromWindow, ops: (window as any).__native.messages.map((m: string) => JSON.parse(m).op) };
    });
    expect(reached.fromFrame).toBe('no reply');
    expect(reached.fromWindow).toEqual({ id: 1, reply: JSON.stringify({ id: 1, ok: true, result: { op: 'from.window' } }) });
    expect(reached.ops).toEqual(['from.window']);
  });
});
