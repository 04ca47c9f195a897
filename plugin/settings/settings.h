// All of the plug-in's settings: one plain record per group and the one
// settings file they are loaded from and saved to. The rows of
// settings_fields.h say which field of which record each key, form field and
// XML element is.
#pragma once

#include <string>
#include <string_view>

#include "plugin/settings/access_settings.h"
#include "plugin/settings/command_table.h"
#include "plugin/settings/dialog_state.h"
#include "plugin/settings/http_server.h"
#include "plugin/settings/ini_store.h"
#include "plugin/settings/play_lists.h"
#include "plugin/settings/response_settings.h"

struct Settings {
  static constexpr const char* kSettingsFileName = "gen_quelvar.dat";

  // Every setting at its value before loading; the file name set.
  Settings();

  IniStore file;  // the settings file; its folder is the plug-in's folder
  AccessSettings access;
  HttpServer server;
  DialogState dialog;
  PlayLists lists;
  CommandTable commands;
  ResponseSettings response;

  // The path setters, with the plug-in's folder for their defaults.
  void SetStylesheet(std::string_view text) { response.SetStylesheet(text, file.Directory()); }
  void SetStylesheetFromWeb(std::string_view text) {
    response.SetStylesheetFromWeb(text, file.Directory());
  }
  void SetLogFile(std::string_view text) { response.SetLogFile(text, file.Directory()); }
  void SetLogFileFromWeb(std::string_view text) {
    response.SetLogFileFromWeb(text, file.Directory());
  }

  // Every group in the fixed order: access, server, dialog, lists, commands,
  // response. First removes the temporary files of saves that a process no
  // longer running left unfinished. A file refused as IniStore::Snapshot
  // says (too large, not a regular file, unreadable) is told on standard
  // error, and every setting takes its default. REQUIRES: the folder is set.
  void LoadAll();
  // The same order, key by key, into one IniStore::WriteBatch committed at
  // the end in one atomic replacement, so the file holds either the
  // previous save or this one whole. False, with the reason in *error (when
  // given), when the file was refused or could not be written; the old file
  // is then as it was, and the settings in memory stay as they are.
  bool SaveAll(std::string* error = nullptr);
};
