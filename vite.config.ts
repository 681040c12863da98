import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { loadSettings, repoRoot } from './tools/settings';

// The front end is built from web/ into dist/, which the native build embeds in the executable.
export default defineConfig({
  root: `${repoRoot}/web`,
  base: '/',
  plugins: [react()],
  define: { __HXQD_SETTINGS__: JSON.stringify(loadSettings()) },
  server: { port: 1420, strictPort: true, host: 'localhost' },
  build: { outDir: `${repoRoot}/dist`, emptyOutDir: true, assetsInlineLimit: 0 },
});
