import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { useEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, uninstallFakeBridge, type FakeBridgeRecorder } from '../../testing/fakeBridge';
import type { LoginForm } from '../../account/loginController';
import type { UseFormReturn } from 'react-hook-form';
import { LauncherView } from './LauncherView';
import { GAME_GIFT_URL, GAME_HOME_URL, GAME_VIP_URL, SERVICE_CHAT_URL, gameDetailUrl } from './launcherLinks';
import { LAUNCHER_LABEL } from '../../shell/windowLabels';

const mocks = vi.hoisted(() => ({
  fastLogin: vi.fn(async (_values: unknown) => {}),
  authLogin: vi.fn(async (_provider: string) => {}),
  errors: { errorAcount: undefined as string | undefined, errorPass: undefined as string | undefined },
  waiting: { waiting: false },
  controllerArgs: [] as [unknown, () => void][],
  controllerStart: vi.fn(),
  cancelLandedReport: vi.fn(),
  runLandedReport: vi.fn(),
  fetchBanners: vi.fn(),
  fetchNews: vi.fn(),
  showErrorToast: vi.fn(),
}));

vi.mock('../../account/loginController', () => ({
  useLoginController: (form: UseFormReturn<LoginForm>, onDone: () => void) => {
    mocks.controllerArgs.push([form, onDone]);
    // The controller's start (a stored session's sign-in report) runs in an effect of its own.
    useEffect(() => mocks.controllerStart(), []);
    return { fastLogin: mocks.fastLogin, authLogin: mocks.authLogin, ...mocks.errors, ...mocks.waiting };
  },
}));
vi.mock('../../platform/landedReport', () => ({ runLandedReport: mocks.runLandedReport }));
vi.mock('../../platform/contentServices', () => ({ fetchBanners: mocks.fetchBanners, fetchNews: mocks.fetchNews }));
vi.mock('../../components/ui/toast/toast', () => ({ showErrorToast: mocks.showErrorToast }));

let shell: FakeBridgeRecorder;

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

beforeEach(() => {
  window.history.replaceState(null, '', '/index.html?gameid=G1&type=%E5%BE%AE%E7%AB%AF');
  shell = installFakeBridge({ windowLabel: LAUNCHER_LABEL });
  mocks.errors.errorAcount = undefined;
  mocks.errors.errorPass = undefined;
  mocks.waiting.waiting = false;
  mocks.controllerArgs.length = 0;
  mocks.runLandedReport.mockReturnValue(mocks.cancelLandedReport);
  mocks.fetchBanners.mockResolvedValue([]);
  mocks.fetchNews.mockResolvedValue({ list: [] });
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  vi.clearAllMocks();
});

async function renderLauncher() {
  const view = render(<LauncherView />);
  await act(async () => {});
  return view;
}

const startPicture = (view: ReturnType<typeof render>) => view.container.querySelector('.right .submit')!;

