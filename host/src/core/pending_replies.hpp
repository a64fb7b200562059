#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/command_result.hpp"

namespace helmark {

// The replies a service still owes, each handed out at most once: by its
// ticket when the answer is there, or all together when the service goes
// away, so that no page promise stays pending.
class PendingReplies {
 public:
  using Ticket = std::uint64_t;

  Ticket hold(CommandReply reply) {
    const Ticket ticket = ++lastTicket_;
    replies_.emplace(ticket, std::move(reply));
    return ticket;
  }
  // The reply to answer now; empty when it was answered already.
  CommandReply take(Ticket ticket) {
    const auto found = replies_.find(ticket);
    if (found == replies_.end()) return {};
    CommandReply reply = std::move(found->second);
    replies_.erase(found);
    return reply;
  }
  // Every reply still owed, oldest first.
  std::vector<CommandReply> takeAll() {
    std::vector<CommandReply> all;
    for (auto& [ticket, reply] : std::exchange(replies_, {})) all.push_back(std::move(reply));
    return all;
  }
  std::size_t size() const { return replies_.size(); }

 private:
  Ticket lastTicket_ = 0;
  std::map<Ticket, CommandReply> replies_;
};

}  // namespace helmark
