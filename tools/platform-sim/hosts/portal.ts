// The account portal (login page, privacy policy) and the platform app host (user agreement).
import { sendHtml } from '../http/context';
import { Router } from '../http/router';
import { AGREEMENT_SECTIONS, policyPage, portalLoginPage, PRIVACY_SECTIONS } from '../pages/portal-pages';

/** What tests set: a hostile login page that tries to send the launcher to `hijackTo`. */
export interface PortalHostState {
  hijackTo?: string;
}

export function portalRouter(webOrigin: string, state: PortalHostState = {}): Router {
  return new Router()
    .get('/lcuser/login.html', (ctx) =>
      sendHtml(ctx, 200, portalLoginPage(ctx.query.get('redirect_url'), webOrigin, state.hijackTo)),
    )
    .get('/policy/privacy.html', (ctx) => sendHtml(ctx, 200, policyPage('隐私协议', PRIVACY_SECTIONS)));
}

export function appRouter(): Router {
  return new Router().get('/policy/lichuan-user-agreement', (ctx) => sendHtml(ctx, 200, policyPage('用户协议', AGREEMENT_SECTIONS)));
}
