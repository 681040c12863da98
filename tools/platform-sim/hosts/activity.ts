// The platform's activity host: the redirect page that completes a provider sign-in.
import type { AccountService } from '../accounts/account-service';
import { PROVIDER_REDIRECT_PATH } from '../accounts/provider-redirect';
import { sendHtml } from '../http/context';
import { Router } from '../http/router';
import { xauthFailedPage, xauthResultPage } from '../pages/provider-pages';

export function activityRouter(service: AccountService, openerOrigins: () => readonly string[]): Router {
  const router = new Router();
  router.get(PROVIDER_REDIRECT_PATH, (ctx) => {
    const q = ctx.query;
    if (q.get('type') !== 'lbaseauth') return sendHtml(ctx, 400, xauthFailedPage('不支持的页面类型', false));
    if (q.get('error')) return sendHtml(ctx, 200, xauthFailedPage('已取消授权', true));
    const session = service.exchangeProviderCode(q.get('code') ?? '', q.get('state') ?? '');
    if (!session) return sendHtml(ctx, 400, xauthFailedPage('授权已失效，请重新登录', false));
    sendHtml(ctx, 200, xauthResultPage(session, openerOrigins()));
  });
  return router;
}
