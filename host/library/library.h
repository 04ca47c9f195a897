// The player's music library: every audio file under the library folders,
// with its tags, in an SQLite file with a full-text index, kept in step by
// workers and asked on connections of its own.
//
//   writer thread   opens the file, scans the folders (tags read on the
//                   scanner's readers), then takes in what the folder watch
//                   reports and the folders added or removed
//   reader thread   answers Ask: a query that may be slow, its result
//                   handed to the player's thread through the message loop
//   player's thread Start, the folder calls, progress, queries (a
//                   connection of its own, within LibraryQueries'
//                   budget), Rebuild, Stop
//
// A file that cannot serve (not a database, locked by another program, its
// disk full, read-only) is said once through the note, and the player goes
// on without a library until Rebuild, which moves the file aside and starts
// over with the folders known. Nothing else is lost.
//
// Thread: every member on the player's thread (the loop's), which
// REQUIRES the loop to outlive the library.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/library/library_queries.h"
#include "host/library/library_records.h"
#include "host/library/tag_read_ahead.h"
#include "host/library/tag_reader.h"
#include "platform/message_loop.h"

namespace host {

class Library {
 public:
  // How long Stop waits for the workers before it leaves them to end on
  // their own (a tag read can take minutes; what they use stays theirs):
  // longer than the scanner's readers wait for a read under way.
  static constexpr std::chrono::milliseconds kStopWait{1000};
  // Changes under the folders are taken in once they have been quiet this
  // long, or this long after the first at the latest.
  static constexpr std::chrono::milliseconds kQuietWait{150};
  static constexpr std::chrono::milliseconds kLongestWait{1000};

  using Note = std::function<void(const std::string& text)>;

  // file: the database file; note: what the library says (once per failure),
  // called on the player's thread; reader: how a file's tags are read
  // (REQUIRES: safe on several threads at once).
  Library(platform::MessageLoop& loop, std::string file, Note note,
          TagReadAhead::Reader reader = ReadTrackInfo);
  // Stops, as Stop does.
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::string& file() const { return file_; }

  // Opens the file on the writer thread (making it when missing), adds
  // folders (absolute paths without a trailing '/') to the library folders
  // it keeps, and scans them all. Nothing when started already.
  void Start(std::vector<std::string> folders = {});
  // Adds a library folder (kept in the file) and scans it; starts the
  // library when it was not yet.
  void AddFolder(const std::string& folder);
  // Removes a library folder and its tracks.
  void RemoveFolder(const std::string& folder);
  // Moves the file aside (FILE.broken, replacing an older one) and starts
  // over: a new file, the folders known, a first scan.
  void Rebuild();
  // Stops the workers (waiting kStopWait at most); queries give nothing
  // after. Asks not yet answered are answered with nothing.
  void Stop();

  // Whether the file is open and serving; false before, after a failure and
  // after Stop.
  bool ready();
  bool failed() const { return failed_; }
  // Why the file could not serve, as the note said it, while failed(); else "".
  const std::string& failure() const { return failure_; }
  LibraryProgress progress() const;
  // Whether a worker left by Stop is still running: the program should then
  // end at once (_exit) rather than tear down what it uses.
  bool workers_running() const;

  // The queries on the player's thread's own connection, or null when the
  // library is not ready. Each answers within LibraryQueries::kQueryBudget.
  LibraryQueries* queries();

  // Runs ask on the reader thread and hands its result to done on the
  // player's thread (nothing when the library is not there or stops first).
  template <class Result>
  void Ask(std::function<Result(LibraryQueries&)> ask,
           std::function<void(std::optional<Result>)> done) {
    AskOnReader([ask = std::move(ask), done = std::move(done)](LibraryQueries* queries) mutable {
      std::optional<Result> result;
      if (queries != nullptr) result = ask(*queries);
      return platform::MessageLoop::Task(
          [done = std::move(done), result = std::move(result)]() mutable {
            done(std::move(result));
          });
    });
  }

 private:
  struct Session;
  class Leaving;
  // Runs on the reader thread with its queries (null when there are none);
  // what it returns runs on the player's thread.
  using ReaderJob = std::function<platform::MessageLoop::Task(LibraryQueries*)>;

  void StartSession(bool rebuild);
  void AskOnReader(ReaderJob job);
  void Fail(const std::string& reason);
  static void WriterMain(std::shared_ptr<Session> session);
  static void ReaderMain(std::shared_ptr<Session> session);

  platform::MessageLoop& loop_;
  const std::string file_;
  Note note_;
  const TagReadAhead::Reader reader_;
  std::vector<std::string> folders_;  // given to this run; the file keeps the rest
  std::shared_ptr<Session> session_;
  std::unique_ptr<LibraryQueries> queries_;  // the player's thread's
  bool failed_ = false;
  std::string failure_;
  // Sessions whose workers outlived Stop, until they end.
  std::vector<std::shared_ptr<Session>> abandoned_;
  // Tells tasks posted by workers whether this object still exists; only
  // the player's thread reads or clears it.
  std::shared_ptr<Library*> self_;
};

}  // namespace host
