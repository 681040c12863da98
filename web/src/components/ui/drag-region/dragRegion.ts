/** The attribute the shell's drag-region script looks for; the value "false" switches it off. */
export const DRAG_REGION_ATTRIBUTE = 'data-hxqd-drag-region';

/**
 * Props that make an element a window-drag region: pressing the primary button on the element
 * itself (not on a child) and dragging moves the window.
 */
export function dragRegion(enabled = true): { [DRAG_REGION_ATTRIBUTE]: string } {
  return { [DRAG_REGION_ATTRIBUTE]: enabled ? 'true' : 'false' };
}
