// Command-line entry of the local platform simulator. Prints one line
// "platform-sim ready <control-url> <token>" once every port listens.
import { resolve } from 'node:path';
import { loadSettings } from '../settings';
import { parseSimArgs, USAGE } from './args';
import { startPlatformSim } from './server';

async function main(): Promise<void> {
  let args;
  try {
    args = parseSimArgs(process.argv.slice(2));
  } catch (e) {
    process.stderr.write(`platform-sim: ${(e as Error).message}\n${USAGE}\n`);
    process.exit(2);
  }
  const settings = loadSettings(resolve(args.settingsPath));
  const sim = await startPlatformSim({
    settings,
    dataDir: resolve(args.dataDir),
    allowOrigins: args.allowOrigins,
    portOffset: args.portOffset,
  });
  const stop = () => {
    void sim.close().then(() => process.exit(0));
  };
  process.once('SIGTERM', stop);
  process.once('SIGINT', stop);
  for (const [role, endpoint] of Object.entries(sim.endpoints)) process.stderr.write(`platform-sim: ${role} on ${endpoint.origin}\n`);
  process.stdout.write(`platform-sim ready ${sim.control.origin} ${sim.token}\n`);
}

main().catch((e) => {
  process.stderr.write(`platform-sim: ${(e as Error).message}\n`);
  process.exit(1);
});
