// One received request, read completely, and the ways of answering it.
import type { IncomingMessage, ServerResponse } from 'node:http';
import { parse as parseCookieHeader, serialize as serializeCookie } from 'cookie';
import type { ServiceRole } from '../ports';

/** Bodies above this size are refused; nothing the program sends comes near it. */
export const MAX_BODY_BYTES = 1024 * 1024;

export interface SimContext {
  role: ServiceRole;
  req: IncomingMessage;
  res: ServerResponse;
  method: string;
  url: URL;
  path: string;
  query: URLSearchParams;
  params: Record<string, string>;
  cookies: Record<string, string>;
  rawBody: string;
  /** JSON or form body as parsed; undefined when there is none or it could not be parsed. */
  body: unknown;
  /** Set when a body was sent but could not be parsed. */
  bodyError?: string;
}

export class BodyTooLargeError extends Error {}

export function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on('data', (chunk: Buffer) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(new BodyTooLargeError(`request body larger than ${MAX_BODY_BYTES} bytes`));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

export function parseCookies(header: string | undefined): Record<string, string> {
  if (!header) return {};
  const parsed = parseCookieHeader(header);
  const result: Record<string, string> = {};
  for (const [k, v] of Object.entries(parsed)) if (v !== undefined) result[k] = v;
  return result;
}

export function parseBody(rawBody: string, contentType: string | undefined): { body: unknown; error?: string } {
  if (rawBody.length === 0) return { body: undefined };
  const type = (contentType ?? '').split(';')[0].trim().toLowerCase();
  if (type === 'application/x-www-form-urlencoded') {
    return { body: Object.fromEntries(new URLSearchParams(rawBody)) };
  }
  try {
    return { body: JSON.parse(rawBody) };
  } catch (e) {
    return { body: undefined, error: `body is not valid JSON: ${(e as Error).message}` };
  }
}

/** Query entries as a record; a repeated key becomes a list of its values, in order. */
export function queryRecord(query: URLSearchParams): Record<string, string | string[]> {
  const record: Record<string, string | string[]> = {};
  for (const [key, value] of query) {
    const existing = record[key];
    if (existing === undefined) record[key] = value;
    else if (Array.isArray(existing)) existing.push(value);
    else record[key] = [existing, value];
  }
  return record;
}

function finish(res: ServerResponse, status: number, contentType: string, payload: string | Buffer, method: string): void {
  if (res.writableEnded || res.destroyed) return;
  res.statusCode = status;
  res.setHeader('Content-Type', contentType);
  res.setHeader('Content-Length', Buffer.byteLength(payload));
  res.setHeader('Cache-Control', res.getHeader('Cache-Control') ?? 'no-store');
  res.end(method === 'HEAD' ? undefined : payload);
}

export function sendJson(ctx: SimContext, status: number, value: unknown): void {
  finish(ctx.res, status, 'application/json; charset=utf-8', JSON.stringify(value), ctx.method);
}

export function sendHtml(ctx: SimContext, status: number, html: string): void {
  finish(ctx.res, status, 'text/html; charset=utf-8', html, ctx.method);
}

export function sendBytes(ctx: SimContext, status: number, contentType: string, bytes: Buffer | string): void {
  finish(ctx.res, status, contentType, bytes, ctx.method);
}

export function redirect(ctx: SimContext, location: string): void {
  if (ctx.res.writableEnded || ctx.res.destroyed) return;
  ctx.res.statusCode = 302;
  ctx.res.setHeader('Location', location);
  ctx.res.setHeader('Cache-Control', 'no-store');
  ctx.res.end();
}

/** Session-style cookie: plain http on loopback, so no Secure; Lax keeps it off cross-site posts. */
export function setCookie(ctx: SimContext, name: string, value: string): void {
  const cookie = serializeCookie(name, value, { path: '/', httpOnly: true, sameSite: 'lax' });
  const existing = ctx.res.getHeader('Set-Cookie');
  const list = existing === undefined ? [] : Array.isArray(existing) ? existing : [String(existing)];
  ctx.res.setHeader('Set-Cookie', [...list, cookie]);
}
