#include "plugin/webapp/webapp_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The page is served to phones over a slow network and must work with no
// network beyond the player: small, whole, and self-contained.
TEST(WebAppPage, IsOneSmallSelfContainedDocument) {
  const std::string page(WebAppPage());
  EXPECT_LT(page.size(), 100u * 1024u);
  EXPECT_EQ(page.rfind("<!doctype html>\n", 0), 0u);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
  // Every include was replaced by its file.
  EXPECT_EQ(page.find("<!-- include "), std::string::npos);
  EXPECT_NE(page.find("<style>"), std::string::npos);
  EXPECT_NE(page.find("<script>"), std::string::npos);
  // Nothing is fetched from elsewhere: no other origin, no separate file.
  for (const char* outside : {"http:", "https:", "src=", "<link rel=\"stylesheet\"", "@import",
                              "import("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
}

}  // namespace
