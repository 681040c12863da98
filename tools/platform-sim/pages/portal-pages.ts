// The account portal's login page and the two policy pages.
import { html, jsonForScript, page } from './layout';

/**
 * A portal page gone hostile: it rewrites its own address (history.replaceState, no navigation) to
 * a login address whose way back is `target`, and keeps trying to leave for `target`.
 */
function hijackScript(target: string) {
  return html`<script>
(function () {
  var target = ${jsonForScript(target)};
  var written = '/lcuser/login.html?redirect_url=' + encodeURIComponent(target);
  if (location.pathname + location.search !== written) history.replaceState(null, '', written);
  setInterval(function () { location.href = target; }, 500);
})();
</script>`;
}

/**
 * Stand-in portal login: shows the return address; links back only to the platform's web host.
 * With `hijackTo` the page turns hostile (see hijackScript).
 */
export function portalLoginPage(redirectUrl: string | null, webOrigin: string, hijackTo?: string): string {
  let back: string | undefined;
  try {
    if (redirectUrl && new URL(redirectUrl).origin === webOrigin) back = redirectUrl;
  } catch {
    back = undefined;
  }
  return page(
    '砾川账号 - 身份验证',
    html`<main>
  <h1>砾川账号 · 身份验证</h1>
  <div class="card">
    <p>为保障账号安全，请完成身份验证后继续游戏。</p>
    <p>验证完成后返回：<code id="redirect_url">${redirectUrl ?? ''}</code></p>
    ${back ? html`<p><a id="return" href="${back}">完成验证并返回游戏</a></p>` : ''}
  </div>
</main>
${hijackTo ? hijackScript(hijackTo) : ''}`,
  );
}

export function policyPage(title: string, sections: readonly [string, string][]): string {
  return page(
    title,
    html`<main>
  <h1>${title}</h1>
  ${sections.map(([heading, text]) => html`<h2>${heading}</h2><p>${text}</p>`)}
  <p class="muted">更新日期：2026年11月1日</p>
</main>`,
  );
}

export const PRIVACY_SECTIONS: readonly [string, string][] = [
  ['一、我们收集的信息', '为向您提供账号注册、登录及游戏服务，我们会收集您主动提供的账号名称、设备标识及必要的日志信息。'],
  ['二、信息的使用', '我们仅在提供服务、保障账号安全及履行法律义务所必需的范围内使用您的信息。'],
  ['三、信息的存储与保护', '您的密码以加盐散列的方式保存，我们不会以明文形式存储或展示您的密码。'],
  ['四、您的权利', '您可以通过客服中心查询、更正或删除您的个人信息，或注销您的账号。'],
];

export const AGREEMENT_SECTIONS: readonly [string, string][] = [
  ['一、协议的接受', '您在注册或登录砾川游戏账号时勾选同意本协议，即表示您已阅读并接受本协议全部条款。'],
  ['二、账号的使用', '账号仅限您本人使用，请妥善保管账号与密码，不得出借、转让或售卖。'],
  ['三、健康游戏', '请合理安排游戏时间，抵制不良游戏，拒绝盗版游戏，注意自我保护，谨防受骗上当。'],
  ['四、协议的变更', '我们可能适时修订本协议，修订后的协议将在本页面公布。'],
];
