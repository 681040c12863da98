// A recording stand-in for the page bridge (`window.__HXQD__`) for tests of every front-end
// module: it records each request, answers from a small model of the shell's windows and webviews
// (or from handlers the test gives), and lets the test send notifications.
//
// Unit tests (jsdom):
//   const shell = installFakeBridge({ windowLabel: 'webview' });
//   shell.respond('webview.createWindow', () => { throw 'refused'; });
//   ... shell.calls, shell.emit('window:resized', 'webview', { width: 10, height: 20 })
// Browser tests (Playwright):
//   await page.addInitScript(fakeBridgeScript({ windowLabel: 'login' }));
//   await page.evaluate(() => window.__HXQD_FAKE__!.calls);
// The recorder is also at `window.__HXQD_FAKE__` in both cases.
import type { BridgeEvent, HxqdBridge } from '../shell/bridge';

export interface BridgeCall {
  operation: string;
  args: Record<string, unknown>;
}

/** Answers one operation; a thrown value (or rejection) becomes the request's failure text. */
export type FakeHandler = (args: Record<string, unknown>) => unknown;

export interface FakeBridgeOptions {
  windowLabel: string;
  /** Defaults to the window label, as for the webview a window is created with. */
  webviewLabel?: string;
  /** Windows that exist besides the current one. */
  windows?: string[];
  /** Webviews that exist besides the current one. */
  webviews?: { label: string; windowLabel: string }[];
  /** Fixed results by operation (serialisable, so usable from `fakeBridgeScript`). */
  results?: Record<string, unknown>;
  /** Fixed failure texts by operation (serialisable). */
  failures?: Record<string, string>;
  /** Answers by operation (unit tests only: functions do not cross into a browser page). */
  handlers?: Record<string, FakeHandler>;
}

export interface FakeBridgeRecorder {
  /** Every request in the order made (`event.listen`/`event.unlisten` included). */
  readonly calls: BridgeCall[];
  /** Requests of one operation, in order. */
  callsOf(operation: string): BridgeCall[];
  /** Sends a notification to the page's subscribers of `event` for `target`. */
  emit(event: string, target: string, payload: unknown): void;
  /** Replaces the answer to `operation`. */
  respond(operation: string, handler: FakeHandler): void;
  /** Number of live subscriptions to `event` (for `target` when given). */
  listenerCount(event: string, target?: string): number;
  /** Labels of the windows the fake shell holds now. */
  windows(): string[];
  /** Webviews the fake shell holds now. */
  webviews(): { label: string; windowLabel: string }[];
}

declare global {
  interface Window {
    __HXQD_FAKE__?: FakeBridgeRecorder;
  }
}

