// The text functions every request goes through: the parameter extractor and
// number rule, the form decoding, the two escapes and the extended-format
// parser, each on its share of the input, each held to properties that any
// correct result has.

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_report.h"
#include "fuzz/xml_text.h"
#include "platform/text.h"
#include "plugin/render/song_fields.h"
#include "plugin/server/request_params.h"
#include "plugin/settings/plugin_state.h"

namespace {

// Longest start or end marker drawn from an input. The bytes left after both markers become the
// text, so a larger bound leaves less for the other checks.
constexpr std::size_t kMaxMarker = 24;

// Does not return, so the checks below go straight on after a failed condition without a return of
// their own.
[[noreturn]] void Fail(const char* what, std::string_view input, std::string_view output) {
  fuzz::Fail("text", what, {{"input", input}, {"output", output}});
}

// Compares each window of the part's length, the last one included: a part of 2 in a text of 5 is
// tried at offsets 0 to 3. An empty part already meets an empty window at offset 0, which is why
// callers rule out empty markers first.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (platform::EqualsNoCase(text.substr(at, part.size()), part)) return true;
  }
  return false;
}

// Holds the result to properties instead of computing the expected text a second time, so several
// different results could pass for one input.
void CheckExtractBetween(std::string_view text, std::string_view start, std::string_view end) {
  const std::string got = ExtractBetween(text, start, end);
  const auto fail = [&](const char* what) {
    fuzz::Fail("text", what, {{"text", text}, {"start", start}, {"end", end}, {"result", got}});
  };
  // Markers that together outsize the text leave two permitted results: the whole text if start is
  // empty, else nothing. With text "ab", an empty start and end "xyz", 0 + 3 > 2, so "ab" must
  // come back.
  if (start.size() + end.size() > text.size()) {
    if (got != (start.empty() ? text : std::string_view())) fail("short-text rule");
    return;
  }
  // This search is exact in case, unlike the marker comparisons: the extractor may match markers
  // loosely but must copy the text's own bytes. An empty result passes, being found at offset 0.
  if (got.size() > text.size() || text.find(got) == std::string_view::npos) {
    fail("the result is not a part of the text");
  }
  if (start.empty() && text.substr(0, got.size()) != got) fail("empty start: not a prefix");
  if (!got.empty() && !start.empty() && !ContainsNoCase(text, start)) {
    fail("a result without its start marker in the text");
  }
  if (!end.empty() && ContainsNoCase(got, end)) fail("the result runs past its end marker");
}

// A parameter in the middle of an action text reads back as its value.
void CheckParameterRoundTrip(std::string_view name_source, std::string_view value_source) {
  // Only letters are kept, so the name cannot bring in an '&' or '=' that would change how the
  // action splits. Name "pos" with value "12" gives "cmd&pos=12&z=1", and the text between "&pos="
  // and "&" must be "12".
  std::string name;
  for (char c : name_source) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) name.push_back(c);
  }
  if (name.empty()) name = "pos";
  std::string value;
  for (char c : value_source) {
    // An '&' inside the value would end it early, so it is dropped; every other byte stays, NUL
    // included.
    if (c != '&') value.push_back(c);
  }
  const std::string action = "cmd&" + name + "=" + value + "&z=1";
  const std::string got = ExtractBetween(action, "&" + name + "=", "&");
  if (got != value) Fail("a parameter does not read back", action, got);
}

void CheckReadNumber(std::string_view text) {
  const int n = ReadNumber(text);
  // A character that is no digit changes nothing after the number.
  if (ReadNumber(std::string(text) + "x") != n)
    Fail("a trailing non-digit changed the number", text, "");
  if (ReadNumber(std::to_string(n)) != n)
    Fail("a number does not read back", text, std::to_string(n));
  // The text must begin with a digit, or the added '-' would not stand directly before the number.
  // INT_MAX is left out because a text that reads as it may hold a larger number, whose negative
  // need not be -INT_MAX.
  if (!text.empty() && text[0] >= '0' && text[0] <= '9' && n < INT_MAX) {
    if (ReadNumber("-" + std::string(text)) != -n) Fail("the sign does not negate", text, "");
  }
}

void CheckDecodeQueryValue(std::string_view text) {
  const std::string got = DecodeQueryValue(text);
  if (got.size() > text.size()) Fail("decoded text longer than its input", text, got);
  if (got.find('\0') != std::string::npos) Fail("decoded text holds a NUL", text, got);
  // Decoding is expected to stop at the first NUL, so both comparisons below use only the part
  // before it.
  const std::string_view plain = text.substr(0, text.find('\0'));
  if (plain.find('%') == std::string_view::npos) {
    std::string expected(plain);
    for (char& c : expected) c = c == '+' ? ' ' : c;
    if (got != expected) Fail("text without escapes changed", text, got);
  }
  // Every byte escaped: the text comes back whole, up to its first NUL.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : plain) {
    // Without the unsigned conversion a byte above 0x7F could be negative, and the shift would
    // index outside kHex. Byte 0xE9 gives 14 and 9, hence "%E9".
    const auto b = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kHex[b >> 4];
    encoded += kHex[b & 15];
  }
  if (DecodeQueryValue(encoded) != plain) Fail("escaped text does not decode back", text, encoded);
}

