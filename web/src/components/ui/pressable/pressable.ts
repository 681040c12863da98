import type { KeyboardEvent, SVGProps } from 'react';

/** What a pressable element is to assistive technology: a control that acts, or one that opens a page. */
export type PressableRole = 'button' | 'link';

export interface PressableProps {
  role: PressableRole;
  tabIndex: 0;
  'aria-label': string;
  onClick: () => void;
  onKeyDown: (event: KeyboardEvent<Element>) => void;
}

/** The keys that press a focused control, as on the page's own buttons. */
const PRESS_KEYS = new Set(['Enter', ' ']);

/**
 * Props that make a picture or a box a control of its own: reachable with Tab, pressed by a click
 * or by Enter or Space while it has the focus, and named for assistive technology. The launcher's
 * controls are pictures (the words are part of the artwork), so they get this instead of becoming
 * button elements, which would change their look.
 */
export function pressable(name: string, onPress: () => void, role: PressableRole = 'button'): PressableProps {
  return {
    role,
    tabIndex: 0,
    'aria-label': name,
    onClick: onPress,
    onKeyDown: (event) => {
      // A held key repeats its keydown: one press, one action. Modified keys are the system's.
      if (!PRESS_KEYS.has(event.key) || event.repeat || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault(); // Space would otherwise scroll the page
      onPress();
    },
  };
}

/**
 * `pressable` for an inline SVG picture. The page's renderer writes an SVG element's props as
 * attributes, names kept as written, and SVG attribute names are case-sensitive: "tabIndex" would
 * be an attribute nobody reads, so the SVG gets the attribute by its real name, "tabindex".
 */
export function svgPressable(name: string, onPress: () => void, role: PressableRole = 'button'): SVGProps<SVGSVGElement> {
  const { tabIndex, ...rest } = pressable(name, onPress, role);
  return { ...rest, tabindex: tabIndex };
}
