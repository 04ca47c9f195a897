#include "platform/profile.h"

#include <errno.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <list>
#include <unordered_map>

#include "platform/file.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// New files get LF; a file that has line ends keeps its own.
constexpr std::string_view kNewFileLineEnd = "\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What atoi skips before a number.

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// One line of the file, as offsets into the contents.
struct Line {
  std::size_t start = 0;
  std::size_t content_end = 0;  // before the CR LF or LF
  std::size_t end = 0;          // after the line end (or the end of the contents)
  bool terminated = false;
};

enum class LineKind { kOther, kSection, kKey };

struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;        // section or key name, trimmed
  std::size_t value_start = 0;  // offsets of the value, trimmed
  std::size_t value_end = 0;
};

// Walks the lines of contents from offset on.
class LineCursor {
 public:
  LineCursor(std::string_view contents, std::size_t offset) : contents_(contents), next_(offset) {}

  bool Next(Line* line) {
    if (next_ >= contents_.size()) return false;
    line->start = next_;
    const std::size_t lf = contents_.find('\n', next_);
    if (lf == std::string_view::npos) {
      // A last line cut off between its CR and LF ends at the CR: the CR is
      // its line end, not part of a value (it becomes a CRLF once a line is
      // added after it).
      const std::size_t size = contents_.size();
      line->content_end = (size > next_ && contents_[size - 1] == '\r') ? size - 1 : size;
      line->end = size;
      line->terminated = false;
    } else {
      line->content_end = (lf > next_ && contents_[lf - 1] == '\r') ? lf - 1 : lf;
      line->end = lf + 1;
      line->terminated = true;
    }
    next_ = line->end;
    return true;
  }

 private:
  std::string_view contents_;
  std::size_t next_;
};

ParsedLine Parse(std::string_view contents, const Line& line) {
  ParsedLine parsed;
  const std::string_view text = contents.substr(line.start, line.content_end - line.start);
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return parsed;
  if (trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    if (close != std::string_view::npos) {
      parsed.kind = LineKind::kSection;
      parsed.name = Trim(trimmed.substr(1, close - 1));
    }
    return parsed;
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = LineKind::kKey;
  parsed.name = Trim(text.substr(0, equals));
  std::size_t begin = line.start + equals + 1;
  std::size_t end = line.content_end;
  while (begin < end && IsBlank(contents[begin])) ++begin;
  while (end > begin && IsBlank(contents[end - 1])) --end;
  parsed.value_start = begin;
  parsed.value_end = end;
  return parsed;
}

std::size_t BodyStart(std::string_view contents) {
  return contents.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
}

bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

std::string_view DecodeValue(std::string_view raw) {
  if (IsQuoted(raw)) {
    raw.remove_prefix(1);
    raw.remove_suffix(1);
  }
  return raw;
}

// The value as it must stand in the file to read back as itself.
std::string EncodeValue(std::string_view value) {
  const bool quote = !value.empty() &&
                     (IsBlank(value.front()) || IsBlank(value.back()) || IsQuoted(value));
  if (!quote) return std::string(value);
  std::string encoded = "\"";
  encoded += value;
  encoded += '"';
  return encoded;
}

std::string_view LineEndOf(std::string_view contents) {
  const std::size_t lf = contents.find('\n');
  if (lf == std::string_view::npos) return kNewFileLineEnd;
  return (lf > 0 && contents[lf - 1] == '\r') ? std::string_view("\r\n") : std::string_view("\n");
}

// Which lines belong to a section, while walking a file's lines in order:
// every occurrence of it counts, and inserts go to the first.
struct SectionWalk {
  std::string_view section;  // trimmed
  bool in_section = false;
  bool in_first_occurrence = false;
  bool found = false;
  // At a section line. True when it starts the first occurrence.
  bool EnterSection(std::string_view name) {
    in_section = EqualsNoCase(name, section);
    in_first_occurrence = in_section && !found;
    found = found || in_first_occurrence;
    return in_first_occurrence;
  }
};

// Where the key is, or where it would go.
struct KeySearch {
  bool found_key = false;
  ParsedLine key_line;
  bool found_section = false;
  Line insert_after;  // last key line of the section's first occurrence, or its header
};

KeySearch Search(std::string_view contents, std::string_view section, std::string_view key) {
  KeySearch search;
  section = Trim(section);
  key = Trim(key);
  LineCursor cursor(contents, BodyStart(contents));
  Line line;
  SectionWalk walk{section};
  while (cursor.Next(&line)) {
    const ParsedLine parsed = Parse(contents, line);
    if (parsed.kind == LineKind::kSection) {
      if (walk.EnterSection(parsed.name)) {
        search.found_section = true;
        search.insert_after = line;
      }
      continue;
    }
    if (!walk.in_section || parsed.kind != LineKind::kKey) continue;
    if (EqualsNoCase(parsed.name, key)) {
      search.found_key = true;
      search.key_line = parsed;
      return search;
    }
    if (walk.in_first_occurrence) search.insert_after = line;
  }
  return search;
}

// Reads the file; a missing one reads as empty. False when it exists but
// cannot be read.
bool ReadProfileFile(const char* path, std::string* contents, bool* exists) {
  if (ReadWholeFile(path, contents)) {
    *exists = true;
    return true;
  }
  *exists = false;
  contents->clear();
  return errno == ENOENT;
}

bool LookUp(const char* section, const char* key, const char* path, std::string* value) {
  if (section == nullptr || key == nullptr || path == nullptr) return false;
  std::string contents;
  if (!ReadWholeFile(path, &contents)) return false;
  return FindProfileValue(contents, section, key, value);
}

}  // namespace

