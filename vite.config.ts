import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import { loadIdentity, loadSettings, repoRoot } from './tools/settings.ts';

// The front end is built from web/ into the build folder that asked for it (HXQD_FRONTEND_OUT,
// <build dir>/frontend, set by CMake), whose native build embeds it in the program; by hand
// (`npm run build`) into build/frontend.
const outDir = process.env.HXQD_FRONTEND_OUT ?? `${repoRoot}/build/frontend`;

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
  build: { outDir, emptyOutDir: true, assetsInlineLimit: 0, cssCodeSplit: false, modulePreload: false },
});
