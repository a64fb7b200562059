#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace helmark {

// The notifications the server has shown, by the id it gave them, so that a
// click on one reaches the right place: the page's carry the page's id and
// extra map, the host's own a click action. Each kind keeps at most `limit`;
// past that the oldest page notification, and the host notification with the
// lowest server id, is forgotten.
class ShownNotifications {
 public:
  explicit ShownNotifications(std::size_t limit) : limit_(limit) {}

  void rememberPage(std::uint32_t serverId, nlohmann::json id, nlohmann::json extra);
  void rememberHost(std::uint32_t serverId, std::function<void()> onClick);
  // The server closed it: clicks on it are no longer ours.
  void forget(std::uint32_t serverId);

  // What an action on a notification does: the host's click action (only for
  // its default action), or the message {actionTypeId, id, extra} for the
  // page's channels; neither for a notification that is not ours.
  struct Action {
    std::function<void()> hostClick;
    std::optional<nlohmann::json> pageMessage;
  };
  Action actionOn(std::uint32_t serverId, std::string_view action) const;

  // Every notification still remembered, as the server numbered them.
  std::vector<std::uint32_t> serverIds() const;

 private:
  struct Page {
    nlohmann::json id;
    nlohmann::json extra;
    std::list<std::uint32_t>::iterator age;
  };
  void forgetPage(std::map<std::uint32_t, Page>::iterator entry);

  std::size_t limit_;
  std::map<std::uint32_t, Page> pages_;
  std::list<std::uint32_t> pageOrder_;  // oldest first
  std::map<std::uint32_t, std::function<void()>> hostClicks_;
};

}  // namespace helmark
