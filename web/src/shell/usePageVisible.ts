// Whether anyone can see the page. The shell keeps the page's visibility with its window (hidden,
// minimised, the program's own minimise included), so a view can stop the work nobody would see.
import { useEffect, useState } from 'react';

function pageIsVisible(): boolean {
  return document.visibilityState !== 'hidden';
}

/** The page's visibility, kept up to date for as long as the calling component is mounted. */
export function usePageVisible(): boolean {
  const [visible, setVisible] = useState(pageIsVisible);
  useEffect(() => {
    const update = () => setVisible(pageIsVisible());
    // The page may have changed between the first drawing and this effect.
    update();
    document.addEventListener('visibilitychange', update);
    return () => document.removeEventListener('visibilitychange', update);
  }, []);
  return visible;
}
