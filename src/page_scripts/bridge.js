// Page bridge, main world. Runs at document start before the page's own scripts and defines the
// frozen `window.__HXQD__` (window and webview labels, request, listen, unlisten). The shell puts
// this page's labels in place of the labels placeholder below, as a JSON object. Requests travel as JSON text
// over a MessagePort to the relay in the isolated world (bridge_relay.js); see
// src/bridge/PROTOCOL.md.
(() => {
  'use strict';
  const labels = __HXQD_LABELS__;

  const channel = new MessageChannel();
  const port = channel.port1;
  const pending = new Map();       // request id -> { resolve, reject }
  const callbacks = new Map();     // handler id -> function
  const subscriptions = new Map(); // subscription id -> handler id
  let nextRequestId = 1;
  let nextHandlerId = 1;
  let unloaded = false;

  const settle = (id, reply, error) => {
    const waiting = pending.get(id);
    if (!waiting) return;
    pending.delete(id);
    if (error !== undefined) {
      waiting.reject(String(error));
      return;
    }
    let envelope;
    try {
      envelope = JSON.parse(reply);
    } catch {
      waiting.reject('The shell sent an unreadable reply');
      return;
    }
    if (envelope && envelope.ok === true) waiting.resolve(envelope.result === undefined ? null : envelope.result);
    else waiting.reject(envelope && typeof envelope.error === 'string' ? envelope.error : 'The shell refused the request');
  };

  const deliver = (notification) => {
    if (!notification || typeof notification !== 'object') return;
    const callback = callbacks.get(notification.handler);
    if (!callback) return;
    try {
      callback({ event: notification.event, id: notification.id, payload: notification.payload });
    } catch (error) {
      console.error(error);
    }
  };

  port.onmessage = (event) => {
    if (unloaded) return;
    const data = event.data;
    if (!data || typeof data !== 'object') return;
    if ('notification' in data) deliver(data.notification);
    else if (typeof data.id === 'number') settle(data.id, data.reply, data.error);
  };
  window.postMessage({ hxqdBridgePort: true }, '*', [channel.port2]);

  // Replies and notifications that arrive after the page has gone are dropped.
  window.addEventListener('pagehide', () => {
    unloaded = true;
    pending.clear();
    callbacks.clear();
    subscriptions.clear();
  });

  const request = (operation, args, options) =>
    new Promise((resolve, reject) => {
      if (unloaded) return reject('The page has been unloaded');
      if (typeof operation !== 'string' || operation === '') return reject('The operation name must be a non-empty string');
      const message = { id: nextRequestId++, op: operation, args: args === undefined || args === null ? {} : args };
      if (options && options.headers !== undefined) message.headers = options.headers;
      let text;
      try {
        text = JSON.stringify(message);
      } catch (error) {
        return reject('The request cannot be sent: ' + (error && error.message ? error.message : String(error)));
      }
      pending.set(message.id, { resolve, reject });
      port.postMessage({ id: message.id, message: text });
    });

  const listen = (event, target, handler) => {
    if (typeof handler !== 'function') return Promise.reject('The handler must be a function');
    const handlerId = nextHandlerId++;
    callbacks.set(handlerId, handler);
    return request('event.listen', { event, target, handler: handlerId }).then(
      (id) => {
        subscriptions.set(id, handlerId);
        return id;
      },
      (error) => {
        callbacks.delete(handlerId);
        throw error;
      },
    );
  };

  const unlisten = (event, id) => {
    const handlerId = subscriptions.get(id);
    if (handlerId !== undefined) {
      subscriptions.delete(id);
      callbacks.delete(handlerId);
    }
    return request('event.unlisten', { event, id }).then(() => undefined);
  };

  Object.defineProperty(window, '__HXQD__', {
    value: Object.freeze({
      windowLabel: labels.windowLabel,
      webviewLabel: labels.webviewLabel,
      request,
      listen,
      unlisten,
    }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
