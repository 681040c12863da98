import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import type { Plugin } from 'vite';
import { loadSettings, repoRoot } from './tools/settings.ts';

const settings = loadSettings();

/** Writes the product name into the index page's title (escaped for HTML). */
function productNameTitle(): Plugin {
  const escaped = settings.productName.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
  return { name: 'hxqd-product-name', transformIndexHtml: (html) => html.replaceAll('%HXQD_PRODUCT_NAME%', escaped) };
}

// The front end is built from web/ into dist/, which the native build embeds in the executable.
export default defineConfig({
  root: `${repoRoot}/web`,
  base: '/',
  // Components are written against the React API and run on Preact's compatible runtime, which
  // keeps the script that ships small.
  plugins: [preact(), productNameTitle()],
  define: { __HXQD_SETTINGS__: JSON.stringify(settings) },
  server: { port: 1420, strictPort: true, host: 'localhost' },
  // One style sheet for every view, linked from the index page's head (the views' script is a
  // file of its own that the small entry loads: src/main.tsx).
  build: { outDir: `${repoRoot}/dist`, emptyOutDir: true, assetsInlineLimit: 0, cssCodeSplit: false, modulePreload: false },
});
