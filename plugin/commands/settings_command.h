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
// is for, judged by the name it resolves to: a stylesheet a ".css" file, the
// log a ".log" or ".txt" file (any case). The stylesheet is copied into every
// page and the log file is appended to, and the folder also holds the
// settings file (password hash, saved logins), the plug-in itself and other
// plug-ins' files: any other path would let a client read those through the
// pages, or write into them, or into the stylesheet through the log. An empty
// path still gives the default.
class SettingsCommand : public CommandHandler {
 public:
  using CommandHandler::CommandHandler;
  void Execute(PluginState& state) override;

 private:
  void ApplyFields(PluginState& state);
};

// True when every character of text is a decimal digit (the empty text too).
bool IsAllDigits(std::string_view text);

// True when path, as the file functions would open it, lies inside folder
// (the plug-in's folder, with or without its trailing '/'), symbolic links
// and ".." resolved. The folder itself is not inside.
bool PathIsInsideFolder(const std::string& path, const std::string& folder);

// The resolved form of path (see platform::ResolvePath) when it lies inside
// folder as PathIsInsideFolder says; empty otherwise.
std::string ResolvedInsideFolder(const std::string& path, const std::string& folder);
