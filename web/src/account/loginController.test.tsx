import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, renderHook, waitFor } from '@testing-library/preact';
import type { UseFormReturn } from 'react-hook-form';
import { installFakeBridge, uninstallFakeBridge, type FakeBridgeRecorder } from '../testing/fakeBridge';

const mocks = vi.hoisted(() => ({
  signUp: vi.fn(),
  signIn: vi.fn(),
  getProviderUri: vi.fn(),
  reportLogin: vi.fn(),
  showErrorToast: vi.fn(),
  showNoticeDialog: vi.fn(),
  openPortalLogin: vi.fn(),
}));
vi.mock('./accountClient', () => ({
  createAccountClient: () => ({ deviceId: 'device-1', signUp: mocks.signUp, signIn: mocks.signIn }),
  getProviderUri: mocks.getProviderUri,
}));
vi.mock('../platform/contentServices', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../platform/contentServices')>()),
  reportLogin: mocks.reportLogin,
}));
vi.mock('../components/ui/toast/toast', () => ({ showErrorToast: mocks.showErrorToast }));
vi.mock('../components/ui/notice-dialog/noticeDialog', () => ({ showNoticeDialog: mocks.showNoticeDialog }));
vi.mock('./portalLogin', () => ({ openPortalLogin: mocks.openPortalLogin }));

import { isLoginText, LoginFailure, serviceErrorText, useLoginController, type LoginForm } from './loginController';
import { loadSession, rememberUsername, saveSession } from './sessionStore';
import { GAME_WINDOW_LABEL, LAUNCHER_LABEL } from '../shell/windowLabels';
import { windowOptionsOf } from '../shell/windows';

const LAUNCH_PATH =
  '/index.html?ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&referfrom=lcsingle_exe&account_id=Q7K&type=%E5%BE%AE%E7%AB%AF';
const WEB_HOST = __HXQD_SETTINGS__.hosts.web;
const GAME_RUN_URL =
  `${WEB_HOST}/gamerun?account_id=Q7K&ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&lcgame_act_no=rookie` +
  '&realnameType=3&referfrom=lcsingle_exe&sessionid=S-7&type=%E5%BE%AE%E7%AB%AF&userid=7';

function failure(status: number, data?: unknown) {
  return Object.assign(new Error(`Request failed with status code ${status}`), {
    code: 'ERR_BAD_REQUEST',
    response: data === undefined ? undefined : { status, data },
  });
}

let shell: FakeBridgeRecorder;
let onDone: ReturnType<typeof vi.fn<() => void>>;

// The controller only reads "remember" and sets "username"; a plain record stands in for the
// react-hook-form instance (the browser tests run it with the real one).
function fakeForm(values: LoginForm): UseFormReturn<LoginForm> {
  return {
    getValues: (name: keyof LoginForm) => values[name],
    setValue: (name: keyof LoginForm, value: never) => {
      values[name] = value;
    },
  } as unknown as UseFormReturn<LoginForm>;
}

function mountController(defaults: Partial<LoginForm> = {}) {
  const form = fakeForm({ username: '', password: '', remember: false, policy: true, ...defaults });
  return renderHook(() => ({ form, controller: useLoginController(form, onDone) }));
}

beforeEach(() => {
  localStorage.clear();
  history.replaceState(null, '', LAUNCH_PATH);
  shell = installFakeBridge({ windowLabel: LAUNCHER_LABEL });
  onDone = vi.fn<() => void>();
  for (const mock of Object.values(mocks)) mock.mockReset();
  mocks.reportLogin.mockResolvedValue(null);
  mocks.signUp.mockResolvedValue({ user_id: 7, sessionid: 'S-7' });
  mocks.signIn.mockResolvedValue({ user_id: 7, sessionid: 'S-7' });
});

afterEach(() => {
  // Unmounting runs effect clean-ups only inside act (Preact 11).
  act(() => cleanup());
  vi.restoreAllMocks();
  uninstallFakeBridge();
});

describe('isLoginText', () => {
  it.each([
    ['abcdef', true],
    ['123456', true],
    ['Abc123xyz', true],
    ['a'.repeat(20), true],
    ['abcde', false],
    ['a'.repeat(21), false],
    ['abc_def', false],
    ['abc def', false],
    ['abcdéf', false],
    ['', false],
    [undefined, false],
  ])('%j → %s', (value, valid) => {
    expect(isLoginText(value)).toBe(valid);
  });
});

