// Compile-time constants that Vite's `define` puts into the front end (see vite.config.ts).
import type { HxqdIdentity, HxqdSettings } from '../../../tools/settings';

declare global {
  /** The build-time settings file (settings/local.json unless HXQD_SETTINGS names another). */
  const __HXQD_SETTINGS__: HxqdSettings;
  /** The program's identity (settings/identity.json): its identifier and its windows' labels. */
  const __HXQD_IDENTITY__: HxqdIdentity;
}

export {};
