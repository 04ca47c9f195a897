#include "plugin/settings/play_lists.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/text.h"

namespace {

// "BLOCK%d", "USER%d", "QUEUE%d".
std::string NumberedKey(const char* prefix, int index) {
  char key[IniStore::kNumberBufferSize + 8];
  std::snprintf(key, sizeof key, "%s%d", prefix, index);
  return std::string(key);
}

}  // namespace

void PlayLists::LoadEntries(const IniStore::Snapshot& file) {
  // The block list is read whatever bPermBlock says: names saved while it was
  // on come back even if it was turned off since.
  const int blocks = std::min(file.ReadInt("BLOCK_LEN"), kMaxLoadedEntries);
  for (int i = blocks - 1; i >= 0; --i) {
    blockList.Add(file.ReadString(NumberedKey("BLOCK", i).c_str(), kBlockNameCapacity + 1));
  }

  if (bLoginSaved) {
    const int users = std::min(file.ReadInt("USER_LEN"), kMaxLoadedEntries);
    for (int i = users - 1; i >= 0; --i) {
      const std::string text = file.ReadString(NumberedKey("USER", i).c_str(), kUserTextCapacity + 1);
      loginList.Add(platform::DottedToAddress(text.c_str()));
    }
  }

  const int queued = std::min(file.ReadInt("QUEUE_LEN"), kMaxLoadedEntries);
  for (int i = 0; i < queued; ++i) songQueue.Enqueue(file.ReadInt(NumberedKey("QUEUE", i).c_str()));
}

void PlayLists::SaveEntries(IniStore::WriteBatch& file) const {
  // Keys are never deleted: a shorter list leaves its old higher keys behind
  // the count, and a list not saved leaves its earlier keys untouched.
  if (bPermBlock) {
    file.WriteInt("BLOCK_LEN", static_cast<int>(blockList.Size()));
    int i = 0;
    for (const std::string& name : blockList) file.WriteString(NumberedKey("BLOCK", i++).c_str(), name);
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
