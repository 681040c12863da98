import { cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, uninstallFakeBridge, type FakeBridgeRecorder } from '../../testing/fakeBridge';
import { ExitView } from './ExitView';
import { EXIT_WINDOW_LABEL, GAME_WINDOW_LABEL } from '../../shell/windowLabels';

const { clearSession } = vi.hoisted(() => ({ clearSession: vi.fn() }));
vi.mock('../../account/sessionStore', () => ({ clearSession }));

let shell: FakeBridgeRecorder;

beforeEach(() => {
  shell = installFakeBridge({ windowLabel: EXIT_WINDOW_LABEL, windows: [GAME_WINDOW_LABEL] });
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  vi.clearAllMocks();
});

const labelsOf = (operation: string) => shell.callsOf(operation).map((call) => call.args.label);

describe('ExitView by keyboard', () => {
  it('stops Tab at the close icon, the sign-out box and the two buttons, each with its role and name', () => {
    const view = render(<ExitView />);
    const stops = [...view.container.querySelectorAll('input, [tabindex]')].filter((element) => (element as HTMLElement).tabIndex >= 0);
    expect(stops.map((element) => `${element.getAttribute('role') ?? (element as HTMLInputElement).type} ${element.getAttribute('aria-label') ?? (element as HTMLInputElement).labels?.[0]?.textContent}`)).toEqual([
      'button 关闭',
      'checkbox 退出当前登录账号',
      'button 确认退出',
      'button 取消',
    ]);
  });

  it.each([
    ['.img_close', 'Enter', () => expect(labelsOf('window.close')).toEqual([EXIT_WINDOW_LABEL])],
    ['.img_close', ' ', () => expect(labelsOf('window.close')).toEqual([EXIT_WINDOW_LABEL])],
    ['.btn_cancel', 'Enter', () => expect(labelsOf('window.close')).toEqual([EXIT_WINDOW_LABEL])],
    ['.btn_cancel', ' ', () => expect(labelsOf('window.close')).toEqual([EXIT_WINDOW_LABEL])],
    ['.btn_confirm', 'Enter', () => expect(labelsOf('window.destroy')).toEqual([GAME_WINDOW_LABEL, EXIT_WINDOW_LABEL])],
    ['.btn_confirm', ' ', () => expect(labelsOf('window.destroy')).toEqual([GAME_WINDOW_LABEL, EXIT_WINDOW_LABEL])],
  ])('%s is pressed by the key "%s" when it has the focus', async (selector, key, pressed) => {
    const view = render(<ExitView />);
    const control = view.container.querySelector<HTMLElement>(selector)!;
    control.focus();
    expect(document.activeElement).toBe(control);
    fireEvent.keyDown(control, { key });
    await waitFor(pressed);
  });

  it('signs out on a confirm by keyboard when the box is ticked', async () => {
    const view = render(<ExitView />);
    const box = view.container.querySelector<HTMLInputElement>('.ui-checkbox-input')!;
    fireEvent.click(box);
    fireEvent.keyDown(view.container.querySelector('.btn_confirm')!, { key: 'Enter' });
    await waitFor(() => expect(labelsOf('window.destroy')).toEqual([GAME_WINDOW_LABEL, EXIT_WINDOW_LABEL]));
    expect(clearSession).toHaveBeenCalledOnce();
  });
});
