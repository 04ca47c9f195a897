#include "plugin/webapp/webapp_page.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <zlib.h>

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
  for (const char* outside :
       {"http:", "https:", "src=", "<link rel=\"stylesheet\"", "@import", "import("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
}

// The text between <tag> and </tag>, as a browser hashes it.
std::string InlineText(const std::string& page, const std::string& tag) {
  const std::size_t open = page.find("<" + tag + ">");
  const std::size_t close = page.find("</" + tag + ">");
  if (open == std::string::npos || close == std::string::npos) return "<no " + tag + ">";
  const std::size_t start = open + tag.size() + 2;
  return page.substr(start, close - start);
}

// "sha256-" and the base64 of the text's SHA-256, as a policy names it.
std::string PolicyHash(const std::string& text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  char base64[sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("sha256-") + base64;
}

// The policy lets exactly the page's own inline script and style run: a
// hash that does not match what the page holds now would stop the app.
TEST(WebAppPage, PolicyAllowsThePagesOwnScriptAndStyleAndNothingElse) {
  const std::string page(WebAppPage());
  const std::string expected =
      "default-src 'self'; script-src '" + PolicyHash(InlineText(page, "script")) +
      "'; style-src '" + PolicyHash(InlineText(page, "style")) +
      "'; img-src 'self' data:; manifest-src data:; frame-ancestors 'none'";
  EXPECT_EQ(std::string(WebAppContentPolicy()), expected);
  EXPECT_EQ(page.find("<script", page.find("<script>") + 1), std::string::npos);
  EXPECT_EQ(page.find("<style", page.find("<style>") + 1), std::string::npos);
  // Nothing the policy would block: no event handler or style attribute.
  for (const char* attribute : {" onclick=", " onload=", " onsubmit=", " style=\""}) {
    EXPECT_EQ(page.find(attribute), std::string::npos) << attribute;
  }
}

// The built-in compressed form is the page itself, made the same way by
// every build (no time in its header), and a fraction of its size.
TEST(WebAppPage, CompressedFormIsThePageAndItsTagFollowsItsBytes) {
  const std::string page(WebAppPage());
  const std::string_view gzip = WebAppPageGzip();
  ASSERT_GE(gzip.size(), 18u);
  EXPECT_EQ(gzip.substr(0, 3), std::string_view("\x1f\x8b\x08", 3));
  EXPECT_EQ(gzip.substr(4, 4), std::string_view("\0\0\0\0", 4));
  EXPECT_LT(gzip.size(), page.size() / 2);

  std::string unpacked(page.size() + 16, '\0');
  z_stream stream{};
  ASSERT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  stream.avail_in = static_cast<uInt>(gzip.size());
  stream.next_out = reinterpret_cast<Bytef*>(unpacked.data());
  stream.avail_out = static_cast<uInt>(unpacked.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  unpacked.resize(stream.total_out);
  inflateEnd(&stream);
  EXPECT_EQ(unpacked, page);

  // The tag is the start of the page's SHA-256, quoted; the compressed form
  // has a tag of its own.
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(page.data()), page.size());
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  EXPECT_EQ(WebAppEntityTag(false), "\"" + std::string(hex, 16) + "\"");
  EXPECT_EQ(WebAppEntityTag(true), "\"" + std::string(hex, 16) + "-gzip\"");
}

}  // namespace
