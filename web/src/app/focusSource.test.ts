import { fireEvent } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { trackFocusSource } from './focusSource';

describe('trackFocusSource', () => {
  const root = document.documentElement;
  trackFocusSource(root);
  afterEach(() => delete root.dataset.focusBy);

  it('says nothing before the focus has moved', () => {
    expect(root.dataset.focusBy).toBeUndefined();
  });

  it('says keyboard once Tab or Shift+Tab is pressed anywhere in the page', () => {
    const field = document.body.appendChild(document.createElement('input'));
    fireEvent.keyDown(field, { key: 'Tab' });
    expect(root.dataset.focusBy).toBe('keyboard');
    root.dataset.focusBy = 'pointer';
    fireEvent.keyDown(document.body, { key: 'Tab', shiftKey: true });
    expect(root.dataset.focusBy).toBe('keyboard');
    field.remove();
  });

  it('says pointer once the pointer is pressed, and typing leaves it so', () => {
    const field = document.body.appendChild(document.createElement('input'));
    fireEvent.keyDown(field, { key: 'Tab' });
    fireEvent.pointerDown(field);
    expect(root.dataset.focusBy).toBe('pointer');
    for (const key of ['a', '1', 'Enter', 'Backspace', 'ArrowLeft']) fireEvent.keyDown(field, { key });
    expect(root.dataset.focusBy).toBe('pointer');
    field.remove();
  });

  it('keeps keyboard while keys other than Tab are pressed', () => {
    fireEvent.keyDown(document.body, { key: 'Tab' });
    fireEvent.keyDown(document.body, { key: 'x' });
    expect(root.dataset.focusBy).toBe('keyboard');
  });
});
