// The landing report the launcher sends when it starts: retried with growing waits until it
// succeeds (six attempts at most), then its reply is merged into the page's own address in place,
// so that later reads of the launch parameters carry what the advertising service returned.
import { mergeUrlQuery, type QueryRecord } from './launchParams';
import { landingReportBody, reportLanded } from './contentServices';

export const MAX_LANDING_ATTEMPTS = 6;
const MAX_WAIT_MS = 30000;

/** Wait after the n-th consecutive failure: 2000, 4000, 8000, 16000, then 30000 ms. */
export function landingRetryWait(failures: number): number {
  return Math.min(1000 * 2 ** failures, MAX_WAIT_MS);
}

/**
 * The reply's flat entries as query entries: texts (numbers and truth values as their text), and
 * null, which removes the key. Nested records and lists are not address material and are left out.
 */
function replyQuery(reply: unknown): QueryRecord {
  const query: QueryRecord = {};
  if (typeof reply !== 'object' || reply === null || Array.isArray(reply)) return query;
  for (const [key, value] of Object.entries(reply)) {
    if (typeof value === 'string' || value === null) query[key] = value;
    else if (typeof value === 'number' || typeof value === 'boolean') query[key] = String(value);
  }
  return query;
}

/** Starts the landing report; the returned function stops it (no further attempt, reply ignored). */
export function runLandedReport(): () => void {
  let cancelled = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let failures = 0;

  const attempt = () => {
    timer = undefined;
    // Built afresh each time: the page address is the source of every member.
    reportLanded({ body: landingReportBody() }).then(
      (reply) => {
        if (cancelled) return;
        const address = mergeUrlQuery(window.location.href, { query: replyQuery(reply) });
        window.history.replaceState(window.history.state, '', address);
      },
      () => {
        if (cancelled) return;
        failures += 1;
        if (failures < MAX_LANDING_ATTEMPTS) timer = setTimeout(attempt, landingRetryWait(failures));
      },
    );
  };

  attempt();
  return () => {
    cancelled = true;
    if (timer !== undefined) clearTimeout(timer);
  };
}
