// The response file "Quelvar_Response.tmp": a record of the last answer, the
// same bytes the client got. Within one round of the player's message loop
// only the round's last answer is written, once the round's dispatch is over
// (bench/run.sh, "message page, HTML" at 64 and 512 connections: one write
// and one look at the file's watch per round in place of a pwrite and a
// read of the watch per answer, about a tenth of that page's time). A reader
// cannot tell the difference: every answer of a round is as recent as any
// other, and between rounds the file holds one answer whole. Outside a
// round (no loop dispatching) an answer is written at once.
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
  ResponseFileCopy();
  // Writes an answer still waiting for its round's end.
  ~ResponseFileCopy();
  ResponseFileCopy(const ResponseFileCopy&) = delete;
  ResponseFileCopy& operator=(const ResponseFileCopy&) = delete;

  // Takes the answer bytes[start, start + length) for the file at path,
  // by swapping buffers with bytes (no copy): bytes comes back holding a
  // buffer to build the next answer in (its contents undefined). The file
  // is written with it at the round's end, or at once outside a round.
  void Keep(const std::string& path, std::string& bytes, std::size_t start, std::size_t length);

  // Writes the answer kept, if one waits. A file that cannot be written is
  // told on standard error once, until a write succeeds again.
  void WritePending();

  // Whether an answer waits for the round's end (for tests).
  bool pending() const { return pending_; }

 private:
  platform::OverwrittenFile file_;
  std::string path_;
  std::string bytes_;  // the kept answer's buffer
  std::size_t start_ = 0;
  std::size_t length_ = 0;
  bool pending_ = false;
  bool queued_ = false;  // a round-end write is queued with the loop
  bool failing_ = false;
  // Seen by the queued write: gone once the copy is.
  std::shared_ptr<ResponseFileCopy*> self_;
};
