// The view each window shows, by the label of its page's webview. Each view is a file of its own
// (with its style rules and pictures), so that a window's page loads only the view it shows: the
// game window's page, which lives as long as the game, holds none of the launcher.
import type { ComponentType } from 'react';
import { EXIT_WINDOW_LABEL, GAME_WINDOW_LABEL, LAUNCHER_LABEL } from '../shell/windowLabels';

export type ViewLoader = () => Promise<ComponentType>;

const VIEW_LOADERS: Readonly<Record<string, ViewLoader>> = {
  [LAUNCHER_LABEL]: () => import('../features/launcher/LauncherView').then((view) => view.LauncherView),
  [EXIT_WINDOW_LABEL]: () => import('../features/exit/ExitView').then((view) => view.ExitView),
  [GAME_WINDOW_LABEL]: () => import('../features/game-window/GameWindowView').then((view) => view.GameWindowView),
};

const loading = new Map<string, Promise<ComponentType>>();

/**
 * Starts loading the view of a webview label, once (later calls share the first load); undefined
 * for a label outside the table (a page outside the shell has none), which shows the bare page.
 */
export function loadView(label: string | undefined): Promise<ComponentType> | undefined {
  if (label === undefined || !Object.hasOwn(VIEW_LOADERS, label)) return undefined;
  let view = loading.get(label);
  if (!view) {
    view = VIEW_LOADERS[label]();
    loading.set(label, view);
  }
  return view;
}
