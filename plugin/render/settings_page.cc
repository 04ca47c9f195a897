#include "plugin/render/settings_page.h"

#include <cstring>
#include <string>
#include <string_view>

#include "plugin/server/http_request.h"
#include "plugin/settings/plugin_state.h"

namespace {

constexpr int kPortMaxLength = 5;
constexpr int kPortSize = 5;
constexpr int kPathMaxLength = static_cast<int>(ResponseSettings::kPathCapacity);
constexpr int kPathSize = 75;
constexpr int kExtendedFormatMaxLength = static_cast<int>(ResponseSettings::kExtendedFormatCapacity);
constexpr int kExtendedFormatSize = 100;
constexpr int kTimeFormatMinutes = 0;
constexpr int kTimeFormatSeconds = 1;
constexpr std::size_t kCommandNameCapacity = sizeof(CommandEntry{}.name);

const char* Checked(bool on) { return on ? " checked" : ""; }
const char* OnOff(bool on) { return on ? "on" : "off"; }

std::string_view EntryName(const CommandEntry& entry) {
  return std::string_view(entry.name, strnlen(entry.name, kCommandNameCapacity));
}

void BuildSettingsHtml(PageBuilder& page) {
  const PluginState& owner = page.owner();
  page.AppendHtmlHead("Quelvar: Settings");
  page.Format(
      "<body>\n\t<form method=\"get\" action=\"http://%s\"\t\t\t\t\t\t\t\t id=\"form\">\n"
      "\t<table id=\"form_table\">\n",
      {page.HtmlText(page.request().szParam2)});
  page.Append("<input type=\"hidden\" name=\"action\" value=\"settings\">\n");
  page.Append("\t\t<tr>\n");
  page.Format("\t\t\t<td id=\"FormHeader\"><p id=\"%s\">%s</p></td>\n", {"formTop", "Settings"});
  page.Append("\t\t</tr>\n");

  std::string control;
  auto row = [&](const char* id, std::string_view text) {
    page.Append("\t\t<tr>\n");
    page.Format("\t\t\t<td id=\"FormField\"><p id=\"%s\">%s</p></td>\n", {id, text});
    page.Append("\t\t</tr>\n");
  };
  auto formatted_row = [&](const char* id, std::string_view format,
                           std::initializer_list<FormatArg> args) {
    control.clear();
    AppendFormat(control, format, args);
    row(id, control);
  };

  row("formQuelvar",
      owner.bIsPluginEnabled
          ? "Quelvar: <select name=\"bIsPluginEnabled\"><option value=\"yes\">Enabled</option>"
            "\t\t\t<option value=\"no\">Disabled</option>"
          : "Quelvar: <select name=\"bIsPluginEnabled\"><option value=\"no\">Disabled</option>"
            "\t\t\t<option value=\"yes\">Enabled</option>");
  formatted_row("formPort",
                "Port Number: <input type=\"text\" name=\"nPortNum\" value=\"%d\""
                "\t\t\t\t\t\tmaxlength=\"%d\" size=\"%d\">",
                {owner.nPortNum, kPortMaxLength, kPortSize});
  if (owner.nResponseFormat == FORMAT_XML) {
    formatted_row("formResponseFormat",
                  "Response Format: <select name=\"nResponseFormat\">\t\t\t\t\t\t\t\t"
                  "<option value=\"%d\">XML</option>\t\t\t\t\t\t\t\t<option value=\"%d\">HTML</option>",
                  {FORMAT_XML, FORMAT_HTML});
  } else {
    formatted_row("formResponseFormat",
                  "Response Format: <select name=\"nResponseFormat\">\t\t\t\t\t\t\t\t"
                  "<option value=\"%d\">HTML</option>\t\t\t\t\t\t\t\t<option value=\"%d\">XML</option>",
                  {FORMAT_HTML, FORMAT_XML});
  }
  formatted_row("formStylesheet",
                "Stylesheet: <input type=\"text\" name=\"szStylesheet\" value=\"%s\""
                "\t\t\t\t\t\tmaxlength=\"%d\" size=\"%d\">",
                {page.HtmlText(owner.szStylesheet), kPathMaxLength, kPathSize});
  formatted_row("formRequireLogin",
                "Require Users to Log In: <input type=\"checkbox\" name=\"bRequireLogin\"%s>",
                {Checked(owner.bRequireLogin)});
  row("formCommandTitle", "Commands");
  for (int i = 0; i < CommandTable::kCommandCount; ++i) {
    const CommandEntry& entry = owner.commands[static_cast<std::size_t>(i)];
    formatted_row("formCommand",
                  "%s: <input type=\"radio\" name=\"nCmd%d\" value=\"enabled\"%s> enabled "
                  "\t\t\t\t\t\t\t<input type=\"radio\" name=\"nCmd%d\" value=\"disabled\"%s> disabled",
                  {EntryName(entry), i, Checked(entry.enabled), i, Checked(!entry.enabled)});
  }
  formatted_row("formExtendedFormat",
                "Extended Info Response: <input type=\"text\" name=\"szExtendedFormat\" value=\"%s\""
                "\t\t\t\t\t\tmaxlength=\"%d\" size=\"%d\">",
                {page.HtmlText(owner.szExtendedFormat), kExtendedFormatMaxLength,
                 kExtendedFormatSize});
  if (owner.nTimeFormat == kTimeFormatSeconds) {
    formatted_row("formTimeFormat",
                  "Time Format: <select name=\"nTimeFormat\">\t\t\t\t\t\t\t\t"
                  "<option value=\"%d\">sec</option>\t\t\t\t\t\t\t\t<option value=\"%d\">min : sec</option>",
                  {kTimeFormatSeconds, kTimeFormatMinutes});
  } else {
    formatted_row("formTimeFormat",
                  "Time Format: <select name=\"nTimeFormat\">\t\t\t\t\t\t\t\t"
                  "<option value=\"%d\">min : sec</option>\t\t\t\t\t\t\t\t<option value=\"%d\">sec</option>",
                  {kTimeFormatMinutes, kTimeFormatSeconds});
  }
  formatted_row("formLogRequests", "Log Requests: <input type=\"checkbox\" name=\"bLogEnabled\"%s>",
                {Checked(owner.bLogEnabled)});
  formatted_row("formLogFile",
                "Log File: <input type=\"text\" name=\"szLogFile\" value=\"%s\""
                "\t\t\t\t\t\tmaxlength=\"%d\" size=\"%d\">",
                {page.HtmlText(owner.szLogFile), kPathMaxLength, kPathSize});
  formatted_row("formSaveLogin",
                "Save User Login List On Exit: <input type=\"checkbox\" name=\"bLoginSaved\"%s>",
                {Checked(owner.bLoginSaved)});
  formatted_row("formClearQueue",
                "Clear Song Queue When Disabled: <input type=\"checkbox\" name=\"bClearQueue\"%s>",
                {Checked(owner.bClearQueue)});
  formatted_row("formClearBlock",
                "Clear Block List When Disabled: <input type=\"checkbox\" name=\"bClearBlock\"%s>",
                {Checked(owner.bClearBlock)});
  formatted_row("formPermBlock",
                "Use Permanent Block List: <input type=\"checkbox\" name=\"bPermBlock\"%s>",
                {Checked(owner.bPermBlock)});
  row("formEditField", "<input type=\"submit\" name=\"edit\" value=\"Edit\" id=\"formEdit\">");
  page.Append("\t</table>\n\t</form>\n");
  page.AppendHtmlEnd();
}

void BuildSettingsXml(PageBuilder& page) {
  const PluginState& owner = page.owner();
  constexpr const char* kText = "\t\t<%s>%s</%s>\n";
  constexpr const char* kNumber = "\t\t<%s>%d</%s>\n";
  auto text = [&](const char* name, std::string_view value) {
    page.Format(kText, {name, value, name});
  };
  auto number = [&](const char* name, int value) { page.Format(kNumber, {name, value, name}); };

  page.AppendXmlStart(false);
  page.Append("\t<settings>\n");
  text("bIsPluginEnabled", owner.bIsPluginEnabled ? "yes" : "no");
  number("nPortNum", owner.nPortNum);
  number("nResponseFormat", owner.nResponseFormat);
  text("szStylesheet", page.XmlText(owner.szStylesheet));
  text("bRequireLogin", OnOff(owner.bRequireLogin));
  for (int i = 0; i < CommandTable::kCommandCount; ++i) {
    bool enabled = owner.commands[static_cast<std::size_t>(i)].enabled;
    page.Format("\t\t<%s%d>%s</%s%d>\n", {"nCmd", i, enabled ? "enabled" : "disabled", "nCmd", i});
  }
  text("szExtendedFormat", page.XmlText(owner.szExtendedFormat));
  number("nTimeFormat", owner.nTimeFormat);
  text("bLogEnabled", OnOff(owner.bLogEnabled));
  text("szLogFile", page.XmlText(owner.szLogFile));
  text("bLoginSaved", OnOff(owner.bLoginSaved));
  text("bClearQueue", OnOff(owner.bClearQueue));
  text("bClearBlock", OnOff(owner.bClearBlock));
  text("bPermBlock", OnOff(owner.bPermBlock));
  page.Append("\t</settings>\n");
  page.AppendXmlEnd(false, std::nullopt);
}

}  // namespace

void BuildSettingsPage(PageBuilder& page) {
  page.AppendHeaders(PageStatus::kOk);
  if (page.is_html()) {
    BuildSettingsHtml(page);
  } else {
    BuildSettingsXml(page);
  }
}
