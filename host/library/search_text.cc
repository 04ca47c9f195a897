#include "host/library/search_text.h"

namespace host {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string SearchExpression(std::string_view typed) {
  std::string expression;
  std::size_t at = 0;
  bool last_open = false;  // the last word reaches the end of the text
  while (at < typed.size()) {
    while (at < typed.size() && IsSpace(typed[at])) ++at;
    if (at == typed.size()) break;
    const std::size_t start = at;
    while (at < typed.size() && !IsSpace(typed[at])) ++at;
    if (!expression.empty()) expression += ' ';
    expression += '"';
    for (char c : typed.substr(start, at - start)) {
      if (c == '"') expression += '"';  // a quote inside a string is doubled
      expression += c;
    }
    expression += '"';
    last_open = at == typed.size();
  }
  if (last_open) expression += '*';
  return expression;
}

}  // namespace host
