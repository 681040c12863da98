import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import type { Plugin } from 'vite';
import { loadIdentity, loadSettings, loadWindowKinds, repoRoot } from './tools/settings.ts';

const settings = loadSettings();
// Where the package's updates come from is the package's business, not the pages'.
const { updates: _updates, ...pageSettings } = settings;

/** Writes the product name into the index page's title (escaped for HTML). */
function productNameTitle(): Plugin {
  const escaped = settings.productName.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
  return { name: 'hxqd-product-name', transformIndexHtml: (html) => html.replaceAll('%HXQD_PRODUCT_NAME%', escaped) };
}

// The front end is built from web/ into the build folder that asked for it (HXQD_FRONTEND_OUT,
// <build dir>/frontend, set by CMake), whose native build embeds it in the program; by hand
// (`npm run build`) into build/frontend.
const outDir = process.env.HXQD_FRONTEND_OUT ?? `${repoRoot}/build/frontend`;

export default defineConfig({
  root: `${repoRoot}/web`,
  base: '/',
  // Components are written against the React API and run on Preact's compatible runtime, which
  // keeps the script that ships small.
  plugins: [preact(), productNameTitle()],
  define: {
    __HXQD_SETTINGS__: JSON.stringify(pageSettings),
    __HXQD_IDENTITY__: JSON.stringify(loadIdentity()),
    __HXQD_WINDOWS__: JSON.stringify(loadWindowKinds(settings.productName)),
  },
  server: { port: 1420, strictPort: true, host: 'localhost' },
  // The index page's head links the one style sheet every page needs (the base look, imported by
  // the entry); each view's own rules come with its script, which the small entry loads for the
  // one view its window shows (src/main.tsx, src/app/viewTable.ts).
  build: { outDir, emptyOutDir: true, assetsInlineLimit: 0, modulePreload: false },
});
