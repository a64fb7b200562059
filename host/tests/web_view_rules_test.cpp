// The decisions both back ends' web views take the same way: which new
// windows reach the browser, which device requests are granted, asked or
// refused, which other requests of pages are granted, which addresses are
// on the private origin.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/media_permission_rule.hpp"
#include "core/new_window_rule.hpp"
#include "core/page_permission_rule.hpp"
#include "core/private_origin_url.hpp"
#include "core/shell_capability.hpp"

using namespace helmark;

TEST(NewWindowRule, OnlyWebAddressesInTheOpenersScopeReachTheBrowser) {
  struct Case {
    const char* address;
    bool toBrowser;
  };
  const std::vector<Case> cases = {
      {"https://help.example.com/article?id=3", true},
      {"http://example.com/", true},
      {"mailto:agent@example.com", false},  // in scope, but not a web page
      {"tel:+861012345678", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com/", false},
      {"data:text/html,hi", false},
      {"about:blank", false},
      {"HTTPS://EXAMPLE.COM/", false},  // not what the scope's patterns match
      {"", false},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> address = browserAddressForNewWindow(shellCapability(), c.address);
    EXPECT_EQ(address.has_value(), c.toBrowser) << c.address;
    if (address) {
      EXPECT_EQ(*address, c.address);
    }
  }
}

TEST(MediaPermissions, OnlyTheTrustedBackOfficeMayAskForTheMicrophoneOrCamera) {
  const std::string office = "https://admin.helmark.test";
  struct Case {
    std::string origin;
    MediaRequest request;
    MediaDecision decision;
  };
  const std::vector<Case> cases = {
      {office, {.audio = true}, MediaDecision::ask},
      {office, {.video = true}, MediaDecision::ask},
      {office, {.audio = true, .video = true}, MediaDecision::ask},
      {office, {.audio = true, .display = true}, MediaDecision::deny},  // never the screen
      {office, {}, MediaDecision::deny},                                // nothing a device answers
      {"", {.audio = true}, MediaDecision::deny},                       // not a trusted document
  };
  for (const auto& c : cases) {
    MediaPermissions permissions;
    EXPECT_EQ(permissions.decide(c.origin, c.request), c.decision) << c.origin;
  }
}

TEST(MediaPermissions, AnAnswerHoldsForItsOriginAndDevicesAndOnePromptAtATime) {
  const std::string office = "https://admin.helmark.test";
  const MediaRequest microphone{.audio = true};
  const MediaRequest camera{.video = true};
  MediaPermissions permissions;
  permissions.promptOpened();
  // A second request while the agent is asked is refused, not stacked.
  EXPECT_EQ(permissions.decide(office, camera), MediaDecision::deny);
  permissions.answered(MediaPermissions::answerKey(office, microphone), true);
  EXPECT_EQ(permissions.decide(office, microphone), MediaDecision::allow);
  EXPECT_EQ(permissions.decide(office, camera), MediaDecision::ask);
  EXPECT_EQ(permissions.decide("https://other.helmark.test", microphone), MediaDecision::ask);
  permissions.promptOpened();
  permissions.answered(MediaPermissions::answerKey(office, camera), false);
  EXPECT_EQ(permissions.decide(office, camera), MediaDecision::deny);
  EXPECT_EQ(permissions.decide(office, microphone), MediaDecision::allow);
}

TEST(PagePermissions, TheTrustedBackOfficeReadsTheClipboardOnlyOnTheAgentsAction) {
  const std::string office = "https://admin.helmark.test";
  struct Case {
    PagePermission permission;
    std::string origin;
    bool userAction;
    bool granted;
  };
  const std::vector<Case> cases = {
      {PagePermission::clipboardRead, office, true, true},
      {PagePermission::clipboardRead, office, false, false},  // no action: a page reading on its own
      {PagePermission::clipboardRead, "", true, false},       // a foreign frame, even on a click in it
      {PagePermission::clipboardRead, "", false, false},
      {PagePermission::other, office, true, false},  // geolocation and the like: never
      {PagePermission::other, "", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grantsPagePermission(c.permission, c.origin, c.userAction), c.granted)
        << "origin '" << c.origin << "' action " << c.userAction;
  }
}

TEST(LatestInput, OnlyThePressTheBackOfficeClaimedLastAndLately) {
  using namespace std::chrono_literals;
  const LatestInput::Clock::time_point t0{};
  LatestInput input;
  EXPECT_FALSE(input.isBackOfficeAction(t0)) << "no input yet";
  input.pressed(t0 + 1s);
  EXPECT_FALSE(input.isBackOfficeAction(t0 + 1s)) << "a press nobody claimed (yet)";
  input.claimedByBackOffice(t0 + 1100ms);
  EXPECT_TRUE(input.isBackOfficeAction(t0 + 1200ms));
  EXPECT_TRUE(input.isBackOfficeAction(t0 + 1100ms + LatestInput::kActionWindow));
  EXPECT_FALSE(input.isBackOfficeAction(t0 + 1101ms + LatestInput::kActionWindow)) << "too long ago";
  // A press in a foreign frame or the shell page, which the back office does not claim.
  input.pressed(t0 + 3s);
  EXPECT_FALSE(input.isBackOfficeAction(t0 + 3100ms));
  input.pressed(t0 + 4s);
  input.claimedByBackOffice(t0 + 4100ms);
  EXPECT_TRUE(input.isBackOfficeAction(t0 + 4200ms));
  EXPECT_FALSE(input.isBackOfficeAction(t0 + 4s)) << "a clock before the claim";
}

TEST(PrivateOriginUrl, OnlyTheOriginItselfAndItsPaths) {
  const char* origin = "http://shell.helmark.localhost";
  struct Case {
    const char* url;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases = {
      {"http://shell.helmark.localhost", "/"},
      {"http://shell.helmark.localhost/", "/"},
      {"http://shell.helmark.localhost/assets/app.js?v=2#x", "/assets/app.js"},
      {"http://shell.helmark.localhost/index?x", "/index"},
      {"http://shell.helmark.localhost.evil.test/", std::nullopt},
      {"http://shell.helmark.localhost:8080/", std::nullopt},
      {"http://shell.helmark.localhost@evil.test/", std::nullopt},
      {"https://shell.helmark.localhost/", std::nullopt},
      {"https://admin.helmark.test/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<std::string_view> path = pathOnOrigin(c.url, origin);
    EXPECT_EQ(path ? std::optional<std::string>(*path) : std::nullopt, c.path) << c.url;
    EXPECT_EQ(isUrlOnOrigin(c.url, origin), c.path.has_value()) << c.url;
  }
}
