#include "core/shell_capability.hpp"

#include <array>

namespace helmark {
namespace {

using Names = std::string_view;

// The tables are laid out by hand, in the order of their groups.
// clang-format off
// window: 27 read-only queries, the drag region's toggle, seven controls.
constexpr std::array<Names, 35> kWindow = {
    "getAllWindows", "scaleFactor", "innerPosition", "outerPosition", "innerSize", "outerSize",
    "currentMonitor", "primaryMonitor", "availableMonitors", "monitorFromPoint", "cursorPosition",
    "isFullscreen", "isMinimized", "isMaximized", "isFocused", "isDecorated", "isResizable",
    "isMaximizable", "isMinimizable", "isClosable", "isVisible", "isEnabled", "isAlwaysOnTop",
    "title", "theme", "activityName", "sceneIdentifier",
    "dragRegionToggleMaximized",
    "showWindow", "unminimizeWindow", "focusWindow", "startWindowDrag", "minimizeWindow",
    "toggleWindowMaximized", "closeWindow"};
constexpr std::array<Names, 4> kWebview = {"getAllWebviews", "webviewPosition", "webviewSize", "toggleDevtools"};
constexpr std::array<Names, 4> kEvent = {"listen", "unlisten", "emit", "emitTo"};
constexpr std::array<Names, 8> kApp = {"name", "version", "toolkitVersion", "identifier", "bundleType",
                                       "supportsMultipleWindows", "registerListener", "removeListener"};
constexpr std::array<Names, 8> kPath = {"resolveDirectory", "resolve", "normalize", "join",
                                        "dirname", "extname", "basename", "isAbsolute"};
constexpr std::array<Names, 5> kImage = {"newFromRgba", "fromBytes", "fromPath", "rgba", "size"};
constexpr std::array<Names, 1> kResources = {"close"};
constexpr std::array<Names, 22> kMenu = {
    "new", "append", "prepend", "insert", "remove", "removeAt", "items", "get", "popup", "createDefault",
    "setAsAppMenu", "setAsWindowMenu", "setAsWindowsMenuForNSApp", "setAsHelpMenuForNSApp", "text", "setText",
    "isEnabled", "setEnabled", "isChecked", "setChecked", "setAccelerator", "setIcon"};
constexpr std::array<Names, 12> kTray = {
    "new", "getById", "removeById", "setIcon", "setIconAsTemplate", "setIconWithAsTemplate", "setMenu",
    "setTooltip", "setTitle", "setVisible", "setTempDirPath", "setShowMenuOnLeftClick"};
// The listener's first form of its name only; its camel-case second form,
// "listenNotificationActions", and "removeNotificationListener" are not granted.
constexpr std::array<Names, 16> kNotification = {
    "queryNotificationPermission", "requestNotificationPermission", "showNativeNotification",
    "listen_notification_actions", "show", "batch", "cancel", "getPending", "getActive", "removeActive",
    "registerActionTypes", "checkPermissions", "permissionState", "createChannel", "deleteChannel",
    "listChannels"};
constexpr std::array<Names, 2> kOpener = {"openExternalUrl", "revealItemInDir"};

constexpr std::array<GrantedGroup, 11> kGroups = {{
    {"window", kWindow},
    {"webview", kWebview},
    {"event", kEvent},
    {"app", kApp},
    {"path", kPath},
    {"image", kImage},
    {"resources", kResources},
    {"menu", kMenu},
    {"tray", kTray},
    {"notification", kNotification},
    {"opener", kOpener},
}};

// clang-format on

constexpr std::array<Names, 4> kUrlOpenerScope = {"mailto:*", "tel:*", "http://*", "https://*"};

}  // namespace

const ShellCapability& shellCapability() {
  static const ShellCapability capability{"main", true, kGroups, kUrlOpenerScope};
  return capability;
}

}  // namespace helmark
