#pragma once
// An owning pointer for a GObject reference held by a C++ object (a member, or a closure's
// capture), where g_autoptr, which is for locals, does not reach: the reference is dropped with
// the pointer.

#include <memory>

#include <glib-object.h>

namespace hxqd::platform::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Takes over one reference (the caller's, or one the caller took for it).
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace hxqd::platform::gtk
