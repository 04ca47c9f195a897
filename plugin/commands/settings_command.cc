#include "plugin/commands/settings_command.h"

#include <cstdio>

#include "platform/file.h"
#include "platform/text.h"
#include "plugin/render/response_writer.h"
#include "plugin/render/song_fields.h"
#include "plugin/render/web_paths.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"

namespace {

constexpr const char* kChanged = "The Settings Have Successfully Been Changed";
constexpr int kFormatCount = 2;  // response and time formats: 0 or 1
constexpr std::size_t kMarkerCapacity = 32;

// The value of "&<name>=" in the action text; empty when absent.
std::string Field(const HttpRequest& request, const char* name) {
  std::string marker = "&";
  marker += name;
  marker += '=';
  return ExtractBetween(request.szAction, marker, "&");
}

bool YesUnlessNo(const std::string& text) { return !platform::EqualsNoCase(text, "no"); }
bool IsOn(const std::string& text) { return platform::EqualsNoCase(text, "on"); }

// A digits-only text as a number, or false for any other text.
bool ReadDigits(const std::string& text, int* number) {
  if (!IsAllDigits(text)) return false;
  *number = ReadNumber(text);
  return true;
}

// The decoded path cut to a path setting's capacity, the way the setter will
// store it, so the path checked is the path kept.
std::string DecodedPath(const std::string& text) {
  std::string path = DecodeQueryValue(text);
  if (path.size() > ResponseSettings::kPathCapacity) path.resize(ResponseSettings::kPathCapacity);
  return path;
}

template <std::size_t N>
bool WebPathAllowed(const std::string& path, const PluginState& state,
                    const std::string_view (&suffixes)[N]) {
  return path.empty() || WebPathNamesKind(path, state.Directory(), suffixes);
}

}  // namespace

bool IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void SettingsCommand::Execute(PluginState& state) {
  request_.szParam1 = ExtractBetween(request_.szAction, "&edit=", "&");
  if (!platform::EqualsNoCase(request_.szParam1, "Edit")) {
    request_.szParam2 = ExtractBetween(request_.szRaw, "Host: ", "\r");
    writer_.SendSettingsPage();
    return;
  }
  ApplyFields(state);
  state.SaveAll();
  writer_.SendMessagePage(kChanged);
}

void SettingsCommand::ApplyFields(PluginState& state) {
  int number = 0;
  state.bIsPluginEnabled = YesUnlessNo(Field(request_, "bIsPluginEnabled"));
  if (ReadDigits(Field(request_, "nPortNum"), &number)) state.SetPort(number);
  if (ReadDigits(Field(request_, "nResponseFormat"), &number) && number < kFormatCount) {
    state.nResponseFormat = number;
  }
  std::string stylesheet = DecodedPath(Field(request_, "szStylesheet"));
  if (WebPathAllowed(stylesheet, state, kStylesheetSuffixes)) state.SetStylesheetFromWeb(stylesheet);
  state.bRequireLogin = IsOn(Field(request_, "bRequireLogin"));
  for (int id = 0; id < CommandTable::kCommandCount; ++id) {
    char name[kMarkerCapacity];
    std::snprintf(name, sizeof name, "nCmd%d", id);
    state.commands[id].enabled = platform::EqualsNoCase(Field(request_, name), "enabled");
    state.StoreFlag(id);
  }
  state.SetExtendedFormat(DecodeQueryValue(Field(request_, "szExtendedFormat")));
  if (ReadDigits(Field(request_, "nTimeFormat"), &number) && number < kFormatCount) {
    state.nTimeFormat = number;
  }
  state.bLogEnabled = IsOn(Field(request_, "bLogEnabled"));
  std::string log_file = DecodedPath(Field(request_, "szLogFile"));
  if (WebPathAllowed(log_file, state, kLogSuffixes)) state.SetLogFile(log_file);
  state.bLoginSaved = IsOn(Field(request_, "bLoginSaved"));
  state.bClearQueue = IsOn(Field(request_, "bClearQueue"));
  state.bClearBlock = IsOn(Field(request_, "bClearBlock"));
  state.bPermBlock = IsOn(Field(request_, "bPermBlock"));
}
