// The launcher's sign-in logic. One form both creates an account and signs in: the controller
// validates the input, tries to create the account, signs in only when the service says the
// account exists, maps the service's failures to the texts the launcher shows, keeps (and, when
// asked to, stores) the session, and finally enters the game: the sign-in report, the game window,
// then the launcher's own close.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { UseFormReturn } from 'react-hook-form';
import { settings } from '../config/settings';
import { WINDOW_KINDS } from '../config/windowKinds';
import { loginReportBody, reportLogin } from '../platform/contentServices';
import { failureText } from '../platform/platformClient';
import { buildGameRunUrl, gameConfig, getAttributionParams, mergeUrlQuery } from '../platform/launchParams';
import { openOrFocusWindow, windowOptionsOf, type WindowOptions } from '../shell/windows';
import { GAME_WINDOW_LABEL } from '../shell/windowLabels';
import { showErrorToast } from '../components/ui/toast/toast';
import { showNoticeDialog } from '../components/ui/notice-dialog/noticeDialog';
import { createAccountClient, type SessionReply } from './accountClient';
import { providerIdOf, useProviderSignIn, type AuthProviderId, type AuthProviderName } from './providerSignIn';
import { openPortalLogin } from './portalLogin';
import { clearSession, loadSession, loadUsername, rememberUsername, saveSession, type StoredValue } from './sessionStore';

export interface LoginForm {
  username: string;
  password: string;
  remember: boolean;
  policy: boolean;
}

/** The reason a sign-in operation failed with; the launcher shows its toast and error line instead. */
export class LoginFailure extends Error {
  override name = 'LoginFailure';
}

const SIGN_UP_FAILED = '注册失败';
const SIGN_IN_FAILED = '登录失败';
const FORMAT_ERROR = '格式错误';
const ACCOUNT_EXISTS = 6;
const ACCOUNT_AT_RISK = 4002;
const BAD_PASSWORD_FORMAT = 4010;
const WRONG_PASSWORD = 4022;

const LOGIN_TEXT = /^[A-Za-z0-9]{6,20}$/;

/** Account names and passwords alike: 6 to 20 ASCII letters or digits. */
export function isLoginText(value: unknown): boolean {
  return LOGIN_TEXT.test(typeof value === 'string' ? value : '');
}

/** The account service's failure body, when the failure carries one. */
function replyBody(failure: unknown): Record<string, unknown> | undefined {
  const data = (failure as { response?: { data?: unknown } } | null | undefined)?.response?.data;
  return typeof data === 'object' && data !== null ? (data as Record<string, unknown>) : undefined;
}

function errorCode(failure: unknown): number | undefined {
  const code = replyBody(failure)?.error_code;
  return typeof code === 'number' || typeof code === 'string' ? Number(code) : undefined;
}

/** The last "details" message of the service's failure body, else `fallback`. */
export function serviceErrorText(failure: unknown, fallback: string): string {
  const details = replyBody(failure)?.details;
  if (!Array.isArray(details) || details.length === 0) return fallback;
  return failureText((details[details.length - 1] as { message?: unknown } | null)?.message, fallback);
}

function isBlank(value: StoredValue | undefined | null): boolean {
  return value === undefined || value === null || value === '';
}

const GAME_WINDOW_OPTIONS: Omit<WindowOptions, 'url'> = windowOptionsOf(WINDOW_KINDS.gameWindow);

const AUTH_POPUP_NAME = 'auth_window';
const AUTH_POPUP_WIDTH = 720;
const AUTH_POPUP_HEIGHT = 500;

export interface LoginController {
  fastLogin: (values: Pick<LoginForm, 'username' | 'password'>) => Promise<void>;
  authLogin: (provider: AuthProviderName | AuthProviderId) => Promise<void>;
  errorAcount: string | undefined;
  errorPass: string | undefined;
  /** Whether a sign-in is waiting for the platform (the launcher shows the progress pointer). */
  waiting: boolean;
}

