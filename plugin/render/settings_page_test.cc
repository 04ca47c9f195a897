#include "plugin/render/settings_page.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/page_fixture.h"

namespace {

// The command names in id order, as the rows label them. The list grew by
// seek, status, move, art, events, search, browse and add (ids 22 to 29), a row and an element
// each.
constexpr int kCommands = 30;
const char* const kNames[kCommands] = {
    "play",           "stop",     "next",   "prev",       "queue",        "current",
    "show_queue",     "playlist", "block",  "show_block", "connect",      "load",
    "pause",          "shuffle",  "repeat", "logout",     "remove_queue", "remove_block",
    "clear_playlist", "remove",   "volume", "settings",   "seek",         "status",
    "move",           "art",      "events", "search",     "browse",       "add"};

struct State {
  bool enabled;
  int port;
  int response_format;
  std::string stylesheet;
  bool require_login;
  bool commands[kCommands];
  std::string extended;
  int time_format;
  bool log;
  std::string log_file;
  bool save_login, clear_queue, clear_block, perm_block;
  std::string host;
  // The last row, which came with the Host check; the page grew by it.
  std::string allowed_hosts;
};

const char* Checked(bool on) { return on ? " checked" : ""; }

std::string Row(const std::string& id, const std::string& text) {
  return "\t\t<tr>\n\t\t\t<td id=\"FormField\"><p id=\"" + id + "\">" + text +
         "</p></td>\n\t\t</tr>\n";
}

// The form, spelled out from the wire literals. Attribute values arrive
// already escaped in the state's expected texts (see the cases). The
// stylesheet paths of the cases do not exist: the style element is empty.
std::string ExpectedHtml(const State& s, const std::string& host, const std::string& stylesheet,
                         const std::string& extended, const std::string& log_file) {
  std::string page = expected::HtmlHead("Quelvar: Settings", "");
  page += "<body>\n\t<form method=\"get\" action=\"http://" + host +
          "\"\t\t\t\t\t\t\t\t id=\"form\">\n\t<table id=\"form_table\">\n";
  page += "<input type=\"hidden\" name=\"action\" value=\"settings\">\n";
  page += "\t\t<tr>\n\t\t\t<td id=\"FormHeader\"><p id=\"formTop\">Settings</p></td>\n\t\t</tr>\n";
  page +=
      Row("formQuelvar",
          s.enabled
              ? "Quelvar: <select name=\"bIsPluginEnabled\"><option value=\"yes\">Enabled</option>"
                "\t\t\t<option value=\"no\">Disabled</option>"
              : "Quelvar: <select name=\"bIsPluginEnabled\"><option value=\"no\">Disabled</option>"
                "\t\t\t<option value=\"yes\">Enabled</option>");
  page += Row("formPort", "Port Number: <input type=\"text\" name=\"nPortNum\" value=\"" +
                              std::to_string(s.port) + "\"\t\t\t\t\t\tmaxlength=\"5\" size=\"5\">");
  page += Row("formResponseFormat",
              s.response_format == 1
                  ? "Response Format: <select name=\"nResponseFormat\">\t\t\t\t\t\t\t\t<option "
                    "value=\"1\">XML"
                    "</option>\t\t\t\t\t\t\t\t<option value=\"0\">HTML</option>"
                  : "Response Format: <select name=\"nResponseFormat\">\t\t\t\t\t\t\t\t<option "
                    "value=\"0\">HTML"
                    "</option>\t\t\t\t\t\t\t\t<option value=\"1\">XML</option>");
  page += Row("formStylesheet", "Stylesheet: <input type=\"text\" name=\"szStylesheet\" value=\"" +
                                    stylesheet + "\"\t\t\t\t\t\tmaxlength=\"260\" size=\"75\">");
  page += Row("formRequireLogin", std::string("Require Users to Log In: <input type=\"checkbox\" "
                                              "name=\"bRequireLogin\"") +
                                      Checked(s.require_login) + ">");
  page += Row("formCommandTitle", "Commands");
  for (int i = 0; i < kCommands; ++i) {
    std::string n = std::to_string(i);
    page +=
        Row("formCommand", std::string(kNames[i]) + ": <input type=\"radio\" name=\"nCmd" + n +
                               "\" value=\"enabled\"" + Checked(s.commands[i]) +
                               "> enabled \t\t\t\t\t\t\t<input type=\"radio\" name=\"nCmd" + n +
                               "\" value=\"disabled\"" + Checked(!s.commands[i]) + "> disabled");
  }
  page += Row("formExtendedFormat",
              "Extended Info Response: <input type=\"text\" name=\"szExtendedFormat\" value=\"" +
                  extended + "\"\t\t\t\t\t\tmaxlength=\"1023\" size=\"100\">");
  page += Row("formTimeFormat",
              s.time_format == 1
                  ? "Time Format: <select name=\"nTimeFormat\">\t\t\t\t\t\t\t\t<option "
                    "value=\"1\">sec</option>"
                    "\t\t\t\t\t\t\t\t<option value=\"0\">min : sec</option>"
                  : "Time Format: <select name=\"nTimeFormat\">\t\t\t\t\t\t\t\t<option "
                    "value=\"0\">min : sec"
                    "</option>\t\t\t\t\t\t\t\t<option value=\"1\">sec</option>");
  page += Row("formLogRequests",
              std::string("Log Requests: <input type=\"checkbox\" name=\"bLogEnabled\"") +
                  Checked(s.log) + ">");
  page += Row("formLogFile", "Log File: <input type=\"text\" name=\"szLogFile\" value=\"" +
                                 log_file + "\"\t\t\t\t\t\tmaxlength=\"260\" size=\"75\">");
  page += Row("formSaveLogin", std::string("Save User Login List On Exit: <input type=\"checkbox\" "
                                           "name=\"bLoginSaved\"") +
                                   Checked(s.save_login) + ">");
  page +=
      Row("formClearQueue", std::string("Clear Song Queue When Disabled: <input type=\"checkbox\" "
                                        "name=\"bClearQueue\"") +
                                Checked(s.clear_queue) + ">");
  page +=
      Row("formClearBlock", std::string("Clear Block List When Disabled: <input type=\"checkbox\" "
                                        "name=\"bClearBlock\"") +
                                Checked(s.clear_block) + ">");
  page +=
      Row("formPermBlock",
          std::string("Use Permanent Block List: <input type=\"checkbox\" name=\"bPermBlock\"") +
              Checked(s.perm_block) + ">");
  page += Row("formAllowedHosts",
              "Allowed Host Names: <input type=\"text\" name=\"szAllowedHosts\" value=\"" +
                  s.allowed_hosts + "\"\t\t\t\t\t\tmaxlength=\"260\" size=\"75\">");
  page +=
      Row("formEditField", "<input type=\"submit\" name=\"edit\" value=\"Edit\" id=\"formEdit\">");
  page += "\t</table>\n\t</form>\n";
  page +=
      expected::DiagnosticsHtml("stop", s.time_format == 1 ? "0" : "0:00", 0, 0, 0) + "</html>\n\n";
  return expected::OkHtml(page);
}

std::string ExpectedXml(const State& s, const std::string& stylesheet, const std::string& extended,
                        const std::string& log_file) {
  auto on = [](bool b) { return std::string(b ? "on" : "off"); };
  std::string page = "<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n\t<settings>\n";
  page +=
      std::string("\t\t<bIsPluginEnabled>") + (s.enabled ? "yes" : "no") + "</bIsPluginEnabled>\n";
  page += "\t\t<nPortNum>" + std::to_string(s.port) + "</nPortNum>\n";
  page += "\t\t<nResponseFormat>" + std::to_string(s.response_format) + "</nResponseFormat>\n";
  page += "\t\t<szStylesheet>" + stylesheet + "</szStylesheet>\n";
  page += "\t\t<bRequireLogin>" + on(s.require_login) + "</bRequireLogin>\n";
  for (int i = 0; i < kCommands; ++i) {
    std::string n = std::to_string(i);
    page += "\t\t<nCmd" + n + ">" + (s.commands[i] ? "enabled" : "disabled") + "</nCmd" + n + ">\n";
  }
  page += "\t\t<szExtendedFormat>" + extended + "</szExtendedFormat>\n";
  page += "\t\t<nTimeFormat>" + std::to_string(s.time_format) + "</nTimeFormat>\n";
  page += "\t\t<bLogEnabled>" + on(s.log) + "</bLogEnabled>\n";
  page += "\t\t<szLogFile>" + log_file + "</szLogFile>\n";
  page += "\t\t<bLoginSaved>" + on(s.save_login) + "</bLoginSaved>\n";
  page += "\t\t<bClearQueue>" + on(s.clear_queue) + "</bClearQueue>\n";
  page += "\t\t<bClearBlock>" + on(s.clear_block) + "</bClearBlock>\n";
  page += "\t\t<bPermBlock>" + on(s.perm_block) + "</bPermBlock>\n";
  page += "\t\t<szAllowedHosts>" + s.allowed_hosts + "</szAllowedHosts>\n";
  page += "\t</settings>\n" +
          expected::DiagnosticsXml(nullptr, "stop", s.time_format == 1 ? "0" : "0:00", 0, 0, 0) +
          "</response>\n\n";
  return expected::OkXml(page);
}

using SettingsPageTest = PageTest;

TEST_F(SettingsPageTest, FormAndDocumentForTwoSettingsStates) {
  struct Case {
    State state;
    // The texts as the HTML attributes and the XML elements carry them.
    const char *host_html, *stylesheet_html, *extended_html, *log_html;
    const char *stylesheet_xml, *extended_xml, *log_xml;
  };
  Case cases[2] = {
      {{true,
        8080,
        0,
        "/srv/q/style.css",
        false,
        {},
        "$playlist_id$$song_artist$$song_title$$song_album$",
        0,
        true,
        "/srv/q/log.txt",
        false,
        true,
        false,
        true,
        "127.0.0.1:8080",
        ""},
       "127.0.0.1:8080",
       "/srv/q/style.css",
       "$playlist_id$$song_artist$$song_title$$song_album$",
       "/srv/q/log.txt",
       "/srv/q/style.css",
       "$playlist_id$$song_artist$$song_title$$song_album$",
       "/srv/q/log.txt"},
      // Disabled, XML, seconds, every other flag flipped, an ampersand in a
      // path, quotes in a path and an empty Host.
      {{false,
        70000,
        1,
        "/srv/Rock & Roll/style.css",
        true,
        {},
        "$song_title$",
        1,
        false,
        "/srv/it's \"here\"/log.txt",
        true,
        false,
        true,
        false,
        "",
        "music.example, proxy.home"},
       "",
       "/srv/Rock &amp; Roll/style.css",
       "$song_title$",
       "/srv/it&#39;s &quot;here&quot;/log.txt",
       "/srv/Rock &amp; Roll/style.css",
       "$song_title$",
       "/srv/it&apos;s &quot;here&quot;/log.txt"},
  };
  for (int i = 0; i < kCommands; ++i) {
    cases[0].state.commands[i] = i != CMD_PREV;
    cases[1].state.commands[i] = i % 2 == 1;
  }
  for (const Case& c : cases) {
    const State& s = c.state;
    SCOPED_TRACE(s.host);
    state().access.bIsPluginEnabled = s.enabled;
    state().server.SetPort(s.port);
    state().response.nResponseFormat = s.response_format;
    state().SetStylesheet(s.stylesheet);
    state().access.bRequireLogin = s.require_login;
    for (int i = 0; i < kCommands; ++i)
      state().commands[static_cast<std::size_t>(i)].enabled = s.commands[i];
    state().response.SetExtendedFormat(s.extended);
    state().response.nTimeFormat = s.time_format;
    state().response.bLogEnabled = s.log;
    state().SetLogFile(s.log_file);
    state().lists.bLoginSaved = s.save_login;
    state().lists.bClearQueue = s.clear_queue;
    state().lists.bClearBlock = s.clear_block;
    state().lists.bPermBlock = s.perm_block;
    state().server.SetAllowedHosts(s.allowed_hosts);
    host() = s.host;
    std::string html =
        Answer("html", "", [this](ResponseWriter& w) { w.SendSettingsPage(host()); });
    EXPECT_EQ(html, ExpectedHtml(s, c.host_html, c.stylesheet_html, c.extended_html, c.log_html));
    EXPECT_EQ(Answer("xml", "", [this](ResponseWriter& w) { w.SendSettingsPage(host()); }),
              ExpectedXml(s, c.stylesheet_xml, c.extended_xml, c.log_xml));
  }
}

TEST_F(SettingsPageTest, HostCannotAddMarkupToTheForm) {
  host() = "evil\"><script>alert(1)</script>";
  std::string html = Answer("html", "", [this](ResponseWriter& w) { w.SendSettingsPage(host()); });
  // Searches the whole page, not just the form's action, so the Host value may not appear raw
  // anywhere else either.
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  // The escaped value must be present too; otherwise a page that simply dropped the Host would
  // pass the check above.
  EXPECT_NE(html.find("action=\"http://evil&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""),
            std::string::npos);
}

TEST_F(SettingsPageTest, HandEditedFormatsShowTheDefaultFirst) {
  state().response.nResponseFormat = 7;
  state().response.nTimeFormat = -2;
  std::string html = Answer("html", "", [this](ResponseWriter& w) { w.SendSettingsPage(host()); });
  EXPECT_NE(
      html.find(
          "<select name=\"nResponseFormat\">\t\t\t\t\t\t\t\t<option value=\"0\">HTML</option>"),
      std::string::npos);
  EXPECT_NE(
      html.find(
          "<select name=\"nTimeFormat\">\t\t\t\t\t\t\t\t<option value=\"0\">min : sec</option>"),
      std::string::npos);
  std::string xml = Answer("xml", "", [this](ResponseWriter& w) { w.SendSettingsPage(host()); });
  EXPECT_NE(xml.find("\t\t<nResponseFormat>7</nResponseFormat>\n"), std::string::npos);
  EXPECT_NE(xml.find("\t\t<nTimeFormat>-2</nTimeFormat>\n"), std::string::npos);
  // Without an output value such a setting sends nothing at all.
  EXPECT_EQ(Answer("", "", [this](ResponseWriter& w) { w.SendSettingsPage(host()); }), "");
}

TEST_F(SettingsPageTest, LongExtendedFormatIsWrittenWhole) {
  std::string format;
  while (format.size() + 15 <= 1023) format += "$song_filename$";
  state().response.SetExtendedFormat(format);
  // Makes sure the setter kept the whole text first. If it had been cut there, the checks below
  // would blame the page for it.
  ASSERT_EQ(std::string(state().response.szExtendedFormat), format);
  std::string html = Answer("html", "", [this](ResponseWriter& w) { w.SendSettingsPage(host()); });
  // The closing quote and the maxlength directly after the text prove that nothing was cut off.
  // The format contains no character that either escape replaces, so the same string serves for
  // HTML and XML.
  EXPECT_NE(html.find("value=\"" + format + "\"\t\t\t\t\t\tmaxlength=\"1023\""), std::string::npos);
  std::string xml = Answer("xml", "", [this](ResponseWriter& w) { w.SendSettingsPage(host()); });
  EXPECT_NE(xml.find("<szExtendedFormat>" + format + "</szExtendedFormat>"), std::string::npos);
}

}  // namespace
