// settings [&edit=Edit and the form's fields]: shows the settings page, or
// applies the fields of the submitted form, saves every setting and confirms.
#pragma once

#include <string>
#include <string_view>

#include "plugin/server/command_handler.h"

// Without "&edit=Edit" (any case) the Host header value goes to szParam2 and
// the settings page answers. With it the fields are applied in this order,
// each failing field leaving its setting as it was:
//   bIsPluginEnabled  on unless "no"          nPortNum         digits only
//   nResponseFormat   digits, below 2         szStylesheet     decoded path
//   bRequireLogin     "on"                    nCmd0..nCmd21    "enabled", stored at once
//   szExtendedFormat  decoded text            nTimeFormat      digits, below 2
//   bLogEnabled       "on"                    szLogFile        decoded path
//   bLoginSaved, bClearQueue, bClearBlock, bPermBlock   "on"
// then SaveAll and "The Settings Have Successfully Been Changed". An absent
// field counts as an empty one. The user name, the password and the listener
// are never touched: a new port is used when the listener is next opened.
//
// A path sent over the web (stylesheet, log file) is taken only when it
// resolves inside the plug-in's folder and names the kind of file its setting
// is for, judged by the name it resolves to (web_paths.h): a stylesheet a
// ".css" file, the log a ".log" or ".txt" file. An empty path still gives the
// default. A stylesheet set so is held to its rule at every read as well.
class SettingsCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;

 private:
  void ApplyFields(PluginState& state);
};

// True when every character of text is a decimal digit (the empty text too).
bool IsAllDigits(std::string_view text);

