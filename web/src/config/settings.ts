// The build-time settings, baked into the script by the build; nothing is read at run time.
import type { HxqdSettings } from './settingsType';

export type { HxqdSettings };

export const settings: Readonly<HxqdSettings> = __HXQD_SETTINGS__;
