#include "plugin/render/message_page.h"

void BuildMessagePage(PageBuilder& page, PageStatus status, std::string_view text) {
  page.AppendHeaders(status);
  if (!page.is_html()) {
    // The XML message page has no element of its own: the text travels in the
    // diagnostics element's info child.
    page.AppendXmlStart(false);
    page.AppendXmlEnd(false, text);
    return;
  }
  page.AppendHtmlHead(status == PageStatus::kAuthFailure ? "Quelvar: Authentication"
                                                         : "Quelvar: Message");
  // Appended in two pieces around the text rather than formatted: every
  // refused or unknown request is answered with this page. The literals were
  //   "\t\t\t<td id=\"MessageHeader\"><p id=\"%s\">%s</p></td>\n" {"messageTop", "Message"}
  //   "\t\t\t<td id=\"Message\"><p id=\"%s\">%s</p></td>\n" {"messageBody", text}
  page.Append(
      "<body>\n\t<table id=\"message_table\">\n"
      "\t\t<tr>\n"
      "\t\t\t<td id=\"MessageHeader\"><p id=\"messageTop\">Message</p></td>\n"
      "\t\t</tr>\n"
      "\t\t<tr>\n"
      "\t\t\t<td id=\"Message\"><p id=\"messageBody\">");
  page.AppendHtml(text);
  page.Append(
      "</p></td>\n"
      "\t\t</tr>\n"
      "\t</table>\n");
  page.AppendHtmlEnd();
}
