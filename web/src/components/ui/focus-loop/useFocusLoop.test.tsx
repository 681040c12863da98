import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { useFocusLoop } from './useFocusLoop';

afterEach(() => cleanup());

function Page() {
  useFocusLoop();
  return (
    <div>
      <img id="first" tabIndex={0} alt="" />
      <input id="middle" />
      <button id="disabled" disabled type="button" />
      <div id="last" tabIndex={0} />
      <div id="not-a-stop" tabIndex={-1} />
    </div>
  );
}

describe('useFocusLoop', () => {
  it.each([
    ['Tab on the last control', 'last', {}, 'first', true],
    ['Shift+Tab on the first control', 'first', { shiftKey: true }, 'last', true],
    ['Tab in the middle', 'middle', {}, 'middle', false],
    ['Shift+Tab on the last control', 'last', { shiftKey: true }, 'last', false],
    ['Ctrl+Tab on the last control', 'last', { ctrlKey: true }, 'last', false],
  ])('%s: the focus is on %s then on %s (handled: %s)', (_name, from, modifiers, to, handled) => {
    render(<Page />);
    document.getElementById(from)!.focus();
    const notCancelled = fireEvent.keyDown(document.activeElement!, { key: 'Tab', ...modifiers });
    expect(document.activeElement!.id).toBe(to);
    expect(!notCancelled).toBe(handled);
  });
});
