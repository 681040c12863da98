// The picture host: the game logo and the banner pictures, read from the simulator's own files.
import { readFileSync } from 'node:fs';
import { basename, resolve } from 'node:path';
import { BANNERS } from '../content/catalogue';
import { sendBytes } from '../http/context';
import { Router } from '../http/router';

export const PICTURES_DIR = resolve(import.meta.dirname, '../pictures');

/** Picture host path → file in pictures/. */
export function pictureFiles(logoPath: string): Map<string, string> {
  const files = new Map<string, string>([[logoPath, resolve(PICTURES_DIR, 'logo.png')]]);
  for (const b of BANNERS) files.set(b.path, resolve(PICTURES_DIR, basename(b.path)));
  return files;
}

export function pictureRouter(logoPath: string): Router {
  const router = new Router();
  for (const [path, file] of pictureFiles(logoPath)) {
    const bytes = readFileSync(file);
    router.get(path, (ctx) => {
      ctx.res.setHeader('Cache-Control', 'public, max-age=3600');
      sendBytes(ctx, 200, 'image/png', bytes);
    });
  }
  return router;
}
