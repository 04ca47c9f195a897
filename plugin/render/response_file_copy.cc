#include "plugin/render/response_file_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/message_loop.h"

ResponseFileCopy::ResponseFileCopy() : self_(std::make_shared<ResponseFileCopy*>(this)) {}

ResponseFileCopy::~ResponseFileCopy() {
  *self_ = nullptr;
  WritePending();
}

void ResponseFileCopy::Keep(const std::string& path, std::string_view bytes) {
  path_ = path;
  if (bytes.size() > kWriteAtOnceBytes) {
    // Newer than anything waiting, which is dropped.
    pending_ = false;
    Write(bytes);
    return;
  }
  bytes_.assign(bytes);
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
  Write(bytes_);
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
