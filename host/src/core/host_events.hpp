#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/command_router.hpp"

namespace helmark {

// Host events the page can listen to (the "event" command group): the page
// names an event and one of its host-to-page channels; the host then sends
// every occurrence of that event to each channel listening to it, as
// {event, payload}. Listeners belong to one document of the shell page.
class HostEvents {
 public:
  // The shell page listens to a handful; anything beyond is refused.
  static constexpr std::size_t kMaxListeners = 32;
  static constexpr std::size_t kMaxEventName = 100;

  // Delivers one message on one page channel.
  using Sender = std::function<void(long long channel, const nlohmann::json& message)>;

  // "listen" {event, handler} answers the listener id (the channel);
  // "unlisten" {event, eventId} answers null. Other commands are not found.
  // A held event is sent to a new listener right after its answer.
  CommandRouter::GroupHandler commandHandler(Sender send);
  // A state rather than an occurrence (the network is up, the profile cannot
  // be written): every listener to `event`, now or later, receives `payload`
  // once; a new state of the same event replaces the held one.
  void hold(const std::string& event, nlohmann::json payload, const Sender& send);
  // The channels listening to `event`, in order of registration.
  std::vector<long long> channelsFor(std::string_view event) const;
  // The message that carries one occurrence to a channel.
  static nlohmann::json message(std::string_view event, nlohmann::json payload);
  // The shell page was (re)loaded: forget all listeners.
  void reset() { listeners_.clear(); }

 private:
  std::vector<std::pair<std::string, long long>> listeners_;
  std::vector<std::pair<std::string, nlohmann::json>> held_;
};

}  // namespace helmark
