// The game page keeps GL: the front end's own pages draw without WebKit's compositing, but the
// game page in the game window's child webview must still get WebGL where the webview offers it.
import { expect } from 'vitest';
import { journey, useSimulator } from '../support/journey.ts';
import { signIn } from '../support/launcher.ts';
import { isGamePage } from '../support/game.ts';

useSimulator();

// Clears a WebGL canvas to a colour and reads one pixel back: a context that exists but cannot
// draw (no GL behind it) fails here too.
const PROBE_WEBGL = `
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 4;
  const gl = canvas.getContext('webgl');
  if (!gl) return null;
  gl.clearColor(0, 1, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  const pixel = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  return Array.from(pixel);`;

journey('the game page in the game window gets WebGL and can draw with it', async ({ sim, start }) => {
  const player = await start();
  await signIn(player, { username: 'glplayer01', password: 'abc123def' });
  await player.usePageWhere('the stand-in game page', (page) => isGamePage(sim, page.url), { timeoutMs: 30_000 });

  expect(await player.session.execute<number[] | null>(PROBE_WEBGL)).toEqual([0, 255, 0, 255]);
});
