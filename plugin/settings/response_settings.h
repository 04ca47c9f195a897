// Page format, time format, stylesheet, request log and the extended song
// format, with the song-field lists built from it.
#pragma once

#include <cstddef>
#include <string_view>

#include "plugin/settings/song_field_lists.h"

enum OutputFormat : int { FORMAT_HTML = 0, FORMAT_XML = 1 };

// A plain record: the settings table (settings_fields.h) loads and saves it.
struct ResponseSettings {
  static constexpr std::size_t kPathCapacity = 260;
  static constexpr std::size_t kExtendedFormatCapacity = 1023;
  static constexpr const char* kDefaultStylesheet = "Quelvar_HTML/stylesheet.css";
  static constexpr const char* kDefaultLogFile = "Quelvar_Logfile.txt";

  bool bLogEnabled = false;
  SongFieldLists fieldLists;
  int nResponseFormat = 0;
  int nTimeFormat = 0;
  char szStylesheet[kPathCapacity + 1] = {};
  // Whether szStylesheet was set over the web, and so must name a ".css"
  // file inside the plug-in's folder each time it is read (web_paths.h).
  // Saved as STYLESHEET_FROM_WEB, so the rule outlives a restart.
  bool bStylesheetFromWeb = false;
  char szLogFile[kPathCapacity + 1] = {};
  // The same for szLogFile: set over the web, so each append goes only to a
  // ".log" or ".txt" file inside the plug-in's folder. Saved as
  // LOGFILE_FROM_WEB.
  bool bLogFileFromWeb = false;
  char szExtendedFormat[kExtendedFormatCapacity + 1] = {};

  // Store text cut to 260 characters; an empty text stores module_folder
  // (the plug-in's folder, ending with '/') followed by the default name.
  // SetStylesheet and SetLogFile are for a path the user chose here (any
  // path), the FromWeb ones for one a web client sent, which is then held to
  // the web rule whenever the file is read or written.
  void SetStylesheet(std::string_view text, std::string_view module_folder);
  void SetStylesheetFromWeb(std::string_view text, std::string_view module_folder);
  void SetLogFile(std::string_view text, std::string_view module_folder);
  void SetLogFileFromWeb(std::string_view text, std::string_view module_folder);
  // Applies a new extended format (the default for an empty text): rebuilds
  // the extended field list and stores the normalised text.
  void SetExtendedFormat(std::string_view text);
};
