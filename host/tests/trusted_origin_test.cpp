#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/trusted_origin.hpp"

using namespace helmark;

TEST(TrustedOrigin, TheCompanyDomainAndItsSubdomainsOverHttpsOnAnyPort) {
  struct Case {
    const char* address;
    std::optional<std::string> origin;
  };
  const std::vector<Case> cases = {
      {"https://helmark.test/", "https://helmark.test"},
      {"https://admin.helmark.test/tickets?id=1#top", "https://admin.helmark.test"},
      {"https://a.b.helmark.test:8443/x", "https://a.b.helmark.test:8443"},
      {"https://admin.helmark.test:443/", "https://admin.helmark.test"},
      {"HTTPS://ADMIN.HELMARK.TEST/x", "https://admin.helmark.test"},
      {"https://admin.helmark.test", "https://admin.helmark.test"},
      {"http://admin.helmark.test/", std::nullopt},
      {"wss://admin.helmark.test/", std::nullopt},
      {"https://other.test/", std::nullopt},
      {"https://evilhelmark.test/", std::nullopt},
      {"https://helmark.test.other.test/", std::nullopt},
      {"https://helmark.test@other.test/", std::nullopt},
      {"https://admin.helmark.test./", std::nullopt},
      {"https://.helmark.test/", std::nullopt},
      {"blob:https://admin.helmark.test/uuid", std::nullopt},
      {"helmark://localhost/", std::nullopt},
      {"not an address", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trustedOrigin(c.address, "helmark.test"), c.origin) << c.address;
    EXPECT_EQ(isTrustedOrigin(c.address, "helmark.test"), c.origin.has_value()) << c.address;
  }
  EXPECT_FALSE(isTrustedOrigin("https://admin.helmark.test/", ""));
  EXPECT_FALSE(trustedOrigin("https://helmark.test/", ""));
}
