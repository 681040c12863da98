// Drag regions: a press of the primary button on an element that itself carries
// `data-hxqd-drag-region` (any value but "false") moves the window; a double press toggles
// maximize. The press is taken before any page handler sees it and its default (text selection)
// is cancelled. Requests are not waited for; a refusal does nothing visible.
(() => {
  'use strict';
  const bridge = window.__HXQD__;
  if (!bridge) return;
  const MARKER = 'data-hxqd-drag-region';

  document.addEventListener(
    'mousedown',
    (event) => {
      const target = event.target;
      if (!target || typeof target.getAttribute !== 'function') return;
      const marker = target.getAttribute(MARKER);
      if (marker === null || marker === 'false') return;
      if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      const operation = event.detail === 2 ? 'window.toggleMaximize' : 'window.startDragging';
      bridge.request(operation, { label: bridge.windowLabel }).catch(() => {});
    },
    true,
  );
})();
