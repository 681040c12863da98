#pragma once
// The one vocabulary of page requests: every operation a front-end page may ask for, by its wire
// name ("group.operation"), with what performs it. The permission set grants exactly these, the
// bridge dispatcher routes by `Operation`, and the platform backend switches over the window
// operations it performs. Adding an operation means adding one row to the table.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace hxqd::operations {

enum class Operation : std::uint8_t {
    // window.* that take {label} and that the backend performs on that window
    WindowClose,
    WindowDestroy,
    WindowShow,
    WindowHide,
    WindowMinimize,
    WindowMaximize,
    WindowUnmaximize,
    WindowToggleMaximize,
    WindowStartDragging,
    WindowSetFocus,
    WindowTitle,
    WindowTheme,
    WindowScaleFactor,
    WindowInnerPosition,
    WindowOuterPosition,
    WindowInnerSize,
    WindowOuterSize,
    WindowIsFocused,
    WindowIsVisible,
    WindowIsMinimized,
    WindowIsMaximized,
    WindowIsFullscreen,
    WindowIsDecorated,
    WindowIsResizable,
    WindowIsMaximizable,
    WindowIsMinimizable,
    WindowIsClosable,
    WindowIsEnabled,
    WindowIsAlwaysOnTop,
    WindowCurrentMonitor,  // not offered by this backend: it answers "not found"
    // answered by the dispatcher
    WindowList,
    WebviewList,
    WebviewCreate,
    WebviewCreateWindow,
    WebviewSetSize,
    WebviewShow,
    WebviewHide,
    WebviewClose,
    WebviewToggleDevtools,
    WebviewNavigate,
    EventListen,
    EventUnlisten,
    OpenerOpenUrl,
    ShellOpen,
    // granted, so a page asking for them is told "not found" rather than "not allowed"
    NotOffered,
};

struct OperationEntry {
    std::string_view name;  // "group.operation", as pages send it
    Operation operation;
    std::optional<int> scope;  // number of the operation scope its arguments must fall in
};

// Every granted operation, grouped by service in the order the grants are listed.
std::span<const OperationEntry> operationTable();

// The entry for a wire name; nullptr for a name nobody is granted.
const OperationEntry* findOperation(std::string_view name);

// The wire name of an operation (the first one, for NotOffered).
std::string_view nameOf(Operation operation);

// The group of a wire name: "window" for "window.close".
constexpr std::string_view groupOf(std::string_view name) { return name.substr(0, name.find('.')); }

// Whether the backend performs the operation on a labelled window.
constexpr bool isWindowOperation(Operation operation) { return operation <= Operation::WindowCurrentMonitor; }

}  // namespace hxqd::operations
