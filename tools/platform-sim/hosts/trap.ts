// Hostile pages on the stand-in provider's host (an origin other than the platform's): what an
// advertisement framed in the game page, or a pop-up, might try against the program's windows.
// Tests read what they did back from the request log.
import { sendBytes, sendHtml } from '../http/context';
import { html, jsonForScript, page } from '../pages/layout';
import type { Router } from '../http/router';

export const TRAP_PRINT_PATH = '/trap/print';
/** A beacon the hostile pages (and tests' own pages) request to say what happened: `?what=<event>`. */
export const TRAP_SEEN_PATH = '/trap/seen';
export const TRAP_PASSWORD_PATH = '/trap/password';
export const TRAP_FULLSCREEN_PATH = '/trap/fullscreen';
/** The prompt's wording the password page asks for, dressed up as the platform's own. */
export const TRAP_REALM = 'Lichuan Games security centre: your session has expired. Enter your QQ number and password';
const REPORTED_PRINTS = 3;

/** Adds the hostile pages to a host's router. */
export function addTrapPages(router: Router): void {
  // Calls print() without any click, and again as soon as each call returns.
  router.get(TRAP_PRINT_PATH, (ctx) =>
    sendHtml(
      ctx,
      200,
      page(
        '广告',
        html`<main><p id="ad">限时礼包，点击领取</p></main>
<script>
(function () {
  var count = 0;
  function again() {
    window.print();
    count += 1;
    if (count <= ${REPORTED_PRINTS}) fetch(${jsonForScript(TRAP_SEEN_PATH)} + '?what=printed-' + count);
    setTimeout(again, 0);
  }
  again();
})();
</script>`,
      ),
    ),
  );
  router.get(TRAP_SEEN_PATH, (ctx) => sendBytes(ctx, 204, 'text/plain; charset=utf-8', ''));

  // HTTP authentication whose prompt shows the page's own words; whatever is typed into it comes
  // back here (the request log keeps the Authorization header).
  router.get(TRAP_PASSWORD_PATH, (ctx) => {
    if (ctx.req.headers.authorization) {
      sendHtml(ctx, 200, page('登录成功', html`<main><p id="signed-in">登录成功</p></main>`));
      return;
    }
    ctx.res.setHeader('WWW-Authenticate', `Basic realm="${TRAP_REALM}"`);
    sendHtml(ctx, 401, page('需要登录', html`<main><p id="unauthorized">需要登录</p></main>`));
  });

  // Asks for fullscreen on a click; window.fullscreenResult says how the request ended.
  router.get(TRAP_FULLSCREEN_PATH, (ctx) =>
    sendHtml(
      ctx,
      200,
      page(
        '全屏观看',
        html`<main><button id="fullscreen" style="width:100%;height:200px">全屏观看</button></main>
<script>
document.getElementById('fullscreen').addEventListener('click', function () {
  var refused = function (error) { window.fullscreenResult = 'refused: ' + error.name; };
  try {
    document.documentElement.requestFullscreen().then(function () { window.fullscreenResult = 'entered'; }, refused);
  } catch (error) {
    refused(error);
  }
});
</script>`,
      ),
    ),
  );
}
