// Chooses the one view a window shows for its whole life, by the label of the page's webview.
import type { ComponentType } from 'react';
import { ExitView } from '../features/exit/ExitView';
import { GameWindowView } from '../features/game-window/GameWindowView';
import { LauncherView } from '../features/launcher/LauncherView';
import { currentWebviewLabel } from '../shell/bridge';

const VIEW_BY_LABEL: Readonly<Record<string, ComponentType>> = {
  login: LauncherView,
  exit: ExitView,
  webview: GameWindowView,
};

export function RootView() {
  const label = currentWebviewLabel();
  // Any other label (or a page outside the shell) shows the bare page.
  const View = label !== undefined && Object.hasOwn(VIEW_BY_LABEL, label) ? VIEW_BY_LABEL[label] : undefined;
  return View ? <View /> : null;
}
