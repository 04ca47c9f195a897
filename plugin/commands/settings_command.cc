#include "plugin/commands/settings_command.h"

#include <cstdio>
#include <string>

#include "platform/text.h"
#include "plugin/render/response_writer.h"
#include "plugin/render/song_fields.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/settings/settings_fields.h"

namespace {

constexpr const char* kChanged = "The Settings Have Successfully Been Changed";
constexpr const char* kNotSaved = "The Settings Could Not Be Saved";

// The value of "&<name>=" in the action text; empty when absent.
std::string Field(const HttpRequest& request, std::string_view name) {
  std::string marker = "&";
  marker += name;
  marker += '=';
  return ExtractBetween(request.szAction, marker, "&");
}

}  // namespace

void SettingsCommand::Execute(PluginState& state) {
  if (!platform::EqualsNoCase(ExtractBetween(request_.szAction, "&edit=", "&"), "Edit")) {
    writer_.SendSettingsPage(ExtractBetween(request_.szRaw, "Host: ", "\r"));
    return;
  }
  ApplyFields(state);
  // The changes stay applied either way: the client is told that they will
  // not outlive the player, and the user (on standard error) why.
  std::string error;
  if (!state.SaveAll(&error)) {
    std::fprintf(stderr, "Quelvar: the settings could not be saved to %s: %s\n",
                 state.file.FilePath().c_str(), error.c_str());
    writer_.SendMessagePage(kNotSaved);
    return;
  }
  writer_.SendMessagePage(kChanged);
}

void SettingsCommand::ApplyFields(PluginState& state) {
  for (const SettingsField* field : FormFields()) {
    if (field->kind == FieldKind::kCommandFlags) {
      // Only set here: the one save after the edit writes them with the rest.
      for (int id = 0; id < CommandTable::kCommandCount; ++id) {
        ApplyCommandFlag(state, id, Field(request_, CommandFlagName(id)));
      }
      continue;
    }
    std::string value = Field(request_, field->form_name);
    if (IsTextKind(field->kind)) value = DecodeQueryValue(value);
    ApplyField(state, *field, value, PathPolicy::kConfined);
  }
}
