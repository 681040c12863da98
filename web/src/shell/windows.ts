// Window and webview helpers: the views open, focus, close and size windows and child webviews
// only through these. They keep no state; the shell's lists are asked afresh on every call.
import type { WindowKind } from '../config/settingsType';
import { currentWindowLabel, invoke, listen, NO_BRIDGE_TEXT, type Unlisten } from './bridge';

export interface WindowOptions {
  url?: string;
  width?: number;
  height?: number;
  theme?: 'dark' | 'light';
  title?: string;
  center?: boolean;
  resizable?: boolean;
  alwaysOnTop?: boolean;
  shadow?: boolean;
  transparent?: boolean;
  decorations?: boolean;
}

export interface ChildWebviewOptions {
  url: string;
  /** Position and size in the page's logical pixels, relative to the window. */
  x: number;
  y: number;
  width: number;
  height: number;
  devtools: boolean;
}

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface CloseRequestedEvent {
  preventDefault(): void;
}

export type CloseRequestedHandler = (event: CloseRequestedEvent) => void | Promise<void>;

export interface WindowHandle {
  readonly label: string;
  close(): Promise<void>;
  minimize(): Promise<void>;
  /** Closes the window at once, without a close request. */
  destroy(): Promise<void>;
  /**
   * Runs `handler` on each close request of the window. Unless the handler calls preventDefault
   * (or fails), the window is destroyed once it has completed.
   */
  onCloseRequested(handler: CloseRequestedHandler): Promise<Unlisten>;
}

export interface WebviewHandle {
  readonly label: string;
  setSize(size: PhysicalSize): Promise<void>;
  close(): Promise<void>;
}

interface WebviewInfo {
  label: string;
  windowLabel: string;
}

const CLOSE_REQUESTED = 'window:close-requested';
const RESIZED = 'window:resized';

const ignore = () => {};

async function run(operation: string, args: Record<string, unknown>): Promise<void> {
  await invoke(operation, args);
}

export function windowHandle(label: string): WindowHandle {
  return {
    label,
    close: () => run('window.close', { label }),
    minimize: () => run('window.minimize', { label }),
    destroy: () => run('window.destroy', { label }),
    onCloseRequested: (handler) =>
      listen(CLOSE_REQUESTED, label, async () => {
        let prevented = false;
        try {
          await handler({ preventDefault: () => { prevented = true; } });
        } catch {
          // A handler that fails has not decided to let the window go; keep it open.
          return;
        }
        if (!prevented) await run('window.destroy', { label }).catch(ignore);
      }),
  };
}

export function webviewHandle(label: string): WebviewHandle {
  return {
    label,
    setSize: ({ width, height }) => run('webview.setSize', { label, width, height }),
    close: () => run('webview.close', { label }),
  };
}

function requireCurrentWindowLabel(): string {
  const label = currentWindowLabel();
  if (label === undefined) throw NO_BRIDGE_TEXT;
  return label;
}

/** Handle of the window holding this page (from the page metadata; no shell request). */
export function getCurrentWindow(): WindowHandle {
  return windowHandle(requireCurrentWindowLabel());
}

export async function listWindows(): Promise<WindowHandle[]> {
  const labels = await invoke<string[]>('window.list');
  return labels.map(windowHandle);
}

/**
 * Brings the window `label` forward when it exists (its options, address included, are not
 * applied), otherwise creates it with `options`. Fails with the shell's text when the list cannot
 * be read or the creation is refused.
 */
export async function openOrFocusWindow(label: string, options: WindowOptions): Promise<WindowHandle> {
  const labels = await invoke<string[]>('window.list');
  if (labels.includes(label)) {
    // Fire and forget: a window that cannot take focus is still the one asked for.
    invoke('window.setFocus', { label }).catch(ignore);
    invoke('window.show', { label }).catch(ignore);
    return windowHandle(label);
  }
  await invoke('webview.createWindow', { label, options });
  return windowHandle(label);
}

/**
 * Returns the webview `label` wherever it exists (unchanged), otherwise creates it inside the
 * current window with `options`.
 */
export async function findOrCreateChildWebview(label: string, options: ChildWebviewOptions): Promise<WebviewHandle> {
  const webviews = await invoke<WebviewInfo[]>('webview.list');
  if (webviews.some((webview) => webview.label === label)) return webviewHandle(label);
  await invoke('webview.create', { windowLabel: requireCurrentWindowLabel(), label, options });
  return webviewHandle(label);
}

/** Hands `url` to the system's default browser. */
export function openExternalUrl(url: string): Promise<void> {
  return run('opener.openUrl', { url });
}

/** Calls `callback` with the current window's new inner size (physical pixels) on every resize. */
export async function onWindowResized(callback: (size: PhysicalSize) => void): Promise<Unlisten> {
  return listen<PhysicalSize>(RESIZED, requireCurrentWindowLabel(), (event) => {
    callback({ width: event.payload.width, height: event.payload.height });
  });
}

/** The options a window of a declared kind (settings/windows.json) is opened with. */
export function windowOptionsOf(kind: WindowKind): WindowOptions {
  const { label: _label, focusedOnSecondLaunch: _focused, ...options } = kind;
  return options;
}
