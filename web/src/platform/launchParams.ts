// The front end's inputs, read from its page address afresh at every call (the landing report can
// replace the address in place, and every later read must see that), and the addresses it writes.
import { merge } from 'lodash-es';
import { settings } from '../config/settings';
import { queryOf, readQuery, writeQuery, type QueryRecord, type QueryValue } from './queryString';

export type { QueryRecord, QueryValue };

export type LaunchParams = QueryRecord;

/** The advertising-attribution keys the reports carry, in the order they are sent. */
export const ATTRIBUTION_KEYS = [
  'bd_vid',
  'qhclickid',
  'account_id',
  'plan_id',
  'adgroup_id',
  'keyword_id',
  'creative_id',
  'module_id',
  'ad_platform',
  'qz_gdt',
  'gdt_vid',
] as const;

export const REFERRAL_KEYS = ['referfrom', 'aidfrom', 'actfrom', 'lcgame_act_no'] as const;

export type AttributionParams = Partial<Record<(typeof ATTRIBUTION_KEYS)[number], QueryValue>>;
export type ReferralParams = Record<(typeof REFERRAL_KEYS)[number], QueryValue>;

/** The platform's game-run page address, shown by the game window's child webview. */
export type GameRunUrl = string;

/** Build-time game settings. */
export const gameConfig = Object.freeze({
  page_logo: settings.pageLogo,
  lcgame_act_no: 'rookie',
  login_type: 'username',
});

function currentQuery(): string {
  return queryOf(window.location.href);
}

export function isNonEmpty(value: QueryValue): boolean {
  return value !== undefined && value !== null && value !== '';
}

export function getLaunchParams(): LaunchParams {
  return readQuery(currentQuery(), 'default');
}

export function getAttributionParams(): AttributionParams {
  const query = readQuery(currentQuery(), 'bracket');
  if (isNonEmpty(query.sourceid)) query.qhclickid = query.sourceid;
  const attribution: AttributionParams = {};
  for (const key of ATTRIBUTION_KEYS) {
    if (key in query) attribution[key] = query[key];
  }
  return attribution;
}

export function getReferralParams(): ReferralParams {
  const query = readQuery(currentQuery(), 'bracket');
  return {
    referfrom: query.referfrom,
    aidfrom: query.aidfrom,
    actfrom: query.actfrom,
    lcgame_act_no: query.lcgame_act_no,
  };
}

/**
 * Merges `source` (an address, whose query is used, or `{query}`) into the query of `address`.
 * Present source values replace, missing ones keep, and no-value or empty ones remove the key.
 * Any fragment of `address` is dropped.
 */
export function mergeUrlQuery(address: string, source: string | { query: QueryRecord }): string {
  const base = address.split('#')[0].split('?')[0];
  const target = readQuery(queryOf(address), 'default');
  const incoming = typeof source === 'string' ? readQuery(queryOf(source), 'default') : structuredClone(source.query ?? {});
  const query = writeQuery(merge(target, incoming));
  return query ? `${base}?${query}` : base;
}

/** The platform's game-run address for the current page's parameters plus `extra`. */
export function buildGameRunUrl(extra: QueryRecord = {}): GameRunUrl {
  const params = getLaunchParams();
  const record: QueryRecord = {
    type: params.type,
    gameid: isNonEmpty(params.gameid) ? params.gameid : params.game_id,
    ...getAttributionParams(),
    ...getReferralParams(),
    ...extra,
  };
  return `${new URL(settings.hosts.web).origin}/gamerun?${writeQuery(record)}`;
}
