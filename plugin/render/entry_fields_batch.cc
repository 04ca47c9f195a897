#include "plugin/render/entry_fields_batch.h"

#include "sdk/player_client.h"

EntryFieldsBatch::EntryFieldsBatch(HWND player, unsigned fields,
                                   std::vector<entryFieldsRecord>& kept)
    : player_(player), fields_(fields), kept_(kept) {
  records_.swap(kept_);
  // Zeroed once, when the buffer is first made: the escapes read a text's
  // buffer in blocks past its terminator, so its bytes must be defined.
  if (records_.size() < kRunLength) records_.assign(kRunLength, entryFieldsRecord{});
}

EntryFieldsBatch::~EntryFieldsBatch() {
  if (kept_.empty()) kept_.swap(records_);
}

bool EntryFieldsBatch::Ask(int first) {
  entryFieldsBlock block{first, kRunLength, fields_, records_.data(), 0};
  // Sent through the window, so whatever is installed over it sees it.
  const LRESULT answered =
      sdk::PlayerClient(player_).Op(IPC_GET_ENTRY_FIELDS, reinterpret_cast<WPARAM>(&block));
  if (answered == 0) {
    support_ = Support::kNo;
    filled_ = 0;
    return false;
  }
  support_ = Support::kYes;
  first_ = first;
  filled_ = block.filled < 0 ? 0 : block.filled > kRunLength ? kRunLength : block.filled;
  return true;
}

const entryFieldsRecord* EntryFieldsBatch::AskFor(int index) {
  if (support_ == Support::kNo || index < 0) return nullptr;
  const bool held = support_ == Support::kYes && index >= first_ && index - first_ < filled_;
  if (!held) {
    // A run shorter than asked ended at the playlist's end.
    const bool past_end = support_ == Support::kYes && filled_ < kRunLength && index >= first_ &&
                          index - first_ >= filled_;
    if (past_end || !Ask(index) || filled_ == 0) return nullptr;
  }
  return &records_[static_cast<std::size_t>(index - first_)];
}
