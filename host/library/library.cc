#include "host/library/library.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "host/library/library_scanner.h"
#include "host/library/library_schema.h"

namespace host {

struct Library::Session {
  Session(platform::MessageLoop* l, std::string f, bool r, std::vector<std::string> start,
          TagReadAhead::Reader tag_reader, std::shared_ptr<Library*> s)
      : loop(l),
        file(std::move(f)),
        rebuild(r),
        folders(std::move(start)),
        reader(std::move(tag_reader)),
        self(std::move(s)),
        wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~Session() {
    if (wake_fd >= 0) close(wake_fd);
  }

  void Wake() const {
    const std::uint64_t one = 1;
    if (wake_fd >= 0 && write(wake_fd, &one, sizeof one) < 0) {
      // The counter is full, so the writer wakes anyway.
    }
  }

  // Posts task to the player's thread, to run while the library exists.
  // REQUIRES: mutex held; nothing is posted once Stop has begun, so a
  // worker left running never reaches a loop that may be gone.
  void PostLocked(platform::MessageLoop::Task task) {
    if (stopping) return;
    loop->PostTask([self = self, task = std::move(task)] {
      if (*self != nullptr) task();
    });
  }

  // A worker found the file unusable: said once, through the player's thread.
  void Failed(const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex);
    if (failed || stopping) return;
    failed = true;
    changed.notify_all();
    Session* raw = this;
    std::shared_ptr<Library*> owner = self;
    PostLocked([owner, raw, reason] {
      Library* library = *owner;
      if (library->session_.get() == raw) library->Fail(reason);
    });
  }

  void Note(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<Library*> owner = self;
    PostLocked([owner, text] { (*owner)->note_(text); });
  }

  platform::MessageLoop* const loop;
  const std::string file;
  const bool rebuild;
  const std::vector<std::string> folders;  // added to the file's at the start
  const TagReadAhead::Reader reader;
  const std::shared_ptr<Library*> self;
  const int wake_fd;
  std::atomic<bool> stopping{false};
  ScanProgress progress;

  std::mutex mutex;
  std::condition_variable changed;  // ready, failed, a job, stopping, a worker left
  struct Command {
    bool add;
    std::string folder;
  };
  std::deque<Command> commands;
  std::unique_ptr<LibraryQueries> player_queries;  // until the player's thread takes them
  std::unique_ptr<LibraryQueries> reader_queries;
  std::deque<ReaderJob> jobs;
  std::vector<std::string> known_folders;  // the file's folders, once open
  bool ready = false;
  bool failed = false;
  int running = 0;  // workers not yet gone: what Stop waits for
  int working = 0;  // workers not yet leaving
};

// Ends a worker's part in its session, however it leaves. The last worker
// out closes the session's read connections before either counts as gone:
// once Stop sees no worker running, no connection of the session is open,
// so the file is closed whole (its log checkpointed and removed) and a
// library started next finds it free.
class Library::Leaving {
 public:
  explicit Leaving(Session& session) : session_(session) {}
  ~Leaving() {
    std::unique_ptr<LibraryQueries> player, reader;
    {
      std::lock_guard<std::mutex> lock(session_.mutex);
      if (--session_.working == 0) {
        player = std::move(session_.player_queries);
        reader = std::move(session_.reader_queries);
      }
    }
    player.reset();
    reader.reset();
    std::lock_guard<std::mutex> lock(session_.mutex);
    --session_.running;
    session_.changed.notify_all();
  }
  Leaving(const Leaving&) = delete;
  Leaving& operator=(const Leaving&) = delete;

 private:
  Session& session_;
};

namespace {

// A broken file goes aside, where a person may still look at it; what SQLite
// kept beside it belongs to it and goes.
void MoveAside(const std::string& file) {
  std::rename(file.c_str(), (file + ".broken").c_str());
  unlink((file + "-wal").c_str());
  unlink((file + "-shm").c_str());
}

}  // namespace

Library::Library(platform::MessageLoop& loop, std::string file, Note note,
                 TagReadAhead::Reader reader)
    : loop_(loop),
      file_(std::move(file)),
      note_(std::move(note)),
      reader_(std::move(reader)),
      self_(std::make_shared<Library*>(this)) {}

Library::~Library() {
  Stop();
  *self_ = nullptr;
}

