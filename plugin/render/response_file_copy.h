// The response file "Quelvar_Response.tmp": a record of the last answer, the
// same bytes the client got. Within one round of the player's message loop
// only the round's last answer is written, once the round's dispatch is over
// (bench/run.sh, "message page, HTML" at 64 and 512 connections: one write
// and one look at the file's watch per round in place of a pwrite and two
// reads of the watch per answer). A reader
// cannot tell the difference: every answer of a round is as recent as any
// other, and between rounds the file holds one answer whole. Outside a
// round (no loop dispatching) an answer is written at once, and so is an
// answer above kWriteAtOnceBytes: a page of megabytes costs milliseconds to
// build, so rounds rarely hold two, and keeping a copy of it would double
// the memory the largest pages take.
//
// Thread: the player's. Owned by the RenderCache; a write put off to the
// round's end is made, or dropped, safely if the copy goes first (it then
// writes what it holds as it goes).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

class ResponseFileCopy {
 public:
  static constexpr std::size_t kWriteAtOnceBytes = 256 * 1024;

  ResponseFileCopy();
  // Writes an answer still waiting for its round's end.
  ~ResponseFileCopy();
  ResponseFileCopy(const ResponseFileCopy&) = delete;
  ResponseFileCopy& operator=(const ResponseFileCopy&) = delete;

  // The answer bytes for the file at path, to be written at the round's end,
  // or at once (outside a round, or a large answer). To be written later,
  // they are taken with their buffer: buffer is swapped with one of the
  // copy's (bench/run.sh, "message page, HTML": the copy of the 8 KB page,
  // about 800 instructions, no longer made), and holds something else
  // afterwards, with a capacity worth reusing. Bytes that do not lie within
  // buffer (its page handed it to a connection) are copied instead.
  void Take(const std::string& path, std::string& buffer, std::string_view bytes);

  // Writes the answer kept, if one waits. A file that cannot be written is
  // told on standard error once, until a write succeeds again.
  void WritePending();

  // Whether an answer waits for the round's end (for tests).
  bool pending() const { return pending_; }

 private:
  // A part of a buffer of the copy's.
  struct Held {
    std::string buffer;
    std::size_t at = 0;
    std::size_t size = 0;
    std::string_view bytes() const { return std::string_view(buffer).substr(at, size); }
  };

  void Write(std::string_view bytes);

  platform::OverwrittenFile file_;
  std::string path_;
  Held pending_answer_;  // the answer waiting for the round's end
  bool pending_ = false;
  bool queued_ = false;  // a round-end write is queued with the loop
  bool failing_ = false;
  // Seen by the queued write: gone once the copy is.
  std::shared_ptr<ResponseFileCopy*> self_;
};
