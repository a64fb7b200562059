#include "core/host_events.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "core/command_check.hpp"

namespace helmark {
namespace {

constexpr char kInvalidArguments[] = "invalid event arguments";
constexpr char kTooManyListeners[] = "too many event listeners";

// Event names are short words of the toolkit's form, such as "helmark://network".
std::optional<std::string> readEventName(const nlohmann::json& args) {
  const auto event = args.find("event");
  if (event == args.end() || !event->is_string()) return std::nullopt;
  const auto& name = event->get_ref<const std::string&>();
  if (name.empty() || name.size() > HostEvents::kMaxEventName) return std::nullopt;
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '/' || c == '.';
  });
  if (!plain) return std::nullopt;
  return name;
}

std::optional<long long> readChannel(const nlohmann::json& args, const char* field) {
  const auto value = args.find(field);
  if (value == args.end()) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(LLONG_MAX)) return std::nullopt;
    return static_cast<long long>(number);
  }
  if (value->is_number_integer() && value->get<long long>() >= 0) return value->get<long long>();
  return std::nullopt;
}

}  // namespace

CommandRouter::GroupHandler HostEvents::commandHandler(Sender send) {
  return [this, send = std::move(send)](const std::string& command, const nlohmann::json& args, CommandReply reply) {
    if (command != "listen" && command != "unlisten") {
      reply(Failure(notFoundError("event|" + command)));
      return;
    }
    const std::optional<std::string> event = args.is_object() ? readEventName(args) : std::nullopt;
    const std::optional<long long> channel =
        args.is_object() ? readChannel(args, command == "listen" ? "handler" : "eventId") : std::nullopt;
    if (!event || !channel) {
      reply(Failure(kInvalidArguments));
      return;
    }
    const std::pair<std::string, long long> listener{*event, *channel};
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (command == "unlisten") {
      if (found != listeners_.end()) listeners_.erase(found);
      reply(CommandResult(nullptr));
      return;
    }
    const bool known = found != listeners_.end();
    if (!known) {
      if (listeners_.size() >= kMaxListeners) {
        reply(Failure(kTooManyListeners));
        return;
      }
      listeners_.push_back(listener);
    }
    reply(CommandResult(*channel));
    if (known) return;
    for (const auto& [name, payload] : held_) {
      if (name == *event) send(*channel, message(name, payload));
    }
  };
}

void HostEvents::hold(const std::string& event, nlohmann::json payload, const Sender& send) {
  for (const long long channel : channelsFor(event)) send(channel, message(event, payload));
  const auto found = std::find_if(held_.begin(), held_.end(), [&](const auto& entry) { return entry.first == event; });
  if (found != held_.end())
    found->second = std::move(payload);
  else
    held_.emplace_back(event, std::move(payload));
}

std::vector<long long> HostEvents::channelsFor(std::string_view event) const {
  std::vector<long long> channels;
  for (const auto& [name, channel] : listeners_) {
    if (name == event) channels.push_back(channel);
  }
  return channels;
}

nlohmann::json HostEvents::message(std::string_view event, nlohmann::json payload) {
  return {{"event", event}, {"payload", std::move(payload)}};
}

}  // namespace helmark
