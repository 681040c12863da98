// Loads the build-time settings file that both the native and the web build read. The path comes
// from HXQD_SETTINGS (set by CMake), relative to the repository root, default settings/local.json.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

export interface HxqdSettings {
  productName: string;
  hosts: Record<'web' | 'picture' | 'ad' | 'account' | 'portal' | 'activity' | 'app', string>;
  pageLogo: string;
  serviceChatUrl: string;
  fetchDomain: string;
  providers: Record<'QQ' | 'WX', string>;
  clientId: string;
  appId: string;
}

export const repoRoot = resolve(import.meta.dirname, '..');

export function settingsPath(): string {
  return resolve(repoRoot, process.env.HXQD_SETTINGS ?? 'settings/local.json');
}

export function loadSettings(path = settingsPath()): HxqdSettings {
  return JSON.parse(readFileSync(path, 'utf8')) as HxqdSettings;
}