void Library::Start(std::vector<std::string> folders) {
  for (std::string& folder : folders) {
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
      folders_.push_back(std::move(folder));
    }
  }
  if (session_ == nullptr && !failed_) StartSession(/*rebuild=*/false);
}

void Library::StartSession(bool rebuild) {
  session_ = std::make_shared<Session>(&loop_, file_, rebuild, folders_, reader_, self_);
  session_->running = 2;
  session_->working = 2;
  std::thread(&Library::WriterMain, session_).detach();
  std::thread(&Library::ReaderMain, session_).detach();
}

void Library::AddFolder(const std::string& folder) {
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
    folders_.push_back(folder);
  }
  if (failed_) return;  // kept for a rebuild
  if (session_ == nullptr) {
    StartSession(/*rebuild=*/false);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(session_->mutex);
    session_->commands.push_back({true, folder});
  }
  session_->Wake();
}

void Library::RemoveFolder(const std::string& folder) {
  folders_.erase(std::remove(folders_.begin(), folders_.end(), folder), folders_.end());
  if (session_ == nullptr || failed_) return;
  {
    std::lock_guard<std::mutex> lock(session_->mutex);
    session_->commands.push_back({false, folder});
  }
  session_->Wake();
}

void Library::Rebuild() {
  Stop();
  failed_ = false;
  failure_.clear();
  StartSession(/*rebuild=*/true);
}

void Library::Stop() {
  if (session_ == nullptr) return;
  queries_.reset();
  std::shared_ptr<Session> session = std::move(session_);
  std::deque<ReaderJob> jobs;
  {
    std::unique_lock<std::mutex> lock(session->mutex);
    // The folders the file remembers, which this run was not given: a
    // rebuild after a failure (which stops the session first) starts from
    // them too, as they may be unreadable in the file by then.
    for (const std::string& folder : session->known_folders) {
      if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
        folders_.push_back(folder);
      }
    }
    session->stopping = true;
    jobs.swap(session->jobs);
    session->changed.notify_all();
    session->Wake();
    session->changed.wait_for(lock, kStopWait, [&] { return session->running == 0; });
    if (session->running != 0) abandoned_.push_back(session);
  }
  // Asks not answered are answered with nothing, as a library gone answers.
  for (ReaderJob& job : jobs) {
    loop_.PostTask([self = self_, task = job(nullptr)] {
      if (*self != nullptr) task();
    });
  }
}

void Library::Fail(const std::string& reason) {
  if (failed_) return;
  failed_ = true;
  failure_ = reason;
  note_("library " + file_ + ": " + reason +
        "; the player goes on without a library until it is rebuilt");
  // Stopped from the loop, not here: a failed query of the player's own
  // connection calls this from inside that connection's code.
  Session* raw = session_.get();
  loop_.PostTask([self = self_, raw] {
    Library* library = *self;
    if (library != nullptr && library->failed_ && library->session_.get() == raw) library->Stop();
  });
}

bool Library::ready() {
  if (session_ == nullptr || failed_) return false;
  std::lock_guard<std::mutex> lock(session_->mutex);
  return session_->ready && !session_->failed;
}

LibraryProgress Library::progress() const {
  LibraryProgress progress;
  if (session_ == nullptr) return progress;
  const ScanProgress& p = session_->progress;
  progress.seen = p.seen;
  progress.indexed = p.indexed;
  progress.done = p.done;
  progress.scans = p.scans;
  progress.updates = p.updates;
  return progress;
}

bool Library::workers_running() const {
  return std::any_of(abandoned_.begin(), abandoned_.end(), [](const std::shared_ptr<Session>& s) {
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->running != 0;
  });
}

LibraryQueries* Library::queries() {
  if (!ready()) return nullptr;
  if (queries_ == nullptr) {
    {
      std::lock_guard<std::mutex> lock(session_->mutex);
      queries_ = std::move(session_->player_queries);
    }
    if (queries_ == nullptr) return nullptr;
    queries_->SetOnError([this](const std::string& reason) { Fail(reason); });
  }
  return queries_.get();
}

void Library::AskOnReader(ReaderJob job) {
  if (session_ == nullptr || failed_) {
    loop_.PostTask([self = self_, task = job(nullptr)] {
      if (*self != nullptr) task();
    });
    return;
  }
  std::lock_guard<std::mutex> lock(session_->mutex);
  session_->jobs.push_back(std::move(job));
  session_->changed.notify_all();
}

