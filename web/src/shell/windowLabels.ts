// The labels of the front end's windows (each window's own webview has its window's label), from
// the program's identity that the shell is built with too. The shell creates the launcher; the
// front end opens the other two. Each label shows one view.
export const LAUNCHER_LABEL = __HXQD_IDENTITY__.windowLabels.launcher;
export const GAME_WINDOW_LABEL = __HXQD_IDENTITY__.windowLabels.gameWindow;
export const EXIT_WINDOW_LABEL = __HXQD_IDENTITY__.windowLabels.exit;
