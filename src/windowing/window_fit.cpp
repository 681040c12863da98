#include "windowing/window_fit.hpp"

#include <algorithm>
#include <cmath>

namespace hxqd::windowing {
namespace {

// A length scaled by `zoom`, rounded up; the tiny allowance keeps a product that is whole in
// exact arithmetic (the tighter side) from being rounded up past it.
int scaledUp(int length, double zoom) { return static_cast<int>(std::ceil(length * zoom - 1e-6)); }

// One axis of keptInside: the start of a span of `length` brought into [start, start + room).
// A span longer than the room is aligned by `alignEnd` (its end on the room's end) or its start.
int kept(int at, int length, int start, int room, bool alignEnd) {
    if (length > room) return alignEnd ? start + room - length : start;
    return std::clamp(at, start, start + room - length);
}

}  // namespace

Fit fitWindow(Size designed, FrameExtents frame, Rect area) {
    const int roomWidth = area.width - frame.left - frame.right;
    const int roomHeight = area.height - frame.top - frame.bottom;
    if (designed.width <= roomWidth && designed.height <= roomHeight) return {1.0, designed, true};
    if (designed.width <= 0 || designed.height <= 0) return {1.0, designed, false};
    const double zoom =
        std::min(static_cast<double>(roomWidth) / designed.width, static_cast<double>(roomHeight) / designed.height);
    if (zoom < kMinimumZoom) return {1.0, designed, false};
    const Size content{std::min(scaledUp(designed.width, zoom), roomWidth),
                       std::min(scaledUp(designed.height, zoom), roomHeight)};
    return {zoom, content, true};
}

Rect outerRect(Point contentOrigin, Size content, FrameExtents frame) {
    return {contentOrigin.x - frame.left, contentOrigin.y - frame.top, content.width + frame.left + frame.right,
            content.height + frame.top + frame.bottom};
}

Point centredOuterOrigin(Size content, FrameExtents frame, Rect area) {
    const int width = content.width + frame.left + frame.right;
    const int height = content.height + frame.top + frame.bottom;
    // Halves round down, as a window manager centres.
    const Point centred{area.x + (area.width - width) / 2, area.y + (area.height - height) / 2};
    return keptInside({centred.x, centred.y, width, height}, area);
}

Point centredWindowOrigin(const Fit& fit, FrameExtents frame, Rect area) {
    const Point usual{area.x + (area.width - fit.content.width) / 2, area.y + (area.height - fit.content.height) / 2};
    const Rect outer{usual.x, usual.y, fit.content.width + frame.left + frame.right,
                     fit.content.height + frame.top + frame.bottom};
    if (fit.zoom == 1.0 && contains(area, outer)) return usual;
    return centredOuterOrigin(fit.content, frame, area);
}

Point keptInside(Rect outer, Rect area) {
    return {kept(outer.x, outer.width, area.x, area.width, true),
            kept(outer.y, outer.height, area.y, area.height, false)};
}

bool contains(Rect area, Rect inner) {
    return inner.x >= area.x && inner.y >= area.y && inner.x + inner.width <= area.x + area.width &&
           inner.y + inner.height <= area.y + area.height;
}

}  // namespace hxqd::windowing
