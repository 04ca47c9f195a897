// settings [&edit=Edit and the form's fields]: shows the settings page, or
// applies the fields of the submitted form, saves every setting and confirms.
#pragma once

#include "plugin/server/command_handler.h"

// Without "&edit=Edit" (any case) the settings page answers, its form aimed
// at the request's Host value. With it every field of the form is applied in
// form order by its row's edit rule (settings_fields.h), the texts decoded
// first, each failing field leaving its setting as it was; then one save
// writes every setting, the command flags included, and the answer is "The
// Settings Have Successfully Been Changed", or "The Settings Could Not Be
// Saved" (the reason on standard error) when the file could not be written:
// the changes then apply until the player stops. An absent field counts as
// an empty one. The user name, the password and the listener are never touched:
// a new port is used when the listener is next opened.
//
// A path sent over the web (stylesheet, log file) is taken only when it
// resolves inside the plug-in's folder and names the kind of file its setting
// is for (PathPolicy::kConfined): any other path would let a client read the
// folder's other files through the pages, or write into them through the
// log. An empty path still gives the default.
class SettingsCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;

 private:
  void ApplyFields(PluginState& state);
};
