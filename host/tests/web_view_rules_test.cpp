// The decisions both back ends' web views take the same way: which new
// windows reach the browser, which device requests are granted, asked or
// refused, which addresses are on the private origin.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/media_permission_rule.hpp"
#include "core/new_window_rule.hpp"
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
    if (address) EXPECT_EQ(*address, c.address);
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
