// How sharp a picture is on the screen, against its SVG drawing rendered straight at the size it
// is drawn at. Pictures are read as grey levels (0-255) through ImageMagick's `import` (the screen)
// and librsvg's `rsvg-convert` (the drawings), both installed by tools/setup.sh.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import type { Rect } from '../../support/launcherOnScreen.ts';

export type { Rect };

const exec = promisify(execFile);

export interface Grey {
  width: number;
  height: number;
  /** Row after row, one grey level per pixel. */
  data: Float64Array;
}


/** Raw 8-bit RGB from a shell pipeline ($0... are `args`) as grey levels (Rec. 601 weights). */
async function greyFrom(pipeline: string, args: string[], width: number, height: number): Promise<Grey> {
  const { stdout } = await exec('sh', ['-c', `set -e; ${pipeline}`, ...args], {
    encoding: 'buffer',
    env: process.env,
    maxBuffer: 64 * 1024 * 1024,
  });
  if (stdout.length !== width * height * 3) {
    throw new Error(`expected ${width} x ${height} RGB pixels, got ${stdout.length} bytes from: ${pipeline}`);
  }
  const data = new Float64Array(width * height);
  for (let i = 0; i < data.length; i++) {
    data[i] = 0.299 * stdout[3 * i] + 0.587 * stdout[3 * i + 1] + 0.114 * stdout[3 * i + 2];
  }
  return { width, height, data };
}

/** A region of the screen, cropped before encoding (the whole HiDPI screen is slow to encode). */
export function screenRegion(rect: Rect): Promise<Grey> {
  const { x, y, width, height } = rect;
  return greyFrom(
    'import -window root -crop "$0x$1+$2+$3" +repage -depth 8 rgb:-',
    [String(width), String(height), String(x), String(y)],
    width,
    height,
  );
}

/** The drawing rendered directly at `width` x `height` pixels, over black. */
export function drawnAt(svg: string, width: number, height: number): Promise<Grey> {
  return greyFrom(
    'rsvg-convert --width="$1" --height="$2" "$0" | convert png:- -background black -alpha remove -depth 8 rgb:-',
    [svg, String(width), String(height)],
    width,
    height,
  );
}

/**
 * The drawing as a picture of half the size enlarged to `width` x `height` (bilinear): what a
 * 1x picture looks like at scale 2. The measure below must tell this from the sharp one.
 */
export function drawnAtHalfAndEnlarged(svg: string, width: number, height: number): Promise<Grey> {
  return greyFrom(
    'rsvg-convert --width="$1" --height="$2" "$0" | convert png:- -background black -alpha remove -filter Triangle -resize "$3x$4!" -depth 8 rgb:-',
    [svg, String(Math.round(width / 2)), String(Math.round(height / 2)), String(width), String(height)],
    width,
    height,
  );
}

/** Mean absolute grey difference between `picture` and the same-sized part of `image` at (x, y). */
function meanDifference(image: Grey, picture: Grey, x: number, y: number): number {
  let sum = 0;
  for (let row = 0; row < picture.height; row++) {
    const from = (y + row) * image.width + x;
    const mine = row * picture.width;
    for (let column = 0; column < picture.width; column++) {
      sum += Math.abs(image.data[from + column] - picture.data[mine + column]);
    }
  }
  return sum / (picture.width * picture.height);
}

/** Where `picture` sits in `image`: the placement with the least mean difference of all that fit. */
export function placeOf(image: Grey, picture: Grey): { x: number; y: number; difference: number } {
  let best = { x: -1, y: -1, difference: Number.POSITIVE_INFINITY };
  for (let y = 0; y + picture.height <= image.height; y++) {
    for (let x = 0; x + picture.width <= image.width; x++) {
      const difference = meanDifference(image, picture, x, y);
      if (difference < best.difference) best = { x, y, difference };
    }
  }
  if (best.x < 0) throw new Error(`a ${picture.width} x ${picture.height} picture does not fit the ${image.width} x ${image.height} image`);
  return best;
}

/**
 * Edge energy of a region: the sum of squared grey differences between neighbouring pixels, across
 * and down. Blur spreads an edge over more pixels and so lowers it; a sharp edge keeps it high.
 */
export function edgeEnergy(image: Grey, rect: Rect): number {
  if (rect.x < 0 || rect.y < 0 || rect.x + rect.width + 1 > image.width || rect.y + rect.height + 1 > image.height) {
    throw new Error(`region ${JSON.stringify(rect)} is not inside the ${image.width} x ${image.height} image`);
  }
  let sum = 0;
  for (let y = rect.y; y < rect.y + rect.height; y++) {
    for (let x = rect.x; x < rect.x + rect.width; x++) {
      const here = image.data[y * image.width + x];
      sum += (image.data[y * image.width + x + 1] - here) ** 2 + (image.data[(y + 1) * image.width + x] - here) ** 2;
    }
  }
  return sum;
}
