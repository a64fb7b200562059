#include "core/notification_request.hpp"

#include <gtest/gtest.h>

using namespace helmark;

namespace {

const std::string kHostile = R"(<a href="file:///etc/passwd">x</a> & <img src='y'> <b>)";
const std::string kEscaped = "&lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt; &amp; &lt;img src=&apos;y&apos;&gt; &lt;b&gt;";

struct BodyCase {
  const char* name;
  std::vector<std::string> capabilities;
  std::string body;
  std::string expected;
};

TEST(NotificationBodyText, EscapesMarkupForServersThatRenderIt) {
  const BodyCase cases[] = {
      {"plain-text server", {"body", "actions"}, kHostile, kHostile},
      {"no capabilities at all", {}, kHostile, kHostile},
      {"body markup", {"body", "body-markup"}, kHostile, kEscaped},
      {"links without body markup", {"body", "body-hyperlinks"}, kHostile, kEscaped},
      {"images without body markup", {"body-images"}, kHostile, kEscaped},
      {"Chinese text and entities stay readable", {"body-markup"}, "客户：你好 &amp;", "客户：你好 &amp;amp;"},
      {"nothing to escape", {"body-markup"}, "你好", "你好"},
  };
  for (const auto& c : cases) EXPECT_EQ(notificationBodyText(c.body, c.capabilities), c.expected) << c.name;
}

}  // namespace
