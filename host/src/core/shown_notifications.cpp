#include "core/shown_notifications.hpp"

#include <iterator>
#include <string>
#include <utility>

#include "core/notification_request.hpp"

namespace helmark {

void ShownNotifications::rememberPage(std::uint32_t serverId, nlohmann::json id, nlohmann::json extra) {
  if (const auto found = pages_.find(serverId); found != pages_.end()) forgetPage(found);
  pageOrder_.push_back(serverId);
  pages_.emplace(serverId, Page{std::move(id), std::move(extra), std::prev(pageOrder_.end())});
  while (pages_.size() > limit_) forgetPage(pages_.find(pageOrder_.front()));
}

void ShownNotifications::rememberHost(std::uint32_t serverId, std::function<void()> onClick) {
  hostClicks_[serverId] = std::move(onClick);
  while (hostClicks_.size() > limit_) hostClicks_.erase(hostClicks_.begin());
}

void ShownNotifications::forget(std::uint32_t serverId) {
  if (const auto found = pages_.find(serverId); found != pages_.end()) forgetPage(found);
  hostClicks_.erase(serverId);
}

ShownNotifications::Action ShownNotifications::actionOn(std::uint32_t serverId, std::string_view action) const {
  if (const auto host = hostClicks_.find(serverId); host != hostClicks_.end()) {
    if (action != kDefaultNotificationAction) return {};
    return {host->second, std::nullopt};
  }
  const auto found = pages_.find(serverId);
  if (found == pages_.end()) return {};
  return {
      {},
      nlohmann::json{{"actionTypeId", std::string(action)}, {"id", found->second.id}, {"extra", found->second.extra}}};
}

std::vector<std::uint32_t> ShownNotifications::serverIds() const {
  std::vector<std::uint32_t> ids(pageOrder_.begin(), pageOrder_.end());
  for (const auto& [serverId, click] : hostClicks_) ids.push_back(serverId);
  return ids;
}

void ShownNotifications::forgetPage(std::map<std::uint32_t, Page>::iterator entry) {
  pageOrder_.erase(entry->second.age);
  pages_.erase(entry);
}

}  // namespace helmark
