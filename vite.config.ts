import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import { loadIdentity, loadSettings, repoRoot } from './tools/settings.ts';

// The front end is built from web/ into dist/, which the native build embeds in the executable.
export default defineConfig({
  root: `${repoRoot}/web`,
  base: '/',
  // Components are written against the React API and run on Preact's compatible runtime, which
  // keeps the script that ships small.
  plugins: [preact()],
  define: { __HXQD_SETTINGS__: JSON.stringify(loadSettings()), __HXQD_IDENTITY__: JSON.stringify(loadIdentity()) },
  server: { port: 1420, strictPort: true, host: 'localhost' },
  // One style sheet for every view, linked from the index page's head (the views' script is a
  // file of its own that the small entry loads: src/main.tsx).
  build: { outDir: `${repoRoot}/dist`, emptyOutDir: true, assetsInlineLimit: 0, cssCodeSplit: false, modulePreload: false },
});
