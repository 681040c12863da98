// The Debian package as a player gets it: its declared dependencies, installed with dpkg, the
// installed desktop entry and metainfo passing the desktop's validators, the program started from
// the entry's Exec line showing the launcher, and removal leaving none of its files behind.
// The package is $HXQD_PACKAGE (tools/test.sh passes the one tools/package.sh made), else
// tools/package.sh makes it from the build folder. Needs a desktop, and root or sudo (dpkg).
import { execFile, execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { loadSettings, repoRoot } from '../../tools/settings.ts';
import { freshProfile, type Profile } from '../support/program.ts';
import { boxOf, sizeText, windows } from '../support/windowKinds.ts';
import { clientGeometry, requireDisplay } from '../support/x11.ts';
import { InstanceScope, waitForShellWindow, type ShellProcess } from '../desktop/support/shell.ts';

const exec = promisify(execFile);
const productName = loadSettings().productName;
const ID = 'com.hxqd.app';
const DESKTOP_ENTRY = `/usr/share/applications/${ID}.desktop`;
const METAINFO = `/usr/share/metainfo/${ID}.metainfo.xml`;

function packagePath(): string {
  if (process.env.HXQD_PACKAGE) return process.env.HXQD_PACKAGE;
  const output = execFileSync(join(repoRoot, 'tools', 'package.sh'), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  return output.trim().split('\n').pop()!;
}

/** Runs dpkg as root: directly, or through sudo for a developer who is not root. */
async function dpkg(...args: string[]): Promise<string> {
  const [command, ...rest] = process.getuid!() === 0 ? ['dpkg', ...args] : ['sudo', '-n', 'dpkg', ...args];
  return (await exec(command, rest, { maxBuffer: 16 * 1024 * 1024 })).stdout;
}

/** The value of one key of the desktop entry's main group. */
function entryValue(text: string, key: string): string | undefined {
  return new RegExp(`^${key}=(.*)$`, 'm').exec(text)?.[1];
}

describe('the Debian package', () => {
  let deb: string;
  let name: string;
  let installedFiles: string[] = [];
  let scope: InstanceScope | undefined;
  let profile: Profile | undefined;

  beforeAll(async () => {
    requireDisplay();
    deb = packagePath();
    name = (await exec('dpkg-deb', ['-f', deb, 'Package'])).stdout.trim();
    // A copy left by an earlier, interrupted run would hide what this one installs.
    await dpkg('--purge', name).catch(() => undefined);
  });
  afterAll(async () => {
    await scope?.dispose();
    await profile?.remove();
    await dpkg('--purge', name).catch(() => undefined);
  });

  test('declares the WebKitGTK runtime and a CJK font among its dependencies', async () => {
    const depends = (await exec('dpkg-deb', ['-f', deb, 'Depends'])).stdout;
    expect(depends).toMatch(/(^|, )libwebkit2gtk-4\.1-0\b/);
    expect(depends).toMatch(/fonts-noto-cjk/);
  });

  test('installs the program, its shell module and web-process extension, desktop entry, metainfo and theme icons', async () => {
    await dpkg('-i', deb);
    installedFiles = (await dpkg('-L', name)).split('\n').filter((path) => path && !path.startsWith('/.'));
    expect(installedFiles).toEqual(
      expect.arrayContaining([
        '/usr/bin/hxqd',
        expect.stringMatching(/^\/usr\/lib\/([^/]+\/)?hxqd\/libhxqd-shell\.so$/),
        // beside the shell module, where the program looks for it (game pages' threads)
        expect.stringMatching(/^\/usr\/lib\/([^/]+\/)?hxqd\/web-process\/libhxqd-web-process\.so$/),
        DESKTOP_ENTRY,
        METAINFO,
        ...[16, 22, 24, 32, 48, 64, 128].map((size) => `/usr/share/icons/hicolor/${size}x${size}/apps/${ID}.png`),
      ]),
    );
    const { stdout } = await exec('file', [`/usr/share/icons/hicolor/48x48/apps/${ID}.png`]);
    expect(stdout).toMatch(/PNG image data, 48 x 48, 8-bit\/color RGBA/);
  });

  test('its desktop entry and metainfo pass the desktop validators', async () => {
    // Both exit non-zero on an error (appstreamcli on a warning too).
    await exec('desktop-file-validate', [DESKTOP_ENTRY]);
    await exec('appstreamcli', ['validate', '--no-net', METAINFO]);
    const entry = readFileSync(DESKTOP_ENTRY, 'utf8');
    expect(entryValue(entry, 'Name')).toBe(productName);
    expect(entryValue(entry, 'Icon')).toBe(ID);
    expect(entryValue(entry, 'StartupNotify')).toBe('true');
  });

  test(`started from the desktop entry's Exec line, the installed program shows the ${sizeText(windows.launcher)} launcher with the entry's window class`, async () => {
    const entry = readFileSync(DESKTOP_ENTRY, 'utf8');
    const [command, ...args] = entryValue(entry, 'Exec')!.split(/\s+/).filter((word) => !/^%[fFuUdDnNickvm]$/.test(word));
    scope = await InstanceScope.create();
    profile = freshProfile();
    const child = scope.spawn(command, args, { ...process.env, ...profile.env });
    const shell = { pid: child.pid! } as ShellProcess;
    const launcher = await waitForShellWindow(shell, productName);
    expect(readlinkSync(`/proc/${child.pid}/exe`)).toBe('/usr/bin/hxqd');
    expect(await clientGeometry(launcher)).toMatchObject(boxOf(windows.launcher));
    const wmClass = (await exec('xprop', ['-id', launcher, 'WM_CLASS'])).stdout;
    expect(wmClass).toContain(`, "${entryValue(entry, 'StartupWMClass')}"`);
    child.kill('SIGTERM');
    await new Promise((ended) => (child.exitCode === null ? child.once('exit', ended) : ended(null)));
  });

  test('removal leaves none of its files behind', async () => {
    expect(installedFiles.length).toBeGreaterThan(0);
    await dpkg('--purge', name);
    const left = installedFiles.filter((path) => existsSync(path) && !isSharedFolder(path));
    expect(left).toEqual([]);
    expect((await exec('dpkg-query', ['-W', '-f=${Status}', name]).catch(() => ({ stdout: 'not-installed' }))).stdout).not.toMatch(
      /install ok installed/,
    );
  });
});

/** Folders that other packages own too (/usr/share/icons/hicolor/48x48/apps, …) stay. */
function isSharedFolder(path: string): boolean {
  try {
    return execFileSync('dpkg', ['-S', path], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim() !== '';
  } catch {
    return false;
  }
}
