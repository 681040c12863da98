// Releases reach players through apt: two releases published with tools/publish.sh into a signed
// repository served on loopback (the settings' updates.repository, in the test's own network
// namespace), the first installed through apt, the second arriving with apt's upgrade through the
// sources entry the first installed; the session the player asked to be remembered outlasting the
// upgrade; the old and the new program handing over to each other; apt refusing a repository or a
// package changed after signing; removal taking the entry and its keyring away.
//
// Both releases are made from $HXQD_PACKAGE (else tools/package.sh's package), repacked with
// dpkg-deb rather than built twice (a full build takes minutes here): the first gets what a build
// with -DHXQD_UPDATES_KEY adds, installed from a build folder configured with this test's
// throwaway key; the second, in addition, a higher version and its entry in the metainfo's release
// list. Both therefore run the same program: what lets different builds hand over, the bytes of
// the message, is held by tests/native/handover_message_test.cpp. Needs root (apt), and a desktop.
import { execFile, execFileSync, type ChildProcess } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, cpSync, existsSync, lstatSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { loadIdentity, loadSettings, repoRoot } from '../../tools/settings.ts';
import { exitWithin, InstanceScope, screenshot, waitForShellWindow, windowsTitled, windowSized, type ShellProcess } from '../desktop/support/shell.ts';
import { startSimulatorIn } from '../desktop/support/simulator.ts';
import { EXIT_SIZE, GAME_SIZE, screenPixels, settledGeometry, signInAt, type Point } from '../support/launcherOnScreen.ts';
import { freshProfile, type Profile } from '../support/program.ts';
import { waitFor } from '../support/wait.ts';
import { boxOf, sizeText, windows } from '../support/windowKinds.ts';
import { activate, activeWindow, clickAt, clickFrameCloseButton, openOtherWindow, requireDisplay } from '../support/x11.ts';

const execAsync = promisify(execFile);
const settings = loadSettings(join(repoRoot, 'settings', 'local.json'));
const ID = loadIdentity().appId;
const SOURCES_ENTRY = `/etc/apt/sources.list.d/${ID}.sources`;
const KEYRING = `/usr/share/keyrings/${ID}.gpg`;
const METAINFO = `/usr/share/metainfo/${ID}.metainfo.xml`;
const PROGRAM = '/usr/bin/hxqd';
/** The exit window's "confirm" button, in CSS pixels from its top-left corner (tests/screens/fit.test.ts). */
const EXIT_CONFIRM: Point = { x: 160, y: 273 };

interface Result {
  code: number | null;
  output: string;
}

/** Runs a command to its end; never throws, the caller judges the exit status. */
function collect(child: ChildProcess): Promise<Result> {
  let output = '';
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  return new Promise((done) => {
    child.once('error', (error) => done({ code: -1, output: `${output}${error.message}` }));
    child.once('exit', (code) => done({ code, output }));
  });
}

async function run(command: string, args: string[], options: { cwd?: string; env?: NodeJS.ProcessEnv } = {}): Promise<Result> {
  try {
    const { stdout, stderr } = await execAsync(command, args, { ...options, maxBuffer: 64 * 1024 * 1024 });
    return { code: 0, output: stdout + stderr };
  } catch (error) {
    const failed = error as { code?: number; stdout?: string; stderr?: string; message: string };
    return { code: typeof failed.code === 'number' ? failed.code : -1, output: `${failed.stdout ?? ''}${failed.stderr ?? failed.message}` };
  }
}

async function ok(command: string, args: string[], options: { cwd?: string; env?: NodeJS.ProcessEnv } = {}): Promise<string> {
  const result = await run(command, args, options);
  if (result.code !== 0) throw new Error(`${command} ${args.join(' ')} exited ${result.code}:\n${result.output}`);
  return result.output;
}

