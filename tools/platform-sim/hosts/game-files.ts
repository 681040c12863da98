// The stand-in game's files on the web host: the threaded WebAssembly module as Emscripten built
// it (game/threads), under THREADS_GAME_PATH.
import { readFileSync } from 'node:fs';
import { extname, resolve } from 'node:path';
import { sendBytes, sendJson } from '../http/context';
import { setCrossOriginIsolation, setSameOriginResource } from '../http/isolation';
import type { Router } from '../http/router';
import { THREADS_GAME_FILES, THREADS_GAME_PATH } from '../pages/game-threads';

export const THREADS_GAME_DIR = resolve(import.meta.dirname, '../game/threads');

/** Content types by file extension; WebAssembly.instantiateStreaming wants exactly application/wasm. */
const CONTENT_TYPES: Readonly<Record<string, string>> = {
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

/**
 * Adds the game's file routes; `isolated` says whether they are served cross-origin isolated now
 * (a worker of an isolated page must be too). Never cached: the isolation can change between loads.
 */
export function addGameFileRoutes(router: Router, isolated: () => boolean): void {
  const files = new Map(THREADS_GAME_FILES.map((name) => [name, readFileSync(resolve(THREADS_GAME_DIR, name))]));
  router.get(`${THREADS_GAME_PATH}/:file`, (ctx) => {
    if (isolated()) setCrossOriginIsolation(ctx.res);
    else setSameOriginResource(ctx.res);
    const bytes = files.get(ctx.params.file as (typeof THREADS_GAME_FILES)[number]);
    if (bytes === undefined) {
      sendJson(ctx, 404, { code: 404, message: `no such game file: ${ctx.path}` });
      return;
    }
    sendBytes(ctx, 200, CONTENT_TYPES[extname(ctx.params.file)], bytes);
  });
}
