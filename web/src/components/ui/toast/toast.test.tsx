import { act } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TOAST_DURATION_MS, TOAST_MOTION_MS, resetToastsForTesting, showErrorToast } from './toast';

function messages() {
  return [...document.querySelectorAll('.toast-message')].map((element) => ({
    text: element.textContent,
    leaving: element.classList.contains('toast-leaving'),
  }));
}

async function advance(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(async () => {
  await act(() => resetToastsForTesting());
  vi.useRealTimers();
});

describe('showErrorToast', () => {
  it('mounts its own layer on first use, without any provider', async () => {
    await act(() => showErrorToast('网络请求错误'));
    expect(document.querySelector('.toast-host .toast-layer')).not.toBeNull();
    expect(messages()).toEqual([{ text: '网络请求错误', leaving: false }]);
  });

  it('shows a message for 3000 ms, then lets it leave over 300 ms', async () => {
    await act(() => showErrorToast('一'));
    await advance(TOAST_DURATION_MS - 1);
    expect(messages()).toEqual([{ text: '一', leaving: false }]);
    await advance(1);
    expect(messages()).toEqual([{ text: '一', leaving: true }]);
    await advance(TOAST_MOTION_MS);
    expect(messages()).toEqual([]);
  });

  it('sends the current message out when a new one comes, and the new one stays its full time', async () => {
    await act(() => showErrorToast('一'));
    await advance(2000);
    await act(() => showErrorToast('二'));
    expect(messages()).toEqual([
      { text: '一', leaving: true },
      { text: '二', leaving: false },
    ]);
    await advance(TOAST_MOTION_MS);
    expect(messages()).toEqual([{ text: '二', leaving: false }]);
    // The first message's timer is cancelled: nothing happens at its 3000 ms.
    await advance(TOAST_DURATION_MS - TOAST_MOTION_MS - 1);
    expect(messages()).toEqual([{ text: '二', leaving: false }]);
    await advance(1 + TOAST_MOTION_MS);
    expect(messages()).toEqual([]);
  });

  it('never stacks: a burst of messages leaves only the last one', async () => {
    await act(() => {
      for (const text of ['a', 'b', 'c', 'd']) showErrorToast(text);
    });
    await advance(TOAST_MOTION_MS);
    expect(messages()).toEqual([{ text: 'd', leaving: false }]);
  });

  it('mounts a new layer when the old one was taken out of the page', async () => {
    await act(() => showErrorToast('一'));
    document.body.innerHTML = '';
    await act(() => showErrorToast('二'));
    expect(document.querySelectorAll('.toast-layer')).toHaveLength(1);
    expect(messages().map((message) => message.text)).toContain('二');
  });
});
