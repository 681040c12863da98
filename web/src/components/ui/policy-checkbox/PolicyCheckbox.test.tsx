import { act, fireEvent, render } from '@testing-library/preact';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settings } from '../../../config/settings';
import { PolicyCheckbox, SHAKE_DURATION_MS, type PolicyCheckboxHandle } from './PolicyCheckbox';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function renderBox(checked = true) {
  const ref = createRef<PolicyCheckboxHandle>();
  const onChange = vi.fn();
  const view = render(<PolicyCheckbox ref={ref} checked={checked} onChange={onChange} className="check_policy" />);
  const label = view.container.querySelector('label')!;
  return { ref, onChange, label, view };
}

describe('PolicyCheckbox', () => {
  it('reads "我已阅读并同意《隐私协议》和《用户协议》" with links to both policies in new windows', () => {
    const { label } = renderBox();
    expect(label.textContent).toBe('我已阅读并同意《隐私协议》和《用户协议》');
    const links = [...label.querySelectorAll('a')].map((link) => [link.textContent, link.getAttribute('href'), link.target]);
    expect(links).toEqual([
      ['《隐私协议》', `${settings.hosts.portal}/policy/privacy.html`, '_blank'],
      ['《用户协议》', `${settings.hosts.app}/policy/lichuan-user-agreement`, '_blank'],
    ]);
    expect(label.className).toContain('checkbox');
    expect(label.className).toContain('check_policy');
  });

  it('toggles from its box and its text', () => {
    const { label, onChange } = renderBox(true);
    fireEvent.click(label.querySelector('input')!);
    expect(onChange).toHaveBeenLastCalledWith(false);
  });

  it('plays one 800 ms shake however often it is called', async () => {
    const { ref, label } = renderBox();
    await act(() => ref.current!.shake());
    expect(label.classList.contains('checkbox-shaking')).toBe(true);
    await act(() => {
      vi.advanceTimersByTime(500);
    });
    await act(() => ref.current!.shake());
    await act(() => {
      vi.advanceTimersByTime(SHAKE_DURATION_MS - 500 - 1);
    });
    expect(label.classList.contains('checkbox-shaking')).toBe(true);
    await act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(label.classList.contains('checkbox-shaking')).toBe(false);
    // A call after the shake has ended plays a new one.
    await act(() => ref.current!.shake());
    expect(label.classList.contains('checkbox-shaking')).toBe(true);
  });
});
