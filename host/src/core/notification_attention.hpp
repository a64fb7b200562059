#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace helmark {

// Whether the window is marked as wanting the agent's attention, as
// decisions over plain data; the back end carries them out (an urgency hint,
// a compositor's urgent flag). A notification that asks for attention
// (presentationOf), shown while the window does not have the focus, marks
// the window; the mark stays until the window gets the focus, and is cleared
// then. A window that has the focus is never marked: the agent is looking.
class NotificationAttention {
 public:
  enum class Change { none, mark, clear };

  // A notification was shown.
  Change shown(bool asksAttention, bool windowFocused) {
    if (!asksAttention || windowFocused || marked_) return Change::none;
    marked_ = true;
    return Change::mark;
  }

  // The window got or lost the focus.
  Change focusChanged(bool windowFocused) {
    if (!windowFocused || !marked_) return Change::none;
    marked_ = false;
    return Change::clear;
  }

  bool marked() const { return marked_; }

 private:
  bool marked_ = false;
};

// Whether the X11 window manager of this name (_NET_WM_NAME on its check
// window) answers a window that wants attention with a notice of its own:
// GNOME Shell and the other shells on mutter (Cinnamon's Muffin, Budgie) put
// up "… is ready" for an urgency hint or demands-attention, a second notice
// beside the notification that asked for it. The host marks no window there.
inline bool windowManagerAnnouncesAttention(std::string_view name) {
  const auto contains = [name](std::string_view part) {
    return std::search(name.begin(), name.end(), part.begin(), part.end(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != name.end();
  };
  return contains("GNOME Shell") || contains("Mutter");
}

}  // namespace helmark
