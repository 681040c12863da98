// The game window's title (settings/windows.json): fixed whatever the product name.
import { WINDOW_KINDS } from '../config/windowKinds';

export const GAME_WINDOW_TITLE = WINDOW_KINDS.gameWindow.title;
