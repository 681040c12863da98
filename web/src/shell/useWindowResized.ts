// Follows the current window's resizes for as long as the calling component is mounted.
import { useRef } from 'react';
import { useShellSubscription } from './useShellSubscription';
import { onWindowResized, type PhysicalSize } from './windows';

export function useWindowResized(callback: (size: PhysicalSize) => void): void {
  // The latest callback is called, so a re-render never needs a new subscription.
  const latest = useRef(callback);
  latest.current = callback;

  useShellSubscription((isLive) =>
    onWindowResized((size) => {
      if (isLive()) latest.current(size);
    }),
  );
}
