// A check a test hands the stand-in game page through the control port: the page runs it as soon
// as it loads and posts what it found to REPORT_PATH, where the test reads it from the request
// log. For game pages no driver can reach (a page in a web process of its own that WebDriver does
// not drive), and for checks that must run before anything else touches the page.
import { html, jsonForScript, Markup } from './layout';

/** Where the game page posts its check's outcome: {value} or {error}. */
export const REPORT_PATH = '/gamerun/report';

/**
 * The page's script for a check: `check` is the body of an async function (it may `await` and
 * `return` a JSON value).
 */
export function gameReport(check: string): Markup {
  const script = `
(function () {
  function post(outcome) {
    return fetch(${jsonForScript(REPORT_PATH).value}, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(outcome) });
  }
  var check = new Function('return (async function () {' + ${jsonForScript(check).value} + '\\n})();');
  Promise.resolve().then(check).then(
    function (value) { return post({ value: value === undefined ? null : value }); },
    function (error) { return post({ error: String(error) }); });
})();
`;
  return html`<script>${new Markup(script)}</script>`;
}
