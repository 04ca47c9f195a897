#include "plugin/render/message_page.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/page_fixture.h"

namespace {

using MessagePageTest = PageTest;

// One page spelled out whole, byte for byte, so the shared expected pieces
// below are themselves checked against the wire form.
TEST_F(MessagePageTest, HtmlMessagePageWhole) {
  player().status = 1;
  player().elapsed_ms = 125400;
  player().shuffle = 1;
  player().playlist.resize(3);
  std::string page =
      Answer("html", "", [](ResponseWriter& w) { w.SendMessagePage("Playlist Cleared"); });
  EXPECT_EQ(page,
            "HTTP/1.1 200 OK\n"
            "Date: Sun, 01 Jan 2006 00:00:00 GMT\n"
            "Content-Type: text/html; charset=utf-8\n"
            "Content-Length: 921\n"
            "Connection: close\n"
            "\n"
            "<html>\n<head>\n\t<title>Quelvar: Message</title>\n\t<style type=\"text/css\">\n"
            "body { color: #222; }\n"
            "\t</style>\n</head>\n"
            "<body>\n\t<table id=\"message_table\">\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"MessageHeader\"><p id=\"messageTop\">Message</p></td>\n"
            "\t\t</tr>\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Message\"><p id=\"messageBody\">Playlist Cleared</p></td>\n"
            "\t\t</tr>\n"
            "\t</table>\n"
            "\t<table id=\"diagnostics_table\">\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"DiagnosticsHeader\" colspan=\"5\"><p "
            "id=\"diagnostics\">Diagnostics</p></td>\n"
            "\t\t</tr>\n"
            "\t\t<tr>\n"
            "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Status</p><p "
            "id=\"diag_element\">play</p></td>\n"
            "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Time Elapsed</p><p "
            "id=\"diag_element\">2:05</p></td>\n"
            "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Shuffle</p><p "
            "id=\"diag_element\">1</p></td>\n"
            "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Repeat</p><p "
            "id=\"diag_element\">0</p></td>\n"
            "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Playlist Length</p><p "
            "id=\"diag_element\">3</p></td>\n"
            "\t\t</tr>\n"
            "\t</table>\n"
            "</html>\n\n");
}

TEST_F(MessagePageTest, XmlAuthFailurePageWhole) {
  player().status = 3;
  player().elapsed_ms = 999;
  player().repeat = 5;
  state().response.nTimeFormat = 1;
  std::string page = Answer("xml", "", [](ResponseWriter& w) { w.SendAuthFailurePage(); });
  EXPECT_EQ(page,
            "HTTP/1.1 401 Unauthorized\n"
            "WWW-Authenticate: Basic realm=\"Quelvar\"\n"
            "Date: Sun, 01 Jan 2006 00:00:00 GMT\n"
            "Content-Type: text/xml\n"
            "Content-Length: 278\n"
            "Connection: close\n"
            "\n"
            "<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n"
            "\t<diagnostics>\n"
            "\t\t<info>Username and/or Password not accepted.</info>\n"
            "\t\t<status>pause</status>\n"
            "\t\t<time_elapsed>0</time_elapsed>\n"
            "\t\t<shuffle>0</shuffle>\n\t\t<repeat>1</repeat>\n\t\t<pl_length>0</pl_length>\n"
            "\t</diagnostics>\n"
            "</response>\n\n");
}

TEST_F(MessagePageTest, MessageAndAuthenticationPagesInBothFormats) {
  struct Case {
    const char* output;
    bool auth;
    const char* text;
    const char* shown;  // the text as the page carries it
  };
  const Case cases[] = {
      {"html", false, "Playlist Cleared", "Playlist Cleared"},
      {"html", false, "", ""},
      {"html", true, nullptr, "Username and/or Password not accepted."},
      // A formatted message may carry a value from outside: escaped.
      {"html", false, "Added <b>Rock & Roll</b>", "Added &lt;b&gt;Rock &amp; Roll&lt;/b&gt;"},
      {"xml", false, "Playlist Cleared", "Playlist Cleared"},
      {"xml", false, "", ""},
      {"xml", true, nullptr, "Username and/or Password not accepted."},
      {"xml", false, "Added \"Rock & Roll\" <Live>",
       "Added &quot;Rock &amp; Roll&quot; &lt;Live&gt;"},
  };
  player().playlist.resize(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + (c.auth ? " auth" : " message ") + (c.text ? c.text : ""));
    std::string page = Answer(c.output, "", [&](ResponseWriter& w) {
      if (c.auth) {
        w.SendAuthFailurePage();
      } else {
        w.SendMessagePage(c.text);
      }
    });
    const bool html = std::string(c.output) == "html";
    std::string body;
    if (html) {
      body = expected::HtmlHead(c.auth ? "Quelvar: Authentication" : "Quelvar: Message") +
             "<body>\n\t<table id=\"message_table\">\n\t\t<tr>\n"
             "\t\t\t<td id=\"MessageHeader\"><p id=\"messageTop\">Message</p></td>\n\t\t</tr>\n"
             "\t\t<tr>\n\t\t\t<td id=\"Message\"><p id=\"messageBody\">" +
             c.shown + "</p></td>\n\t\t</tr>\n\t</table>\n" +
             expected::DiagnosticsHtml("stop", "0:00", 0, 0, 2) + "</html>\n\n";
    } else {
      body = std::string("<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n") +
             expected::DiagnosticsXml(c.shown, "stop", "0:00", 0, 0, 2) + "</response>\n\n";
    }
    const std::string want = expected::WithHead(c.auth ? expected::kAuthLines : expected::kOkLine,
                                                html ? expected::kHtmlType : expected::kXmlType,
                                                body);
    EXPECT_EQ(page, want);
  }
}

}  // namespace
