// Client of the platform's account service: captcha tokens, account creation, sign-in with name
// and password, turning an access token into a platform session, and provider addresses. Every
// request goes through the platform client with the account host as its base address.
import { md5 } from 'js-md5';
import { settings } from '../config/settings';
import { platformClient, type RequestOptions, type RequestSettings } from '../platform/platformClient';
import { recordOf, textMember } from '../platform/replyShapes';
import { sessionReplyOf, type SessionReply } from './sessionReply';

export type { SessionReply };

/** The account service's failure body, carried as `response.data` of the request failure. */
export interface AccountError {
  error_code: number;
  details?: { message?: string }[];
}

interface CaptchaReply {
  captcha_token?: string;
}

interface TokenReply {
  access_token?: string;
}

interface ProviderUriReply {
  uri?: string;
}

export type SignUpValues = { username: string; password: string; meta?: unknown };
export type SignInValues = { username: string; password: string };

export interface AccountClient {
  readonly deviceId: string;
  signUp(values: SignUpValues, showError?: boolean): Promise<SessionReply>;
  signIn(values: SignInValues, showError?: boolean): Promise<SessionReply>;
}

const SIGN_UP_ACTION = 'POST:/v1/auth/signup';
const SIGN_IN_ACTION = 'POST:/v1/auth/signin:shield_event=lcuser-login3-web-fastreg';

// Credentials follow the service's rules per request: the captcha and the session registration
// carry the account host's cookies, the password requests and the provider address do not.
function send<T>(
  method: 'get' | 'post',
  path: string,
  withCredentials: boolean,
  options: RequestOptions,
  extra: RequestSettings = {},
): Promise<T> {
  return platformClient[method](path, options, {
    baseURL: settings.hosts.account,
    withCredentials,
    ...extra,
  }) as Promise<T>;
}

export function initCaptcha(options: RequestOptions, extra?: RequestSettings): Promise<CaptchaReply> {
  return send('post', '/v1/shield/captcha/init', true, options, extra);
}

export function requestSignUp(options: RequestOptions, extra?: RequestSettings): Promise<TokenReply> {
  return send('post', '/v1/auth/signup', false, options, extra);
}

export function requestSignIn(options: RequestOptions, extra?: RequestSettings): Promise<TokenReply> {
  return send('post', '/v1/auth/signin', false, options, extra);
}

export function registerSession(options: RequestOptions, extra?: RequestSettings): Promise<SessionReply> {
  return send('get', '/session/v1/register', true, options, extra);
}

export function getProviderUri(options: RequestOptions, extra?: RequestSettings): Promise<ProviderUriReply> {
  return send('get', '/v1/auth/provider/uri', false, options, extra);
}

/** The "deviceid" cookie of the front end's origin when set, else the MD5 of the current time. */
export function readDeviceId(): string {
  return readCookie('deviceid') || md5(String(Date.now()));
}

/** Creates the client of one launcher view; its device id is fixed for the client's lifetime. */
export function createAccountClient(): AccountClient {
  const deviceId = readDeviceId();
  const clientId = settings.clientId;

  // Replies of another shape than the service's read as empty: no header, no token.
  function captchaHeader(reply: CaptchaReply): Record<string, string> {
    const token = textMember(recordOf(reply), 'captcha_token');
    return token === undefined ? {} : { 'x-captcha-token': token };
  }

  async function register(reply: TokenReply, showError: boolean): Promise<SessionReply> {
    const token = textMember(recordOf(reply), 'access_token');
    return sessionReplyOf(await registerSession({ query: { token, appid: settings.appId } }, { showError }));
  }

  async function signUp({ username, password, meta }: SignUpValues, showError = true): Promise<SessionReply> {
    const captcha = await initCaptcha(
      { body: { device_id: deviceId, client_id: clientId, action: SIGN_UP_ACTION } },
      { showError },
    );
    const body: Record<string, unknown> = { username, password, client_id: clientId, device_id: deviceId };
    if (meta !== undefined) body.meta = meta;
    const token = await requestSignUp({ body }, { showError, headers: captchaHeader(captcha) });
    return register(token, showError);
  }

  async function signIn({ username, password }: SignInValues, showError = true): Promise<SessionReply> {
    const captcha = await initCaptcha(
      {
        body: { device_id: deviceId, client_id: clientId, action: SIGN_IN_ACTION, meta: { username } },
      },
      { showError },
    );
    const token = await requestSignIn(
      { body: { username, password, client_id: clientId, device_id: deviceId } },
      { showError, headers: captchaHeader(captcha) },
    );
    return register(token, showError);
  }

  return { deviceId, signUp, signIn };
}

function readCookie(name: string): string {
  for (const pair of document.cookie.split(';')) {
    const separator = pair.indexOf('=');
    if (separator < 0 || pair.slice(0, separator).trim() !== name) continue;
    const raw = pair.slice(separator + 1).trim();
    try {
      return decodeURIComponent(raw);
    } catch {
      return raw;
    }
  }
  return '';
}
