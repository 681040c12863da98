import { useEffect } from 'react';

const FOCUSABLE = 'a[href], button, input, select, textarea, [tabindex]';

/** The page's Tab stops in order (no control here has a positive tabindex). */
function tabStops(): HTMLElement[] {
  return [...document.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => element.tabIndex >= 0 && !(element as HTMLInputElement).disabled && element.closest('[hidden]') === null,
  );
}

/**
 * Keeps Tab inside a page that is its window's only content: past the last control the focus goes
 * round to the first (and Shift+Tab from the first to the last). Otherwise the focus would leave the
 * page for the window itself, one stop where nothing has the focus.
 */
export function useFocusLoop(): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
      const stops = tabStops();
      if (stops.length === 0) return;
      const active = document.activeElement;
      const edge = event.shiftKey ? stops[0] : stops[stops.length - 1];
      if (active !== edge) return;
      event.preventDefault();
      (event.shiftKey ? stops[stops.length - 1] : stops[0]).focus();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);
}
