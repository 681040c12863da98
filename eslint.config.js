// The linter (npm run lint, run by tools/test.sh): TypeScript's recommended rules, no import
// cycles (type-only imports included), and the one-way dependencies of the front end's layout:
//   app → features → account / platform / shell → components/ui, config at the bottom;
//   one feature never imports another; the front end never imports tools, tests or the benchmark,
//   and only tests import its testing helpers.
import { readdirSync } from 'node:fs';
import js from '@eslint/js';
import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import importX from 'eslint-plugin-import-x';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const web = './web/src';
const features = readdirSync(`${web}/features`, { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

/** Layers of web/src: a zone forbids `target` to import from `from`. */
const layerZones = [
  { target: web, from: ['./tools', './tests', './bench'], message: 'The front end does not import build tools, tests or the benchmark.' },
  { target: `${web}/features`, from: `${web}/app`, message: 'Features do not import the app.' },
  {
    target: [`${web}/account`, `${web}/platform`, `${web}/shell`],
    from: [`${web}/app`, `${web}/features`],
    message: 'account, platform and shell sit below the app and its features.',
  },
  {
    target: `${web}/components`,
    from: [`${web}/app`, `${web}/features`, `${web}/account`, `${web}/platform`, `${web}/shell`],
    message: 'Shared widgets sit below everything but the settings.',
  },
  {
    target: `${web}/config`,
    from: ['app', 'features', 'account', 'platform', 'shell', 'components'].map((layer) => `${web}/${layer}`),
    message: 'The settings depend on nothing of the front end.',
  },
  ...features.map((feature) => ({
    target: `${web}/features/${feature}`,
    from: features.filter((other) => other !== feature).map((other) => `${web}/features/${other}`),
    message: 'One feature does not import another; move what they share below them.',
  })),
];
const testingZone = { target: web, from: `${web}/testing`, message: 'Only tests use the testing helpers.' };

const testFiles = ['web/src/**/*.test.ts', 'web/src/**/*.test.tsx'];

export default tseslint.config(
  // tools/platform-sim/game: what Emscripten built, committed as it came out.
  { ignores: ['src/**', 'build/**', 'build-*/**', 'dist/**', 'node_modules/**', 'test-artifacts/**', 'sim-data/**', 'coverage/**', 'tools/platform-sim/game/**/*.js'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx,js,mjs}'],
    plugins: { 'import-x': importX },
    settings: {
      'import-x/extensions': ['.ts', '.tsx', '.js', '.mjs'],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import-x/resolver-next': [createTypeScriptImportResolver({ project: ['web/tsconfig.json', 'tsconfig.json'], noWarnOnMultipleProjects: true })],
    },
    rules: {
      'import-x/no-cycle': ['error', { includeTypes: true }],
      'import-x/no-self-import': 'error',
      // Unused names are TypeScript's to report (noUnusedLocals), with a `_` prefix for the ones
      // a signature needs.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['web/src/**/*.{ts,tsx}'],
    ignores: testFiles,
    languageOptions: { globals: globals.browser },
    rules: { 'import-x/no-restricted-paths': ['error', { zones: [...layerZones, testingZone] }] },
  },
  {
    files: testFiles,
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: { 'import-x/no-restricted-paths': ['error', { zones: layerZones }] },
  },
  {
    files: ['tools/**', 'tests/**', 'bench/**', '*.config.{ts,js}'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
    // Tests reach into pages and fakes on purpose (`window as any` in a page's script).
    rules: { '@typescript-eslint/no-explicit-any': 'off' },
  },
);
