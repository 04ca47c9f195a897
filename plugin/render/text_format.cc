#include "plugin/render/text_format.h"

#include <charconv>
#include <cstring>

void AppendNumber(std::string& out, long number, int width, char fill) {
  char digits[24];
  // Digits of the magnitude; the sign is placed separately so that zero fill
  // goes between the sign and the digits, as printf does.
  unsigned long magnitude = number < 0 ? 0UL - static_cast<unsigned long>(number)
                                       : static_cast<unsigned long>(number);
  auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
  std::size_t count = static_cast<std::size_t>(result.ptr - digits);
  std::size_t length = count + (number < 0 ? 1 : 0);
  std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length
                        ? static_cast<std::size_t>(width) - length
                        : 0;
  if (fill == '0') {
    if (number < 0) out.push_back('-');
    out.append(pad, '0');
  } else {
    out.append(pad, ' ');
    if (number < 0) out.push_back('-');
  }
  out.append(digits, count);
}

void AppendFormat(std::string& out, std::string_view format, std::initializer_list<FormatArg> args) {
  const FormatArg* next = args.begin();
  const FormatArg* end = args.end();
  std::size_t i = 0;
  while (i < format.size()) {
    std::size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(format.substr(i));
      return;
    }
    out.append(format.substr(i, percent - i));
    i = percent + 1;
    if (i >= format.size()) return;  // a lone '%' at the end writes nothing
    if (format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    char fill = ' ';
    if (format[i] == '0') {
      fill = '0';
      ++i;
    }
    int width = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      width = width * 10 + (format[i] - '0');
      ++i;
    }
    if (i >= format.size()) return;
    char conversion = format[i++];
    if (next == end) continue;
    const FormatArg& arg = *next++;
    if (conversion == 's' && arg.is_text()) {
      out.append(arg.text());
    } else if (conversion == 'd' && !arg.is_text()) {
      AppendNumber(out, arg.number(), width, fill);
    }
  }
}
