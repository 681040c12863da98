import { afterEach, describe, expect, it } from 'vitest';
import { preloadLauncherLogo } from './earlyStart';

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
    preloadLauncherLogo(document, 'login', LOGO);
    expect(preloads()).toEqual([{ as: 'image', href: LOGO }]);
  });

  it.each([
    ['the game window', 'webview', LOGO],
    ['the exit window', 'exit', LOGO],
    ['a page outside the shell', undefined, LOGO],
    ['a build without a logo', 'login', ''],
  ])('asks for nothing in %s', (_, label, logo) => {
    preloadLauncherLogo(document, label, logo);
    expect(preloads()).toEqual([]);
  });
});
