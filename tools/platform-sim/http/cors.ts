// Cross-origin access with credentials, granted to the front end's origin(s) only. Any other
// origin gets no CORS headers at all, so the browser keeps the reply from the page.
import type { IncomingMessage, ServerResponse } from 'node:http';

export const FRONT_END_ORIGIN = 'hxqd://localhost';
export const ALLOWED_METHODS = 'GET, POST, PUT, DELETE';
export const ALLOWED_HEADERS = 'content-type, x-captcha-token';

export class CorsPolicy {
  private readonly origins: Set<string>;

  constructor(extraOrigins: readonly string[]) {
    this.origins = new Set([FRONT_END_ORIGIN, ...extraOrigins]);
  }

  get allowedOrigins(): string[] {
    return [...this.origins];
  }

  isAllowed(origin: string | undefined): origin is string {
    return origin !== undefined && this.origins.has(origin);
  }

  /** Adds the headers every reply carries; returns whether the origin was granted. */
  apply(req: IncomingMessage, res: ServerResponse): boolean {
    res.setHeader('Vary', 'Origin');
    const origin = req.headers.origin;
    if (!this.isAllowed(origin)) return false;
    res.setHeader('Access-Control-Allow-Origin', origin);
    res.setHeader('Access-Control-Allow-Credentials', 'true');
    return true;
  }

  static isPreflight(req: IncomingMessage): boolean {
    return req.method === 'OPTIONS' && req.headers['access-control-request-method'] !== undefined;
  }

  /** Answers a preflight; CORS headers only when `apply` granted the origin. */
  answerPreflight(req: IncomingMessage, res: ServerResponse, granted: boolean): void {
    if (granted) {
      res.setHeader('Access-Control-Allow-Methods', ALLOWED_METHODS);
      res.setHeader('Access-Control-Allow-Headers', ALLOWED_HEADERS);
      res.setHeader('Access-Control-Max-Age', '600');
      if (req.headers['access-control-request-private-network'] === 'true') {
        res.setHeader('Access-Control-Allow-Private-Network', 'true');
      }
    }
    res.statusCode = 204;
    res.end();
  }
}
