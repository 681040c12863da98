import { useEffect, useRef } from 'react';
import type { HTMLAttributes } from 'react';
import { useWindowResized } from '../../shell/useWindowResized';
import { findOrCreateChildWebview, type WebviewHandle } from '../../shell/windows';

export interface ChildWebviewHostProps extends HTMLAttributes<HTMLDivElement> {
  /** Label of the child webview. */
  label: string;
  /** Page the child webview loads when it is created here. */
  url: string;
}

/**
 * A placeholder whose place and size a child webview takes when the host mounts. An existing
 * webview with the label is reused as it is. The webview follows the window's inner size and is
 * closed when the host goes away. Further props go to the placeholder.
 */
export function ChildWebviewHost({ label, url, ...placeholderProps }: ChildWebviewHostProps) {
  const placeholder = useRef<HTMLDivElement>(null);
  const webview = useRef<WebviewHandle | undefined>(undefined);

  useEffect(() => {
    const element = placeholder.current;
    if (!element?.isConnected) return;
    let unmounted = false;
    const box = element.getBoundingClientRect();
    findOrCreateChildWebview(label, {
      url,
      x: box.left + window.scrollX,
      y: box.top + window.scrollY,
      width: box.width,
      height: box.height,
      devtools: false,
    }).then(
      (handle) => {
        // A webview that arrives after the host has gone would be left behind: close it.
        if (unmounted) handle.close().catch(() => {});
        else webview.current = handle;
      },
      () => {
        // Without the child webview the window simply stays empty.
      },
    );
    return () => {
      unmounted = true;
      webview.current?.close().catch(() => {});
      webview.current = undefined;
    };
    // The webview is made once per mount; later prop changes do not move or reload it.
  }, []);

  // The shell reports the window's new inner size in physical pixels, which is what set-size takes.
  // A resize before the webview exists has nothing to resize.
  useWindowResized((size) => {
    webview.current?.setSize(size).catch(() => {});
  });

  return <div ref={placeholder} {...placeholderProps} />;
}
