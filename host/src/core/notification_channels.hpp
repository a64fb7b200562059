#pragma once

#include <algorithm>
#include <vector>

namespace helmark {

// The page channels that hear notification clicks, in order of registration;
// a channel registered twice hears each click once.
class NotificationChannels {
 public:
  void add(long long channel) {
    if (std::find(channels_.begin(), channels_.end(), channel) == channels_.end()) channels_.push_back(channel);
  }
  // The shell page was (re)loaded: its channels are gone.
  void clear() { channels_.clear(); }
  const std::vector<long long>& list() const { return channels_; }

 private:
  std::vector<long long> channels_;
};

}  // namespace helmark
