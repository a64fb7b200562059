#include "core/media_permission_rule.hpp"

namespace helmark {

std::string MediaPermissions::answerKey(const std::string& trustedOrigin, const MediaRequest& request) {
  return trustedOrigin + (request.audio ? " audio" : "") + (request.video ? " video" : "");
}

MediaDecision MediaPermissions::decide(const std::string& trustedOrigin, const MediaRequest& request) const {
  if (trustedOrigin.empty() || request.display || (!request.audio && !request.video)) return MediaDecision::deny;
  if (auto known = answers_.find(answerKey(trustedOrigin, request)); known != answers_.end())
    return known->second ? MediaDecision::allow : MediaDecision::deny;
  return prompting_ ? MediaDecision::deny : MediaDecision::ask;
}

const char* mediaDevicesText(const MediaRequest& request) {
  if (request.audio && request.video) return "麦克风和摄像头";
  return request.video ? "摄像头" : "麦克风";
}

}  // namespace helmark
