// The stand-in provider's authorisation page and the activity host's redirect page.
import { html, jsonForScript, page } from './layout';

export interface AuthorizeRequest {
  clientId: string;
  providerId: string;
  providerName: string;
  redirectUri: string;
  state: string;
  subject: string;
}

/** Asks the player to grant the platform access; both buttons post the decision back here. */
export function authorizePage(r: AuthorizeRequest): string {
  const hidden = (name: string, value: string) => html`<input type="hidden" name="${name}" value="${value}">`;
  return page(
    `${r.providerName}登录授权`,
    html`<main>
  <h1 id="provider-name">${r.providerName}</h1>
  <div class="card">
    <p>砾川游戏 申请使用你的${r.providerName}账号信息（昵称、头像）登录。</p>
    <form method="post" action="/authorize">
      ${hidden('client_id', r.clientId)}${hidden('provider_id', r.providerId)}${hidden('redirect_uri', r.redirectUri)}${hidden('state', r.state)}${hidden('subject', r.subject)}
      <button class="primary" type="submit" name="decision" value="allow" id="allow">授权登录</button>
      <button class="secondary" type="submit" name="decision" value="deny" id="deny">拒绝</button>
    </form>
  </div>
  <p class="muted">模拟的${r.providerName}授权页（本地）</p>
</main>`,
  );
}

/**
 * A widget other sites embed in a frame (a captcha): tells the page holding it that it loaded,
 * so that a test can see it did.
 */
export function captchaWidgetPage(): string {
  return page(
    '安全验证',
    html`<main><p id="captcha">请完成安全验证（模拟）</p></main>
<script>parent.postMessage(${jsonForScript({ widget: 'captcha', loaded: true })}, '*');</script>`,
  );
}

export function providerErrorPage(message: string): string {
  return page('授权失败', html`<main><h1>授权失败</h1><div class="card"><p id="error">${message}</p></div></main>`);
}

/**
 * The redirect page after a completed provider sign-in: hands the session to the launcher that
 * opened the pop-up, trying each origin the launcher may have (postMessage drops the others),
 * then closes itself.
 */
export function xauthResultPage(payload: unknown, openerOrigins: readonly string[]): string {
  return page(
    '登录成功',
    html`<main>
  <h1>登录成功</h1>
  <div class="card"><p id="status">正在返回游戏…</p></div>
</main>
<script>
(function () {
  var message = { action: 'xauth_result', payload: ${jsonForScript(payload)} };
  var origins = ${jsonForScript(openerOrigins)};
  if (!window.opener) {
    document.getElementById('status').textContent = '请从游戏启动器发起登录。';
    return;
  }
  origins.forEach(function (origin) {
    try { window.opener.postMessage(message, origin); } catch (e) { /* origin not accepted */ }
  });
  setTimeout(function () { window.close(); }, 200);
})();
</script>`,
  );
}

/** The redirect page when the sign-in did not complete: no message, and the pop-up closes. */
export function xauthFailedPage(message: string, closeSoon: boolean): string {
  return page(
    '登录未完成',
    html`<main>
  <h1>登录未完成</h1>
  <div class="card"><p id="error">${message}</p></div>
</main>
${closeSoon ? html`<script>setTimeout(function () { window.close(); }, 1500);</script>` : ''}`,
  );
}