// Self-contained on purpose (no imports or outer names): its source text is also injected into
// browser pages by `fakeBridgeScript`.
const createFakeBridge = (target: Window, options: FakeBridgeOptions): FakeBridgeRecorder => {
  const windowLabel = options.windowLabel;
  const webviewLabel = options.webviewLabel ?? windowLabel;
  const windows: string[] = [windowLabel, ...(options.windows ?? [])];
  const webviews = [{ label: webviewLabel, windowLabel }, ...(options.webviews ?? [])];
  const calls: BridgeCall[] = [];
  const handlers: Record<string, FakeHandler> = {};
  const subscriptions = new Map<number, { event: string; target: string; handler: (e: BridgeEvent) => void }>();
  let nextId = 1;

  const removeWindow = (label: string) => {
    const index = windows.indexOf(label);
    if (index < 0) throw `window not found: ${label}`;
    windows.splice(index, 1);
    for (let i = webviews.length - 1; i >= 0; i -= 1) if (webviews[i].windowLabel === label) webviews.splice(i, 1);
    return null;
  };
  const requireWindow = (label: unknown) => {
    if (typeof label !== 'string' || !windows.includes(label)) throw `window not found: ${String(label)}`;
    return null;
  };
  const requireWebview = (label: unknown) => {
    if (!webviews.some((w) => w.label === label)) throw `webview not found: ${String(label)}`;
    return null;
  };

  // The model of the shell: just enough state for list/create/close to agree with each other.
  const builtIn: Record<string, FakeHandler> = {
    'window.list': () => windows.slice(),
    'webview.list': () => webviews.map((w) => ({ ...w })),
    'webview.createWindow': (args) => {
      const label = String(args.label);
      if (windows.includes(label)) throw `a window with label \`${label}\` already exists`;
      windows.push(label);
      webviews.push({ label, windowLabel: label });
      return null;
    },
    'webview.create': (args) => {
      const label = String(args.label);
      if (webviews.some((w) => w.label === label)) throw `a webview with label \`${label}\` already exists`;
      requireWindow(args.windowLabel);
      webviews.push({ label, windowLabel: String(args.windowLabel) });
      return null;
    },
    'webview.close': (args) => {
      requireWebview(args.label);
      webviews.splice(webviews.findIndex((w) => w.label === args.label), 1);
      return null;
    },
    'webview.setSize': (args) => requireWebview(args.label),
    // Like the shell: a window with close-request subscribers is only asked, not closed.
    'window.close': (args) => {
      const label = String(args.label);
      requireWindow(label);
      const asked = [...subscriptions].filter(([, s]) => s.event === 'window:close-requested' && s.target === label);
      if (asked.length === 0) return removeWindow(label);
      for (const [id, s] of asked) s.handler({ event: s.event, id, payload: null });
      return null;
    },
    'window.destroy': (args) => removeWindow(String(args.label)),
    'window.setFocus': (args) => requireWindow(args.label),
    'window.show': (args) => requireWindow(args.label),
    'window.minimize': (args) => requireWindow(args.label),
  };

  const answer = async (operation: string, args: Record<string, unknown>): Promise<unknown> => {
    if (options.failures && operation in options.failures) throw options.failures[operation];
    const handler = handlers[operation] ?? options.handlers?.[operation];
    if (handler) return handler(args);
    if (options.results && operation in options.results) return options.results[operation];
    const fallback = builtIn[operation];
    return fallback ? fallback(args) : null;
  };

  const request = <T,>(operation: string, args: Record<string, unknown> = {}): Promise<T> => {
    calls.push({ operation, args });
    return answer(operation, args).then(
      (value) => value as T,
      (failure: unknown) => {
        // The real bridge always fails with a text.
        throw failure instanceof Error ? failure.message : String(failure);
      },
    );
  };

  const bridge: HxqdBridge = Object.freeze({
    windowLabel,
    webviewLabel,
    request,
    listen: async (event: string, eventTarget: string, handler: (e: BridgeEvent) => void) => {
      await request('event.listen', { event, target: eventTarget });
      const id = nextId;
      nextId += 1;
      subscriptions.set(id, { event, target: eventTarget, handler });
      return id;
    },
    unlisten: async (event: string, id: number) => {
      await request('event.unlisten', { event, id });
      subscriptions.delete(id);
    },
  });

  const recorder: FakeBridgeRecorder = {
    calls,
    callsOf: (operation) => calls.filter((call) => call.operation === operation),
    emit: (event, eventTarget, payload) => {
      for (const [id, s] of [...subscriptions]) {
        if (s.event === event && s.target === eventTarget) s.handler({ event, id, payload });
      }
    },
    respond: (operation, handler) => {
      handlers[operation] = handler;
    },
    listenerCount: (event, eventTarget) =>
      [...subscriptions.values()].filter((s) => s.event === event && (eventTarget === undefined || s.target === eventTarget))
        .length,
    windows: () => windows.slice(),
    webviews: () => webviews.map((w) => ({ ...w })),
  };

  target.__HXQD__ = bridge;
  target.__HXQD_FAKE__ = recorder;
  return recorder;
};

/** Installs a fresh fake bridge on this page (jsdom) and returns its recorder. */
export function installFakeBridge(options: FakeBridgeOptions): FakeBridgeRecorder {
  return createFakeBridge(window, options);
}

/** Removes the fake bridge, leaving the page as it is outside the shell. */
export function uninstallFakeBridge(): void {
  delete window.__HXQD__;
  delete window.__HXQD_FAKE__;
}

/** Source of an init script that installs the fake bridge in a browser page before its scripts. */
export function fakeBridgeScript(options: Omit<FakeBridgeOptions, 'handlers'>): string {
  if ('handlers' in options) throw new Error('handlers cannot be sent into a browser page; use results/failures');
  return `(${createFakeBridge.toString()})(window, ${JSON.stringify(options)});`;
}
