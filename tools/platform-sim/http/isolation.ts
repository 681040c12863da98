// Cross-origin isolation: what a page needs to get SharedArrayBuffer (threaded WebAssembly), and
// what its own files need so that such a page may load them.
import type { ServerResponse } from 'node:http';

/** Only pages of the same origin may load the response, isolated or not. */
export function setSameOriginResource(res: ServerResponse): void {
  res.setHeader('Cross-Origin-Resource-Policy', 'same-origin');
}

/** Serves a page, or a file of it, cross-origin isolated: no opener from elsewhere, no resource that did not opt in. */
export function setCrossOriginIsolation(res: ServerResponse): void {
  res.setHeader('Cross-Origin-Opener-Policy', 'same-origin');
  res.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
  setSameOriginResource(res);
}
