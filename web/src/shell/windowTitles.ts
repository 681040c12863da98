// The game window's title (settings/windows.json): fixed whatever the product name.
export const GAME_WINDOW_TITLE = __HXQD_WINDOWS__.gameWindow.title;
