import { act, fireEvent } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DIALOG_MOTION_MS, showNoticeDialog } from './noticeDialog';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function openRiskDialog(onOk = vi.fn()) {
  act(() =>
    showNoticeDialog({ title: '提示', content: '第一行\n第二行', okText: '去验证', onOk }),
  );
  return onOk;
}

describe('showNoticeDialog', () => {
  it('shows title, text and button without any provider, over a mask that does nothing', async () => {
    openRiskDialog();
    await act(async () => {});
    const dialog = document.querySelector('.notice-dialog')!;
    expect(dialog.querySelector('.notice-title')!.textContent).toBe('提示');
    expect(dialog.querySelector('.notice-content')!.textContent).toBe('第一行\n第二行');
    expect(dialog.querySelector('.notice-ok')!.textContent).toBe('去验证');
    fireEvent.click(document.querySelector('.notice-mask')!);
    fireEvent.keyDown(dialog, { key: 'Escape' });
    await act(async () => {
      vi.advanceTimersByTime(DIALOG_MOTION_MS * 2);
    });
    expect(document.querySelectorAll('.notice-dialog')).toHaveLength(1);
    // Leave the page as found for the next test.
    await act(async () => {
      fireEvent.click(dialog.querySelector('.notice-ok')!);
    });
    await act(async () => {
      vi.advanceTimersByTime(DIALOG_MOTION_MS);
    });
  });

  it('runs the action once, plays the close motion, then removes the dialog', async () => {
    const onOk = openRiskDialog();
    await act(async () => {});
    const ok = document.querySelector('.notice-ok')!;
    await act(async () => {
      fireEvent.click(ok);
      fireEvent.click(ok);
    });
    expect(onOk).toHaveBeenCalledTimes(1);
    expect(document.querySelector('.notice-wrap')!.classList.contains('notice-closing')).toBe(true);
    await act(async () => {
      vi.advanceTimersByTime(DIALOG_MOTION_MS - 1);
    });
    expect(document.querySelectorAll('.notice-dialog')).toHaveLength(1);
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(document.querySelectorAll('.notice-dialog')).toHaveLength(0);
  });
});
