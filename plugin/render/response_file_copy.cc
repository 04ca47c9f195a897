#include "plugin/render/response_file_copy.h"

#include <functional>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/message_loop.h"

ResponseFileCopy::ResponseFileCopy() : self_(std::make_shared<ResponseFileCopy*>(this)) {}

ResponseFileCopy::~ResponseFileCopy() {
  *self_ = nullptr;
  WritePending();
}

namespace {

bool LiesWithin(std::string_view bytes, const std::string& buffer) {
  const std::less_equal<const char*> at_most;
  return at_most(buffer.data(), bytes.data()) &&
         at_most(bytes.data() + bytes.size(), buffer.data() + buffer.size());
}

}  // namespace

void ResponseFileCopy::Take(const std::string& path, std::string& buffer, std::string_view bytes) {
  path_ = path;
  if (bytes.size() > kWriteAtOnceBytes) {
    // Newer than anything waiting, which is dropped.
    pending_ = false;
    Write(bytes);
    return;
  }
  if (LiesWithin(bytes, buffer)) {
    // Where the bytes lie, taken before the swap: a short text moves with it.
    pending_answer_.at = static_cast<std::size_t>(bytes.data() - buffer.data());
    pending_answer_.size = bytes.size();
    // The page gets the buffer of the answer before, written or dropped by now.
    pending_answer_.buffer.swap(buffer);
  } else {
    // The buffer went elsewhere (a connection took it to send the rest of a
    // large answer): the bytes are copied.
    pending_answer_.buffer.assign(bytes);
    pending_answer_.at = 0;
    pending_answer_.size = bytes.size();
  }
  pending_ = true;
  if (queued_) return;
  platform::MessageLoop* loop = platform::MessageLoop::Current();
  std::weak_ptr<ResponseFileCopy*> self = self_;
  queued_ = loop != nullptr && loop->DeferToRoundEnd([self] {
    const std::shared_ptr<ResponseFileCopy*> alive = self.lock();
    if (!alive || *alive == nullptr) return;
    (*alive)->queued_ = false;
    (*alive)->WritePending();
  });
  if (!queued_) WritePending();
}

void ResponseFileCopy::WritePending() {
  if (!pending_) return;
  pending_ = false;
  Write(pending_answer_.bytes());
}

void ResponseFileCopy::Write(std::string_view bytes) {
  // Overwritten rather than truncated and rewritten: a file cut to zero is
  // flushed to disk at close, which would make every answer wait for the
  // disk. Nothing put in the file's place (a link to a file elsewhere, a
  // FIFO) is written through: it is replaced by a fresh file, or, when it
  // cannot be (a folder), the copy is skipped.
  if (file_.Write(path_.c_str(), bytes)) {
    failing_ = false;
    return;
  }
  if (!failing_) {
    std::fprintf(stderr, "Quelvar: the answers are not copied to %s: %s\n", path_.c_str(),
                 std::strerror(errno));
    failing_ = true;
  }
}
