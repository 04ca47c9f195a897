#include "plugin/settings/play_lists.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/profile.h"
#include "platform/text.h"

namespace {

// "BLOCK%d", "USER%d", "QUEUE%d".
std::string NumberedKey(const char* prefix, int index) {
  char key[IniStore::kNumberBufferSize + 8];
  std::snprintf(key, sizeof key, "%s%d", prefix, index);
  return std::string(key);
}

// How many numbered keys a count covers: none for a count of 0 or less, at
// most kMaxLoadedEntries.
int CoveredKeys(const IniStore::Snapshot& file, const char* count_key) {
  return std::clamp(file.ReadInt(count_key), 0, PlayLists::kMaxLoadedEntries);
}

// The value of a numbered key, empty when the file does not hold it (or
// holds it empty, which stood for no entry either).
std::string EntryValue(const IniStore::Snapshot& file, const char* prefix, int index,
                       std::size_t capacity) {
  return file.ReadString(NumberedKey(prefix, index).c_str(), capacity + 1);
}

}  // namespace

void PlayLists::LoadEntries(const IniStore::Snapshot& file) {
  // The block list is read whatever bPermBlock says: names saved while it was
  // on come back even if it was turned off since.
  for (int i = CoveredKeys(file, "BLOCK_LEN") - 1; i >= 0; --i) {
    const std::string name = EntryValue(file, "BLOCK", i, kBlockNameCapacity);
    if (!name.empty()) blockList.Add(name);
  }

  if (bLoginSaved) {
    for (int i = CoveredKeys(file, "USER_LEN") - 1; i >= 0; --i) {
      const std::string text = EntryValue(file, "USER", i, kUserTextCapacity);
      if (!text.empty()) loginList.Add(platform::DottedToAddress(text.c_str()));
    }
  }

  const int queued = CoveredKeys(file, "QUEUE_LEN");
  for (int i = 0; i < queued; ++i) {
    const std::string position = EntryValue(file, "QUEUE", i, IniStore::kNumberBufferSize);
    if (!position.empty()) songQueue.Enqueue(platform::ParseProfileInt(position));
  }
}

void PlayLists::SaveEntries(IniStore::WriteBatch& file) const {
  // Keys are never deleted: a shorter list leaves its old higher keys behind
  // the count, and a list not saved leaves its earlier keys untouched.
  if (bPermBlock) {
    file.WriteInt("BLOCK_LEN", static_cast<int>(blockList.Size()));
    int i = 0;
    for (const std::string& name : blockList)
      file.WriteString(NumberedKey("BLOCK", i++).c_str(), name);
  }
  if (bLoginSaved) {
    file.WriteInt("USER_LEN", static_cast<int>(loginList.Size()));
    int i = 0;
    for (std::uint32_t address : loginList) {
      file.WriteString(NumberedKey("USER", i++).c_str(), platform::AddressToDotted(address));
    }
  }
  file.WriteInt("QUEUE_LEN", static_cast<int>(songQueue.Size()));
  int i = 0;
  for (int position : songQueue) file.WriteInt(NumberedKey("QUEUE", i++).c_str(), position);
}
