/*
 * Holds the table that ties each wire name to the operation behind it, and searches it in both
 * directions. A request's name leads to its row, the row's operation says what should perform it,
 * and an operation leads back to a name for the reverse case. Rows marked NotOffered are still
 * found, which keeps a known but unsupported name distinct from an unknown one. The table is a
 * compile-time constant, so lookups share no mutable state and need no set-up.
 */
#include "operations/operation_table.hpp"

#include <algorithm>
#include <array>

namespace hxqd::operations {
namespace {

using enum Operation;

// The fetch operations are the only ones whose arguments must fall in an operation scope.
constexpr std::array kTable = std::to_array<OperationEntry>({
    {"window.list", WindowList, {}},
    {"window.create", NotOffered, {}},
    {"window.close", WindowClose, {}},
    {"window.destroy", WindowDestroy, {}},
    {"window.show", WindowShow, {}},
    {"window.hide", WindowHide, {}},
    {"window.minimize", WindowMinimize, {}},
    {"window.maximize", WindowMaximize, {}},
    {"window.unmaximize", WindowUnmaximize, {}},
    {"window.toggleMaximize", WindowToggleMaximize, {}},
    {"window.startDragging", WindowStartDragging, {}},
    {"window.setFocus", WindowSetFocus, {}},
    {"window.title", WindowTitle, {}},
    {"window.theme", WindowTheme, {}},
    {"window.scaleFactor", WindowScaleFactor, {}},
    {"window.innerPosition", WindowInnerPosition, {}},
    {"window.outerPosition", WindowOuterPosition, {}},
    {"window.innerSize", WindowInnerSize, {}},
    {"window.outerSize", WindowOuterSize, {}},
    {"window.isFocused", WindowIsFocused, {}},
    {"window.isVisible", WindowIsVisible, {}},
    {"window.isMinimized", WindowIsMinimized, {}},
    {"window.isMaximized", WindowIsMaximized, {}},
    {"window.isFullscreen", WindowIsFullscreen, {}},
    {"window.isDecorated", WindowIsDecorated, {}},
    {"window.isResizable", WindowIsResizable, {}},
    {"window.isMaximizable", WindowIsMaximizable, {}},
    {"window.isMinimizable", WindowIsMinimizable, {}},
    {"window.isClosable", WindowIsClosable, {}},
    {"window.isEnabled", WindowIsEnabled, {}},
    {"window.isAlwaysOnTop", WindowIsAlwaysOnTop, {}},
    {"window.availableMonitors", NotOffered, {}},
    {"window.currentMonitor", WindowCurrentMonitor, {}},
    {"window.primaryMonitor", NotOffered, {}},
    {"window.monitorFromPoint", NotOffered, {}},
    {"window.cursorPosition", NotOffered, {}},
    {"webview.list", WebviewList, {}},
    {"webview.create", WebviewCreate, {}},
    {"webview.createWindow", WebviewCreateWindow, {}},
    {"webview.setSize", WebviewSetSize, {}},
    {"webview.position", NotOffered, {}},
    {"webview.size", NotOffered, {}},
    {"webview.show", WebviewShow, {}},
    {"webview.hide", WebviewHide, {}},
    {"webview.close", WebviewClose, {}},
    {"webview.toggleDevtools", WebviewToggleDevtools, {}},
    {"webview.navigate", WebviewNavigate, {}},
    {"event.listen", EventListen, {}},
    {"event.unlisten", EventUnlisten, {}},
    {"event.emit", NotOffered, {}},
    {"event.emitTo", NotOffered, {}},
    {"opener.openUrl", OpenerOpenUrl, {}},
    {"opener.revealItemInDir", NotOffered, {}},
    {"shell.open", ShellOpen, {}},
    {"fetch.prepare", NotOffered, 1},
    {"fetch.send", NotOffered, 4},
    {"fetch.readBody", NotOffered, 3},
    {"fetch.cancel", NotOffered, 2},
    {"app.identifier", NotOffered, {}},
    {"app.name", NotOffered, {}},
    {"app.version", NotOffered, {}},
    {"app.shellVersion", NotOffered, {}},
    {"path.basename", NotOffered, {}},
    {"path.dirname", NotOffered, {}},
    {"path.extname", NotOffered, {}},
    {"path.isAbsolute", NotOffered, {}},
    {"path.join", NotOffered, {}},
    {"path.normalize", NotOffered, {}},
    {"path.resolve", NotOffered, {}},
    {"path.resolveDirectory", NotOffered, {}},
    {"image.new", NotOffered, {}},
    {"image.fromBytes", NotOffered, {}},
    {"image.fromPath", NotOffered, {}},
    {"image.rgba", NotOffered, {}},
    {"image.size", NotOffered, {}},
    {"resources.close", NotOffered, {}},
    {"menu.new", NotOffered, {}},
    {"menu.createDefault", NotOffered, {}},
    {"menu.get", NotOffered, {}},
    {"menu.items", NotOffered, {}},
    {"menu.append", NotOffered, {}},
    {"menu.prepend", NotOffered, {}},
    {"menu.insert", NotOffered, {}},
    {"menu.remove", NotOffered, {}},
    {"menu.removeAt", NotOffered, {}},
    {"menu.popup", NotOffered, {}},
    {"menu.text", NotOffered, {}},
    {"menu.setText", NotOffered, {}},
    {"menu.isEnabled", NotOffered, {}},
    {"menu.setEnabled", NotOffered, {}},
    {"menu.isChecked", NotOffered, {}},
    {"menu.setChecked", NotOffered, {}},
    {"menu.setAccelerator", NotOffered, {}},
    {"menu.setIcon", NotOffered, {}},
    {"menu.setAsAppMenu", NotOffered, {}},
    {"menu.setAsWindowMenu", NotOffered, {}},
    {"menu.setAsWindowsMenu", NotOffered, {}},
    {"menu.setAsHelpMenu", NotOffered, {}},
    {"tray.new", NotOffered, {}},
    {"tray.getById", NotOffered, {}},
    {"tray.removeById", NotOffered, {}},
    {"tray.setIcon", NotOffered, {}},
    {"tray.setIconAsTemplate", NotOffered, {}},
    {"tray.setMenu", NotOffered, {}},
    {"tray.setShowMenuOnLeftClick", NotOffered, {}},
    {"tray.setTempDirPath", NotOffered, {}},
    {"tray.setTitle", NotOffered, {}},
    {"tray.setTooltip", NotOffered, {}},
    {"tray.setVisible", NotOffered, {}},
});

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run. Its order is the
// row order above, which nameOf also depends on.
std::span<const OperationEntry> operationTable() { return kTable; }

// Compares whole names in row order, letter case included: "window.close" gives its row, while
// "window.Close", "window" and an empty name give nullptr. A non-null result does not mean the
// operation can be performed; "window.create" is found, yet its operation is NotOffered, so
// callers have to look at that field as well.
const OperationEntry* findOperation(std::string_view name) {
    const auto found =
        std::find_if(kTable.begin(), kTable.end(), [name](const auto& entry) { return entry.name == name; });
    // The pointer refers to a row of the static table, so callers may keep it and must not free
    // it.
    return found == kTable.end() ? nullptr : &*found;
}

// Reverses findOperation for operations that have a row of their own. NotOffered is shared by many
// rows, so the way back loses the name: "tray.new" leads to NotOffered, and NotOffered leads to
// "window.create", the first row that carries it. Where the requested name matters, keep the
// entry's name instead of asking here.
std::string_view nameOf(Operation operation) {
    const auto found = std::find_if(kTable.begin(), kTable.end(),
                                    [operation](const auto& entry) { return entry.operation == operation; });
    // An operation without a row gives an empty view, so an enumerator added without its row shows
    // up here as a missing name, not as an error.
    return found == kTable.end() ? std::string_view{} : found->name;
}

}  // namespace hxqd::operations
