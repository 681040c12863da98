// What the program ships: the front end's script (uncompressed, as the webview parses it), its
// style sheet and pictures, and the program (the executable and the shell module beside it, which
// embeds them), each against its budget.
import { readdirSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';

export interface SizeItem {
  what: string;
  bytes: number;
  budget: number;
}

export function shippedSizes(distDir: string, executable: string): SizeItem[] {
  const assets = join(distDir, 'assets');
  const files = readdirSync(assets).map((name) => ({ name, size: statSync(join(assets, name)).size }));
  const total = (pattern: RegExp) => files.filter((f) => pattern.test(f.name)).reduce((sum, f) => sum + f.size, 0);
  return [
    { what: 'front-end script', bytes: total(/\.js$/), budget: 200_000 },
    { what: 'style sheet', bytes: total(/\.css$/), budget: 30_000 },
    { what: 'pictures', bytes: total(/\.png$/), budget: 400_000 },
    {
      what: 'executable and shell module',
      bytes: statSync(executable).size + statSync(join(dirname(executable), 'libhxqd-shell.so')).size,
      budget: 2_000_000,
    },
  ];
}
