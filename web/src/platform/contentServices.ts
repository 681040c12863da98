// The platform's content services (banners and news for the launcher) and the advertising
// service's reports (landing and sign-in), all through the platform client.
import { settings } from '../config/settings';
import { getAttributionParams, getLaunchParams, isNonEmpty, type QueryValue } from './launchParams';
import { platformClient, type RequestOptions, type RequestSettings } from './platformClient';

export interface BannerItem {
  id: string | number;
  url: string;
}

export interface NewsItem {
  id: string | number;
  title: string;
  top?: boolean;
  /** "YYYY-MM-DD[ HH:mm[:ss]]" in local time, or milliseconds since 1970. */
  onlineTime: string | number;
}

export interface NewsPage {
  list?: NewsItem[];
  total?: number;
}

function withParam(options: RequestOptions, name: string, value: unknown): RequestOptions {
  return { ...options, params: { ...options.params, [name]: value } };
}

/** The game's banner pictures. Without a game id (or with an empty one) it fails at once, sending nothing. */
export function fetchBanners(gameid: QueryValue, options: RequestOptions = {}): Promise<BannerItem[] | undefined> {
  return platformClient.get('/api/davuzor/v1/game/:gameid/material', withParam(options, 'gameid', gameid)) as Promise<
    BannerItem[] | undefined
  >;
}

/** The game's latest twenty news entries. Without a game id (or with an empty one) it fails at once, sending nothing. */
export function fetchNews(gameid: QueryValue, options: RequestOptions = {}): Promise<NewsPage | undefined> {
  return platformClient.get('/api/davuzor/v1/game/:gameid/detail', {
    ...withParam(options, 'gameid', gameid),
    query: { type: 0, page: 1, pageSize: 20, ...options.query },
  }) as Promise<NewsPage | undefined>;
}

function toAdService(extra: RequestSettings = {}): RequestSettings {
  return { baseURL: settings.hosts.ad, ...extra };
}

/**
 * The landing report's body for the current page address: the attribution set (a key without a
 * value as null), then game_id (game_id, else gameid; left out when neither has a value, an empty
 * text included), land_url and page_type.
 */
export function landingReportBody(): Record<string, unknown> {
  const params = getLaunchParams();
  const body: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(getAttributionParams())) body[key] = value ?? null;
  const gameId = [params.game_id, params.gameid].find(isNonEmpty);
  if (gameId !== undefined) body.game_id = gameId;
  body.land_url = window.location.href;
  if (params.type !== undefined) body.page_type = params.type;
  return body;
}

/** The sign-in report's body: the attribution set, then the signed-in user's id. */
export function loginReportBody(userId: unknown): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(getAttributionParams())) body[key] = value ?? null;
  body.user_id = userId;
  return body;
}

/** Tells the advertising service that the launcher was reached; resolves to query entries. */
export function reportLanded(options: RequestOptions, extra?: RequestSettings): Promise<unknown> {
  return platformClient.post('/api/ad/landed', options, toAdService(extra));
}

/** Tells the advertising service about a completed sign-in (`body`: see loginReportBody). */
export function reportLogin(options: RequestOptions, extra?: RequestSettings): Promise<unknown> {
  return platformClient.post('/api/login/report', options, toAdService(extra));
}
