// Compile-time constants that Vite's `define` puts into the front end (see vite.config.ts).
import type { HxqdIdentity, HxqdSettings, WindowKinds } from './settingsType';

declare global {
  /** The build-time settings file (settings/local.json unless HXQD_SETTINGS names another). */
  const __HXQD_SETTINGS__: HxqdSettings;
  /** The program's identity (settings/identity.json): its identifier. */
  const __HXQD_IDENTITY__: HxqdIdentity;
  /** The program's windows (settings/windows.json), titles with the product name written in. */
  const __HXQD_WINDOWS__: WindowKinds;
}

export {};