export function useLoginController(form: UseFormReturn<LoginForm>, onDone: () => void): LoginController {
  const [errorAcount, setErrorAcount] = useState<string>();
  const [errorPass, setErrorPass] = useState<string>();
  // Sign-ins under way: account sign-ins until the game window they lead to is open or has failed
  // to open, provider sign-ins until the account service has given the provider's address and
  // again once the provider's result is in, a remembered session from the start.
  const [waits, setWaits] = useState(0);
  const track = useCallback(<T,>(work: Promise<T>): Promise<T> => {
    setWaits((count) => count + 1);
    const done = () => setWaits((count) => count - 1);
    work.then(done, done);
    return work;
  }, []);
  // One client per launcher view: its device id is fixed when the view is first shown.
  const [client] = useState(createAccountClient);
  const latest = useRef({ form, onDone });
  latest.current = { form, onDone };
  const current = useRef<{ userid?: StoredValue; sessionid?: StoredValue }>({});
  // The sign-in in progress (until the game window it leads to is open or has failed to open), so
  // that a second submit joins it instead of starting another run.
  const pendingLogin = useRef<Promise<void> | undefined>(undefined);

  const enterGame = useCallback(async (): Promise<void> => {
    const { userid, sessionid } = current.current;
    if (isBlank(userid) || isBlank(sessionid)) return;
    await reportLogin({ body: loginReportBody(userid) });
    const gameRunUrl = buildGameRunUrl({
      userid: String(userid),
      sessionid: String(sessionid),
      realnameType: '3',
      lcgame_act_no: gameConfig.lcgame_act_no,
    });
    await openOrFocusWindow(GAME_WINDOW_LABEL, {
      url: mergeUrlQuery('/', { query: { src: gameRunUrl } }),
      ...GAME_WINDOW_OPTIONS,
    });
    latest.current.onDone();
  }, []);

  // Entering the game is started, not awaited: its failures (a failed report shows the platform
  // client's toast) leave the launcher as it is and never reach the sign-in's caller.
  const startEnterGame = useCallback((): Promise<void> => enterGame().catch(() => {}), [enterGame]);

  const acceptSession = useCallback((userid: StoredValue | undefined, sessionid: StoredValue | undefined) => {
    current.current = { userid, sessionid };
    if (!latest.current.form.getValues('remember')) return;
    // A reply without both ids stores no session, and must not leave an earlier one (perhaps of
    // another account) to be entered at the next start.
    if (isBlank(userid) || isBlank(sessionid)) clearSession();
    else saveSession({ userid: userid as StoredValue, sessionid: sessionid as StoredValue });
  }, []);

  const { getAuthUrl } = useProviderSignIn({
    onSuccess: (reply: SessionReply | undefined) => {
      acceptSession(reply?.user_id, reply?.sessionid);
      void track(startEnterGame());
    },
  });

  useEffect(() => {
    const username = loadUsername();
    const stored = loadSession();
    if (stored !== undefined) {
      current.current = { userid: stored.userid, sessionid: stored.sessionid };
      void track(startEnterGame());
    }
    latest.current.form.setValue('username', username === undefined ? '' : String(username));
  }, [startEnterGame, track]);

  const showRiskDialog = useCallback(() => {
    showNoticeDialog({
      title: '提示',
      content: '您的账号存在风险,我们需要对您的账号进行身份验证',
      okText: '去验证',
      onOk: () => openPortalLogin(buildGameRunUrl()),
    });
  }, []);

  const runFastLogin = useCallback(
    async ({ username, password }: Pick<LoginForm, 'username' | 'password'>): Promise<{ entering: Promise<void> }> => {
      setErrorAcount('');
      setErrorPass('');
      if (!isLoginText(username)) {
        showErrorToast('请输入正确格式的账号');
        throw new LoginFailure(FORMAT_ERROR);
      }
      if (!isLoginText(password)) {
        showErrorToast('请输入正确格式的密码');
        throw new LoginFailure(FORMAT_ERROR);
      }

      let reply: SessionReply;
      try {
        reply = await client.signUp({ username, password, meta: getAttributionParams() }, false);
      } catch (failure) {
        if (errorCode(failure) !== ACCOUNT_EXISTS) throw new LoginFailure(signUpFailureText(failure));
        try {
          reply = await client.signIn({ username, password }, false);
        } catch (signInFailure) {
          throw new LoginFailure(signInFailureText(signInFailure));
        }
        acceptSession(reply.user_id, reply.sessionid);
        rememberUsername({ username });
        return { entering: startEnterGame() };
      }
      acceptSession(reply.user_id, reply.sessionid);
      return { entering: startEnterGame() };

      function signUpFailureText(failure: unknown): string {
        switch (errorCode(failure)) {
          case ACCOUNT_AT_RISK:
            setErrorAcount('账号异常');
            showRiskDialog();
            return '账号异常';
          case BAD_PASSWORD_FORMAT:
            setErrorPass('密码格式错误');
            return '密码格式错误';
          default:
            return showServiceError(failure, SIGN_UP_FAILED);
        }
      }

      function signInFailureText(failure: unknown): string {
        switch (errorCode(failure)) {
          case ACCOUNT_AT_RISK:
            setErrorAcount('账号异常');
            showRiskDialog();
            return SIGN_IN_FAILED;
          case WRONG_PASSWORD:
            setErrorAcount('此账号已注册');
            setErrorPass('密码错误');
            return '密码错误';
          default:
            return showServiceError(failure, SIGN_IN_FAILED);
        }
      }

      function showServiceError(failure: unknown, fallback: string): string {
        const text = serviceErrorText(failure, fallback);
        setErrorPass(text);
        showErrorToast(text);
        return text;
      }
    },
    [client, acceptSession, startEnterGame, showRiskDialog],
  );

  const fastLogin = useCallback(
    (values: Pick<LoginForm, 'username' | 'password'>): Promise<void> => {
      if (pendingLogin.current) return pendingLogin.current;
      const run = runFastLogin(values);
      const result = run.then(() => undefined);
      pendingLogin.current = result;
      const release = () => {
        if (pendingLogin.current === result) pendingLogin.current = undefined;
      };
      void track(run.then(({ entering }) => entering, () => undefined)).then(release);
      return result;
    },
    [runFastLogin, track],
  );

  const authLogin = useCallback(
    async (provider: AuthProviderName | AuthProviderId): Promise<void> => {
      const redirect = mergeUrlQuery(`${settings.hosts.activity}/pc/buypage?type=lbaseauth`, {
        query: getAttributionParams(),
      });
      const url = await track(getAuthUrl(providerIdOf(provider), redirect));
      const top = (window.innerHeight - AUTH_POPUP_HEIGHT) / 2;
      const left = (window.innerWidth - AUTH_POPUP_WIDTH) / 2;
      // The pop-up keeps its opener: the redirect page posts the result back to this page.
      window.open(url, AUTH_POPUP_NAME, `width=${AUTH_POPUP_WIDTH},height=${AUTH_POPUP_HEIGHT},top=${top},left=${left}`);
    },
    [getAuthUrl, track],
  );

  return { fastLogin, authLogin, errorAcount, errorPass, waiting: waits > 0 };
}
