#include "plugin/settings/response_settings.h"

#include <string>

#include "platform/text.h"

void ResponseSettings::SetStylesheetFromWeb(std::string_view text, std::string_view module_folder) {
  SetStylesheet(text, module_folder);
  bStylesheetFromWeb = true;
}

void ResponseSettings::SetStylesheet(std::string_view text, std::string_view module_folder) {
  bStylesheetFromWeb = false;
  text = platform::UpToNul(text);
  if (text.empty()) {
    platform::CopyCut(szStylesheet, kPathCapacity, std::string(module_folder) + kDefaultStylesheet);
  } else {
    platform::CopyCut(szStylesheet, kPathCapacity, text);
  }
}

void ResponseSettings::SetLogFileFromWeb(std::string_view text, std::string_view module_folder) {
  SetLogFile(text, module_folder);
  bLogFileFromWeb = true;
}

void ResponseSettings::SetLogFile(std::string_view text, std::string_view module_folder) {
  bLogFileFromWeb = false;
  text = platform::UpToNul(text);
  if (text.empty()) {
    platform::CopyCut(szLogFile, kPathCapacity, std::string(module_folder) + kDefaultLogFile);
  } else {
    platform::CopyCut(szLogFile, kPathCapacity, text);
  }
}

void ResponseSettings::SetExtendedFormat(std::string_view text) {
  // Cut to the setting's capacity before parsing, so the field list is built
  // from exactly the text the setting can hold.
  text = platform::UpToNul(text).substr(0, kExtendedFormatCapacity);
  if (text.empty()) text = SongFieldLists::kDefaultExtendedFormat;
  // The normalised text is never longer than the text it came from.
  platform::CopyCut(szExtendedFormat, kExtendedFormatCapacity,
                    fieldLists.ParseExtendedFormat(text));
}
