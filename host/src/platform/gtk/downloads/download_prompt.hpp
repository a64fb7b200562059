#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace helmark::gtk {

// The native prompt for a download that no action of the agent started: it
// names the file and the site and offers "下载" and "取消" (the default).
// It does not block the loop: `answer` runs once, with the agent's choice
// (closing the prompt declines). Destroying the object first closes the
// prompt without an answer.
class DownloadPrompt {
 public:
  static constexpr char kTitle[] = "确认下载";

  DownloadPrompt(GtkWindow* parent, const std::string& fileName, const std::string& site,
                 std::function<void(bool accepted)> answer);
  ~DownloadPrompt();
  DownloadPrompt(const DownloadPrompt&) = delete;
  DownloadPrompt& operator=(const DownloadPrompt&) = delete;

 private:
  static void onResponse(GtkDialog* dialog, gint response, gpointer data);

  GtkWidget* dialog_;
  gulong handler_;
  std::function<void(bool)> answer_;
};

}  // namespace helmark::gtk
