#include "platform/gtk/downloads/download_prompt.hpp"

namespace helmark::gtk {

DownloadPrompt::DownloadPrompt(GtkWindow* parent, const std::string& fileName, const std::string& site,
                               std::function<void(bool accepted)> answer)
    : answer_(std::move(answer)) {
  // Plain text, never markup: the name and the site come from the page. The
  // name stands on a line of its own, never inside a sentence of ours, so no
  // name can read as the host's own words.
  dialog_ = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                   "是否下载这个文件？这次下载不是由你的点击或按键发起的。");
  const std::string from = site.empty() ? std::string("来源未知的 data: 地址") : site;
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_), "文件名：\n%s\n\n来源：%s", fileName.c_str(),
                                           from.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog_), "取消(_C)", GTK_RESPONSE_CANCEL, "下载(_D)", GTK_RESPONSE_ACCEPT,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(dialog_), kTitle);
  gtk_window_set_modal(GTK_WINDOW(dialog_), TRUE);
  handler_ = g_signal_connect(dialog_, "response", G_CALLBACK(onResponse), this);
  // The window's end takes the prompt with it.
  g_object_add_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
  gtk_widget_show_all(dialog_);
  gtk_window_present(GTK_WINDOW(dialog_));
}

DownloadPrompt::~DownloadPrompt() {
  if (!dialog_) return;
  g_object_remove_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer*>(&dialog_));
  g_signal_handler_disconnect(dialog_, handler_);
  gtk_widget_destroy(dialog_);
}

void DownloadPrompt::onResponse(GtkDialog*, gint response, gpointer data) {
  auto* self = static_cast<DownloadPrompt*>(data);
  GtkWidget* dialog = self->dialog_;
  g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&self->dialog_));
  self->dialog_ = nullptr;
  g_signal_handler_disconnect(dialog, self->handler_);
  gtk_widget_destroy(dialog);
  // Last: the answer may destroy this object.
  auto answer = std::move(self->answer_);
  answer(response == GTK_RESPONSE_ACCEPT);
}

}  // namespace helmark::gtk
