// The text rules of profile files, on any file contents: a value that is set
// reads back unchanged, setting it again changes nothing, and every other key
// (those the contents name and a few made up) reads as it did before.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_report.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kMaxName = 24;
constexpr std::size_t kMaxValue = 64;
// Names taken from the contents to compare before and after; more add little.
constexpr std::size_t kMaxNamesFromContents = 16;

struct Entry {
  std::string section;
  std::string key;
};

[[noreturn]] void Fail(const char* what, std::string_view contents, const Entry& set,
                       std::string_view value, const Entry& other, std::string_view updated) {
  fuzz::Fail("profile", what,
             {{"set section", set.section},
              {"set key", set.key},
              {"value", value},
              {"other section", other.section},
              {"other key", other.key},
              {"contents", contents},
              {"updated", updated}});
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool SameEntry(const Entry& a, const Entry& b) {
  return platform::EqualsNoCase(Trim(a.section), Trim(b.section)) &&
         platform::EqualsNoCase(Trim(a.key), Trim(b.key));
}

// Section and key names the contents seem to hold: every "[name]" line and
// every text before an '='. Only a source of names; what they read as is
// the profile code's business.
void NamesFromContents(std::string_view contents, std::vector<std::string>* sections,
                       std::vector<std::string>* keys) {
  std::size_t start = 0;
  while (start < contents.size() && sections->size() + keys->size() < kMaxNamesFromContents) {
    std::size_t end = contents.find('\n', start);
    if (end == std::string_view::npos) end = contents.size();
    std::string_view line = contents.substr(start, end - start);
    const std::size_t open = line.find('[');
    const std::size_t close = line.find(']');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
      sections->emplace_back(line.substr(open + 1, close - open - 1));
    } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
      keys->emplace_back(line.substr(0, equals));
    }
    start = end + 1;
  }
}

struct Reading {
  bool found = false;
  std::string value;
  bool operator==(const Reading& o) const { return found == o.found && value == o.value; }
};

Reading Read(std::string_view contents, const Entry& entry) {
  Reading reading;
  reading.found = platform::FindProfileValue(contents, entry.section, entry.key, &reading.value);
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Entry set{input.ConsumeRandomLengthString(kMaxName),
                  input.ConsumeRandomLengthString(kMaxName)};
  const std::string value = input.ConsumeRandomLengthString(kMaxValue);
  const Entry made_up{input.ConsumeRandomLengthString(kMaxName),
                      input.ConsumeRandomLengthString(kMaxName)};
  const std::string contents = input.ConsumeRemainingBytesAsString();

  Read(contents, set);  // any contents can be read
  if (!platform::IsWritableProfileEntry(set.section, set.key, value)) return 0;

  const std::string updated = platform::SetProfileValue(contents, set.section, set.key, value);
  const Reading back = Read(updated, set);
  if (!back.found || back.value != value)
    Fail("the value set does not read back", contents, set, value, set, updated);
  if (platform::SetProfileValue(updated, set.section, set.key, value) != updated) {
    Fail("setting the same value again changed the file", contents, set, value, set, updated);
  }

  std::vector<std::string> sections{set.section, made_up.section};
  std::vector<std::string> keys{set.key, made_up.key};
  NamesFromContents(contents, &sections, &keys);
  for (const std::string& section : sections) {
    for (const std::string& key : keys) {
      const Entry other{section, key};
      if (SameEntry(other, set)) continue;
      if (!(Read(contents, other) == Read(updated, other))) {
        Fail("another key changed", contents, set, value, other, updated);
      }
    }
  }
  return 0;
}