describe('serviceErrorText', () => {
  it.each([
    ['the last of two details', failure(400, { error_code: 9, details: [{ message: 'one' }, { message: 'two' }] }), 'two'],
    ['empty details', failure(400, { error_code: 9, details: [] }), '注册失败'],
    ['no reply body', failure(0), '注册失败'],
    ['a last detail without message', failure(400, { details: [{ message: 'one' }, {}] }), '注册失败'],
    ['a last detail with an empty message', failure(400, { details: [{ message: '' }] }), '注册失败'],
    ['a last detail with a number as message', failure(400, { details: [{ message: 4010 }] }), '4010'],
    ['a last detail with 0 as message', failure(400, { details: [{ message: 0 }] }), '0'],
    ['not a failure at all', undefined, '注册失败'],
  ])('%s', (_label, given, text) => {
    expect(serviceErrorText(given, '注册失败')).toBe(text);
  });
});

describe('start', () => {
  it('fills in the remembered name and stays on the form without a stored session', async () => {
    rememberUsername({ username: 'player01' });
    const { result } = mountController();
    await waitFor(() => expect(result.current.form.getValues('username')).toBe('player01'));
    expect(mocks.reportLogin).not.toHaveBeenCalled();
    expect(shell.callsOf('webview.createWindow')).toEqual([]);
  });

  it('enters the game with a stored session and writes nothing back', async () => {
    saveSession({ userid: 7, sessionid: 'S-7' });
    const stored = { ...localStorage };
    mountController();
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1));
    expect(mocks.reportLogin).toHaveBeenCalledWith({ body: { account_id: 'Q7K', ad_platform: 'wb', user_id: 7 } });
    expect(shell.callsOf('webview.createWindow')).toHaveLength(1);
    expect({ ...localStorage }).toEqual(stored);
  });
});

