#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "core/command_router.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// The window commands carried out on the GTK window "main".
class GtkWindowControls : public WindowControls {
 public:
  // The activation token of the click that asks for the window, if any.
  using ActivationSource = std::function<std::optional<std::string>()>;

  GtkWindowControls(GtkWindow* window, GtkWidget* pressSource, ActivationSource activation = {});
  CommandResult minimize() override;
  CommandResult toggleMaximize() override;
  CommandResult close() override;
  CommandResult startDrag() override;
  CommandResult show() override;
  CommandResult unminimize() override;
  CommandResult focus() override;
  bool isResizable() const override;

 private:
  GtkWindow* window_;
  ActivationSource activation_;
  // The latest primary-button press in the web view: a move drag must start
  // from the press that asked for it.
  struct Press {
    bool valid = false;
    // When the last primary press was let go (monotonic microseconds), or 0.
    gint64 releasedAt = 0;
    guint button = 0;
    gint rootX = 0, rootY = 0;
    guint32 time = 0;
  } lastPress_;
  // On the web view, which outlives these controls.
  SignalConnection presses_;
  SignalConnection releases_;
};

}  // namespace helmark::gtk
