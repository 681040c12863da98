// Chooses the one view a window shows for its whole life, by the label of the page's webview.
import type { ComponentType } from 'react';
import { ExitView } from '../features/exit/ExitView';
import { GameWindowView } from '../features/game-window/GameWindowView';
import { LauncherView } from '../features/launcher/LauncherView';
import { currentWebviewLabel } from '../shell/bridge';
import { EXIT_WINDOW_LABEL, GAME_WINDOW_LABEL, LAUNCHER_LABEL } from '../shell/windowLabels';
import { ErrorBoundary } from '../components/ui/error-boundary/ErrorBoundary';

const VIEW_BY_LABEL: Readonly<Record<string, ComponentType>> = {
  [LAUNCHER_LABEL]: LauncherView,
  [EXIT_WINDOW_LABEL]: ExitView,
  [GAME_WINDOW_LABEL]: GameWindowView,
};

export function RootView() {
  const label = currentWebviewLabel();
  // Any other label (or a page outside the shell) shows the bare page.
  const View = label !== undefined && Object.hasOwn(VIEW_BY_LABEL, label) ? VIEW_BY_LABEL[label] : undefined;
  // A view that fails while drawing leaves an empty page rather than taking the script down with it.
  return View ? (
    <ErrorBoundary>
      <View />
    </ErrorBoundary>
  ) : null;
}
