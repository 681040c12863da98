// The advertising service: landing report and sign-in report.
import { checkPlatformMarker, EnvelopeCodes, sendEnvelope, sendEnvelopeFailure } from '../http/envelope';
import type { SimContext } from '../http/context';
import { Router } from '../http/router';

export interface AdHostState {
  /** What the landing report answers as its data; set through the control port. */
  landedReply: unknown;
}

function jsonObjectBody(ctx: SimContext): Record<string, unknown> | undefined {
  const body = ctx.body;
  if (typeof body !== 'object' || body === null || Array.isArray(body)) {
    sendEnvelopeFailure(ctx, EnvelopeCodes.badParameters, ctx.bodyError ? '请求体不是有效的 JSON' : '请求体必须是 JSON 对象');
    return undefined;
  }
  return body as Record<string, unknown>;
}

export function adRouter(state: AdHostState): Router {
  const router = new Router();
  router.post('/api/ad/landed', (ctx) => {
    if (!checkPlatformMarker(ctx) || !jsonObjectBody(ctx)) return;
    sendEnvelope(ctx, state.landedReply);
  });
  router.post('/api/login/report', (ctx) => {
    if (!checkPlatformMarker(ctx)) return;
    const body = jsonObjectBody(ctx);
    if (!body) return;
    if (body.user_id === undefined || body.user_id === null || body.user_id === '') {
      sendEnvelopeFailure(ctx, EnvelopeCodes.badParameters, '缺少 user_id');
      return;
    }
    sendEnvelope(ctx, null);
  });
  return router;
}