// Undoes an escape given its five entities (in the order " & ' < >).
std::string Unescape(std::string_view escaped, const std::string_view (&entities)[5]) {
  // Paired by index with the entity tables, so the order here and there must change together.
  static constexpr char kChars[] = {'"', '&', '\'', '<', '>'};
  std::string out;
  for (std::size_t i = 0; i < escaped.size();) {
    bool matched = false;
    for (int e = 0; e < 5 && !matched; ++e) {
      // Output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<". Undoing more than
      // one level would hide a faulty escape.
      if (escaped.substr(i, entities[e].size()) == entities[e]) {
        out += kChars[e];
        i += entities[e].size();
        matched = true;
      }
    }
    if (!matched) out += escaped[i++];
  }
  return out;
}

// The xml flag adds the character check and limits the round trip to texts XML accepts; without it
// any bytes must come back whole.
void CheckEscape(std::string_view text, std::string (*escape)(std::string_view),
                 const std::string_view (&entities)[5], const char* name, bool xml) {
  const std::string got = escape(text);
  // No entity is longer than six bytes, nor U+FFFD, which replaces each byte
  // XML refuses.
  if (got.size() > 6 * text.size()) Fail(name, text, got);
  if (xml && !IsXmlCharacterText(got)) Fail("the escaped text is not XML text", text, got);
  if (got.find_first_of("\"'<>") != std::string::npos) Fail(name, text, got);
  for (std::size_t at = got.find('&'); at != std::string::npos; at = got.find('&', at + 1)) {
    bool entity = false;
    // The comparison is clipped at the end of the text, so an entity cut short there, such as
    // "&am", counts as a bare '&'.
    for (std::string_view e : entities) entity = entity || got.compare(at, e.size(), e) == 0;
    if (!entity) Fail(name, text, got);
  }
  // Texts XML takes as they are come back whole; from others, only what was
  // replaced is lost.
  if (xml && !IsXmlCharacterText(text)) return;
  if (Unescape(got, entities) != text) Fail(name, text, got);
}

void CheckExtendedFormat(std::string_view text) {
  SongFieldLists lists;
  const std::string normalised = lists.ParseExtendedFormat(text);
  const SongFieldLists::FieldList fields = lists.List(INFO_EXTENDED);
  std::string tokens;
  for (SongField field : fields) {
    // Checked before the token lookup, which takes the id as its argument.
    if (field < 0 || field >= kSongFieldCount) Fail("a field id outside 0..9", text, normalised);
    tokens += SongFieldLists::FieldToken(field);
  }
  if (tokens != normalised) Fail("the normalised text is not the list's tokens", text, normalised);
  if (normalised.size() > text.size())
    Fail("normalised text longer than its input", text, normalised);
  SongFieldLists again;
  // Normalising must be stable: a second pass over its own output may change neither the text nor
  // the list.
  if (again.ParseExtendedFormat(normalised) != normalised || again.List(INFO_EXTENDED) != fields) {
    Fail("the normalised text does not parse to itself", text, normalised);
  }

  // The stored setting rebuilds the same list at the next load (an empty
  // one excepted: it loads as the default, by rule).
  static PluginState* state = new PluginState();
  // The state is shared by all inputs of a run, so this call has to replace whatever the previous
  // input set.
  state->response.SetExtendedFormat(text);
  const std::string stored = state->response.szExtendedFormat;
  if (stored.size() > ResponseSettings::kExtendedFormatCapacity)
    Fail("stored text too long", text, stored);
  if (!stored.empty()) {
    SongFieldLists loaded;
    loaded.ParseExtendedFormat(stored);
    // Compared with the list the setter left, not with the one parsed above: stored text is
    // bounded by a capacity, so a long format may keep fewer fields.
    if (loaded.List(INFO_EXTENDED) != state->response.fieldLists.List(INFO_EXTENDED)) {
      Fail("the stored extended format loads as another list", text, stored);
    }
  }
}

// Both tables follow the order of kChars in Unescape; they differ only in the apostrophe.
constexpr std::string_view kXmlEntities[5] = {"&quot;", "&amp;", "&apos;", "&lt;", "&gt;"};
constexpr std::string_view kHtmlEntities[5] = {"&quot;", "&amp;", "&#39;", "&lt;", "&gt;"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string start = input.ConsumeRandomLengthString(kMaxMarker);
  const std::string end = input.ConsumeRandomLengthString(kMaxMarker);
  // Has to come after the two markers, since it takes everything that remains.
  const std::string text = input.ConsumeRemainingBytesAsString();

  CheckExtractBetween(text, start, end);
  CheckExtractBetween(text, start, "&");
  // Fixed markers of the kind a request line holds, which random ones would seldom match.
  CheckExtractBetween(text, "?action=", " HTTP");
  CheckParameterRoundTrip(start, text);
  CheckReadNumber(text);
  CheckReadNumber(start);
  CheckDecodeQueryValue(text);
  CheckEscape(text, &EscapeXml, kXmlEntities, "EscapeXml", true);
  CheckEscape(text, &EscapeHtml, kHtmlEntities, "EscapeHtml", false);
  CheckExtendedFormat(text);
  return 0;
}
