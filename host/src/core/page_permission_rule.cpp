#include "core/page_permission_rule.hpp"

namespace helmark {

bool grantsPagePermission(PagePermission permission, const std::string& trustedOrigin, bool userAction) {
  return permission == PagePermission::clipboardRead && !trustedOrigin.empty() && userAction;
}

bool LatestInput::isBackOfficeAction(Clock::time_point now) const {
  if (!lastClaim_ || now < *lastClaim_ || now - *lastClaim_ > kActionWindow) return false;
  return !lastPress_ || *lastPress_ <= *lastClaim_;
}

}  // namespace helmark
