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
  page.Append("<body>\n\t<table id=\"message_table\">\n");
  page.Append("\t\t<tr>\n");
  page.Format("\t\t\t<td id=\"MessageHeader\"><p id=\"%s\">%s</p></td>\n", {"messageTop", "Message"});
  page.Append("\t\t</tr>\n");
  page.Append("\t\t<tr>\n");
  page.Format("\t\t\t<td id=\"Message\"><p id=\"%s\">%s</p></td>\n",
              {"messageBody", page.HtmlText(text)});
  page.Append("\t\t</tr>\n");
  page.Append("\t</table>\n");
  page.AppendHtmlEnd();
}
