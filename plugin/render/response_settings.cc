#include "plugin/render/response_settings.h"

#include <string>

#include "platform/text.h"

namespace {

// The settings are C texts: whatever follows a NUL was never part of them.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

void ResponseSettings::SetStylesheetFromWeb(std::string_view text) {
  SetStylesheet(text);
  bStylesheetFromWeb = true;
}

void ResponseSettings::SetStylesheet(std::string_view text) {
  bStylesheetFromWeb = false;
  text = UpToNul(text);
  if (text.empty()) {
    platform::CopyCut(szStylesheet, kPathCapacity, Directory() + kDefaultStylesheet);
  } else {
    platform::CopyCut(szStylesheet, kPathCapacity, text);
  }
}

void ResponseSettings::SetLogFile(std::string_view text) {
  text = UpToNul(text);
  if (text.empty()) {
    platform::CopyCut(szLogFile, kPathCapacity, Directory() + kDefaultLogFile);
  } else {
    platform::CopyCut(szLogFile, kPathCapacity, text);
  }
}

void ResponseSettings::SetExtendedFormat(std::string_view text) {
  // Cut to the setting's capacity before parsing, so the field list is built
  // from exactly the text the setting can hold.
  text = UpToNul(text).substr(0, kExtendedFormatCapacity);
  if (text.empty()) text = SongFieldLists::kDefaultExtendedFormat;
  // The normalised text is never longer than the text it came from.
  platform::CopyCut(szExtendedFormat, kExtendedFormatCapacity, fieldLists.ParseExtendedFormat(text));
}

void ResponseSettings::Load() {
  bLogEnabled = ReadInt("ENABLE_LOG") != 0;
  nResponseFormat = ReadInt("OUTPUT_FORMAT");
  nTimeFormat = ReadInt("TIME_FORMAT");
  SetStylesheet(ReadString("STYLESHEET", kPathCapacity + 1));
  bStylesheetFromWeb = ReadInt("STYLESHEET_FROM_WEB") != 0;
  SetLogFile(ReadString("LOGFILE", kPathCapacity + 1));
  SetExtendedFormat(ReadString("EXTENDED_FORMAT", kExtendedFormatCapacity + 1));
}

void ResponseSettings::Save() const {
  WriteInt("ENABLE_LOG", bLogEnabled ? 1 : 0);
  WriteInt("OUTPUT_FORMAT", nResponseFormat);
  WriteInt("TIME_FORMAT", nTimeFormat);
  WriteString("STYLESHEET", szStylesheet);
  WriteInt("STYLESHEET_FROM_WEB", bStylesheetFromWeb ? 1 : 0);
  WriteString("LOGFILE", szLogFile);
  WriteString("EXTENDED_FORMAT", szExtendedFormat);
}
