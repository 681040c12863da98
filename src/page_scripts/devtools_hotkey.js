// Control+Shift+I (by physical key) asks the shell to toggle this webview's developer tools.
(() => {
  'use strict';
  const bridge = window.__HXQD__;
  if (!bridge) return;

  const install = () => {
    document.addEventListener('keydown', (event) => {
      if (event.ctrlKey && event.shiftKey && event.code === 'KeyI') {
        bridge.request('webview.toggleDevtools', {}).catch(() => {});
      }
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', install, { once: true });
  else install();
})();
