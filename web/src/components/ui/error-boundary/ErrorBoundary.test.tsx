import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { useState } from 'react';
import { afterEach, expect, it, vi } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';

afterEach(cleanup);

function Breaks({ when }: { when: 'render' | 'click' }) {
  const [broken, setBroken] = useState(when === 'render');
  if (broken) throw new Error('bad entry');
  return <button onClick={() => setBroken(true)}>break</button>;
}

function Counter() {
  const [count, setCount] = useState(0);
  return <output onClick={() => setCount(count + 1)}>{count}</output>;
}

it.each(['render', 'click'] as const)('a part failing on %s gives way to its fallback; its neighbours keep working', async (when) => {
  const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  const view = render(
    <div>
      <ErrorBoundary fallback={<i className="fallback" />}>
        <Breaks when={when} />
      </ErrorBoundary>
      <Counter />
    </div>,
  );
  if (when === 'click') await act(() => {
    fireEvent.click(view.getByText('break'));
  });
  expect(view.container.querySelector('.fallback')).not.toBeNull();
  expect(view.queryByText('break')).toBeNull();
  await act(() => {
    fireEvent.click(view.container.querySelector('output')!);
  });
  expect(view.container.querySelector('output')!.textContent).toBe('1');
  expect(logged).toHaveBeenCalled();
  logged.mockRestore();
});

it('shows nothing in place of a failed part when no fallback is given', () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const view = render(
    <ErrorBoundary>
      <Breaks when="render" />
    </ErrorBoundary>,
  );
  expect(view.container.innerHTML).toBe('');
  vi.restoreAllMocks();
});
