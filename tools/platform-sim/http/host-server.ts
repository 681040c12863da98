// The request pipeline shared by every simulated host: read and record the request, apply CORS,
// apply any failure rule, answer preflights, then route.
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { ServiceRole } from '../ports';
import type { RequestRecorder } from '../state/recorder';
import type { FaultRules, FaultRule } from '../state/faults';
import { CorsPolicy } from './cors';
import type { Router } from './router';
import { BodyTooLargeError, parseBody, parseCookies, queryRecord, readBody, sendJson, sendBytes, type SimContext } from './context';

export interface HostDeps {
  role: ServiceRole;
  origin: string;
  router: Router;
  cors: CorsPolicy;
  recorder: RequestRecorder;
  faults: FaultRules;
  /** Runs before the route handler (the web host sets its visit cookie here). */
  beforeRoute?: (ctx: SimContext) => void;
}

function sleep(ms: number, req: IncomingMessage): Promise<void> {
  return new Promise((resolve) => {
    // A client that gave up (its own time-out) need not keep the timer alive.
    const onClose = () => {
      clearTimeout(timer);
      resolve();
    };
    const timer = setTimeout(() => {
      req.socket.off('close', onClose);
      resolve();
    }, ms);
    req.socket.once('close', onClose);
  });
}

function answerFault(ctx: SimContext, rule: FaultRule): void {
  const body = rule.body ?? '';
  const contentType = rule.contentType ?? (body.length > 0 ? 'application/json; charset=utf-8' : 'text/plain; charset=utf-8');
  sendBytes(ctx, rule.status ?? 200, contentType, body);
}

export function createHostHandler(deps: HostDeps): (req: IncomingMessage, res: ServerResponse) => Promise<void> {
  const { role, router, cors, recorder, faults } = deps;
  return async (req, res) => {
    const method = (req.method ?? 'GET').toUpperCase();
    const url = new URL(req.url ?? '/', deps.origin);
    let rawBody: string;
    try {
      rawBody = await readBody(req);
    } catch (e) {
      if (e instanceof BodyTooLargeError && !res.headersSent) {
        res.statusCode = 413;
        res.end();
      }
      return;
    }
    const parsed = parseBody(rawBody, req.headers['content-type']);
    const ctx: SimContext = {
      role,
      req,
      res,
      method,
      url,
      path: url.pathname,
      query: url.searchParams,
      params: {},
      cookies: parseCookies(req.headers.cookie),
      rawBody,
      body: parsed.body,
      bodyError: parsed.error,
    };
    const record = recorder.add({
      host: role,
      method,
      path: url.pathname,
      rawQuery: url.search.replace(/^\?/, ''),
      query: queryRecord(url.searchParams),
      headers: { ...req.headers },
      cookies: ctx.cookies,
      rawBody,
      body: parsed.body ?? null,
    });

    const granted = cors.apply(req, res);

    const rule = faults.take(role, method, url.pathname);
    if (rule) {
      record.fault = { status: rule.status, delayMs: rule.delayMs };
      if (rule.delayMs) await sleep(rule.delayMs, req);
      if (res.destroyed) return;
      if (rule.status !== undefined || rule.body !== undefined) {
        answerFault(ctx, rule);
        return;
      }
    }

    if (CorsPolicy.isPreflight(req)) {
      cors.answerPreflight(req, res, granted);
      return;
    }

    const match = router.match(method, url.pathname);
    if (match.kind === 'none') {
      sendJson(ctx, 404, { code: 404, message: `no such page on the ${role} host: ${url.pathname}` });
      return;
    }
    if (match.kind === 'wrong-method') {
      res.setHeader('Allow', match.allowed.join(', '));
      sendJson(ctx, 405, { code: 405, message: `${method} is not allowed on ${url.pathname}` });
      return;
    }
    ctx.params = match.params;
    try {
      deps.beforeRoute?.(ctx);
      await match.handler(ctx);
    } catch (e) {
      // Never print the request itself: it may hold a password.
      process.stderr.write(`platform-sim: ${role} ${method} ${url.pathname} failed: ${(e as Error).stack ?? e}\n`);
      sendJson(ctx, 500, { code: 500, message: 'internal simulator error' });
    }
  };
}
