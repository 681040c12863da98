import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, renderHook } from '@testing-library/preact';

const { getProviderUri, showErrorToast } = vi.hoisted(() => ({ getProviderUri: vi.fn(), showErrorToast: vi.fn() }));
vi.mock('./accountClient', () => ({ getProviderUri }));
vi.mock('../components/ui/toast/toast', () => ({ showErrorToast }));

import { AuthProvider, useProviderSignIn } from './providerSignIn';

const ACTIVITY_ORIGIN = new URL(__HXQD_SETTINGS__.hosts.activity).origin;
const OWN_ORIGIN = window.location.origin;
const SESSION = { user_id: 7, sessionid: 'S-7' };

function post(data: unknown, origin: string) {
  act(() => {
    window.dispatchEvent(new MessageEvent('message', { data, origin }));
  });
}

beforeEach(() => {
  getProviderUri.mockReset();
  showErrorToast.mockReset();
});

afterEach(() => {
  // Unmounting runs effect clean-ups only inside act (Preact 11).
  act(() => cleanup());
});

describe('AuthProvider', () => {
  it('names the providers from the settings', () => {
    expect(AuthProvider).toEqual({ QQ: 'qq-wanle', WX: 'wechat-wanle' });
  });
});

describe('result messages', () => {
  it.each([
    ['from the activity host', { action: 'xauth_result', payload: SESSION }, ACTIVITY_ORIGIN, true],
    ['from the page itself', { action: 'xauth_result', payload: SESSION }, OWN_ORIGIN, true],
    ['from another origin', { action: 'xauth_result', payload: SESSION }, 'http://127.0.0.1:17808', false],
    ['from an opaque origin', { action: 'xauth_result', payload: SESSION }, 'null', false],
    ['with another action', { action: 'xauth_cancel', payload: SESSION }, ACTIVITY_ORIGIN, false],
    ['without action', { payload: SESSION }, ACTIVITY_ORIGIN, false],
    ['as text', 'xauth_result', ACTIVITY_ORIGIN, false],
    ['as JSON text', JSON.stringify({ action: 'xauth_result', payload: SESSION }), ACTIVITY_ORIGIN, false],
    ['as null', null, ACTIVITY_ORIGIN, false],
  ])('%s: accepted %s', (_label, data, origin, accepted) => {
    const onSuccess = vi.fn();
    renderHook(() => useProviderSignIn({ onSuccess }));
    post(data, origin);
    if (accepted) expect(onSuccess).toHaveBeenCalledExactlyOnceWith(SESSION);
    else expect(onSuccess).not.toHaveBeenCalled();
  });

  it('hands over each accepted message, and stops listening when the component goes', () => {
    const onSuccess = vi.fn();
    const { unmount } = renderHook(() => useProviderSignIn({ onSuccess }));
    post({ action: 'xauth_result', payload: SESSION }, ACTIVITY_ORIGIN);
    post({ action: 'xauth_result', payload: { user_id: 8, sessionid: 'S-8' } }, ACTIVITY_ORIGIN);
    expect(onSuccess.mock.calls).toEqual([[SESSION], [{ user_id: 8, sessionid: 'S-8' }]]);

    act(() => unmount());
    post({ action: 'xauth_result', payload: SESSION }, ACTIVITY_ORIGIN);
    expect(onSuccess).toHaveBeenCalledTimes(2);
  });

  it('calls the latest callback given', () => {
    const first = vi.fn();
    const second = vi.fn();
    const { rerender } = renderHook(({ onSuccess }) => useProviderSignIn({ onSuccess }), {
      initialProps: { onSuccess: first },
    });
    rerender({ onSuccess: second });
    post({ action: 'xauth_result', payload: SESSION }, ACTIVITY_ORIGIN);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledOnce();
  });
});

describe('getAuthUrl', () => {
  it.each([
    ['qq-wanle', 'c11a87a672aa48b2e4784df1b8505774'],
    ['wechat-wanle', 'f04e9b8238cb5e51dcf5f645f6822c2a'],
  ])('asks for the %s address with the MD5 state', async (providerId, state) => {
    getProviderUri.mockResolvedValue({ uri: 'https://provider.example/authorize' });
    const { result } = renderHook(() => useProviderSignIn({ onSuccess: vi.fn() }));
    await expect(result.current.getAuthUrl(providerId, 'https://back.example/x')).resolves.toBe(
      'https://provider.example/authorize',
    );
    expect(JSON.stringify(getProviderUri.mock.calls[0])).toBe(
      JSON.stringify([
        {
          query: {
            client_id: 'Qm-TrLwepZaoKcVb',
            provider_id: providerId,
            redirect_uri: 'https://back.example/x',
            state,
          },
        },
      ]),
    );
  });

  // A failed request has shown the platform client's toast already; a refused address shows the
  // same toast here, so that the badge never does nothing.
  it.each([
    ['the request fails', () => Promise.reject(new Error('Network Error')), 'Network Error', []],
    ['the reply has no address', () => Promise.resolve({}), 'no provider address', [['网络请求错误']]],
    ['the address is relative', () => Promise.resolve({ uri: '/authorize' }), 'no provider address', [['网络请求错误']]],
    ['the address is script', () => Promise.resolve({ uri: 'javascript:opener.close()' }), 'no provider address', [['网络请求错误']]],
    ['the address is data', () => Promise.resolve({ uri: 'data:text/html,<p>x' }), 'no provider address', [['网络请求错误']]],
    ['the address is a file', () => Promise.resolve({ uri: 'file:///etc/passwd' }), 'no provider address', [['网络请求错误']]],
  ])('fails when %s', async (_label, answer, message, toasts) => {
    getProviderUri.mockImplementation(answer);
    const { result } = renderHook(() => useProviderSignIn({ onSuccess: vi.fn() }));
    await expect(result.current.getAuthUrl('qq-wanle', 'https://back.example/x')).rejects.toThrow(message);
    expect(showErrorToast.mock.calls).toEqual(toasts);
  });
});