/** Every regular file under `root` but the control folder, as md5sums lists them. */
function md5sums(root: string): string {
  const lines: string[] = [];
  const walk = (folder: string) => {
    for (const name of readdirSync(folder).sort()) {
      const path = join(folder, name);
      const stat = lstatSync(path);
      if (stat.isDirectory()) {
        if (path !== join(root, 'DEBIAN')) walk(path);
      } else if (stat.isFile()) {
        lines.push(`${createHash('md5').update(readFileSync(path)).digest('hex')}  ${relative(root, path)}`);
      }
    }
  };
  walk(root);
  return `${lines.join('\n')}\n`;
}

/** Unpacks a package, lets `change` edit its tree, and packs it again as `out`. */
async function repack(deb: string, out: string, change: (root: string) => void): Promise<string> {
  const root = mkdtempSync(join(tmpdir(), 'hxqd-repack-'));
  try {
    await ok('dpkg-deb', ['-R', deb, root]);
    change(root);
    writeFileSync(join(root, 'DEBIAN', 'md5sums'), md5sums(root));
    chmodSync(root, 0o755);
    await ok('dpkg-deb', ['--root-owner-group', '-b', root, out]);
    return out;
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

/** What a key file holds, as gpg lists it (with-colons: "pub"/"sec" records, then "fpr"). */
function keyListing(file: string, gnupgHome: string): Promise<string> {
  return ok('gpg', ['--homedir', gnupgHome, '--batch', '--with-colons', '--show-keys', file]);
}

/** The fingerprints of the keys in a key file. */
async function fingerprints(file: string, gnupgHome: string): Promise<string[]> {
  return [...(await keyListing(file, gnupgHome)).matchAll(/^fpr:+([0-9A-F]+):$/gm)].map((m) => m[1]);
}

function installedVersion(name: string): string {
  try {
    return execFileSync('dpkg-query', ['-W', '-f=${Status} ${Version}', name], { encoding: 'utf8' }).replace(/^install ok installed /, '');
  } catch {
    return 'not installed';
  }
}

/** Every file under a folder with its size and change time, to tell whether anything touched it. */
function snapshot(folder: string): string[] {
  if (!existsSync(folder)) return [];
  return (readdirSync(folder, { recursive: true }) as string[]).sort().map((name) => {
    const stat = lstatSync(join(folder, name));
    return `${name} ${stat.size} ${stat.mtimeMs}`;
  });
}

describe('updates through apt', () => {
  const repository = new URL(settings.updates.repository);
  let work: string;
  let gnupgHome: string;
  let keyFile: string;
  let fingerprint: string;
  let name: string;
  let first: { deb: string; version: string };
  let second: { deb: string; version: string };
  let served: string;
  let scope: InstanceScope;
  let server: ChildProcess | undefined;
  let sim: ChildProcess | undefined;
  const profiles: Profile[] = [];
  let player: Profile;
  /** An empty home folder for apt and dpkg: nothing may be written into it. */
  let home: string;

  /**
   * apt with only the given sources, its own lists and cache, run inside the test's network
   * namespace (in `cwd` when given: where `apt-get download` writes).
   */
  const aptIn = (cwd: string | undefined, tool: 'apt-get' | 'apt-cache', sources: string, lists: string, ...args: string[]) => {
    mkdirSync(join(lists, 'partial'), { recursive: true });
    mkdirSync(join(work, 'cache', 'archives', 'partial'), { recursive: true });
    const options = [
      ['Dir::Etc::sourcelist', sources],
      ['Dir::Etc::sourceparts', '-'],
      ['Dir::State::Lists', lists],
      ['Dir::Cache', join(work, 'cache')],
    ].flatMap(([key, value]) => ['-o', `${key}=${value}`]);
    const env = { ...process.env, HOME: home, DEBIAN_FRONTEND: 'noninteractive' };
    if (cwd === undefined) return collect(scope.spawn(tool, [...options, ...args], env));
    mkdirSync(cwd, { recursive: true, mode: 0o777 });
    chmodSync(cwd, 0o777); // apt fetches as its own user
    return collect(scope.spawn('sh', ['-c', 'cd "$0" && exec "$@"', cwd, tool, ...options, ...args], env));
  };
  const apt = (tool: 'apt-get' | 'apt-cache', sources: string, lists: string, ...args: string[]) => aptIn(undefined, tool, sources, lists, ...args);
  const publish = (...debs: string[]) =>
    run(join(repoRoot, 'tools', 'publish.sh'), ['--out', join(served, repository.pathname), '--key', fingerprint, ...debs], {
      env: { ...process.env, GNUPGHOME: gnupgHome, HXQD_SETTINGS: join(repoRoot, 'settings', 'local.json') },
    });
  /** The test's own sources entry for the served repository, with the test key's keyring. */
  const testSources = (url: string, file: string) => {
    writeFileSync(file, `Types: deb\nURIs: ${url}\nSuites: ${settings.updates.suite}\nComponents: main\nSigned-By: ${join(work, 'keyring.gpg')}\n`);
    return file;
  };

  beforeAll(async () => {
    requireDisplay();
    if (process.getuid!() !== 0) throw new Error('this suite installs through apt: run it as root');
    // apt reads the keyring and writes its lists as its own user (_apt).
    work = mkdtempSync(join(tmpdir(), 'hxqd-updates-'));
    chmodSync(work, 0o755);
    home = join(work, 'home');
    mkdirSync(home);
    served = join(work, 'served');
    gnupgHome = join(work, 'gnupg');
    mkdirSync(gnupgHome, { mode: 0o700 });
    await ok('gpg', ['--homedir', gnupgHome, '--batch', '--passphrase', '', '--quick-gen-key', 'hxqd updates test <updates@hxqd.invalid>', 'ed25519', 'sign', '1d']);
    fingerprint = /^fpr:+([0-9A-F]+):$/m.exec(await ok('gpg', ['--homedir', gnupgHome, '--batch', '--with-colons', '--list-keys']))![1];
    keyFile = join(work, 'updates.asc');
    writeFileSync(keyFile, await ok('gpg', ['--homedir', gnupgHome, '--batch', '--armor', '--export', fingerprint]));
    execFileSync('gpg', ['--homedir', gnupgHome, '--batch', '--output', join(work, 'keyring.gpg'), '--export', fingerprint]);
    chmodSync(join(work, 'keyring.gpg'), 0o644);

    const deb = process.env.HXQD_PACKAGE ?? execFileSync(join(repoRoot, 'tools', 'package.sh'), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] }).trim().split('\n').pop()!;
    name = (await ok('dpkg-deb', ['-f', deb, 'Package'])).trim();
    // A copy left by an earlier, interrupted run would hide what this one installs.
    await run('dpkg', ['--purge', name]);
    first = { deb, version: (await ok('dpkg-deb', ['-f', deb, 'Version'])).trim() };

    scope = await InstanceScope.create();
    mkdirSync(served);
    server = scope.spawn('python3', ['-u', '-m', 'http.server', '--bind', repository.hostname, '--directory', served, repository.port || '80']);
    await new Promise<void>((ready, fail) => {
      let said = '';
      server!.stdout!.on('data', (chunk: Buffer) => {
        said += chunk.toString();
        if (said.includes('Serving HTTP')) ready();
      });
      server!.stderr!.resume(); // its request log
      server!.once('exit', (code) => fail(new Error(`the repository's server ended (${code}): ${said}`)));
    });
    sim = await startSimulatorIn(scope, join(work, 'sim-data'));
  });

  afterAll(async () => {
    await scope?.dispose();
    server?.kill();
    sim?.kill();
    for (const profile of profiles) await profile.remove();
    if (name) await run('dpkg', ['--purge', name]);
    // gpg started an agent for the throwaway key's home.
    if (gnupgHome) await run('gpgconf', ['--homedir', gnupgHome, '--kill', 'all']);
    if (work) rmSync(work, { recursive: true, force: true });
  });

  test('a build with -DHXQD_UPDATES_KEY installs the sources entry and the public keyring; without a key, neither, and configuring says so; a secret key is refused', async () => {
    const build = join(work, 'build');
    const configure = (key: string) =>
      run('cmake', ['-S', repoRoot, '-B', build, `-DHXQD_FRONTEND_DIST=${join(repoRoot, 'tests', 'native', 'fixtures', 'dist')}`, `-DHXQD_UPDATES_KEY=${key}`]);
    const installUpdates = async (stage: string) => {
      await ok('cmake', ['--install', build, '--component', 'updates'], { env: { ...process.env, DESTDIR: stage } });
      return existsSync(stage) ? (readdirSync(stage, { recursive: true }) as string[]).sort() : [];
    };

    const keyed = await configure(keyFile);
    expect(keyed.code, keyed.output).toBe(0);
    expect(keyed.output).toContain(`Updates: the package takes new releases from ${settings.updates.repository} (${settings.updates.suite}), signed by ${fingerprint}`);
    const stage = join(work, 'stage');
    expect(await installUpdates(stage)).toEqual(expect.arrayContaining([SOURCES_ENTRY.slice(1), `usr/share/hxqd/${ID}.sources`, KEYRING.slice(1)]));
    // The entry in /etc is a link to the package's copy, so that it goes with the package.
    expect(readlinkSync(join(stage, SOURCES_ENTRY))).toBe(`/usr/share/hxqd/${ID}.sources`);
    const entry = readFileSync(join(stage, 'usr/share/hxqd', `${ID}.sources`), 'utf8');
    expect(entry).toMatch(new RegExp(`^URIs: ${settings.updates.repository}$`, 'm'));
    expect(entry).toMatch(new RegExp(`^Suites: ${settings.updates.suite}$`, 'm'));
    expect(entry).toMatch(/^Components: main$/m);
    expect(entry).toMatch(new RegExp(`^Signed-By: ${KEYRING}$`, 'm'));
    // A binary keyring (apt reads a .gpg file as one) holding the public key alone.
    expect(readFileSync(join(stage, KEYRING))[0] & 0x80).toBe(0x80);
    expect(await fingerprints(join(stage, KEYRING), gnupgHome)).toEqual([fingerprint]);
    expect(await keyListing(join(stage, KEYRING), gnupgHome)).not.toMatch(/^(sec|ssb):/m);

    const keyless = await configure('');
    expect(keyless.code, keyless.output).toBe(0);
    expect(keyless.output).toContain('the package ships no sources entry and no keyring');
    expect(await installUpdates(join(work, 'stage-keyless'))).toEqual([]);

    const secret = join(work, 'secret.asc');
    writeFileSync(secret, await ok('gpg', ['--homedir', gnupgHome, '--batch', '--armor', '--export-secret-keys', fingerprint]));
    const refused = await configure(secret);
    expect(refused.code).not.toBe(0);
    expect(refused.output).toMatch(/holds secret key\s+material/);
    expect(existsSync(join(build, 'packaging', 'updates'))).toBe(false);
    rmSync(secret);

    // The two releases: what that build adds, then a higher version with its own release entry.
    first.deb = await repack(first.deb, join(work, `${name}_${first.version}_first.deb`), (root) => cpSync(stage, root, { recursive: true, verbatimSymlinks: true }));
    const version = first.version.replace(/(\d+)$/, (n) => String(Number(n) + 1));
    second = {
      version,
      deb: await repack(first.deb, join(work, `${name}_${version}_second.deb`), (root) => {
        const control = join(root, 'DEBIAN', 'control');
        writeFileSync(control, readFileSync(control, 'utf8').replace(/^Version: .*$/m, `Version: ${version}`));
        const metainfo = join(root, METAINFO.slice(1));
        const today = new Date().toISOString().slice(0, 10);
        writeFileSync(metainfo, readFileSync(metainfo, 'utf8').replace('<releases>', `<releases>\n    <release version="${version}" date="${today}"/>`));
      }),
    };
  });

  test('publishing makes a signed repository, and the next release joins the older one in the pool', async () => {
    const repo = join(served, repository.pathname);
    const published = await publish(first.deb);
    expect(published.code, published.output).toBe(0);
    const suite = join(repo, 'dists', settings.updates.suite);
    for (const file of ['Release', 'InRelease', 'Release.gpg', 'main/binary-amd64/Packages', 'main/binary-amd64/Packages.gz']) {
      expect(existsSync(join(suite, file)), file).toBe(true);
    }
    // Signed by the key given, and by nothing else.
    expect((await run('gpgv', ['--keyring', join(work, 'keyring.gpg'), join(suite, 'InRelease')])).code).toBe(0);
    expect((await run('gpgv', ['--keyring', join(work, 'keyring.gpg'), join(suite, 'Release.gpg'), join(suite, 'Release')])).code).toBe(0);
    const release = readFileSync(join(suite, 'Release'), 'utf8');
    expect(release).toMatch(new RegExp(`^Suite: ${settings.updates.suite}$`, 'm'));
    expect(release).toMatch(/^Components: main$/m);

    const again = await publish(second.deb);
    expect(again.code, again.output).toBe(0);
    const pool = (readdirSync(join(repo, 'pool'), { recursive: true }) as string[]).filter((path) => path.endsWith('.deb')).sort();
    expect(pool).toEqual([`main/${name[0]}/${name}/${name}_${first.version}_amd64.deb`, `main/${name[0]}/${name}/${name}_${second.version}_amd64.deb`]);
    const index = readFileSync(join(suite, 'main/binary-amd64/Packages'), 'utf8');
    expect([...index.matchAll(/^Version: (.*)$/gm)].map((m) => m[1]).sort()).toEqual([first.version, second.version].sort());

    // A published version never changes under the same number: apt would find its hash wrong.
    const changed = await repack(first.deb, join(work, 'changed.deb'), (root) => writeFileSync(join(root, 'usr/share/hxqd/extra'), 'x'));
    const refused = await publish(changed);
    expect(refused.code).not.toBe(0);
    expect(refused.output).toContain('already published with other contents');
  });

  test('the first release installs through apt from the repository, with its sources entry and keyring, writing nothing into a home folder', async () => {
    const sources = testSources(settings.updates.repository, join(work, 'first.sources'));
    const lists = join(work, 'lists-first');
    const update = await apt('apt-get', sources, lists, 'update', '--error-on=any');
    expect(update.code, update.output).toBe(0);
    const install = await apt('apt-get', sources, lists, 'install', '-y', '--no-install-recommends', `${name}=${first.version}`);
    expect(install.code, install.output).toBe(0);
    expect(installedVersion(name)).toBe(first.version);
    expect(readFileSync(SOURCES_ENTRY, 'utf8')).toMatch(new RegExp(`^URIs: ${settings.updates.repository}$`, 'm'));
    expect(await fingerprints(KEYRING, gnupgHome)).toEqual([fingerprint]);
    expect(readdirSync(home)).toEqual([]);
  });

  test('the first release: the player signs in with "记住登录状态" and closes the game window', async () => {
    player = freshProfile();
    profiles.push(player);
    const shell = scope.startProgramAt(PROGRAM, player);
    try {
      const launcher = await waitForShellWindow(shell, settings.productName, 30_000);
      const at = await settledGeometry(launcher);
      const toScreen = (p: Point) => ({ x: at.x + p.x, y: at.y + p.y });
      await formDrawn(toScreen);
      await signInAt(toScreen, `upd${Date.now().toString(36)}`, { remember: true });
      const game = await windowSized(shell, GAME_SIZE.width, GAME_SIZE.height);
      // Closing the game window ends the program, through the exit window where it asks there.
      await clickFrameCloseButton(game.id);
      const exit = await Promise.race([
        shell.exited.then(() => undefined),
        windowSized(shell, EXIT_SIZE.width, EXIT_SIZE.height).catch(() => undefined),
      ]);
      if (exit) {
        // Its page is drawn (the banner's sky) before its button takes a click.
        const sky = { x: exit.client.x + 300, y: exit.client.y + 20, width: 1, height: 1 };
        await waitFor('the exit window\'s page', async () => (await screenPixels(sky)).some(([r, g, b]) => b > r && b > g + 10) || undefined, {
          timeoutMs: 30_000,
          intervalMs: 250,
        });
        await clickAt(exit.client.x + EXIT_CONFIRM.x, exit.client.y + EXIT_CONFIRM.y);
      }
      expect(await exitWithin(shell, 15_000)).toEqual({ code: 0, signal: null });
    } catch (error) {
      await screenshot('updates-sign-in');
      throw error;
    } finally {
      await shell.stop();
    }
    expect(existsSync(join(player.dataHome, ID))).toBe(true);
  });

  test('apt brings the second release through the sources entry the first one installed, and leaves the profile as it was', async () => {
    const profileBefore = snapshot(join(player.dataHome, ID));
    const lists = join(work, 'lists-installed');
    const update = await apt('apt-get', SOURCES_ENTRY, lists, 'update', '--error-on=any');
    expect(update.code, update.output).toBe(0);
    const policy = await apt('apt-cache', SOURCES_ENTRY, lists, 'policy', name);
    expect(policy.output).toMatch(new RegExp(`Candidate: ${second.version.replace(/\./g, '\\.')}`));
    const upgrade = await apt('apt-get', SOURCES_ENTRY, lists, 'install', '-y', '--only-upgrade', name);
    expect(upgrade.code, upgrade.output).toBe(0);
    expect(installedVersion(name)).toBe(second.version);
    const metainfo = readFileSync(METAINFO, 'utf8');
    expect([...metainfo.matchAll(/<release version="([^"]+)"/g)].map((m) => m[1]).slice(0, 2)).toEqual([second.version, first.version]);
    const validated = await run('appstreamcli', ['validate', '--no-net', METAINFO]);
    expect(validated.code, validated.output).toBe(0);
    expect(snapshot(join(player.dataHome, ID))).toEqual(profileBefore);
    expect(readdirSync(home)).toEqual([]);
  });

  test(`the second release starts on the remembered session: straight to the ${sizeText(windows.gameWindow)} game window`, async () => {
    const shell = scope.startProgramAt(PROGRAM, player);
    try {
      const game = await windowSized(shell, GAME_SIZE.width, GAME_SIZE.height);
      expect(game.client).toMatchObject(boxOf(windows.gameWindow));
    } finally {
      await shell.stop();
    }
  });

  test('a launch of either release hands over to a running instance of the other and brings its launcher forward', async () => {
    const olderRoot = join(work, 'older');
    await ok('dpkg-deb', ['-x', first.deb, olderRoot]);
    const older = join(olderRoot, PROGRAM.slice(1));
    const handsOver = async (running: string, launched: string) => {
      const profile = freshProfile();
      profiles.push(profile);
      const instance = scope.startProgramAt(running, profile);
      const other = await openOtherWindow();
      try {
        const launcher = await waitForShellWindow(instance, settings.productName, 30_000);
        await activate(other.id);
        expect(await activeWindow()).toBe(other.id);
        const launch: ShellProcess = scope.startProgramAt(launched, profile);
        expect(await exitWithin(launch, 15_000), launch.output()).toEqual({ code: 0, signal: null });
        await waitFor('the running launcher to be the active window', async () => (await activeWindow()) === launcher, { timeoutMs: 5000 });
        expect(await windowsTitled(settings.productName)).toEqual([launcher]);
        expect(instance.child.exitCode).toBeNull();
      } finally {
        other.stop();
        await instance.stop();
      }
    };
    await handsOver(older, PROGRAM);
    await handsOver(PROGRAM, older);
  });

  test('apt refuses a repository whose Release changed after signing, and a package changed after publishing', async () => {
    const good = join(served, repository.pathname);
    const url = (folder: string) => new URL(folder, `${repository.origin}/`).href;

    // The same package comes down whole from the published repository …
    const download = (folder: string, sources: string, lists: string) => aptIn(folder, 'apt-get', sources, lists, 'download', `${name}=${second.version}`);
    const intact = testSources(settings.updates.repository, join(work, 'intact.sources'));
    expect((await apt('apt-get', intact, join(work, 'lists-intact'), 'update', '--error-on=any')).code).toBe(0);
    const intactDownload = await download(join(work, 'dl-intact'), intact, join(work, 'lists-intact'));
    expect(intactDownload.code, intactDownload.output).toBe(0);
    expect(readdirSync(join(work, 'dl-intact'))).toEqual([`${name}_${second.version}_amd64.deb`]);

    // … but not once a byte of it changed in the pool.
    const swapped = join(served, 'swapped');
    cpSync(good, swapped, { recursive: true });
    const pooled = join(swapped, 'pool/main', name[0], name, `${name}_${second.version}_amd64.deb`);
    writeFileSync(pooled, Buffer.concat([readFileSync(pooled), Buffer.from('\n')]));
    const swappedSources = testSources(url('swapped'), join(work, 'swapped.sources'));
    expect((await apt('apt-get', swappedSources, join(work, 'lists-swapped'), 'update', '--error-on=any')).code).toBe(0);
    const swappedDownload = await download(join(work, 'dl-swapped'), swappedSources, join(work, 'lists-swapped'));
    expect(swappedDownload.code).not.toBe(0);
    expect(swappedDownload.output).toMatch(/Hash Sum mismatch|unexpected size/);

    // A Release changed after signing: its signature no longer holds, and apt takes nothing from it.
    const tampered = join(served, 'tampered');
    cpSync(good, tampered, { recursive: true });
    for (const file of ['InRelease', 'Release']) {
      const path = join(tampered, 'dists', settings.updates.suite, file);
      writeFileSync(path, readFileSync(path, 'utf8').replace(/^Codename: (.*)$/m, 'Codename: $1-changed'));
    }
    const tamperedUpdate = await apt('apt-get', testSources(url('tampered'), join(work, 'tampered.sources')), join(work, 'lists-tampered'), 'update', '--error-on=any');
    expect(tamperedUpdate.code).not.toBe(0);
    expect(tamperedUpdate.output).toMatch(/BADSIG|signatures were invalid/);
    expect(tamperedUpdate.output).toMatch(/is not signed/);
  });

  test('removing the package removes its sources entry and keyring; purging leaves nothing of them', async () => {
    expect(existsSync(SOURCES_ENTRY)).toBe(true);
    await ok('dpkg', ['--remove', name]);
    expect([existsSync(SOURCES_ENTRY), lstatExists(SOURCES_ENTRY), existsSync(KEYRING)]).toEqual([false, false, false]);
    await ok('dpkg', ['--purge', name]);
    expect(installedVersion(name)).not.toMatch(/^\d/);
    expect([lstatExists(SOURCES_ENTRY), existsSync(KEYRING), existsSync(`/usr/share/hxqd/${ID}.sources`)]).toEqual([false, false, false]);
  });

});

function lstatExists(path: string): boolean {
  try {
    lstatSync(path);
    return true;
  } catch {
    return false;
  }
}

/** The agreement box, ticked from the start: drawn blue once the launcher has laid out its form. */
const AGREEMENT_BOX: Point = { x: 498, y: 309 };

/**
 * Waits for the launcher's form: until then the window shows the desktop through, and a click
 * there reaches no field (the typed name would be lost).
 */
async function formDrawn(toScreen: (p: Point) => Point): Promise<void> {
  const box = toScreen(AGREEMENT_BOX);
  const region = { x: Math.round(box.x) - 3, y: Math.round(box.y) - 3, width: 7, height: 7 };
  const blue = ([r, g, b]: number[]) => b > 180 && b > r + 80 && b > g;
  await waitFor('the launcher\'s form', async () => (await screenPixels(region)).some(blue) || undefined, { timeoutMs: 60_000, intervalMs: 250 });
}
