// The header lines of a received request, one at a time, for the checks that
// judge a request by them (where it comes from, which host it names).
#pragma once

#include <cstddef>
#include <string_view>

namespace header_lines {

// Plain loops rather than find_first_not_of with a set, which looks the set
// up for every byte: this runs over every header of every request.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// text without the blanks (space, tab, CR) at either end.
constexpr std::string_view Trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Calls visit(name, value) for each header line of text (the request as
// received), name and value trimmed, skipping the request line and any empty
// lines before it, up to the empty line that ends the headers. Lines end with
// "\n" or "\r\n"; a line without a colon is passed over.
template <typename Visit>
void ForEach(std::string_view text, Visit visit) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
  if (at == text.size()) return;
  at = text.find('\n', at);  // the end of the request line
  while (at != std::string_view::npos && at + 1 < text.size()) {
    const std::size_t start = at + 1;
    at = text.find('\n', start);
    std::string_view line =
        text.substr(start, at == std::string_view::npos ? text.npos : at - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) return;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    visit(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
}

}  // namespace header_lines
