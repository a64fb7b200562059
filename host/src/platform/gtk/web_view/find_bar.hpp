#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {

// The find bar a browser offers on Ctrl+F: a small bar over the top right of
// the view with the text to find, the number of matches, previous and next;
// Enter goes to the next match, Shift+Enter to the previous, Escape closes
// it and clears the highlights. It searches every document in the view, the
// back office's frame included, with the engine's find controller.
class FindBar {
 public:
  explicit FindBar(WebKitWebView* view);
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;
  ~FindBar();

  // `closed` runs when the bar closes, after the view has the keyboard again;
  // a bar opened anew while open drops the earlier one.
  void open(std::function<void()> closed);

 private:
  static constexpr guint kMaxMatches = 1000;

  void search();
  void close();
  void showCount(guint matches);

  WebKitWebView* view_;
  WebKitFindController* finder_;
  GtkWidget* popover_;
  GtkWidget* entry_;
  GtkWidget* count_;
  std::function<void()> closed_;
  SignalConnection counted_;
  SignalConnection failed_;
};

}  // namespace helmark::gtk
