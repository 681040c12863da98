#pragma once
// The desktop's accessibility bus (AT-SPI), checked before the toolkit starts. WebKitGTK runs the
// D-Bus proxy of its web-process sandbox under bwrap with the folder of the accessibility bus's
// socket bound in; when that folder is gone (a session whose runtime folder was deleted), bwrap
// fails, WebKit ends the process with g_error (SIGTRAP) as the first web process starts, and the
// player sees no window at all. A bus that cannot be reached serves nobody anyway, so the run goes
// without accessibility instead, and says so.

namespace hxqd::platform::gtk {

// Finds the accessibility bus as GTK and WebKit do ($AT_SPI_BUS_ADDRESS, else the session bus's
// org.a11y.Bus.GetAddress) and, when its socket is missing (a path) or refuses a connection (an
// abstract name), turns GTK's and WebKit's accessibility off for this process, with one line on
// stderr. Call before gtk_init, while no other code reads the environment.
void turnOffUnreachableAccessibilityBus();

}  // namespace hxqd::platform::gtk
