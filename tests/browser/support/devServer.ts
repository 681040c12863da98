// A Vite development server of the front end (root web/, the project's own Vite config) on a free
// loopback port, optionally built against other settings (e.g. a port-shifted simulator).
import { mkdtempSync, rmSync } from 'node:fs';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createServer, type Plugin, type ViteDevServer } from 'vite';
import { repoRoot, type HxqdSettings } from '../../../tools/settings.ts';

export interface DevServer {
  /** e.g. http://127.0.0.1:41234 */
  origin: string;
  url(path?: string): string;
  /** A page with nothing but `<div id="root">`, for importing modules with page.evaluate. */
  blankUrl(query?: string): string;
  close(): Promise<void>;
}

export const BLANK_PAGE_PATH = '/__test__/blank.html';
const BLANK_PAGE = '<!doctype html><html lang="en"><head><meta charset="UTF-8"></head><body><div id="root"></div></body></html>';

// Serves the blank page without a file in web/.
function blankPage(): Plugin {
  return {
    name: 'hxqd-test-blank-page',
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        if (request.url?.split('?')[0] !== BLANK_PAGE_PATH) return next();
        // Through Vite's page pipeline, which adds its client and with it the `define` globals.
        server.transformIndexHtml(request.url, BLANK_PAGE).then((html) => {
          response.setHeader('Content-Type', 'text/html; charset=utf-8');
          response.end(html);
        }, next);
      });
    },
  };
}

export async function startDevServer(options: { settings?: HxqdSettings } = {}): Promise<DevServer> {
  // A private dependency cache: servers of other suites (or engineers) with other settings would
  // otherwise rewrite the shared one under this server's feet.
  const cacheDir = mkdtempSync(join(tmpdir(), 'hxqd-vite-cache-'));
  const server: ViteDevServer = await createServer({
    configFile: resolve(repoRoot, 'vite.config.ts'),
    cacheDir,
    logLevel: 'warn',
    clearScreen: false,
    plugins: [blankPage()],
    ...(options.settings ? { define: { __HXQD_SETTINGS__: JSON.stringify(options.settings) } } : {}),
    // Every dependency of the front end is found before the first page loads; one discovered only
    // when a test imports a module into a page would make Vite reload that page mid-test.
    optimizeDeps: { entries: ['index.html', 'src/**/*.{ts,tsx}', '!src/**/*.test.{ts,tsx}', '!src/testing/**'] },
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, watch: null },
  });
  await server.listen();
  await server.environments.client.depsOptimizer?.scanProcessing;
  const { port } = server.httpServer!.address() as AddressInfo;
  const origin = `http://127.0.0.1:${port}`;
  return {
    origin,
    url: (path = '/') => origin + path,
    blankUrl: (query = '') => origin + BLANK_PAGE_PATH + query,
    close: async () => {
      await server.close();
      rmSync(cacheDir, { recursive: true, force: true });
    },
  };
}
