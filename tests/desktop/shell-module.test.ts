// The program runs only the shell module it was built or installed with. In a build folder that is
// the module beside the program; in an installed tree, <libdir>/hxqd is used only when no other
// local user can change it or any folder above it. A module planted by another user never runs
// (its constructor would leave a marker file): the program uses its own module, or ends with 127
// and says why.
import { execFileSync } from 'node:child_process';
import { chmodSync, chownSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import { loadSettings } from '../../tools/settings.ts';
import { requireDisplay } from '../support/x11.ts';
import { NEEDS_ROOT, otherUserUid } from './support/other-user.ts';
import { exitWithin, InstanceScope, SHELL_BINARY, waitForShellWindow } from './support/shell.ts';

const productName = loadSettings().productName;
const MODULE = 'libhxqd-shell.so';
const buildDir = dirname(SHELL_BINARY);

/** Where the program looks for an installed module, relative to its own folder (from the build's options). */
function moduleDirFromProgram(): string {
  const options = readFileSync(join(buildDir, 'generated', 'config', 'build_options.hpp'), 'utf8');
  const found = /kShellModuleDirFromProgram\[\] = "([^"]*)"/.exec(options);
  if (!found) throw new Error('kShellModuleDirFromProgram not found in the build options');
  return found[1];
}

let scope: InstanceScope;
let work: string;
let markerModule: string;
const folders: string[] = [];

beforeAll(async () => {
  requireDisplay();
  scope = await InstanceScope.create();
  work = mkdtempSync(join(tmpdir(), 'hxqd-module-'));
  markerModule = join(work, 'marker.so');
  execFileSync('cc', ['-shared', '-fPIC', '-o', markerModule, resolve(import.meta.dirname, 'fixtures', 'marker-module.c')]);
});
afterEach(() => {
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});
afterAll(async () => {
  await scope?.dispose();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** A new folder under /tmp with the given mode (1777: a shared folder like /tmp itself). */
function folder(mode: number): string {
  const path = mkdtempSync(join(tmpdir(), 'hxqd-tree-'));
  chmodSync(path, mode);
  folders.push(path);
  return path;
}

/** Copies `from` to `to` with the mode given, making the folders on the way (0755). */
function place(from: string, to: string, mode: number): void {
  mkdirSync(dirname(to), { recursive: true, mode: 0o755 });
  copyFileSync(from, to);
  chmodSync(to, mode);
}

/** Runs a copy of the program until it ends (it must end by itself within 15 s). */
async function runToEnd(program: string, marker: string): Promise<{ code: number | null; output: string }> {
  const shell = scope.startProgramAt(program, undefined, [], { HXQD_MARKER_FILE: marker });
  const status = await exitWithin(shell, 15_000);
  return { code: status.code, output: shell.output() };
}

describe('the shell module', () => {
  test('a copied build in a shared folder runs its own module, never another user\'s in ../lib/hxqd', async (context) => {
    const other = otherUserUid();
    if (other === undefined) return context.skip(NEEDS_ROOT);
    const shared = folder(0o1777);
    const program = join(shared, 'build', 'hxqd');
    place(SHELL_BINARY, program, 0o755);
    place(join(buildDir, MODULE), join(shared, 'build', MODULE), 0o755);
    const planted = resolve(dirname(program), moduleDirFromProgram(), MODULE);
    place(markerModule, planted, 0o755);
    for (let path = planted; path !== shared; path = dirname(path)) chownSync(path, other, other);
    const marker = join(work, 'copied-build.marker');

    const shell = scope.startProgramAt(program, undefined, [], { HXQD_MARKER_FILE: marker });
    await waitForShellWindow(shell, productName).catch((error: Error) => {
      throw new Error(`${error.message}\n${shell.output()}`);
    });
    expect(existsSync(marker)).toBe(false);
    await shell.stop();
  });

  // Each tree: the program in <root>/bin (or build), a stand-in module where it would look.
  type Tree = { name: string; refusal: RegExp; make(root: string, other: number): { program: string; planted: string } };
  const installed = (root: string) => {
    const program = join(root, 'bin', 'hxqd');
    place(SHELL_BINARY, program, 0o755);
    return { program, planted: resolve(dirname(program), moduleDirFromProgram(), MODULE) };
  };
  const trees: Tree[] = [
    {
      name: 'a copied program alone in a shared folder, another user\'s module in ../lib/hxqd',
      refusal: /will not load the shell module .*: .* is owned by another user/,
      make: (_root, other) => {
        const shared = folder(0o1777);
        const program = join(shared, 'build', 'hxqd');
        place(SHELL_BINARY, program, 0o755);
        const planted = resolve(dirname(program), moduleDirFromProgram(), MODULE);
        place(markerModule, planted, 0o755);
        for (let path = planted; path !== shared; path = dirname(path)) chownSync(path, other, other);
        return { program, planted };
      },
    },
    {
      name: 'an installed tree whose module folder others may write',
      refusal: /will not load the shell module .*: .*\/hxqd is writable by other users/,
      make: (root) => {
        const tree = installed(root);
        place(markerModule, tree.planted, 0o644);
        chmodSync(dirname(tree.planted), 0o777);
        return tree;
      },
    },
    {
      name: 'an installed tree whose module file others may write',
      refusal: /will not load the shell module .*: .*libhxqd-shell\.so is writable by other users/,
      make: (root) => {
        const tree = installed(root);
        place(markerModule, tree.planted, 0o666);
        return tree;
      },
    },
    {
      name: 'an installed tree whose module belongs to another user',
      refusal: /will not load the shell module .*: .*libhxqd-shell\.so is owned by another user/,
      make: (root, other) => {
        const tree = installed(root);
        place(markerModule, tree.planted, 0o644);
        chownSync(tree.planted, other, other);
        return tree;
      },
    },
  ];

  test.for(trees)('$name: the module never runs, the program ends with 127 and says why', async (tree, context) => {
    const other = otherUserUid();
    if (other === undefined) return context.skip(NEEDS_ROOT);
    const { program } = tree.make(folder(0o755), other);
    const marker = join(work, 'refused.marker');
    rmSync(marker, { force: true });

    const { code, output } = await runToEnd(program, marker);
    expect(existsSync(marker)).toBe(false);
    expect(code).toBe(127);
    expect(output).toMatch(tree.refusal);
  });

  test('an installed tree that only root and the user can change: its module runs', async () => {
    const { program, planted } = installed(folder(0o755));
    place(markerModule, planted, 0o644);
    const marker = join(work, 'installed.marker');

    const { code } = await runToEnd(program, marker);
    expect(readFileSync(marker, 'utf8')).toBe('loaded\n');
    expect(code).toBe(42);  // the stand-in module's entry
  });
});
