#include "plugin/render/http_date.h"

#include "plugin/render/text_format.h"

namespace {

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A broken clock must not index past the name tables; it gets an empty name.
const char* NameAt(const char* const* names, int count, int index) {
  return index >= 0 && index < count ? names[index] : "";
}

}  // namespace

std::string FormatHttpDate(const platform::SystemTime& time) {
  std::string text;
  text.reserve(32);
  AppendFormat(
      text, "%s, %02d %s %4d %02d:%02d:%02d GMT",
      {NameAt(kDayNames, 7, time.dayOfWeek), time.day, NameAt(kMonthNames, 12, time.month - 1),
       time.year, time.hour, time.minute, time.second});
  return text;
}
