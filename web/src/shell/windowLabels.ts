// The labels of the front end's windows (each window's own webview has its window's label). The
// shell creates the launcher; the front end opens the other two. Each label shows one view.
export const LAUNCHER_LABEL = 'login';
export const GAME_WINDOW_LABEL = 'webview';
export const EXIT_WINDOW_LABEL = 'exit';
