// The account service host: captcha, sign-up, sign-in, session registration, provider address.
import { randomBytes } from 'node:crypto';
import { AccountErrors, sendAccountError } from '../accounts/account-errors';
import type { AccountService } from '../accounts/account-service';
import { isAllowedRedirect } from '../accounts/provider-redirect';
import { sendJson, setCookie, type SimContext } from '../http/context';
import { Router } from '../http/router';

export const SHIELD_COOKIE = 'lc_shield_sid';
export const SIGNUP_ROUTE = 'POST:/v1/auth/signup';
export const SIGNIN_ROUTE = 'POST:/v1/auth/signin';

export interface AccountHostOptions {
  clientId: string;
  appId: string;
  /** Provider ids the service knows (settings "providers"), with a display name each. */
  providers: ReadonlyMap<string, string>;
  providerOrigin: string;
  /** Origin of the activity host, the only place provider sign-ins may return to. */
  activityOrigin: string;
}

type Body = Record<string, unknown>;

/** The JSON object body with the named string members, or an error reply (and undefined). */
function requireStrings(ctx: SimContext, names: readonly string[]): Body | undefined {
  const body = ctx.body;
  if (typeof body !== 'object' || body === null || Array.isArray(body)) {
    sendAccountError(ctx, AccountErrors.badRequest, ctx.bodyError ? '请求体不是有效的 JSON' : '请求体必须是 JSON 对象');
    return undefined;
  }
  for (const name of names) {
    const value = (body as Body)[name];
    if (typeof value !== 'string' || value.length === 0) {
      sendAccountError(ctx, AccountErrors.badRequest, `缺少参数 ${name}`);
      return undefined;
    }
  }
  return body as Body;
}

export function accountRouter(service: AccountService, options: AccountHostOptions): Router {
  const router = new Router();

  const checkClient = (ctx: SimContext, clientId: unknown): boolean => {
    if (clientId === options.clientId) return true;
    sendAccountError(ctx, AccountErrors.badClient);
    return false;
  };

  router.post('/v1/shield/captcha/init', (ctx) => {
    const body = requireStrings(ctx, ['device_id', 'client_id', 'action']);
    if (!body || !checkClient(ctx, body.client_id)) return;
    if (body.meta !== undefined && (typeof body.meta !== 'object' || body.meta === null || Array.isArray(body.meta))) {
      sendAccountError(ctx, AccountErrors.badRequest, 'meta 必须是对象');
      return;
    }
    const issued = service.issueCaptcha(body.action as string);
    if (!issued.ok) {
      sendAccountError(ctx, issued.error, 'action 格式错误');
      return;
    }
    if (!ctx.cookies[SHIELD_COOKIE]) setCookie(ctx, SHIELD_COOKIE, randomBytes(16).toString('hex'));
    sendJson(ctx, 200, { captcha_token: issued.value });
  });

  router.post('/v1/auth/signup', async (ctx) => {
    const captcha = service.consumeCaptcha(ctx.req.headers['x-captcha-token'] as string | undefined, SIGNUP_ROUTE);
    if (!captcha.ok) return sendAccountError(ctx, captcha.error);
    const body = requireStrings(ctx, ['username', 'password', 'client_id', 'device_id']);
    if (!body || !checkClient(ctx, body.client_id)) return;
    const result = await service.signUp(body.username as string, body.password as string);
    if (!result.ok) return sendAccountError(ctx, result.error);
    sendJson(ctx, 200, { access_token: result.value });
  });

  router.post('/v1/auth/signin', async (ctx) => {
    const captcha = service.consumeCaptcha(ctx.req.headers['x-captcha-token'] as string | undefined, SIGNIN_ROUTE);
    if (!captcha.ok) return sendAccountError(ctx, captcha.error);
    const body = requireStrings(ctx, ['username', 'password', 'client_id', 'device_id']);
    if (!body || !checkClient(ctx, body.client_id)) return;
    const result = await service.signIn(body.username as string, body.password as string);
    if (!result.ok) return sendAccountError(ctx, result.error);
    sendJson(ctx, 200, { access_token: result.value });
  });

  router.get('/session/v1/register', (ctx) => {
    if (ctx.query.get('appid') !== options.appId) return sendAccountError(ctx, AccountErrors.badAppId);
    const session = service.registerSession(ctx.query.get('token') ?? '');
    if (!session.ok) return sendAccountError(ctx, session.error);
    sendJson(ctx, 200, session.value);
  });

  router.get('/v1/auth/provider/uri', (ctx) => {
    const q = ctx.query;
    if (!checkClient(ctx, q.get('client_id'))) return;
    const providerId = q.get('provider_id') ?? '';
    if (!options.providers.has(providerId)) return sendAccountError(ctx, AccountErrors.unknownProvider);
    const redirectUri = q.get('redirect_uri') ?? '';
    if (!isAllowedRedirect(redirectUri, options.activityOrigin)) return sendAccountError(ctx, AccountErrors.badRedirect);
    const state = q.get('state') ?? '';
    if (state === '') return sendAccountError(ctx, AccountErrors.badRequest, '缺少参数 state');
    const uri = new URL('/authorize', options.providerOrigin);
    uri.search = new URLSearchParams({ client_id: options.clientId, provider_id: providerId, redirect_uri: redirectUri, state }).toString();
    sendJson(ctx, 200, { uri: uri.toString() });
  });

  return router;
}
