// The front end's one HTTP client for the platform's services. Requests go out through the
// webview's own network stack (axios over XMLHttpRequest), carry the platform marker, and their
// replies pass the platform's envelope rules; failures show the shared error toast.
import axios, { type AxiosRequestConfig, type AxiosResponse, type RawAxiosResponseHeaders } from 'axios';
import { showErrorToast } from '../components/ui/toast/toast';
import { settings } from '../config/settings';

export interface RequestOptions {
  /** Values for the ":name" parameters of the path template; each must be non-empty text. */
  params?: Record<string, unknown>;
  /** Sent as JSON. */
  body?: unknown;
  query?: Record<string, unknown>;
  /** Further query entries, applied after `query`. */
  filters?: Record<string, unknown>;
  /** Whether a failure shows the error toast; default true. */
  showError?: boolean;
  /** Page number, sent as `page`. */
  current?: number;
  pageSize?: number;
}

/** Per-request settings applied last, over everything the verb derived. */
export interface RequestSettings extends AxiosRequestConfig {
  showError?: boolean;
}

/** The reply as a failure carries it: status, headers and the parsed body. */
export interface FailedReply {
  status: number;
  statusText?: string;
  headers: RawAxiosResponseHeaders | Record<string, unknown>;
  data: unknown;
  config?: RequestSettings;
}

/**
 * What a failed call fails with. Transport failures are axios errors (no reply, time-out, or a
 * status outside 200-299, then with `response`); envelope failures through `code` carry `code`,
 * `data` and `response`; through `result` or `ret` they copy the reply's members.
 */
export interface RequestFailure {
  message?: string;
  code?: string | number;
  status?: number;
  headers?: unknown;
  data?: unknown;
  response?: FailedReply;
  config?: RequestSettings;
}

/** The members of a reply body that the reply rules look at. */
export interface ResponseEnvelope {
  /** 0 success; above 0 and not 200 failure. */
  code?: unknown;
  /** Anything but 0 is a failure. */
  result?: unknown;
  /** 200 success, anything else failure. */
  ret?: unknown;
  /** Failure text for `code` and `result`. */
  message?: unknown;
  /** Failure text for `ret`. */
  msg?: unknown;
  data?: unknown;
}

type Verb = (path: string, options?: RequestOptions, extra?: RequestSettings) => Promise<unknown>;

export interface PlatformClient {
  get: Verb;
  post: Verb;
  put: Verb;
  delete: Verb;
}

export const PLATFORM_MARKER = 'davuzor';
export const REQUEST_TIMEOUT_MS = 30000;
export const FALLBACK_ERROR_TEXT = '网络请求错误';

/** The axios instance behind `platformClient` (tests swap its adapter). */
export const platformAxios = axios.create({
  baseURL: settings.hosts.web,
  timeout: REQUEST_TIMEOUT_MS,
  withCredentials: true,
  paramsSerializer: { serialize: serializeQuery },
});

// Keys and values as URI components, except that a space is "+" and ":$,[]" stay as they are.
function encodeQueryPart(text: string): string {
  return encodeURIComponent(text)
    .replace(/%20/g, '+')
    .replace(/%3A/gi, ':')
    .replace(/%24/g, '$')
    .replace(/%2C/gi, ',')
    .replace(/%5B/gi, '[')
    .replace(/%5D/gi, ']');
}

function queryText(value: unknown): string {
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

/** Writes entries in record order; entries without a value (absent or null) are skipped. */
export function serializeQuery(query: Record<string, unknown>): string {
  const pairs: string[] = [];
  for (const [key, value] of Object.entries(query)) {
    for (const item of Array.isArray(value) ? value : [value]) {
      if (item === undefined || item === null) continue;
      pairs.push(`${encodeQueryPart(key)}=${encodeQueryPart(queryText(item))}`);
    }
  }
  return pairs.join('&');
}

function templateFailure(message: string): RequestFailure {
  return Object.assign(new Error(message), { code: 'ERR_PATH_PARAMETER' });
}

/**
 * Fills ":name" parameters of a path template (a port number is not a parameter). An empty text
 * counts as no value: it would leave an empty path segment and so address another resource.
 */
function fillTemplate(template: string, params: Record<string, unknown> = {}): string {
  return template.replace(/:([A-Za-z_][A-Za-z0-9_]*)/g, (_match, name: string) => {
    const value = params[name];
    if (typeof value !== 'string' || value === '') throw templateFailure(`Path parameter "${name}" needs a text value`);
    return encodeURIComponent(value);
  });
}

function buildQuery(options: RequestOptions): Record<string, unknown> {
  const query: Record<string, unknown> = { platform: PLATFORM_MARKER };
  Object.assign(query, options.query, options.filters);
  if (options.pageSize) query.pageSize = options.pageSize;
  if (options.current) query.page = options.current;
  return query;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * A failure's message as the text shown for it: a message that is not text (a number code, say)
 * is still shown, as text; only a missing or empty one gives way to `fallback`.
 */
export function failureText(message: unknown, fallback: string = FALLBACK_ERROR_TEXT): string {
  if (message === undefined || message === null || message === '') return fallback;
  return typeof message === 'object' ? JSON.stringify(message) : String(message);
}

/** Applies the platform's reply rules, in their order; throws the envelope failure. */
function settle(reply: AxiosResponse): unknown {
  const body = reply.data;
  const envelope: ResponseEnvelope = isRecord(body) ? body : {};
  const { code, result, ret } = envelope;
  if (typeof code === 'number' && code > 0 && code !== 200) {
    const failure: RequestFailure = {
      message: envelope.message as string | undefined,
      code,
      data: body,
      response: { status: reply.status, statusText: reply.statusText, headers: reply.headers, data: body, config: reply.config },
      config: reply.config,
    };
    throw failure;
  }
  if (typeof result === 'number' && result !== 0) {
    throw { ...reply, message: envelope.message } as RequestFailure;
  }
  if (typeof ret === 'number' && ret !== 200) {
    throw { ...reply, message: envelope.msg } as RequestFailure;
  }
  if (code === 0 || ret === 200) {
    const data = envelope.data;
    if (isRecord(data) && 'pagination' in data) {
      return { ...data, total: isRecord(data.pagination) ? data.pagination.total : undefined };
    }
    return data;
  }
  return body;
}

async function send(
  method: 'get' | 'post' | 'put' | 'delete',
  template: string,
  options: RequestOptions = {},
  extra: RequestSettings = {},
): Promise<unknown> {
  const showError = extra.showError ?? options.showError ?? true;
  const config: RequestSettings = {
    method,
    url: fillTemplate(template, options.params),
    params: buildQuery(options),
    ...(options.body !== undefined ? { data: options.body } : {}),
    ...extra,
    showError,
  };
  try {
    return settle(await platformAxios.request(config));
  } catch (failure) {
    if (showError) showErrorToast(failureText((failure as RequestFailure | undefined)?.message));
    throw failure;
  }
}

export const platformClient: PlatformClient = {
  get: (path: string, options?: RequestOptions, extra?: RequestSettings) => send('get', path, options, extra),
  post: (path: string, options?: RequestOptions, extra?: RequestSettings) => send('post', path, options, extra),
  put: (path: string, options?: RequestOptions, extra?: RequestSettings) => send('put', path, options, extra),
  delete: (path: string, options?: RequestOptions, extra?: RequestSettings) => send('delete', path, options, extra),
};
