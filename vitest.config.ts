import { defineConfig, mergeConfig } from 'vitest/config';
import viteConfig from './vite.config.ts';

// One project per kind of suite; tools/test.sh runs them one after another, and the suites that
// share the local platform simulator or the X desktop run their files one at a time. The suites on
// a real browser or a real desktop try a failed test once more (timing on a loaded machine);
// tools/test-summary.mjs names every test that needed it, so such a test stays visible, and fails the
// run when a single-instance, hand-over or containment test needed it, or more than a few others did.
export default mergeConfig(
  viteConfig,
  defineConfig({
    root: import.meta.dirname,
    test: {
      projects: [
        // Libraries written against React are inlined so that they, too, get "react" aliased to
        // preact/compat (externalised, they would load the real React that npm adds as a peer).
        { extends: true, test: { name: 'unit', root: import.meta.dirname, include: ['web/src/**/*.test.{ts,tsx}', 'tests/settings/**/*.test.ts'], environment: 'jsdom', setupFiles: ['web/src/testing/effectsBeforeTeardown.ts'], server: { deps: { inline: ['lucide-react', 'react-hook-form'] } } } },
        // The benchmark's own helpers (bench/support) and the test summary (tools/test-summary.mjs) are
        // plain Node code and run with the simulator's.
        { extends: true, test: { name: 'sim', root: import.meta.dirname, include: ['tools/platform-sim/**/*.test.ts', 'tools/*.test.ts', 'bench/**/*.test.ts'], environment: 'node', fileParallelism: false } },
        { extends: true, test: { name: 'browser', retry: 1, root: import.meta.dirname, include: ['tests/browser/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 60_000, hookTimeout: 120_000 } },
        { extends: true, test: { name: 'desktop', retry: 1, root: import.meta.dirname, include: ['tests/desktop/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 60_000, hookTimeout: 120_000 } },
        // The installed Debian package (tools/test.sh passes it in HXQD_PACKAGE); needs root for dpkg.
        { extends: true, test: { name: 'package', root: import.meta.dirname, include: ['tests/package/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 120_000, hookTimeout: 600_000 } },
        // The windows at GDK_SCALE=2 on a 3840 x 2160 desktop (tools/test.sh sets HXQD_SCREEN).
        { extends: true, test: { name: 'hidpi', retry: 1, root: import.meta.dirname, include: ['tests/hidpi/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 150_000, hookTimeout: 120_000 } },
        // The windows on small screens with panels, each on a private desktop of its own size.
        { extends: true, test: { name: 'screens', retry: 1, root: import.meta.dirname, include: ['tests/screens/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 180_000, hookTimeout: 120_000 } },
        // Second launches under mutter's focus-stealing prevention (tools/test.sh sets HXQD_WM=mutter).
        { extends: true, test: { name: 'focus', retry: 1, root: import.meta.dirname, include: ['tests/focus/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 60_000, hookTimeout: 120_000 } },
        // The windows under a Wayland compositor (tools/test.sh runs these through tools/with-wayland.sh):
        // headless weston, and weston on its X11 back end for what needs a seat (a pointer, a keyboard).
        { extends: true, test: { name: 'wayland', retry: 1, root: import.meta.dirname, include: ['tests/wayland/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 120_000, hookTimeout: 120_000 } },
        // The game window on a small output (tools/test.sh runs it with HXQD_WESTON_SIZE=1280x720).
        { extends: true, test: { name: 'wayland-small', retry: 1, root: import.meta.dirname, include: ['tests/wayland/small-output/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 120_000, hookTimeout: 120_000 } },
        // The windows on an output with a fractional scale (tools/test.sh runs it through tools/with-sway.sh).
        { extends: true, test: { name: 'wayland-fractional', retry: 1, root: import.meta.dirname, include: ['tests/wayland/fractional/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 120_000, hookTimeout: 120_000 } },
        { extends: true, test: { name: 'wayland-seat', retry: 1, root: import.meta.dirname, include: ['tests/wayland/seat/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 60_000, hookTimeout: 120_000 } },
        // The launcher read from the accessibility bus and used from the keyboard alone (tools/test.sh runs it through
        // tests/a11y/support/with-a11y-session.sh: a D-Bus session and an accessibility bus of its own).
        { extends: true, test: { name: 'a11y', retry: 1, root: import.meta.dirname, include: ['tests/a11y/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 150_000, hookTimeout: 120_000 } },
        { extends: true, test: { name: 'e2e', retry: 1, root: import.meta.dirname, include: ['tests/e2e/**/*.test.ts'], environment: 'node', fileParallelism: false, testTimeout: 120_000, hookTimeout: 120_000 } },
      ],
    },
  }),
);
