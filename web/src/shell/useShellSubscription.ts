// Holds one shell subscription for as long as the calling component is mounted.
import { useEffect } from 'react';
import type { Unlisten } from './bridge';

/**
 * Subscribes once when the component mounts and ends the subscription when it unmounts, also when
 * the shell confirms the subscription only after that. `isLive` tells a handler whether the
 * component is still mounted: a notification can arrive before the shell has heard of the end.
 * A subscription the shell refuses leaves nothing to end.
 */
export function useShellSubscription(subscribe: (isLive: () => boolean) => Promise<Unlisten>): void {
  useEffect(() => {
    let ended = false;
    let unlisten: Unlisten | undefined;
    Promise.resolve()
      .then(() => subscribe(() => !ended))
      .then(
        (stop) => {
          if (ended) stop().catch(() => {});
          else unlisten = stop;
        },
        () => {},
      );
    return () => {
      ended = true;
      unlisten?.().catch(() => {});
    };
    // One subscription per mount: handlers reach the latest props through refs, not new subscriptions.
  }, []);
}