bool FindProfileValue(std::string_view contents, std::string_view section, std::string_view key,
                      std::string* value) {
  const KeySearch search = Search(contents, section, key);
  if (!search.found_key) return false;
  if (value != nullptr) {
    const ParsedLine& line = search.key_line;
    *value = std::string(
        DecodeValue(contents.substr(line.value_start, line.value_end - line.value_start)));
  }
  return true;
}

bool IsWritableProfileEntry(std::string_view section, std::string_view key,
                            std::string_view value) {
  const std::string_view name = Trim(section);
  const std::string_view key_name = Trim(key);
  if (name.empty() || key_name.empty()) return false;
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (name.find(']') != std::string_view::npos) return false;
  if (key_name.find('=') != std::string_view::npos) return false;
  const char first = key_name.front();
  return first != '[' && first != ';' && first != '#';
}

namespace {

// Ends an unterminated last line. One cut off after its CR gets only the LF,
// so the two make one line end.
void EndLastLine(std::string& text, std::string_view line_end) {
  if (!text.empty() && text.back() == '\r') {
    text += '\n';
  } else {
    text.append(line_end);
  }
}

}  // namespace

std::string SetProfileValue(std::string_view contents, std::string_view section,
                            std::string_view key, std::string_view value) {
  const KeySearch search = Search(contents, section, key);
  const std::string encoded = EncodeValue(value);
  std::string result;
  result.reserve(contents.size() + key.size() + encoded.size() + section.size() + 8);
  if (search.found_key) {
    result.append(contents.substr(0, search.key_line.value_start));
    result.append(encoded);
    result.append(contents.substr(search.key_line.value_end));
    return result;
  }
  const std::string_view line_end = LineEndOf(contents);
  std::string key_line(Trim(key));
  key_line += '=';
  key_line += encoded;
  if (search.found_section) {
    const Line& after = search.insert_after;
    result.append(contents.substr(0, after.end));
    if (after.terminated) {
      result.append(key_line).append(line_end);
    } else {
      EndLastLine(result, line_end);
      result.append(key_line);
    }
    result.append(contents.substr(after.end));
    return result;
  }
  result.append(contents);
  if (result.size() > BodyStart(contents) && result.back() != '\n') EndLastLine(result, line_end);
  result.append("[").append(Trim(section)).append("]").append(line_end);
  result.append(key_line).append(line_end);
  return result;
}

int ParseProfileInt(std::string_view text) { return ParseDecimal(text); }

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* path) {
  std::string value;
  if (!LookUp(section, key, path, &value)) return def;
  return ParseProfileInt(value);
}

std::size_t GetPrivateProfileString(const char* section, const char* key, const char* def,
                                    char* out, std::size_t size, const char* path) {
  if (out == nullptr || size == 0) return 0;
  std::string value;
  const std::string_view text = LookUp(section, key, path, &value)
                                    ? std::string_view(value)
                                    : std::string_view(def != nullptr ? def : "");
  CopyCut(out, size - 1, text);
  return std::min(size - 1, text.size());
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path) {
  if (section == nullptr || key == nullptr || value == nullptr || path == nullptr) return false;
  if (!IsWritableProfileEntry(section, key, value)) return false;
  std::string contents;
  bool exists = false;
  if (!ReadProfileFile(path, &contents, &exists)) return false;
  const std::string updated = SetProfileValue(contents, section, key, value);
  if (exists && updated == contents) return true;
  return ReplaceFileAtomically(path, updated);
}

}  // namespace platform

namespace platform {

// Each line whole, with its line end (none for an unterminated last line);
// for the section's key lines, where the value stands in the line.
struct ProfileSectionEditor::Lines {
  struct Entry {
    std::string text;
    std::size_t value_start = 0;
    std::size_t value_end = 0;
  };
  using List = std::list<Entry>;

  std::string bom;  // what precedes the first line
  std::string section;
  List lines;
  // The first key line of each name (ASCII lower case) in any occurrence of
  // the section, as a search from the top finds it.
  std::unordered_map<std::string, List::iterator> keys;
  bool found_section = false;
  List::iterator insert_after;  // last key line of the first occurrence, or its header

