// Starts the program twice, one after the other, each in a fresh profile and runtime folder that
// are deleted once it has ended, and prints whether each start drew its launcher page (one JSON
// line). Run on a private desktop by tests/desktop/session-bus.test.ts: a later start must not
// depend on anything the earlier one left in its deleted folders.
import { loadSettings } from '../../../tools/settings.ts';
import { freshProfile } from '../../support/program.ts';
import { waitFor } from '../../support/wait.ts';
import { InstanceScope, screenPixel, waitForShellWindow } from './shell.ts';

const productName = loadSettings().productName;

interface Launch {
  drawn: boolean;
  output: string;
}

async function launchOnce(): Promise<Launch> {
  const scope = await InstanceScope.create();
  const profile = freshProfile();
  try {
    const shell = scope.startShell(profile);
    await waitForShellWindow(shell, productName, 60_000);
    // The launcher is centred on the 1920 x 1080 screen; its page covers the screen's centre with
    // its artwork, where an empty page shows the desktop through.
    const desktop = await screenPixel(100, 100);
    const drawn = await waitFor('the launcher page to be drawn', async () => (await screenPixel(960, 540)) !== desktop || undefined, {
      timeoutMs: 60_000,
      intervalMs: 500,
    }).catch(() => false);
    return { drawn, output: shell.output().slice(-2000) };
  } finally {
    await scope.dispose();
    await profile.remove();
  }
}

const launches = [await launchOnce(), await launchOnce()];
console.log(JSON.stringify({ display: process.env.DISPLAY, launches }));
