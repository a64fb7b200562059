#pragma once

#include <gtk/gtk.h>

namespace helmark::gtk {

// The window asks for the agent's attention after a notification that asks
// for it (presentationOf), shown while another window has the focus, until
// it gets the focus; core/notification_attention.hpp decides when. How it
// asks depends on the desktop:
//   X11: the urgency hint (WM_HINTS), which window managers show as
//     demands-attention (openbox sets _NET_WM_STATE_DEMANDS_ATTENTION), except
//     under GNOME Shell and the other shells on mutter, which would answer it
//     with a second notice, "… is ready": there the window asks nothing.
//   sway: its urgent flag, set and cleared through its command socket.
//   Other Wayland compositors: nothing. GTK 3 has no urgency there, and the
//     protocol's one way, an xdg-activation request the compositor grants no
//     focus for, is taken as a request for the focus by sway before 1.9 where
//     its configuration lets activation focus, and answered with "… is ready"
//     by GNOME Shell.
// Watches `window` for as long as it lives (createMainWindow).
void watchAttention(GtkWindow* window);

// A notification was shown: every watched window that does not have the
// focus asks for attention if `asksAttention`.
void notificationShownForAttention(bool asksAttention);

}  // namespace helmark::gtk
