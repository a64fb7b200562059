#include "core/web_message_envelope.hpp"

#include "core/bounded_json.hpp"
#include "core/command_router.hpp"

namespace helmark {
namespace {

constexpr long long kLargestExactId = (1LL << 53) - 1;  // what page script counts exactly
constexpr std::size_t kMaxEnvelopeBytes = 1 << 20;
constexpr int kMaxEnvelopeNesting = 64;

std::string envelopeText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::optional<long long> bridgeRequestId(std::string_view messageText) {
  if (messageText.size() > kMaxEnvelopeBytes) return std::nullopt;
  const nlohmann::json message = parseBoundedJson(messageText, kMaxEnvelopeNesting);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  const auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) return std::nullopt;
  if (id->is_number_unsigned()) {
    const auto value = id->get<unsigned long long>();
    if (value == 0 || value > static_cast<unsigned long long>(kLargestExactId)) return std::nullopt;
    return static_cast<long long>(value);
  }
  const auto value = id->get<long long>();
  if (value < 1 || value > kLargestExactId) return std::nullopt;
  return value;
}

std::string bridgeAnswerEnvelope(long long id, const CommandResult& result) {
  nlohmann::json envelope = {{"id", id}, {"answer", nlohmann::json::parse(bridgeAnswerText(result))}};
  return envelopeText(envelope);
}

std::string bridgeChannelEnvelope(long long channel, const nlohmann::json& message) {
  return envelopeText({{"channel", channel}, {"message", message}});
}

}  // namespace helmark
