// The stand-in outside provider (QQ / WeChat): an authorisation page that sends the pop-up on to
// the platform's redirect page with a one-use code, or with error=access_denied when refused.
import type { AccountService } from '../accounts/account-service';
import { redirect, sendHtml, type SimContext } from '../http/context';
import { Router } from '../http/router';
import { authorizePage, captchaWidgetPage, providerErrorPage } from '../pages/provider-pages';
import { isAllowedRedirect } from '../accounts/provider-redirect';
import { addTrapPages } from './trap';

export interface ProviderHostOptions {
  clientId: string;
  providers: ReadonlyMap<string, string>;
  activityOrigin: string;
}

interface AuthorizeParams {
  clientId: string;
  providerId: string;
  redirectUri: string;
  state: string;
  subject: string;
}

/** The identity the stand-in provider signs in when none is named: one player per provider. */
export function defaultSubject(providerId: string): string {
  return `${providerId}-demo-player`;
}

function readParams(get: (name: string) => string | null | undefined): AuthorizeParams {
  const providerId = get('provider_id') ?? '';
  return {
    clientId: get('client_id') ?? '',
    providerId,
    redirectUri: get('redirect_uri') ?? '',
    state: get('state') ?? '',
    subject: get('subject') || defaultSubject(providerId),
  };
}

/** With code/state appended by hand, so the platform's own encoding of the address is kept. */
function withQuery(address: string, entries: Record<string, string>): string {
  const base = address.split('#')[0];
  const extra = new URLSearchParams(entries).toString();
  return base + (base.includes('?') ? (base.endsWith('?') || base.endsWith('&') ? '' : '&') : '?') + extra;
}

export function providerRouter(service: AccountService, options: ProviderHostOptions): Router {
  const router = new Router();

  const problem = (p: AuthorizeParams): string | undefined => {
    if (p.clientId !== options.clientId) return '无效的应用（client_id）';
    if (!options.providers.has(p.providerId)) return '不支持的登录方式';
    if (!isAllowedRedirect(p.redirectUri, options.activityOrigin)) return '回调地址未登记';
    if (p.state === '') return '缺少 state 参数';
    return undefined;
  };

  router.get('/authorize', (ctx) => {
    const p = readParams((n) => ctx.query.get(n));
    const error = problem(p);
    if (error) return sendHtml(ctx, 400, providerErrorPage(error));
    sendHtml(ctx, 200, authorizePage({ ...p, providerName: options.providers.get(p.providerId)! }));
  });

  // A widget of the provider's origin that other sites' pages embed.
  router.get('/captcha', (ctx) => sendHtml(ctx, 200, captchaWidgetPage()));
  // Pages of another site that turn on the program's windows (tests only).
  addTrapPages(router);

  router.post('/authorize', (ctx: SimContext) => {
    const form = (typeof ctx.body === 'object' && ctx.body !== null ? ctx.body : {}) as Record<string, string>;
    const p = readParams((n) => form[n]);
    const error = problem(p);
    if (error) return sendHtml(ctx, 400, providerErrorPage(error));
    if (form.decision !== 'allow') {
      redirect(ctx, withQuery(p.redirectUri, { error: 'access_denied', state: p.state }));
      return;
    }
    const code = service.grantProviderCode({ providerId: p.providerId, subject: p.subject, state: p.state, redirectUri: p.redirectUri });
    redirect(ctx, withQuery(p.redirectUri, { code, state: p.state }));
  });

  return router;
}
