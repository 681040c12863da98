import { render } from '@testing-library/preact';
import { afterEach, expect, it, vi } from 'vitest';
import { installFakeBridge, uninstallFakeBridge } from '../testing/fakeBridge';
import { useWindowResized } from './useWindowResized';
import { GAME_WINDOW_LABEL } from './windowLabels';

afterEach(uninstallFakeBridge);

function Probe({ onSize }: { onSize: (size: { width: number; height: number }) => void }) {
  useWindowResized(onSize);
  return null;
}

it('follows resizes while mounted and stops after unmount', async () => {
  const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
  const first = vi.fn();
  const latest = vi.fn();
  const view = render(<Probe onSize={first} />);
  await vi.waitFor(() => expect(shell.listenerCount('window:resized', GAME_WINDOW_LABEL)).toBe(1));
  view.rerender(<Probe onSize={latest} />);
  shell.emit('window:resized', GAME_WINDOW_LABEL, { width: 1600, height: 900 });
  expect(latest).toHaveBeenCalledExactlyOnceWith({ width: 1600, height: 900 });
  expect(first).not.toHaveBeenCalled();
  view.unmount();
  await vi.waitFor(() => expect(shell.listenerCount('window:resized')).toBe(0));
  expect(shell.callsOf('event.listen')).toHaveLength(1);
});

it('ends a subscription that completes after unmount', async () => {
  const shell = installFakeBridge({ windowLabel: GAME_WINDOW_LABEL });
  const onSize = vi.fn();
  render(<Probe onSize={onSize} />).unmount();
  await vi.waitFor(() => expect(shell.callsOf('event.unlisten')).toHaveLength(1));
  expect(shell.listenerCount('window:resized')).toBe(0);
  shell.emit('window:resized', GAME_WINDOW_LABEL, { width: 1, height: 1 });
  expect(onSize).not.toHaveBeenCalled();
});
