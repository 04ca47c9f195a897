/*
 * Makes a quoted tag from a run of bytes and looks for such a tag in a client's comma-separated
 * list; neither function keeps state between calls.
 */
#include "plugin/render/entity_tag.h"

#include <cstdio>

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IfNoneMatchHas(std::string_view if_none_match, std::string_view entity_tag) {
  if (entity_tag.empty()) return false;
  // Running while at equals the size lets an empty last element be looked at; at then becomes size
  // + 1, which ends the loop.
  for (std::size_t at = 0; at <= if_none_match.size();) {
    std::size_t end = if_none_match.find(',', at);
    if (end == std::string_view::npos) end = if_none_match.size();
    std::string_view element = Trim(if_none_match.substr(at, end - at));
    at = end + 1;
    if (element == "*") return true;
    if (element.starts_with("W/")) element.remove_prefix(2);
    if (element == entity_tag) return true;
  }
  return false;
}

std::string EntityTagOf(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  // Taken as unsigned, so a byte above 127 does not sign-extend into the hash's upper bits.
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[48];
  std::snprintf(text, sizeof text, "\"%016llx-%zx\"", static_cast<unsigned long long>(hash),
                bytes.size());
  return text;
}
