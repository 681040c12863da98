// Links that would open a new window (target "_blank", or Control/Shift held) to another origin
// open in the system browser through `opener.openUrl`. Runs on clicks that reach the window, so
// after the body's handlers: a click the shell link script already handled is left alone.
(() => {
  'use strict';
  const bridge = window.__HXQD__;
  if (!bridge) return;
  const SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find(
      (node) => node && node.nodeType === Node.ELEMENT_NODE && node.localName === 'a',
    );
    if (!anchor || typeof anchor.href !== 'string' || anchor.href === '') return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    // Opaque origins ("null", e.g. mailto:) never count as the page's own.
    if (url.origin !== 'null' && url.origin === window.location.origin) return;
    if (!SCHEMES.includes(url.protocol)) return;
    event.preventDefault();
    bridge.request('opener.openUrl', { url: url.href }).catch(() => {});
  });
})();
