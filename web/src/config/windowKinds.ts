// The program's windows as settings/windows.json declares them (the shell is built with the same
// file). Read through this one module: Vite writes the declaration in wherever __HXQD_WINDOWS__
// appears, so each further mention would ship another copy.
import type { WindowKinds } from './settingsType';

export const WINDOW_KINDS: Readonly<WindowKinds> = __HXQD_WINDOWS__;
