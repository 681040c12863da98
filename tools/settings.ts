// Loads the build-time settings file that both the native and the web build read. The path comes
// from HXQD_SETTINGS (set by CMake), relative to the repository root, default settings/local.json.
// Keys starting with "_" are notes for people and are dropped. A file with an address that is
// neither https nor loopback is refused, by the same rule as cmake/HxqdSecureHosts.cmake.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { HxqdIdentity, HxqdSettings, WindowKind, WindowKinds } from '../web/src/config/settingsType.ts';

export type { HxqdIdentity, HxqdSettings, WindowKind, WindowKinds };

/** The settings file as the builds read it: the front end's settings and where the package's updates come from. */
export interface BuildSettings extends HxqdSettings {
  /** The APT repository the installed package takes its updates from (docs/updates.md); not given to the pages. */
  updates: { repository: string; suite: string };
}

export const repoRoot = resolve(import.meta.dirname, '..');

export function loadIdentity(): HxqdIdentity {
  const { appId } = JSON.parse(readFileSync(resolve(repoRoot, 'settings/identity.json'), 'utf8')) as HxqdIdentity;
  return { appId };
}

const PRODUCT_NAME_MARK = '{productName}';

/** The program's windows as settings/windows.json declares them, with `productName` written into their titles. */
export function loadWindowKinds(productName: string): WindowKinds {
  const declared = JSON.parse(readFileSync(resolve(repoRoot, 'settings/windows.json'), 'utf8')) as Record<string, unknown>;
  const kinds = Object.entries(declared)
    .filter(([key]) => !key.startsWith('_'))
    .map(([key, value]) => {
      const kind = Object.fromEntries(Object.entries(value as object).filter(([k]) => !k.startsWith('_'))) as WindowKind;
      return [key, { ...kind, title: kind.title.replace(PRODUCT_NAME_MARK, productName) }];
    });
  return Object.fromEntries(kinds) as WindowKinds;
}

export function settingsPath(): string {
  return resolve(repoRoot, process.env.HXQD_SETTINGS ?? 'settings/local.json');
}

const OCTET = '(0|[1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-5])';
const LOOPBACK_V4 = new RegExp(`^127\\.${OCTET}\\.${OCTET}\\.${OCTET}$`);

/**
 * Why an address may not be built in, or undefined when it may: https, or plain http to a
 * loopback address (127.0.0.0/8, [::1], localhost). Deliberately the same text parsing as the
 * CMake check, not the URL parser's repairs (which would read "http://127.1" as 127.0.0.1).
 */
export function addressProblem(url: string): string | undefined {
  const lower = url.toLowerCase();
  if (/[ \t\r\n\\]/.test(lower)) return 'contains white space or a backslash';
  const match = /^([a-z][a-z0-9+.-]*):\/\/([^/?#]*)/.exec(lower);
  if (!match) return 'is not an absolute address';
  const [, scheme, authority] = match;
  const hostPort = authority.replace(/^.*@/, ''); // drop any user info
  const host = /^(\[[^\]]*\])/.exec(hostPort)?.[1] ?? hostPort.replace(/:.*$/, '');
  if (host === '') return 'has no host';
  if (scheme === 'https') return undefined;
  if (scheme === 'http' && (host === 'localhost' || host === '[::1]' || LOOPBACK_V4.test(host))) return undefined;
  return 'is not https and not a loopback address';
}

/** Throws when an address of the settings breaks the rule of `addressProblem`. */
export function checkSecureHosts(settings: BuildSettings, path: string): void {
  const addresses: [string, string][] = [
    ...Object.entries(settings.hosts).map(([name, url]): [string, string] => [`hosts.${name}`, url]),
    ['pageLogo', settings.pageLogo],
    ['serviceChatUrl', settings.serviceChatUrl],
    ['updates.repository', settings.updates?.repository ?? ''],
  ];
  const problems = addresses.flatMap(([key, url]) => {
    const problem = addressProblem(url);
    return problem ? [`  ${key}: "${url}" ${problem}`] : [];
  });
  if (problems.length > 0) {
    throw new Error(
      `Settings file ${path}: every address must be https, or http to a loopback address (127.0.0.0/8, [::1], localhost):\n${problems.join('\n')}`,
    );
  }
}

export function loadSettings(path = settingsPath()): BuildSettings {
  const parsed = JSON.parse(readFileSync(path, 'utf8')) as Record<string, unknown>;
  const settings = Object.fromEntries(Object.entries(parsed).filter(([key]) => !key.startsWith('_'))) as unknown as BuildSettings;
  checkSecureHosts(settings, path);
  return settings;
}
