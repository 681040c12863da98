// Page bridge relay. Runs at document start in the shell's isolated script world ("hxqd-bridge"),
// top frame only, on the front end's own pages. It alone can reach the native message handler.
// The page's bridge hands it one MessagePort through a window message; the relay takes the first
// such message that comes from its own window and ignores everything else (frames, pop-ups and
// later impostors), then forwards each request text to native code and the reply back.
// Native code delivers notifications by evaluating `__hxqdDeliver(<json>)` in this world.
(() => {
  'use strict';
  const nativeHandler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.hxqd;
  if (!nativeHandler) return;
  const post = nativeHandler.postMessage.bind(nativeHandler);

  let port = null;

  const errorText = (error) => {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    return 'The shell did not answer the request';
  };

  const onRequest = (event) => {
    const data = event.data;
    if (!data || typeof data !== 'object') return;
    const id = data.id;
    if (typeof id !== 'number' || typeof data.message !== 'string') return;
    let sent;
    try {
      sent = post(data.message);
    } catch (error) {
      port.postMessage({ id, error: errorText(error) });
      return;
    }
    Promise.resolve(sent).then(
      (reply) => port.postMessage({ id, reply: typeof reply === 'string' ? reply : JSON.stringify(reply) }),
      (error) => port.postMessage({ id, error: errorText(error) }),
    );
  };

  const onHandOver = (event) => {
    if (port !== null || event.source !== window) return;
    const data = event.data;
    if (!data || data.hxqdBridgePort !== true || !event.ports || event.ports.length !== 1) return;
    port = event.ports[0];
    window.removeEventListener('message', onHandOver, true);
    event.stopImmediatePropagation();
    port.onmessage = onRequest;
  };
  window.addEventListener('message', onHandOver, true);

  Object.defineProperty(globalThis, '__hxqdDeliver', {
    value: (notification) => {
      if (port !== null) port.postMessage({ notification });
    },
    writable: false,
    configurable: false,
  });
})();
