// What a person types into a search box, as an FTS5 query.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The FTS5 MATCH expression for typed: every word must match (in title,
// artist, album or file name), each word quoted so that no character of it
// is taken for query syntax; the last word matches as a prefix ("bjo"
// finds Björk) unless typed ends in a space, which says the word is done.
// Words are separated by ASCII white space. Empty when typed has no word:
// such a search finds nothing.
std::string SearchExpression(std::string_view typed);

}  // namespace host
