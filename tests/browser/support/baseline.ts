// Pictures of whole views compared with reviewed baselines (tests/browser/baselines/*.png).
// Anti-aliased edges are ignored and a few stray pixels allowed, so a new Chromium's text
// smoothing passes while a moved, missing or recoloured control does not.
// HXQD_UPDATE_BASELINES=1 writes the current pictures as the new baselines (review them).
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import pixelmatch from 'pixelmatch';
import { PNG } from 'pngjs';
import { repoRoot } from '../../../tools/settings.ts';

const BASELINES = resolve(repoRoot, 'tests', 'browser', 'baselines');
const ARTIFACTS = resolve(repoRoot, 'test-artifacts');

/** Colour distance (0–1) under which two pixels count as the same. */
const COLOUR_THRESHOLD = 0.1;
/** Pixels that may differ, as a share of the picture: far fewer than a 16 × 16 icon. */
const ALLOWED_SHARE = 0.0003;

export type BaselineResult = { differing: number; allowed: number; diffPath?: string };

/** Compares `picture` (a PNG) with the baseline `name`; writes the picture and a diff beside the artifacts when they differ. */
export function compareWithBaseline(name: string, picture: Buffer): BaselineResult {
  const baselinePath = resolve(BASELINES, `${name}.png`);
  mkdirSync(ARTIFACTS, { recursive: true });
  writeFileSync(resolve(ARTIFACTS, `${name}.png`), picture);
  if (process.env.HXQD_UPDATE_BASELINES === '1') {
    mkdirSync(BASELINES, { recursive: true });
    writeFileSync(baselinePath, picture);
  }
  if (!existsSync(baselinePath)) {
    throw new Error(`no baseline ${baselinePath}: run with HXQD_UPDATE_BASELINES=1, review the picture and commit it`);
  }
  const expected = PNG.sync.read(readFileSync(baselinePath));
  const actual = PNG.sync.read(picture);
  const allowed = Math.floor(expected.width * expected.height * ALLOWED_SHARE);
  if (expected.width !== actual.width || expected.height !== actual.height) {
    return { differing: expected.width * expected.height, allowed };
  }
  const diff = new PNG({ width: expected.width, height: expected.height });
  const differing = pixelmatch(expected.data, actual.data, diff.data, expected.width, expected.height, {
    threshold: COLOUR_THRESHOLD,
  });
  if (differing <= allowed) return { differing, allowed };
  const diffPath = resolve(ARTIFACTS, `${name}-diff.png`);
  writeFileSync(diffPath, PNG.sync.write(diff));
  return { differing, allowed, diffPath };
}
