// The titles of the windows the front end opens, where a window has one of its own (the game
// window's is fixed whatever the product name; the exit window shows the product name).
export const GAME_WINDOW_TITLE = '砾川游戏';