  // Where the value of a key line stands, as parsing the line gives it (an
  // emptied value stands at the end of the line's blanks, say).
  static void FindValue(Entry& entry) {
    const std::string_view text = entry.text;
    Line line;
    line.start = 0;
    line.end = text.size();
    std::size_t content_end = text.size();
    if (content_end > 0 && text[content_end - 1] == '\n') {
      --content_end;
      if (content_end > 0 && text[content_end - 1] == '\r') --content_end;
      line.terminated = true;
    } else if (content_end > 0 && text[content_end - 1] == '\r') {
      --content_end;  // a last line cut between its CR and LF
    }
    line.content_end = content_end;
    const ParsedLine parsed = Parse(text, line);
    entry.value_start = parsed.value_start;
    entry.value_end = parsed.value_end;
  }

  static std::string Folded(std::string_view name) {
    std::string folded(Trim(name));
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
  }

  // LineEndOf for the contents as they stand: the end of the first
  // terminated line (every stored line ends at its LF).
  std::string_view LineEnd() const {
    for (const Entry& line : lines) {
      if (!line.text.empty() && line.text.back() == '\n') {
        return line.text.size() > 1 && line.text[line.text.size() - 2] == '\r'
                   ? std::string_view("\r\n")
                   : std::string_view("\n");
      }
    }
    return kNewFileLineEnd;
  }
};

ProfileSectionEditor::ProfileSectionEditor(std::string_view contents, std::string_view section)
    : lines_(std::make_unique<Lines>()) {
  Lines& d = *lines_;
  d.section = std::string(Trim(section));
  const std::size_t body = BodyStart(contents);
  d.bom = std::string(contents.substr(0, body));
  LineCursor cursor(contents, body);
  Line line;
  SectionWalk walk{d.section};
  while (cursor.Next(&line)) {
    const ParsedLine parsed = Parse(contents, line);
    d.lines.push_back({std::string(contents.substr(line.start, line.end - line.start)),
                       parsed.value_start - line.start, parsed.value_end - line.start});
    const auto it = std::prev(d.lines.end());
    if (parsed.kind == LineKind::kSection) {
      if (walk.EnterSection(parsed.name)) {
        d.found_section = true;
        d.insert_after = it;
      }
      continue;
    }
    if (!walk.in_section || parsed.kind != LineKind::kKey) continue;
    d.keys.emplace(Lines::Folded(parsed.name), it);  // the first one stays
    if (walk.in_first_occurrence) d.insert_after = it;
  }
}

ProfileSectionEditor::~ProfileSectionEditor() = default;

bool ProfileSectionEditor::Find(std::string_view key, std::string* value) const {
  const auto found = lines_->keys.find(Lines::Folded(key));
  if (found == lines_->keys.end()) return false;
  if (value != nullptr) {
    const Lines::Entry& line = *found->second;
    *value = std::string(DecodeValue(
        std::string_view(line.text).substr(line.value_start, line.value_end - line.value_start)));
  }
  return true;
}

void ProfileSectionEditor::Set(std::string_view key, std::string_view value) {
  Lines& d = *lines_;
  const std::string encoded = EncodeValue(value);
  std::string folded = Lines::Folded(key);
  if (const auto found = d.keys.find(folded); found != d.keys.end()) {
    Lines::Entry& line = *found->second;
    line.text.replace(line.value_start, line.value_end - line.value_start, encoded);
    Lines::FindValue(line);
    return;
  }
  const std::string_view line_end = d.LineEnd();
  std::string key_line(Trim(key));
  key_line += '=';
  const std::size_t value_start = key_line.size();
  key_line += encoded;
  Lines::Entry entry{std::move(key_line), value_start, value_start + encoded.size()};
  if (d.found_section) {
    Lines::Entry& after = *d.insert_after;
    const bool terminated = !after.text.empty() && after.text.back() == '\n';
    if (terminated) {
      entry.text.append(line_end);
    } else {
      EndLastLine(after.text, line_end);
    }
    d.insert_after = d.lines.insert(std::next(d.insert_after), std::move(entry));
  } else {
    if (!d.lines.empty() && d.lines.back().text.back() != '\n') {
      EndLastLine(d.lines.back().text, line_end);
    }
    d.lines.push_back({"[" + d.section + "]" + std::string(line_end), 0, 0});
    d.found_section = true;
    entry.text.append(line_end);
    d.lines.push_back(std::move(entry));
    d.insert_after = std::prev(d.lines.end());
  }
  d.keys.emplace(std::move(folded), d.insert_after);
}

std::string ProfileSectionEditor::Text() const {
  std::size_t size = lines_->bom.size();
  for (const Lines::Entry& line : lines_->lines) size += line.text.size();
  std::string text;
  text.reserve(size);
  text += lines_->bom;
  for (const Lines::Entry& line : lines_->lines) text += line.text;
  return text;
}

}  // namespace platform