describe('fastLogin', () => {
  it.each([
    ['abcde', 'secret1', '请输入正确格式的账号'],
    ['a'.repeat(21), 'secret1', '请输入正确格式的账号'],
    ['abc_def', 'secret1', '请输入正确格式的账号'],
    ['abc def', 'secret1', '请输入正确格式的账号'],
    ['player01', 'short', '请输入正确格式的密码'],
    ['player01', 'pass word', '请输入正确格式的密码'],
  ])('refuses %j / %j with a toast and sends nothing', async (username, password, toast) => {
    const { result } = mountController();
    await expect(result.current.controller.fastLogin({ username, password })).rejects.toEqual(new LoginFailure('格式错误'));
    expect(mocks.showErrorToast).toHaveBeenCalledExactlyOnceWith(toast);
    expect(mocks.signUp).not.toHaveBeenCalled();
    expect(mocks.signIn).not.toHaveBeenCalled();
  });

  it('creates a new account, opens the game window with the game-run address and closes the launcher', async () => {
    const { result } = mountController();
    await act(() => result.current.controller.fastLogin({ username: 'player01', password: 'abcdef' }));

    expect(mocks.signUp).toHaveBeenCalledExactlyOnceWith(
      { username: 'player01', password: 'abcdef', meta: { account_id: 'Q7K', ad_platform: 'wb' } },
      false,
    );
    expect(mocks.signIn).not.toHaveBeenCalled();
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1));
    expect(mocks.reportLogin).toHaveBeenCalledWith({ body: { account_id: 'Q7K', ad_platform: 'wb', user_id: 7 } });
    expect(shell.callsOf('webview.createWindow')).toEqual([
      {
        operation: 'webview.createWindow',
        args: {
          label: GAME_WINDOW_LABEL,
          options: { url: `/?src=${encodeURIComponent(GAME_RUN_URL)}`, ...windowOptionsOf(__HXQD_WINDOWS__.gameWindow) },
        },
      },
    ]);
    expect(localStorage.getItem('local_username')).toBeNull();
    expect(result.current.controller.errorAcount).toBe('');
    expect(result.current.controller.errorPass).toBe('');
  });

  it('signs in after "error_code" 6 and remembers the account name', async () => {
    mocks.signUp.mockRejectedValue(failure(400, { error_code: 6, details: [{ message: 'exists' }] }));
    const { result } = mountController();
    await act(() => result.current.controller.fastLogin({ username: 'player01', password: 'secret1' }));

    expect(mocks.signIn).toHaveBeenCalledExactlyOnceWith({ username: 'player01', password: 'secret1' }, false);
    expect(JSON.parse(localStorage.getItem('local_username')!).data).toBe('player01');
    expect(mocks.showErrorToast).not.toHaveBeenCalled();
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1));
  });

  const twoDetails = { error_code: 9, details: [{ message: '第一条' }, { message: '第二条' }] };
  it.each([
    // step, failure, errorAcount, errorPass, toast, risk dialog, fails with
    ['sign-up', failure(400, { error_code: 4002 }), '账号异常', '', null, true, '账号异常'],
    ['sign-up', failure(400, { error_code: 4010 }), '', '密码格式错误', null, false, '密码格式错误'],
    ['sign-up', failure(400, { error_code: '4010' }), '', '密码格式错误', null, false, '密码格式错误'],
    ['sign-up', failure(400, twoDetails), '', '第二条', '第二条', false, '第二条'],
    ['sign-up', failure(500, { error_code: 9 }), '', '注册失败', '注册失败', false, '注册失败'],
    ['sign-up', Object.assign(new Error('Network Error'), { code: 'ERR_NETWORK' }), '', '注册失败', '注册失败', false, '注册失败'],
    ['sign-in', failure(400, { error_code: 4002 }), '账号异常', '', null, true, '登录失败'],
    ['sign-in', failure(400, { error_code: 4022 }), '此账号已注册', '密码错误', null, false, '密码错误'],
    ['sign-in', failure(400, twoDetails), '', '第二条', '第二条', false, '第二条'],
    ['sign-in', failure(400, { error_code: 4010 }), '', '登录失败', '登录失败', false, '登录失败'],
    ['sign-in', Object.assign(new Error('timeout of 30000ms exceeded'), { code: 'ECONNABORTED' }), '', '登录失败', '登录失败', false, '登录失败'],
  ])('%s failure %#', async (step, given, errorAcount, errorPass, toast, riskDialog, reason) => {
    if (step === 'sign-up') mocks.signUp.mockRejectedValue(given);
    else {
      mocks.signUp.mockRejectedValue(failure(400, { error_code: 6 }));
      mocks.signIn.mockRejectedValue(given);
    }
    const { result } = mountController();
    let rejection: unknown;
    await act(() => result.current.controller.fastLogin({ username: 'player01', password: 'secret1' }).catch((e) => { rejection = e; }));

    expect(rejection).toEqual(new LoginFailure(reason));
    expect(result.current.controller.errorAcount).toBe(errorAcount);
    expect(result.current.controller.errorPass).toBe(errorPass);
    if (toast === null) expect(mocks.showErrorToast).not.toHaveBeenCalled();
    else expect(mocks.showErrorToast).toHaveBeenCalledExactlyOnceWith(toast);
    expect(mocks.showNoticeDialog).toHaveBeenCalledTimes(riskDialog ? 1 : 0);
    expect(mocks.signIn).toHaveBeenCalledTimes(step === 'sign-in' ? 1 : 0);
    expect(mocks.reportLogin).not.toHaveBeenCalled();
    expect(localStorage.getItem('local_username')).toBeNull();
  });

  it('the risk dialog sends the player to the portal with the plain game-run address', async () => {
    mocks.signUp.mockRejectedValue(failure(400, { error_code: 4002 }));
    const { result } = mountController();
    await act(() => result.current.controller.fastLogin({ username: 'player01', password: 'secret1' }).catch(() => {}));

    const [[dialog]] = mocks.showNoticeDialog.mock.calls;
    expect(dialog).toMatchObject({
      title: '提示',
      content: '您的账号存在风险,我们需要对您的账号进行身份验证',
      okText: '去验证',
    });
    dialog.onOk();
    expect(mocks.openPortalLogin).toHaveBeenCalledExactlyOnceWith(
      `${WEB_HOST}/gamerun?account_id=Q7K&ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&referfrom=lcsingle_exe&type=%E5%BE%AE%E7%AB%AF`,
    );
  });

  it.each([
    [false, null, null],
    [true, `{"data":7,"expire":`, `{"data":"S-7","expire":`],
  ])('with remember %s writes the session records: %s', async (remember, userid, sessionid) => {
    const { result } = mountController({ remember });
    await act(() => result.current.controller.fastLogin({ username: 'player01', password: 'secret1' }));
    const stored = [localStorage.getItem('local_userid'), localStorage.getItem('local_sessionid')];
    if (userid === null) expect(stored).toEqual([null, null]);
    else {
      expect(stored[0]).toMatch(new RegExp(`^${userid}\\d+}$`));
      expect(stored[1]).toMatch(new RegExp(`^${sessionid}\\d+}$`));
    }
  });

  it('a second submit while the first is waiting joins it instead of starting another run', async () => {
    let finishSignUp!: (reply: unknown) => void;
    mocks.signUp.mockReturnValue(new Promise((resolve) => { finishSignUp = resolve; }));
    const { result } = mountController();
    const first = result.current.controller.fastLogin({ username: 'player01', password: 'secret1' });
    const second = result.current.controller.fastLogin({ username: 'player02', password: 'secret2' });
    expect(second).toBe(first);
    finishSignUp({ user_id: 7, sessionid: 'S-7' });
    await act(() => first);
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1));
    expect(mocks.signUp).toHaveBeenCalledTimes(1);
    expect(shell.callsOf('webview.createWindow')).toHaveLength(1);

    // Once the run is over, a new submit runs again.
    mocks.signUp.mockResolvedValue({ user_id: 8, sessionid: 'S-8' });
    await act(() => result.current.controller.fastLogin({ username: 'player01', password: 'secret1' }));
    expect(mocks.signUp).toHaveBeenCalledTimes(2);
  });

  it('a failing sign-in report leaves the launcher and opens no window, after fastLogin completed', async () => {
    mocks.reportLogin.mockRejectedValue(failure(500));
    const { result } = mountController();
    await act(() => result.current.controller.fastLogin({ username: 'player01', password: 'secret1' }));
    await waitFor(() => expect(mocks.reportLogin).toHaveBeenCalled());
    await act(async () => {});
    expect(shell.callsOf('window.list')).toEqual([]);
    expect(onDone).not.toHaveBeenCalled();
  });

  it('a refused game window does not close the launcher', async () => {
    shell.respond('webview.createWindow', () => { throw 'Command webview.createWindow not allowed by ACL'; });
    const { result } = mountController();
    await act(() => result.current.controller.fastLogin({ username: 'player01', password: 'secret1' }));
    await waitFor(() => expect(shell.callsOf('webview.createWindow')).toHaveLength(1));
    await act(async () => {});
    expect(onDone).not.toHaveBeenCalled();
  });

  it('a session reply without "sessionid" goes no further', async () => {
    mocks.signUp.mockResolvedValue({ user_id: 7 });
    const { result } = mountController({ remember: true });
    await act(() => result.current.controller.fastLogin({ username: 'player01', password: 'secret1' }));
    await act(async () => {});
    expect(mocks.reportLogin).not.toHaveBeenCalled();
    expect(localStorage.getItem('local_userid')).toBeNull();
  });

  // A sign-in that ends without both ids must not leave another account's stored session behind,
  // to be entered at the next start.
  it.each([
    ['sign-up', 'no "sessionid"', { user_id: 8 }],
    ['sign-up', 'no "user_id"', { sessionid: 'S-8' }],
    ['sign-up', 'an empty "sessionid"', { user_id: 8, sessionid: '' }],
    ['sign-up', 'a null "user_id"', { user_id: null, sessionid: 'S-8' }],
    ['sign-in', 'no "sessionid"', { user_id: 8 }],
  ])('with remember ticked, a %s reply with %s leaves no stored session', async (step, _label, reply) => {
    saveSession({ userid: 7, sessionid: 'S-7' });
    if (step === 'sign-in') {
      mocks.signUp.mockRejectedValue(failure(400, { error_code: 6 }));
      mocks.signIn.mockResolvedValue(reply);
    } else mocks.signUp.mockResolvedValue(reply);
    const { result } = mountController({ remember: true });
    // The stored session enters the game at start; the sign-in that follows replaces it.
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1));
    await act(() => result.current.controller.fastLogin({ username: 'player02', password: 'secret2' }));
    await act(async () => {});
    expect(loadSession()).toBeUndefined();
    expect(mocks.reportLogin).toHaveBeenCalledTimes(1);
  });
});

