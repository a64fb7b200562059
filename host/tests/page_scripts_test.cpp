#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "generated/page_scripts.hpp"
#include "platform/gtk/web_view/private_origin.hpp"

namespace helmark {
namespace {

std::string fileText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A script is embedded byte for byte as written, with the private origin as a
// string literal where it names __HELMARK_PRIVATE_ORIGIN__ and nothing else put in.
TEST(PageScripts, EmbeddedAsWrittenWithOnlyTheOriginPutIn) {
  std::string expected = fileText(HELMARK_VERBATIM_SCRIPT);
  ASSERT_NE(expected.find("@PROJECT_NAME@"), std::string::npos);
  const std::string token = "__HELMARK_PRIVATE_ORIGIN__";
  const std::size_t at = expected.find(token);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, token.size(), std::string("\"") + gtk::kPrivateOrigin + "\"");

  EXPECT_EQ(page_scripts::verbatim, expected);
}

}  // namespace
}  // namespace helmark
