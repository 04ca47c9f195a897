#include "plugin/render/text_format.h"

#include <cstring>

char* WriteAnyNumber(char* out, long number, int width, char fill) {
  // Digits of the magnitude, last first; the sign is placed separately so
  // that zero fill goes between the sign and the digits, as printf does.
  char digits[24];
  char* const digits_end = digits + sizeof digits;
  char* first = digits_end;
  // Negated as unsigned, because LONG_MIN has no positive counterpart in long and negating it
  // there would overflow.
  unsigned long magnitude = number < 0 ? 0UL - static_cast<unsigned long>(number)
                                       : static_cast<unsigned long>(number);
  // Runs at least once, so that 0 still gets a digit.
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const std::size_t count = static_cast<std::size_t>(digits_end - first);
  // The sign takes up width: -5 at width 3 has length 2, so pad is 1 and zero fill gives "-05".
  const std::size_t length = count + (number < 0 ? 1 : 0);
  const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length
                              ? static_cast<std::size_t>(width) - length
                              : 0;
  if (fill == '0') {
    if (number < 0) *out++ = '-';
    for (std::size_t i = 0; i < pad; ++i) *out++ = '0';
  } else {
    for (std::size_t i = 0; i < pad; ++i) *out++ = ' ';
    if (number < 0) *out++ = '-';
  }
  std::memcpy(out, first, count);
  return out + count;
}

void AppendNumber(std::string& out, long number, int width, char fill) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width > 0 ? width : 0) + 24);
  // Taken after the resize, which may move the string's memory; the second resize then trims the
  // unused room.
  char* const start = out.data() + at;
  out.resize(at + static_cast<std::size_t>(WriteNumber(start, number, width, fill) - start));
}

void AppendFormat(std::string& out, std::string_view format,
                  std::initializer_list<FormatArg> args) {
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