describe('authLogin', () => {
  it.each([
    ['QQ', 'qq-wanle'],
    ['WX', 'wechat-wanle'],
    ['qq-wanle', 'qq-wanle'],
  ])('takes the provider by name or id: %s', async (provider, providerId) => {
    mocks.getProviderUri.mockResolvedValue({ uri: 'https://provider.example/authorize' });
    vi.spyOn(window, 'open').mockReturnValue(null);
    const { result } = mountController();
    await act(() => result.current.controller.authLogin(provider));
    expect(mocks.getProviderUri.mock.calls[0][0].query.provider_id).toBe(providerId);
  });

  it('opens no pop-up when the provider address cannot be had', async () => {
    mocks.getProviderUri.mockRejectedValue(new Error('Network Error'));
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const { result } = mountController();
    await act(() => expect(result.current.controller.authLogin('QQ')).rejects.toThrow('Network Error'));
    expect(open).not.toHaveBeenCalled();
  });

  it('opens the provider page in a centred pop-up named "auth_window"', async () => {
    mocks.getProviderUri.mockResolvedValue({ uri: 'https://provider.example/authorize?x=1' });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(900);
    vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(701);
    const { result } = mountController();
    await act(() => result.current.controller.authLogin(__HXQD_SETTINGS__.providers.QQ));

    const activity = __HXQD_SETTINGS__.hosts.activity;
    expect(mocks.getProviderUri).toHaveBeenCalledWith({
      query: {
        client_id: __HXQD_SETTINGS__.clientId,
        provider_id: 'qq-wanle',
        redirect_uri: `${activity}/pc/buypage?account_id=Q7K&ad_platform=wb&type=lbaseauth`,
        state: 'c11a87a672aa48b2e4784df1b8505774', // MD5 of "qq-wanle"
      },
    });
    expect(open).toHaveBeenCalledExactlyOnceWith(
      'https://provider.example/authorize?x=1',
      'auth_window',
      'width=720,height=500,top=100.5,left=90',
    );
  });

  it('enters the game when the provider result arrives', async () => {
    const { result } = mountController({ remember: true });
    await act(async () => {
      window.dispatchEvent(
        new MessageEvent('message', {
          data: { action: 'xauth_result', payload: { user_id: 7, sessionid: 'S-7' } },
          origin: new URL(__HXQD_SETTINGS__.hosts.activity).origin,
        }),
      );
    });
    await waitFor(() => expect(onDone).toHaveBeenCalledTimes(1));
    expect(JSON.parse(localStorage.getItem('local_sessionid')!).data).toBe('S-7');
    expect(result.current.controller.errorPass).toBeUndefined();
  });
});

