// Follows the current window's resizes for as long as the calling component is mounted.
import { useEffect, useRef } from 'react';
import type { Unlisten } from './bridge';
import { onWindowResized, type PhysicalSize } from './windows';

export function useWindowResized(callback: (size: PhysicalSize) => void): void {
  // The latest callback is called, so a re-render never needs a new subscription.
  const latest = useRef(callback);
  latest.current = callback;

  useEffect(() => {
    let ended = false;
    let unlisten: Unlisten | undefined;
    onWindowResized((size) => {
      if (!ended) latest.current(size);
    }).then(
      (stop) => {
        // Unmounted while the subscription was being made: end it now.
        if (ended) stop().catch(() => {});
        else unlisten = stop;
      },
      () => {},
    );
    return () => {
      ended = true;
      unlisten?.().catch(() => {});
    };
  }, []);
}
