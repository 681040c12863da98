// The labels of the front end's windows (each window's own webview has its window's label), from
// the window kinds the shell is built with too (settings/windows.json). The shell creates the
// launcher; the front end opens the other two. Each label shows one view.
import { WINDOW_KINDS } from '../config/windowKinds';

export const LAUNCHER_LABEL = WINDOW_KINDS.launcher.label;
export const GAME_WINDOW_LABEL = WINDOW_KINDS.gameWindow.label;
export const EXIT_WINDOW_LABEL = WINDOW_KINDS.exit.label;
