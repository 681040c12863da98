// The labels of the front end's windows (each window's own webview has its window's label), from
// the window kinds the shell is built with too (settings/windows.json). The shell creates the
// launcher; the front end opens the other two. Each label shows one view.
export const LAUNCHER_LABEL = __HXQD_WINDOWS__.launcher.label;
export const GAME_WINDOW_LABEL = __HXQD_WINDOWS__.gameWindow.label;
export const EXIT_WINDOW_LABEL = __HXQD_WINDOWS__.exit.label;
