// Typed access to the page bridge that the shell installs in every front-end page before any of
// its scripts run (`window.__HXQD__`; wire format in src/bridge/PROTOCOL.md).

export interface BridgeEvent<P = unknown> {
  event: string;
  id: number;
  payload: P;
}

export interface HxqdBridge {
  readonly windowLabel: string;
  readonly webviewLabel: string;
  /** Completes with the operation's result or rejects with the shell's failure text. */
  request<T = unknown>(
    operation: string,
    args?: Record<string, unknown>,
    options?: { headers?: Record<string, string> },
  ): Promise<T>;
  listen(event: string, target: string, handler: (e: BridgeEvent) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
}

declare global {
  interface Window {
    __HXQD__?: HxqdBridge;
  }
}

/** Rejection text when the page runs outside the shell (e.g. a plain browser tab). */
export const NO_BRIDGE_TEXT = 'The page bridge is not available';

function bridge(): HxqdBridge | undefined {
  return window.__HXQD__;
}

export function invoke<T = unknown>(operation: string, args: Record<string, unknown> = {}): Promise<T> {
  const shell = bridge();
  if (!shell) return Promise.reject(NO_BRIDGE_TEXT);
  return shell.request<T>(operation, args);
}

export type Unlisten = () => Promise<void>;

/** Subscribes to a shell notification for `target`; resolves to the function that ends it. */
export async function listen<P = unknown>(
  event: string,
  target: string,
  handler: (e: BridgeEvent<P>) => void,
): Promise<Unlisten> {
  const shell = bridge();
  if (!shell) throw NO_BRIDGE_TEXT;
  const id = await shell.listen(event, target, handler as (e: BridgeEvent) => void);
  return () => shell.unlisten(event, id);
}

/** Label of the window that holds this page; undefined outside the shell. */
export function currentWindowLabel(): string | undefined {
  return bridge()?.windowLabel;
}

/** Label of this page's webview; undefined outside the shell. */
export function currentWebviewLabel(): string | undefined {
  return bridge()?.webviewLabel;
}

/** Whether this page runs inside the shell (its bridge is in place). */
export function hasShell(): boolean {
  return bridge() !== undefined;
}
