import '../../styles/global.css';
import { useEffect, useState } from 'react';
import { loadSession } from '../../account/sessionStore';
import { WINDOW_KINDS } from '../../config/windowKinds';
import { getLaunchParams } from '../../platform/launchParams';
import { useShellSubscription } from '../../shell/useShellSubscription';
import { getCurrentWindow, openOrFocusWindow, windowOptionsOf, type WindowOptions } from '../../shell/windows';
import { EXIT_WINDOW_LABEL } from '../../shell/windowLabels';
import { GAME_WINDOW_TITLE } from '../../shell/windowTitles';
import { launchParamText } from '../launchParamText';
import { ChildWebviewHost } from './ChildWebviewHost';

// Its title is the product name: without one the shell would show its placeholder in the task bar
// and the window switcher.
export const EXIT_WINDOW_OPTIONS: WindowOptions = windowOptionsOf(WINDOW_KINDS.exit);

/**
 * The game window's page: the game runs in the child webview `webview_core` over the whole
 * window. With a remembered session, closing the window asks in the exit window instead.
 */
export function GameWindowView() {
  const [src] = useState(() => launchParamText(getLaunchParams().src));

  // The page is named as its window is (the index page carries the product name).
  useEffect(() => {
    document.title = GAME_WINDOW_TITLE;
  }, []);

  useShellSubscription(() =>
    getCurrentWindow().onCloseRequested(async (event) => {
      if (!loadSession()) return; // no remembered session: let the window close
      // Either the exit window takes over, or (when it cannot be opened) the close is dropped.
      event.preventDefault();
      await openOrFocusWindow(EXIT_WINDOW_LABEL, EXIT_WINDOW_OPTIONS).catch(() => {});
    }),
  );

  return (
    <div className="h-screen">
      <ChildWebviewHost label="webview_core" url={src} className="h-full" />
    </div>
  );
}