void Library::ReaderMain(std::shared_ptr<Session> s) {
  Leaving leaving(*s);
  std::unique_lock<std::mutex> lock(s->mutex);
  for (;;) {
    s->changed.wait(lock,
                    [&] { return s->stopping || (!s->jobs.empty() && (s->ready || s->failed)); });
    if (s->stopping) break;
    ReaderJob job = std::move(s->jobs.front());
    s->jobs.pop_front();
    LibraryQueries* queries = s->failed ? nullptr : s->reader_queries.get();
    lock.unlock();
    platform::MessageLoop::Task answer = job(queries);
    lock.lock();
    s->PostLocked(std::move(answer));
  }
}

void Library::WriterMain(std::shared_ptr<Session> s) {
  Leaving leaving(*s);
  if (s->rebuild) MoveAside(s->file);
  std::string error;
  SqliteDb db, player_db, reader_db;
  if (!OpenLibraryForWriting(s->file, &db, &error) ||
      !OpenLibraryForReading(s->file, &player_db, &error) ||
      !OpenLibraryForReading(s->file, &reader_db, &error)) {
    s->Failed(error);
    return;
  }
  Session* raw = s.get();
  auto player = std::make_unique<LibraryQueries>(std::move(player_db), nullptr, &error);
  auto reader = std::make_unique<LibraryQueries>(
      std::move(reader_db), [raw](const std::string& reason) { raw->Failed(reason); }, &error);
  if (!player->ok() || !reader->ok()) {
    s->Failed(error);
    return;
  }
  LibraryScanner scanner(&db, &s->progress, &s->stopping, s->reader,
                         [raw](const std::string& text) { raw->Note(text); });
  std::vector<std::string> roots;
  if (!scanner.Roots(s->folders, &roots)) {
    s->Failed(scanner.error());
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    s->player_queries = std::move(player);
    s->reader_queries = std::move(reader);
    s->known_folders = roots;
    s->ready = true;
    s->changed.notify_all();
  }
  if (!scanner.ScanAll(roots)) {
    s->Failed(scanner.error());
    return;
  }
  s->progress.done = true;

  using Clock = std::chrono::steady_clock;
  std::vector<FolderWatch::Change> waiting;
  Clock::time_point first{}, last{};
  while (!s->stopping) {
    int timeout = -1;
    if (!waiting.empty()) {
      const Clock::time_point due = std::min(last + kQuietWait, first + kLongestWait);
      timeout = static_cast<int>(std::max<std::int64_t>(
          0,
          std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count() + 1));
    }
    pollfd fds[2] = {{s->wake_fd, POLLIN, 0}, {scanner.watch_fd(), POLLIN, 0}};
    poll(fds, scanner.watch_fd() >= 0 ? 2 : 1, timeout);
    if (s->stopping) break;
    if (fds[0].revents & POLLIN) {
      std::uint64_t count = 0;
      if (read(s->wake_fd, &count, sizeof count) < 0) count = 0;
      std::deque<Session::Command> commands;
      {
        std::lock_guard<std::mutex> lock(s->mutex);
        commands.swap(s->commands);
      }
      for (const Session::Command& command : commands) {
        const bool done = command.add ? scanner.AddRoot(command.folder)
                                      : scanner.RemoveRoot(command.folder);
        if (!done) {
          s->Failed(scanner.error());
          return;
        }
        roots.clear();
        if (!scanner.Roots({}, &roots)) {
          s->Failed(scanner.error());
          return;
        }
        std::lock_guard<std::mutex> lock(s->mutex);
        s->known_folders = roots;
      }
    }
    if (fds[1].revents & POLLIN) {
      const std::size_t before = waiting.size();
      scanner.ReadChanges(&waiting);
      if (waiting.size() != before) {
        last = Clock::now();
        if (before == 0) first = last;
      }
    }
    const Clock::time_point now = Clock::now();
    if (!waiting.empty() && (now >= last + kQuietWait || now >= first + kLongestWait)) {
      if (!scanner.Apply(waiting, roots)) {
        s->Failed(scanner.error());
        return;
      }
      waiting.clear();
    }
  }
}

}  // namespace host
