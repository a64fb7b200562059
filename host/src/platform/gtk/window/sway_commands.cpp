#include "platform/gtk/window/sway_commands.hpp"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/gtk/gobject_ptr.hpp"

namespace helmark::gtk {
namespace {

// A message of sway's protocol: the magic text, the payload's length and the
// message's type, both 32-bit in the machine's own byte order, then the payload.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 2 * sizeof(std::uint32_t);
constexpr std::uint32_t kRunCommand = 0;
// sway answers a command with a short list of results.
constexpr std::uint32_t kLongestAnswer = 64 * 1024;
// A sway that does not answer within this is given up on.
constexpr guint kTimeoutSeconds = 2;

// One command on its way. Each step's callback owns it, and hands it on to
// the next step or lets it go, with the connection.
struct Command {
  std::string command;
  std::string message;
  GObjectPtr<GSocketConnection> connection;
  std::array<char, kHeaderSize> header{};
  std::string answer;
};
using CommandPtr = std::unique_ptr<Command>;

CommandPtr owned(gpointer data) { return CommandPtr(static_cast<Command*>(data)); }

void fail(const Command& command, const char* step, const GError* error) {
  g_printerr("sway did not take the command \"%s\": %s: %s\n", command.command.c_str(), step,
             error ? error->message : "no answer");
}

void answerRead_cb(GObject* source, GAsyncResult* result, gpointer data) {
  const CommandPtr command = owned(data);
  g_autoptr(GError) error = nullptr;
  if (!g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, nullptr, &error)) {
    return fail(*command, "reading its answer", error);
  }
  // [{"success": true}] for each command of the message; a refusal says why.
  const nlohmann::json answer = nlohmann::json::parse(command->answer, nullptr, false);
  if (!answer.is_array()) return fail(*command, "its answer", nullptr);
  for (const auto& outcome : answer) {
    if (outcome.is_object() && outcome.value("success", false)) continue;
    const std::string why = outcome.is_object() ? outcome.value("error", std::string("refused")) : "refused";
    g_printerr("sway refused the command \"%s\": %s\n", command->command.c_str(), why.c_str());
  }
}

void headerRead_cb(GObject* source, GAsyncResult* result, gpointer data) {
  CommandPtr command = owned(data);
  g_autoptr(GError) error = nullptr;
  gsize read = 0;
  if (!g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, &read, &error) || read != kHeaderSize) {
    return fail(*command, "reading its answer", error);
  }
  std::uint32_t length = 0;
  std::memcpy(&length, command->header.data() + sizeof kMagic, sizeof length);
  if (std::memcmp(command->header.data(), kMagic, sizeof kMagic) != 0 || length > kLongestAnswer) {
    return fail(*command, "its answer", nullptr);
  }
  command->answer.resize(length);
  char* buffer = command->answer.data();
  g_input_stream_read_all_async(G_INPUT_STREAM(source), buffer, length, G_PRIORITY_DEFAULT, nullptr, answerRead_cb,
                                command.release());
}

void written_cb(GObject* source, GAsyncResult* result, gpointer data) {
  CommandPtr command = owned(data);
  g_autoptr(GError) error = nullptr;
  if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, &error)) {
    return fail(*command, "sending it", error);
  }
  GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(command->connection.get()));
  char* buffer = command->header.data();
  g_input_stream_read_all_async(input, buffer, kHeaderSize, G_PRIORITY_DEFAULT, nullptr, headerRead_cb,
                                command.release());
}

void connected_cb(GObject* source, GAsyncResult* result, gpointer data) {
  CommandPtr command = owned(data);
  g_autoptr(GError) error = nullptr;
  command->connection.reset(g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, &error));
  if (!command->connection) return fail(*command, "connecting to its socket", error);
  GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(command->connection.get()));
  const std::string& message = command->message;
  g_output_stream_write_all_async(output, message.data(), message.size(), G_PRIORITY_DEFAULT, nullptr, written_cb,
                                  command.release());
}

}  // namespace

std::optional<std::string> swayCommandSocket() {
  const char* path = std::getenv("SWAYSOCK");
  if (!path || !*path) return std::nullopt;
  return std::string(path);
}

void runSwayCommand(const std::string& socketPath, const std::string& command) {
  auto payload = std::make_unique<Command>();
  payload->command = command;
  const auto length = static_cast<std::uint32_t>(command.size());
  payload->message.append(kMagic, sizeof kMagic);
  payload->message.append(reinterpret_cast<const char*>(&length), sizeof length);
  payload->message.append(reinterpret_cast<const char*>(&kRunCommand), sizeof kRunCommand);
  payload->message += command;
  g_autoptr(GSocketClient) client = g_socket_client_new();
  g_socket_client_set_timeout(client, kTimeoutSeconds);
  g_autoptr(GSocketAddress) address = g_unix_socket_address_new(socketPath.c_str());
  g_socket_client_connect_async(client, G_SOCKET_CONNECTABLE(address), nullptr, connected_cb, payload.release());
}

}  // namespace helmark::gtk
