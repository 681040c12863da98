import { afterEach, describe, expect, it } from 'vitest';
import { preloadLauncherLogo } from './earlyStart';
import { EXIT_WINDOW_LABEL, GAME_WINDOW_LABEL, LAUNCHER_LABEL } from '../shell/windowLabels';

const LOGO = 'http://127.0.0.1:17802/uploads/gamePics/logo.png';

function preloads() {
  return [...document.head.querySelectorAll<HTMLLinkElement>('link[rel="preload"]')].map((link) => ({
    as: link.getAttribute('as'),
    href: link.href,
  }));
}

afterEach(() => {
  for (const link of document.head.querySelectorAll('link')) link.remove();
});

describe('preloadLauncherLogo', () => {
  it('asks for the logo as a picture in the launcher', () => {
    preloadLauncherLogo(document, LAUNCHER_LABEL, LOGO);
    expect(preloads()).toEqual([{ as: 'image', href: LOGO }]);
  });

  it.each([
    ['the game window', GAME_WINDOW_LABEL, LOGO],
    ['the exit window', EXIT_WINDOW_LABEL, LOGO],
    ['a page outside the shell', undefined, LOGO],
    ['a build without a logo', LAUNCHER_LABEL, ''],
  ])('asks for nothing in %s', (_, label, logo) => {
    preloadLauncherLogo(document, label, logo);
    expect(preloads()).toEqual([]);
  });
});
