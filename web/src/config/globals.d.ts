// Compile-time constants that Vite's `define` puts into the front end (see vite.config.ts).
import type { HxqdSettings } from './settingsType';

declare global {
  /** The build-time settings file (settings/local.json unless HXQD_SETTINGS names another). */
  const __HXQD_SETTINGS__: HxqdSettings;
}

export {};
