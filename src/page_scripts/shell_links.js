// External links that open a new window (target "_blank") go to the system's default handler
// through `shell.open` instead of a new webview. Runs on clicks that reach the document body;
// only the nearest anchor around the clicked element counts.
(() => {
  'use strict';
  const bridge = window.__HXQD__;
  if (!bridge) return;
  const SCHEMES = ['http://', 'https://', 'mailto:', 'tel:'];

  const nearestAnchor = (node) => {
    for (let el = node; el; el = el.parentElement || null) {
      if (el.nodeType === Node.ELEMENT_NODE && el.localName === 'a') return el;
    }
    return null;
  };

  const install = () => {
    if (!document.body) return;
    document.body.addEventListener('click', (event) => {
      const target = event.target instanceof Node && event.target.nodeType !== Node.ELEMENT_NODE
        ? event.target.parentElement
        : event.target;
      const anchor = nearestAnchor(target);
      if (!anchor) return;
      const address = typeof anchor.href === 'string' ? anchor.href : '';
      if (address === '' || anchor.target !== '_blank') return;
      if (!SCHEMES.some((scheme) => address.startsWith(scheme))) return;
      event.preventDefault();
      bridge.request('shell.open', { path: address }).catch(() => {});
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', install, { once: true });
  else install();
})();