describe('LauncherView', () => {
  it('starts the controller, then the landing report, banners and news for the launch gameid, once each; stops the report when it ends', async () => {
    const view = await renderLauncher();
    expect(mocks.runLandedReport).toHaveBeenCalledTimes(1);
    expect(mocks.controllerStart).toHaveBeenCalledTimes(1);
    // With a stored session the sign-in report goes out first: the controller starts before the rest.
    expect(mocks.controllerStart.mock.invocationCallOrder[0]).toBeLessThan(mocks.runLandedReport.mock.invocationCallOrder[0]);
    expect(mocks.fetchBanners.mock.calls).toEqual([['G1']]);
    expect(mocks.fetchNews.mock.calls).toEqual([['G1']]);
    expect(mocks.runLandedReport.mock.invocationCallOrder[0]).toBeLessThan(mocks.fetchBanners.mock.invocationCallOrder[0]);
    expect(mocks.fetchBanners.mock.invocationCallOrder[0]).toBeLessThan(mocks.fetchNews.mock.invocationCallOrder[0]);
    await act(async () => view.unmount());
    expect(mocks.cancelLandedReport).toHaveBeenCalledTimes(1);
  });

  it('fills the carousel and the news list from the replies, and ignores replies that come after it ended', async () => {
    const view = await renderLauncher();
    expect(view.container.querySelectorAll('.banner_slide')).toHaveLength(0);

    const banners = deferred<unknown>();
    mocks.fetchBanners.mockReturnValue(banners.promise);
    const late = render(<LauncherView />);
    await act(async () => late.unmount());
    await act(async () => banners.resolve([{ id: 1, url: 'x.png' }]));
    expect(document.querySelectorAll('.banner_slide')).toHaveLength(0);

    mocks.fetchBanners.mockResolvedValue([{ id: 1, url: 'a.png' }, { id: 2, url: 'b.png' }]);
    mocks.fetchNews.mockResolvedValue({ list: [{ id: 7, top: 0, title: '新闻', onlineTime: '2026-03-05' }] });
    view.unmount();
    const filled = await renderLauncher();
    expect([...filled.container.querySelectorAll('.banner_slide img')].map((image) => image.getAttribute('src'))).toEqual([
      'a.png',
      'b.png',
    ]);
    expect(filled.container.querySelector('.news_item')!.textContent).toBe('公告新闻03-05');
  });

  it('treats a reply that is not a list as empty', async () => {
    mocks.fetchBanners.mockResolvedValue({ not: 'a list' });
    mocks.fetchNews.mockResolvedValue(undefined);
    const view = await renderLauncher();
    expect(view.container.querySelectorAll('.banner_slide, .news_item')).toHaveLength(0);
  });

  it('with the policy box cleared, shakes it and shows "请勾选用户协议" instead of signing in', async () => {
    const view = await renderLauncher();
    fireEvent.click(view.container.querySelector('.check_policy input')!);
    fireEvent.click(startPicture(view));
    await waitFor(() => expect(mocks.showErrorToast).toHaveBeenCalledWith('请勾选用户协议'));
    expect(mocks.fastLogin).not.toHaveBeenCalled();
    expect(view.container.querySelector('.check_policy')!.classList.contains('checkbox-shaking')).toBe(true);
  });

  it('signs in with the four form values from the start picture, and keeps a failure to itself', async () => {
    mocks.fastLogin.mockRejectedValueOnce(new Error('格式错误'));
    const view = await renderLauncher();
    const [account, password] = view.container.querySelectorAll('input:not([type=checkbox])');
    fireEvent.input(account, { target: { value: 'player001' } });
    fireEvent.input(password, { target: { value: 'secret123' } });
    fireEvent.click(startPicture(view));
    await waitFor(() =>
      expect(mocks.fastLogin).toHaveBeenCalledWith({ username: 'player001', password: 'secret123', remember: false, policy: true }),
    );
    expect(mocks.showErrorToast).not.toHaveBeenCalled();
  });

  it('signs in through QQ and WeChat whatever the policy box holds', async () => {
    const view = await renderLauncher();
    fireEvent.click(view.container.querySelector('.check_policy input')!);
    fireEvent.click(view.container.querySelector('[aria-label="QQ"]')!);
    fireEvent.click(view.container.querySelector('[aria-label="微信"]')!);
    expect(mocks.authLogin.mock.calls).toEqual([['QQ'], ['WX']]);
  });

  it.each([
    [undefined, undefined, null],
    ['此账号已注册', undefined, '此账号已注册'],
    ['此账号已注册', '密码错误', '密码错误'],
    [undefined, '注册失败', '注册失败'],
  ])('error line with account text %s and password text %s shows %s', async (errorAcount, errorPass, shown) => {
    mocks.errors.errorAcount = errorAcount;
    mocks.errors.errorPass = errorPass;
    const view = await renderLauncher();
    expect(view.container.querySelector('.right .error')?.textContent ?? null).toBe(shown);
  });

  it('hands the controller its form (policy ticked, remember not) and an onDone that closes the launcher', async () => {
    await renderLauncher();
    const [form, onDone] = mocks.controllerArgs[0] as [UseFormReturn<LoginForm>, () => void];
    expect(form.getValues()).toEqual({ username: '', password: '', remember: false, policy: true });
    onDone();
    await act(async () => {});
    expect(shell.callsOf('window.close').map((call) => call.args)).toEqual([{ label: LAUNCHER_LABEL }]);
  });

  describe('by keyboard', () => {
    const NEWS = { list: [{ id: 7, top: 1, title: '新闻', onlineTime: '2026-03-05' }] };

    /** Every element the Tab key stops at, in the order it does (all are tabindex 0 or native). */
    function tabStops(root: Element): Element[] {
      return [...root.querySelectorAll('a[href], button, input, [tabindex]')].filter(
        (element) => (element as HTMLElement).tabIndex >= 0 && !(element as HTMLInputElement).disabled,
      );
    }

    /** What assistive technology is told of a control: its role and name. */
    function described(element: Element): string {
      const role = element.getAttribute('role') ?? { A: 'link', BUTTON: 'button', INPUT: (element as HTMLInputElement).type }[element.tagName];
      const name = element.getAttribute('aria-label') ?? (element as HTMLInputElement).labels?.[0]?.textContent ?? element.textContent;
      return `${role} ${name}`;
    }

    it('stops Tab at every control in reading order, each with its role and Chinese name', async () => {
      mocks.fetchBanners.mockResolvedValue([{ id: 1, url: 'a.png' }, { id: 2, url: 'b.png' }]);
      mocks.fetchNews.mockResolvedValue(NEWS);
      const view = await renderLauncher();
      expect(tabStops(view.container).map(described)).toEqual([
        'button 最小化',
        'button 关闭',
        'link 游戏官网',
        'link VIP中心',
        'link 福利礼包',
        'link 客服中心',
        'button 第1张',
        'button 第2张',
        'link 更多',
        'link 置顶 新闻 03-05',
        'text 新建账号:',
        'password 新建密码:',
        'checkbox 记住登录状态',
        'checkbox 我已阅读并同意《隐私协议》和《用户协议》',
        'link 《隐私协议》',
        'link 《用户协议》',
        'button 开始游戏',
        'button QQ',
        'button 微信',
      ]);
    });

    const opened = (url: string) => () => expect(shell.callsOf('opener.openUrl').map((call) => call.args)).toEqual([{ url }]);
    const controls: [string, () => void][] = [
      ['.tool .min', () => expect(shell.callsOf('window.minimize').map((call) => call.args)).toEqual([{ label: LAUNCHER_LABEL }])],
      ['.tool .max', () => expect(shell.callsOf('window.close').map((call) => call.args)).toEqual([{ label: LAUNCHER_LABEL }])],
      ['[aria-label="游戏官网"]', opened(GAME_HOME_URL)],
      ['[aria-label="VIP中心"]', opened(GAME_VIP_URL)],
      ['[aria-label="福利礼包"]', opened(GAME_GIFT_URL)],
      ['[aria-label="客服中心"]', opened(SERVICE_CHAT_URL)],
      ['.news .more', opened(gameDetailUrl('G1'))],
      ['.news_item', opened(gameDetailUrl('G1'))],
      ['.right .submit', () => expect(mocks.fastLogin).toHaveBeenCalledExactlyOnceWith({ username: '', password: '', remember: false, policy: true })],
      ['[aria-label="QQ"]', () => expect(mocks.authLogin.mock.calls).toEqual([['QQ']])],
      ['[aria-label="微信"]', () => expect(mocks.authLogin.mock.calls).toEqual([['WX']])],
    ];
    it.each(controls.flatMap(([selector, pressedOnce]) => [
      [selector, 'Enter', pressedOnce] as const,
      [selector, ' ', pressedOnce] as const,
    ]))('%s is pressed by the key "%s" when it has the focus', async (selector, key, pressedOnce) => {
      mocks.fetchNews.mockResolvedValue(NEWS);
      const view = await renderLauncher();
      const control = view.container.querySelector<HTMLElement>(selector)!;
      control.focus();
      expect(document.activeElement).toBe(control);
      fireEvent.keyDown(control, { key });
      await waitFor(pressedOnce);
    });

    it('Enter in either field submits nothing: the start picture is the only way', async () => {
      const view = await renderLauncher();
      for (const field of view.container.querySelectorAll('.input_group input')) {
        fireEvent.input(field, { target: { value: 'player001' } });
        fireEvent.keyDown(field, { key: 'Enter' });
        fireEvent.submit(view.container.querySelector('form')!);
      }
      await act(async () => {});
      expect(mocks.fastLogin).not.toHaveBeenCalled();
    });

    it('pressing the start picture with the policy box cleared shakes it instead of signing in', async () => {
      const view = await renderLauncher();
      const policy = view.container.querySelector<HTMLInputElement>('.check_policy input')!;
      fireEvent.click(policy);
      fireEvent.keyDown(startPicture(view), { key: ' ' });
      await waitFor(() => expect(mocks.showErrorToast).toHaveBeenCalledWith('请勾选用户协议'));
      expect(mocks.fastLogin).not.toHaveBeenCalled();
    });
  });

  it.each([
    [false, 'container'],
    [true, 'container waiting'],
  ])('while a sign-in waits (%s) the page root is %s', async (waiting, classes) => {
    mocks.waiting.waiting = waiting;
    const view = await renderLauncher();
    expect(view.container.firstElementChild!.className).toBe(classes);
  });
});
