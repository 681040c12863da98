// The local platform simulator inside an InstanceScope's network namespace, on the fixed ports of
// settings/local.json, for desktop tests that sign in through the real launcher.
import type { ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import { repoRoot } from '../../../tools/settings.ts';
import type { InstanceScope } from './shell.ts';

export async function startSimulatorIn(scope: InstanceScope, dataDir: string): Promise<ChildProcess> {
  const sim = scope.spawn(join(repoRoot, 'node_modules', '.bin', 'tsx'), [
    join(repoRoot, 'tools', 'platform-sim', 'main.ts'),
    '--settings',
    join(repoRoot, 'settings', 'local.json'),
    '--data',
    dataDir,
  ]);
  let output = '';
  await new Promise<void>((ready, fail) => {
    const timer = setTimeout(() => fail(new Error(`platform-sim not ready:\n${output}`)), 30_000);
    sim.stdout!.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      if (/platform-sim ready/.test(output)) {
        clearTimeout(timer);
        ready();
      }
    });
    sim.once('exit', (code) => fail(new Error(`platform-sim exited (${code}):\n${output}`)));
  });
  return sim;
}
