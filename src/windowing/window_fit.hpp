#pragma once
// How a window drawn for a fixed size is shown on a monitor's usable area (the monitor minus
// panels and docks): a window that does not fit is shrunk uniformly, its page zoomed by the same
// factor so that it keeps laying out at the size it was drawn for, and it is placed within the
// area. All lengths are logical pixels (what the desktop counts, whatever its scale).

#include "windowing/geometry.hpp"

namespace hxqd::windowing {

// What the window manager puts around the window's content (title bar, borders).
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// Below this the pages' text is too small to read: such a window keeps its size instead.
inline constexpr double kMinimumZoom = 0.6;

struct Fit {
    double zoom = 1.0;  // the page's zoom and the content's shrink factor; exactly 1 when it fits
    Size content;       // the content's size (frame excluded)
    bool whole = true;  // the window, frame included, fits the area
    friend bool operator==(const Fit&, const Fit&) = default;
};

// The fit of content drawn at `designed` with `frame` around it in `area`. The content's size is
// rounded up, so the page's viewport never comes out below its designed size; the factor is the
// one the tighter side needs exactly, so the rounded size still fits.
Fit fitWindow(Size designed, FrameExtents frame, Rect area);

// Where the frame's top-left corner goes for a centred window with `fit`. An unzoomed window whose
// frame stays in the area goes where GTK centres a window (its content alone centred, the frame
// hanging from that corner), so that nothing moves on a screen where the windows fit; any other is
// placed by `centredOuterOrigin`.
Point centredWindowOrigin(const Fit& fit, FrameExtents frame, Rect area);

// The outer rectangle (frame included) of content at `contentOrigin`.
Rect outerRect(Point contentOrigin, Size content, FrameExtents frame);

// Where the frame's top-left corner goes for a window centred in `area`. A window larger than the
// area keeps its title bar on it: the top at the area's top, and the right end (where the close
// control is) at the area's right edge.
Point centredOuterOrigin(Size content, FrameExtents frame, Rect area);

// Where the frame's top-left corner goes to bring `outer` wholly into `area`, moving it as little
// as possible; a window larger than the area is placed as `centredOuterOrigin` places it.
Point keptInside(Rect outer, Rect area);

bool contains(Rect area, Rect inner);

}  // namespace hxqd::windowing