describe('waiting', () => {
  function deferred<T>() {
    let resolve!: (value: T) => void;
    let reject!: (reason: unknown) => void;
    const promise = new Promise<T>((done, fail) => ((resolve = done), (reject = fail)));
    return { promise, resolve, reject };
  }

  const SESSION = { user_id: 7, sessionid: 'S-7' };
  // Each row: what the sign-in waits for, how it is started, and how the wait ends.
  it.each([
    ['a sign-up that succeeds', mocks.signUp, 'fast', (d: ReturnType<typeof deferred>) => d.resolve(SESSION)],
    ['a sign-up that fails', mocks.signUp, 'fast', (d: ReturnType<typeof deferred>) => d.reject(failure(500))],
    ['a sign-in report', mocks.reportLogin, 'fast', (d: ReturnType<typeof deferred>) => d.resolve(null)],
    ['a failed sign-in report', mocks.reportLogin, 'fast', (d: ReturnType<typeof deferred>) => d.reject(failure(500))],
    ['the provider address', mocks.getProviderUri, 'provider', (d: ReturnType<typeof deferred>) => d.resolve({ uri: 'https://provider.example/a' })],
    ['a provider address that fails', mocks.getProviderUri, 'provider', (d: ReturnType<typeof deferred>) => d.reject(failure(500))],
  ] as const)('is set while %s is awaited, and cleared after', async (_label, awaited, how, settle) => {
    const answer = deferred<unknown>();
    awaited.mockReturnValue(answer.promise);
    vi.spyOn(window, 'open').mockReturnValue(null);
    const { result } = mountController();
    await act(async () => {});
    expect(result.current.controller.waiting).toBe(false);

    let started: Promise<void> = Promise.resolve();
    act(() => {
      const { controller } = result.current;
      started = how === 'fast' ? controller.fastLogin({ username: 'player01', password: 'secret1' }) : controller.authLogin('QQ');
      started.catch(() => {});
    });
    await waitFor(() => expect(awaited).toHaveBeenCalled());
    expect(result.current.controller.waiting).toBe(true);

    await act(async () => {
      settle(answer);
      await started.catch(() => {});
    });
    await waitFor(() => expect(result.current.controller.waiting).toBe(false));
  });

  it('is set while a remembered session enters the game at start', async () => {
    saveSession({ userid: 7, sessionid: 'S-7' });
    const report = deferred<unknown>();
    mocks.reportLogin.mockReturnValue(report.promise);
    const { result } = mountController();
    await waitFor(() => expect(mocks.reportLogin).toHaveBeenCalled());
    expect(result.current.controller.waiting).toBe(true);
    await act(async () => report.resolve(null));
    await waitFor(() => expect(result.current.controller.waiting).toBe(false));
    expect(onDone).toHaveBeenCalledOnce();
  });
});
