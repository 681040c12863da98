// Size benchmark: the shipped front end (the script above all) and the executable that embeds it.
// Run after a build (tools/build.sh): `node bench/sizes.mjs [build dir]`. Prints one line per item
// with its budget, and exits non-zero when an item is over budget.
import { readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..');
const buildDir = resolve(root, process.argv[2] ?? 'build');
const assets = join(root, 'dist', 'assets');

const files = readdirSync(assets).map((name) => ({ name, size: statSync(join(assets, name)).size }));
const total = (pattern) => files.filter((f) => pattern.test(f.name)).reduce((sum, f) => sum + f.size, 0);

const items = [
  { what: 'script (uncompressed bytes)', size: total(/\.js$/), budget: 200_000 },
  { what: 'style sheet', size: total(/\.css$/), budget: 30_000 },
  { what: 'pictures', size: total(/\.png$/), budget: 400_000 },
  { what: 'executable', size: statSync(join(buildDir, 'hxqd')).size, budget: 2_000_000 },
];

let over = false;
for (const { what, size, budget } of items) {
  const verdict = size <= budget ? 'ok' : 'OVER';
  over ||= size > budget;
  console.log(`${what.padEnd(30)} ${String(size).padStart(10)}  budget ${String(budget).padStart(10)}  ${verdict}`);
}
process.exit(over ? 1 : 0);
