import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { pressable, svgPressable } from './pressable';

afterEach(() => cleanup());

function renderPicture(onPress: () => void, role?: 'button' | 'link') {
  const view = render(<img alt="开始游戏" src="start.png" {...pressable('开始游戏', onPress, role)} />);
  return view.container.querySelector('img')!;
}

describe('pressable', () => {
  it('makes a picture a named control in the Tab order', () => {
    const button = renderPicture(() => {});
    expect([button.getAttribute('role'), button.tabIndex, button.getAttribute('aria-label')]).toEqual(['button', 0, '开始游戏']);
    expect(renderPicture(() => {}, 'link').getAttribute('role')).toBe('link');
  });

  it('presses on a click', () => {
    const onPress = vi.fn();
    fireEvent.click(renderPicture(onPress));
    expect(onPress).toHaveBeenCalledOnce();
  });

  it.each([
    ['Enter', {}, 1],
    ['Space', { key: ' ' }, 1],
    ['a held Enter repeating', { key: 'Enter', repeat: true }, 0],
    ['Ctrl+Enter', { key: 'Enter', ctrlKey: true }, 0],
    ['Alt+Space', { key: ' ', altKey: true }, 0],
    ['Tab', { key: 'Tab' }, 0],
    ['a letter', { key: 'a' }, 0],
  ])('%s presses it %s times', (_name, init, presses) => {
    const onPress = vi.fn();
    const picture = renderPicture(onPress);
    const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, ...init });
    picture.dispatchEvent(event);
    expect(onPress).toHaveBeenCalledTimes(presses);
    // A key that presses is used up: Space does not scroll the page as well.
    expect(event.defaultPrevented).toBe(presses === 1);
  });

  it('makes an inline SVG picture focusable too, by the attribute SVG reads ("tabindex")', () => {
    const onPress = vi.fn();
    const view = render(<svg viewBox="0 0 64 64" {...svgPressable('微信', onPress)} />);
    const picture = view.container.querySelector('svg')!;
    expect(picture.getAttribute('tabindex')).toBe('0');
    picture.focus();
    expect(document.activeElement).toBe(picture);
    fireEvent.keyDown(picture, { key: 'Enter' });
    expect([picture.getAttribute('role'), picture.getAttribute('aria-label'), onPress.mock.calls.length]).toEqual(['button', '微信', 1]);
  });
});
