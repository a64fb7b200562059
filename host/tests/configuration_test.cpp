/*
 * Pins the values that the application is built from: the page's security policy, the window and
 * identity, the package metadata, and the rules for version texts. Settings go into the policy
 * builder and the whole text is compared, so a change of order or spacing fails too. The
 * configuration and the context are each built from default input and then read field by field.
 */
#include <gtest/gtest.h>

#include "core/application_configuration.hpp"
#include "core/application_context.hpp"
#include "core/semantic_version.hpp"

using namespace helmark;

namespace {

// The admin address is given with a trailing "/" but appears in the policy without it, because a
// source that ends in a path would match that path and not the whole host. The last setting, the
// port, is left out here, and no source carries one.
TEST(ContentSecurityPolicy, IsTheConfiguredTextForTheSettings) {
  BuildSettings settings{"helmark.test",
                         "https://admin.helmark.test/",
                         "https://www.helmark.test/",
                         "admin.helmark.test",
                         "api.helmark.test",
                         "ws.helmark.test"};
  EXPECT_EQ(buildContentSecurityPolicy(settings),
            "default-src 'self'; "
            "frame-src https://admin.helmark.test https://*.helmark.test; "
            "connect-src 'self' https://admin.helmark.test https://api.helmark.test https://*.helmark.test "
            "wss://ws.helmark.test wss://*.helmark.test; "
            "img-src 'self' data: https://*.helmark.test; "
            "style-src 'self' 'unsafe-inline'; "
            "script-src 'self'");
}

// A source without a port matches just the scheme's default one, so with services on 8443 each
// host needs it, wildcards and wss included. The admin address already contains the port, which
// must not be added a second time. 'self' and data: take none.
TEST(ContentSecurityPolicy, CarriesTheServicePortOnEveryCompanySource) {
  BuildSettings settings{"helmark.localhost",
                         "https://admin.helmark.localhost:8443/",
                         "https://www.helmark.localhost:8443/",
                         "admin.helmark.localhost",
                         "api.helmark.localhost",
                         "ws.helmark.localhost",
                         "8443"};
  EXPECT_EQ(buildContentSecurityPolicy(settings),
            "default-src 'self'; "
            "frame-src https://admin.helmark.localhost:8443 https://*.helmark.localhost:8443; "
            "connect-src 'self' https://admin.helmark.localhost:8443 https://api.helmark.localhost:8443 "
            "https://*.helmark.localhost:8443 wss://ws.helmark.localhost:8443 wss://*.helmark.localhost:8443; "
            "img-src 'self' data: https://*.helmark.localhost:8443; "
            "style-src 'self' 'unsafe-inline'; "
            "script-src 'self'");
}

TEST(ApplicationConfiguration, DefinesTheOneWindowAndIdentity) {
  auto configuration = makeApplicationConfiguration({});
  EXPECT_EQ(configuration.productName, "琪羽SDK客服工作台");
  // Counted in bytes: seven Chinese characters of three bytes each and the three letters "SDK"
  // make 24. A source file read in another encoding would change this.
  EXPECT_EQ(configuration.productName.size(), 24u);
  EXPECT_EQ(configuration.identifier, "com.veltrix.helmark.desktop");
  // Stops the test here if the list is empty, since front() below needs an element.
  ASSERT_EQ(configuration.windows.size(), 1u);
  const auto& main = configuration.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.title, configuration.productName);
  EXPECT_EQ(std::make_pair(main.width, main.height), std::make_pair(1440, 900));
  EXPECT_EQ(std::make_pair(main.minWidth, main.minHeight), std::make_pair(1180, 760));
  EXPECT_FALSE(main.decorations);
  EXPECT_TRUE(main.center);
}

// Name, version and authors are expected from a default GeneratedBuild, without any setup by the
// test.
TEST(ApplicationContext, CarriesPackageMetadata) {
  GeneratedBuild build;
  const auto built = buildApplicationContext(build);
  // Building can fail, so the result is checked before it is read, and the error text is shown if
  // it did.
  ASSERT_TRUE(built) << built.error();
  const auto& metadata = built->packageMetadata;
  EXPECT_EQ(metadata.name, "琪羽SDK客服工作台");
  EXPECT_EQ(metadata.version.major, 1u);
  EXPECT_EQ(metadata.version.minor, 0u);
  EXPECT_EQ(metadata.version.patch, 0u);
  EXPECT_EQ(metadata.authors, "Veltrix");
  EXPECT_EQ(metadata.description, "琪羽SDK客服工作台桌面版");
  EXPECT_EQ(metadata.internalName, "helmark_desktop");
  // The command-access tables travel with the context.
  EXPECT_EQ(built->capability, &shellCapability());
}

// Three numbers are required, without signs or leading zeros, so "01.0.0" is refused. A "-" or "+"
// must be followed by at least one character. The whole text has to fit, which rules out a fourth
// number.
TEST(SemanticVersion, ParsesOnlyWellFormedVersions) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"1.0.0", true},   {"10.20.30", true}, {"1.0.0-rc.1+build.5", true},
                        {"1.0", false},    {"01.0.0", false},  {"1.0.0.0", false},
                        {"1.0.x", false},  {"", false},        {"1.0.0-", false},
                        {"1.0.0+", false}, {"-1.0.0", false},  {"1..0", false}};
  for (const auto& c : cases) EXPECT_EQ(SemanticVersion::parse(c.text).has_value(), c.ok) << c.text;
}

}  // namespace
