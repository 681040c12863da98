#!/usr/bin/python3
"""A desktop panel for tests: a dock window along one edge of the screen (or of one monitor) that
reserves its space with _NET_WM_STRUT_PARTIAL, so that the window manager takes it out of the work
area (_NET_WORKAREA), as a desktop's panel or dock does.

    panel.py EDGE THICKNESS [START END]

EDGE is top or bottom; START and END bound the panel along the edge (default: the whole screen).
Each line read on stdin ("top 48", "bottom 0", ...) moves or resizes the panel; it ends with stdin."""
import sys

from Xlib import X, Xutil, display


def main():
    edge, thickness = sys.argv[1], int(sys.argv[2])
    d = display.Display()
    screen = d.screen()
    width, height = screen.width_in_pixels, screen.height_in_pixels
    start = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    end = int(sys.argv[4]) if len(sys.argv) > 4 else width - 1
    window = screen.root.create_window(start, 0, end - start + 1, max(thickness, 1), 0, screen.root_depth,
                                       X.InputOutput, X.CopyFromParent, background_pixel=screen.black_pixel,
                                       event_mask=X.StructureNotifyMask)
    atom = d.intern_atom
    window.change_property(atom('_NET_WM_WINDOW_TYPE'), atom('ATOM'), 32, [atom('_NET_WM_WINDOW_TYPE_DOCK')])
    window.set_wm_name('test panel')

    def place(edge, thickness):
        strut = [0] * 12
        if edge == 'top':
            strut[2], strut[8], strut[9] = thickness, start, end
            y = 0
        else:
            strut[3], strut[10], strut[11] = thickness, start, end
            y = height - thickness
        window.change_property(atom('_NET_WM_STRUT_PARTIAL'), atom('CARDINAL'), 32, strut)
        window.change_property(atom('_NET_WM_STRUT'), atom('CARDINAL'), 32, strut[:4])
        size = dict(x=start, y=y, width=end - start + 1, height=max(thickness, 1))
        window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.USSize, **size)
        window.configure(**size)
        d.flush()

    place(edge, thickness)
    window.map()
    d.flush()
    print('panel ready', flush=True)
    for line in sys.stdin:
        parts = line.split()
        if len(parts) == 2:
            place(parts[0], int(parts[1]))
            print('panel moved', flush=True)


main()
