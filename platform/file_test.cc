#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards. root_ is its real path
// without the final '/', so that resolved paths compare as text.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    root_ = folder_.path_without_slash();
  }
  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  std::string Contents(const std::string& path) const {
    std::string out;
    EXPECT_TRUE(ReadWholeFile(path.c_str(), &out)) << path;
    return out;
  }
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename());
    }
    return names;
  }

  testing_support::TempFolder folder_{"quelvar-file-test"};
  std::string root_;
};

TEST_F(FileTest, AppendCreatesThenAddsToTheEnd) {
  const std::string log = At("log.txt");
  EXPECT_TRUE(AppendToFile(log.c_str(), "Date: x\n"));
  EXPECT_TRUE(AppendToFile(log.c_str(), ""));
  EXPECT_TRUE(AppendToFile(log.c_str(), std::string_view("a\0b\n", 4)));
  EXPECT_EQ(Contents(log), std::string("Date: x\na\0b\n", 12));
  EXPECT_FALSE(AppendToFile(At("no-such-folder/log.txt").c_str(), "x"));
  EXPECT_FALSE(AppendToFile(root_.c_str(), "x"));  // a folder
  // A FIFO nobody reads (a log path set to one) fails at once rather than
  // holding the caller until a reader comes; so does a device.
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(AppendToFile(At("fifo").c_str(), "x"));
  EXPECT_FALSE(WriteWholeFile(At("fifo").c_str(), "x"));
  EXPECT_FALSE(AppendToFile("/dev/null", "x"));
}

TEST_F(FileTest, WriteWholeFileReplacesLongerContents) {
  const std::string path = At("Quelvar_Response.tmp");
  EXPECT_TRUE(WriteWholeFile(path.c_str(), std::string(5000, 'x')));
  EXPECT_TRUE(WriteWholeFile(path.c_str(), "short"));
  EXPECT_EQ(Contents(path), "short");
  EXPECT_TRUE(WriteWholeFile(path.c_str(), ""));
  EXPECT_EQ(StatPath(path.c_str()), PathKind::kFile);
  EXPECT_EQ(Contents(path), "");
}

TEST_F(FileTest, OverwriteFileHoldsExactlyTheLatestBytesInTheSameFile) {
  const std::string path = At("Quelvar_Response.tmp");
  std::string bytes_with_nul("a\0b", 3);
  // Created, then longer, shorter, longer again and empty: after each call
  // the file holds exactly the last bytes, with no tail of an earlier call.
  for (const std::string& data :
       {std::string("first"), std::string(5000, 'x'), std::string("short"),
        std::string(70000, 'y') + "end", bytes_with_nul, std::string()}) {
    EXPECT_TRUE(OverwriteFile(path.c_str(), data)) << data.size();
    EXPECT_EQ(Contents(path), data) << data.size();
  }
  // Rewritten in place, not replaced: the file keeps its inode and mode.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  EXPECT_TRUE(OverwriteFile(path.c_str(), "again"));
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(Contents(path), "again");

  // A write that fails half-way (as on a full disk) is reported.
  {
    testing_support::FileSizeLimit limit(100);
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(OverwriteFile(path.c_str(), std::string(4096, 'n')));
  }

  // A folder, a missing folder and an empty path fail.
  EXPECT_FALSE(OverwriteFile(root_.c_str(), "x"));
  EXPECT_FALSE(OverwriteFile(At("no-such-folder/x").c_str(), "x"));
  EXPECT_FALSE(OverwriteFile("", "x"));
}

// Only a regular file with one link is written; whatever else stands at the
// path is replaced by a fresh file (at once: a FIFO without a reader does
// not hold the call), and what it pointed to or shared stays as it was.
TEST_F(FileTest, OverwriteFileReplacesWhatIsNotALoneRegularFile) {
  const std::string outside = At("outside.txt");
  struct Case {
    const char* name;
    int (*put)(const char* target, const char* place);
  };
  const Case cases[] = {
      {"symbolic link",
       [](const char* target, const char* place) { return symlink(target, place); }},
      {"dangling symbolic link",
       [](const char* target, const char* place) {
         return symlink((std::string(target) + ".new").c_str(), place);
       }},
      {"hard link", [](const char* target, const char* place) { return link(target, place); }},
      {"FIFO", [](const char*, const char* place) { return mkfifo(place, 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string place = At("Quelvar_Response.tmp");
    ASSERT_TRUE(WriteWholeFile(outside.c_str(), "outside"));
    ASSERT_EQ(c.put(outside.c_str(), place.c_str()), 0);
    EXPECT_TRUE(OverwriteFile(place.c_str(), "answer"));
    struct stat info {};
    ASSERT_EQ(lstat(place.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(Contents(place), "answer");
    EXPECT_EQ(Contents(outside), "outside");
    EXPECT_EQ(StatPath((outside + ".new").c_str()), PathKind::kNone);
    ASSERT_EQ(unlink(place.c_str()), 0);
  }
  // Nothing is left beside them.
  EXPECT_EQ(Names(root_), std::vector<std::string>{"outside.txt"});
}

// The file kept open is written while the path still names it; any change
// of what the path names sends the next write to the file there now.
TEST_F(FileTest, OverwrittenFileFollowsWhatThePathNames) {
  const std::string path = At("Quelvar_Response.tmp");
  OverwrittenFile file;
  for (const std::string& data :
       {std::string(5000, 'x'), std::string("short"), std::string("longer")}) {
    EXPECT_TRUE(file.Write(path.c_str(), data));
    EXPECT_TRUE(file.is_open());
    EXPECT_EQ(Contents(path), data);
  }
  // Grown by someone else meanwhile: still exactly the new bytes.
  ASSERT_TRUE(AppendToFile(path.c_str(), std::string(100, 'z')));
  EXPECT_TRUE(file.Write(path.c_str(), "next"));
  EXPECT_EQ(Contents(path), "next");

  // Renamed away: a new file at the path gets the write, the old one keeps
  // what it had.
  ASSERT_EQ(rename(path.c_str(), At("moved.tmp").c_str()), 0);
  EXPECT_TRUE(file.Write(path.c_str(), "after the move"));
  EXPECT_EQ(Contents(path), "after the move");
  EXPECT_EQ(Contents(At("moved.tmp")), "next");

  // Replaced by another file renamed over it, and deleted.
  ASSERT_TRUE(WriteWholeFile(At("other.tmp").c_str(), "other file, longer"));
  ASSERT_EQ(rename(At("other.tmp").c_str(), path.c_str()), 0);
  EXPECT_TRUE(file.Write(path.c_str(), "replaced"));
  EXPECT_EQ(Contents(path), "replaced");
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_TRUE(file.Write(path.c_str(), "recreated"));
  EXPECT_EQ(Contents(path), "recreated");

  // A second link made to the file kept (its bytes would show there too):
  // the next write goes to a fresh file, the other name keeps what it had.
  ASSERT_EQ(link(path.c_str(), At("taken.tmp").c_str()), 0);
  EXPECT_TRUE(file.Write(path.c_str(), "after the link"));
  EXPECT_EQ(Contents(path), "after the link");
  EXPECT_EQ(Contents(At("taken.tmp")), "recreated");

  // Another path; then a folder at a path, which fails and keeps nothing.
  EXPECT_TRUE(file.Write(At("second.tmp").c_str(), "second"));
  EXPECT_EQ(Contents(At("second.tmp")), "second");
  EXPECT_EQ(Contents(path), "after the link");
  EXPECT_FALSE(file.Write(root_.c_str(), "x"));
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(file.Write(path.c_str(), "again"));
  EXPECT_EQ(Contents(path), "again");
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.is_open());
}

TEST_F(FileTest, ReadWholeFileKeepsEveryByteAndReportsWhy) {
  std::string data;
  for (int i = 0; i < 200000; ++i)
    data += static_cast<char>(i * 7);  // NULs, high bytes, > one chunk
  const std::string path = At("data.bin");
  ASSERT_TRUE(WriteWholeFile(path.c_str(), data));
  EXPECT_EQ(Contents(path), data);

  std::string out = "unchanged";
  errno = 0;
  EXPECT_FALSE(ReadWholeFile(At("missing").c_str(), &out));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(ReadWholeFile(root_.c_str(), &out));
  EXPECT_NE(errno, ENOENT);  // a folder exists: it must not pass for a missing file
  EXPECT_EQ(out, "unchanged");

  // A FIFO with no writer reads as empty instead of blocking the thread.
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0644), 0);
  EXPECT_TRUE(ReadWholeFile(At("fifo").c_str(), &out));
  EXPECT_EQ(out, "");
}

// Only a regular file within the bound is read, judged on the file opened:
// a device or FIFO in its place is not read at all, a larger file not
// beyond the bound.
TEST_F(FileTest, ReadRegularFileReadsOnlyARegularFileWithinItsBound) {
  ASSERT_TRUE(WriteWholeFile(At("small").c_str(), "0123456789"));
  ASSERT_EQ(symlink(At("small").c_str(), At("link").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", At("zero").c_str()), 0);
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(At("folder").c_str(), 0755), 0);
  const struct {
    const char* name;
    std::size_t bound;
    bool read;
    int error;
  } cases[] = {
      {"small", 10, true, 0},
      {"small", 100, true, 0},
      {"link", 10, true, 0},
      {"small", 9, false, EFBIG},
      {"zero", 1 << 20, false, EINVAL},
      {"fifo", 100, false, EINVAL},
      {"folder", 100, false, EINVAL},
      {"missing", 100, false, ENOENT},
  };
  for (const auto& c : cases) {
    std::string out = "unchanged";
    errno = 0;
    EXPECT_EQ(ReadRegularFile(At(c.name).c_str(), c.bound, &out), c.read)
        << c.name << " " << c.bound;
    if (c.read) {
      EXPECT_EQ(out, "0123456789") << c.name;
    } else {
      EXPECT_EQ(errno, c.error) << c.name << " " << c.bound;
      EXPECT_EQ(out, "unchanged") << c.name;
    }
  }
}

// What a writer killed between writing its temporary file and renaming it
// left behind is removed; a temporary of a process that still runs (it may
// yet rename it) and every other name stay.
TEST_F(FileTest, RemoveStaleTemporariesTakesOnlyThoseOfProcessesGone) {
  // A process id that no process has: a child that has ended and been
  // waited for.
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(getppid());  // the one that started the tests
  const std::string mine = std::to_string(getpid());
  const std::vector<std::string> kept = {"gen_quelvar.dat",
                                         "gen_quelvar.dat.tmp-" + alive + "-0",
                                         "gen_quelvar.dat.tmp-" + mine + "-3",
                                         "gen_quelvar.dat.tmp-" + dead,
                                         "gen_quelvar.dat.tmp-" + dead + "-x",
                                         "other.dat.tmp-" + dead + "-0",
                                         "gen_quelvar.dat.tmp-0-1"};
  const std::vector<std::string> removed = {"gen_quelvar.dat.tmp-" + dead + "-0",
                                            "gen_quelvar.dat.tmp-" + dead + "-17"};
  for (const auto& names : {kept, removed}) {
    for (const std::string& name : names)
      ASSERT_TRUE(WriteWholeFile(At(name).c_str(), "x")) << name;
  }
  EXPECT_EQ(RemoveStaleTemporaries(At("gen_quelvar.dat").c_str()), 2);
  std::vector<std::string> left = Names(root_);
  std::vector<std::string> expected = kept;
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);

  // Through a link, beside the file it points to.
  ASSERT_EQ(mkdir(At("real").c_str(), 0755), 0);
  ASSERT_TRUE(WriteWholeFile(At("real/s.dat.tmp-" + dead + "-0").c_str(), "x"));
  ASSERT_EQ(symlink(At("real/s.dat").c_str(), At("s.dat").c_str()), 0);
  ASSERT_TRUE(WriteWholeFile(At("real/s.dat").c_str(), "x"));
  EXPECT_EQ(RemoveStaleTemporaries(At("s.dat").c_str()), 1);
  EXPECT_EQ(Names(At("real")), std::vector<std::string>{"s.dat"});
}

TEST_F(FileTest, FileReaderReadsInChunksToTheEnd) {
  const std::string path = At("style.css");
  std::string data;
  for (int i = 0; i < 1500; ++i) data += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(WriteWholeFile(path.c_str(), data));

  FileReader reader;
  char buffer[511];
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), -1);  // not open
  ASSERT_TRUE(reader.Open(path.c_str()));
  std::string copy;
  std::vector<long> sizes;
  for (long n; (n = reader.Read(buffer, sizeof buffer)) > 0;) {
    sizes.push_back(n);
    copy.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(sizes, (std::vector<long>{511, 511, 478}));
  EXPECT_EQ(copy, data);
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0);

  EXPECT_FALSE(reader.Open(At("missing.css").c_str()));
  EXPECT_FALSE(reader.is_open());  // the earlier file was closed, not kept
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), -1);
}

// Sets the file's mtime (and so its ctime, to now) seconds_ago in the past.
void BackdateMtime(const std::string& path, long seconds_ago) {
  struct timespec times[2];
  ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &times[1]), 0);
  times[1].tv_sec -= seconds_ago;
  times[0] = times[1];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(FileTest, FileStampChangesWithTheFileAndSettlesWithTime) {
  const std::string path = At("style.css");
  ASSERT_TRUE(WriteWholeFile(path.c_str(), "p { margin: 0; }\n"));
  BackdateMtime(path, 3600);
  FileStamp first;
  ASSERT_TRUE(ReadFileStamp(path.c_str(), &first));
  FileStamp again;
  ASSERT_TRUE(ReadFileStamp(path.c_str(), &again));
  EXPECT_EQ(first, again);
  EXPECT_EQ(first.size, 17);
  EXPECT_TRUE(FileStampSettled(first));

  // Rewritten in place at the same size: the new mtime differs from the
  // settled one, and is itself too recent to be settled.
  ASSERT_TRUE(OverwriteFile(path.c_str(), "p { margin: 1; }\n"));
  FileStamp edited;
  ASSERT_TRUE(ReadFileStamp(path.c_str(), &edited));
  EXPECT_NE(edited, first);
  EXPECT_EQ(edited.inode, first.inode);
  EXPECT_FALSE(FileStampSettled(edited));

  // Another file renamed over it, with the same size and mtime: a new inode.
  ASSERT_TRUE(WriteWholeFile(At("new.css").c_str(), "p { margin: 2; }\n"));
  struct timespec times[2] = {{edited.mtime_sec, edited.mtime_nsec},
                              {edited.mtime_sec, edited.mtime_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, At("new.css").c_str(), times, 0), 0);
  ASSERT_EQ(rename(At("new.css").c_str(), path.c_str()), 0);
  FileStamp replaced;
  ASSERT_TRUE(ReadFileStamp(path.c_str(), &replaced));
  EXPECT_EQ(replaced.mtime_sec, edited.mtime_sec);
  EXPECT_NE(replaced.inode, edited.inode);

  // A file stamped in the future is not settled either.
  BackdateMtime(path, -3600);
  ASSERT_TRUE(ReadFileStamp(path.c_str(), &replaced));
  EXPECT_FALSE(FileStampSettled(replaced));

  // Only regular files have stamps; the stamp given is left alone.
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0644), 0);
  for (const std::string& other : {At("missing.css"), root_, At("fifo")}) {
    FileStamp untouched = first;
    EXPECT_FALSE(ReadFileStamp(other.c_str(), &untouched)) << other;
    EXPECT_EQ(untouched, first) << other;
  }
}

TEST_F(FileTest, StatPathFollowsLinksAndTellsKinds) {
  ASSERT_TRUE(WriteWholeFile(At("file").c_str(), "x"));
  ASSERT_EQ(mkdir(At("folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink("file", At("to-file").c_str()), 0);
  ASSERT_EQ(symlink("folder", At("to-folder").c_str()), 0);
  ASSERT_EQ(symlink("gone", At("dangling").c_str()), 0);
  const struct {
    std::string path;
    PathKind kind;
  } cases[] = {
      {At("file"), PathKind::kFile},     {At("folder"), PathKind::kFolder},
      {At("to-file"), PathKind::kFile},  {At("to-folder"), PathKind::kFolder},
      {At("dangling"), PathKind::kNone}, {At("missing"), PathKind::kNone},
      {"/dev/null", PathKind::kOther},   {At("file/below"), PathKind::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(StatPath(c.path.c_str()), c.kind);
    EXPECT_EQ(FileOrFolderExists(c.path.c_str()),
              c.kind == PathKind::kFile || c.kind == PathKind::kFolder);
  }
  EXPECT_EQ(StatPath(nullptr), PathKind::kNone);
}

TEST_F(FileTest, ReplaceFileAtomicallyKeepsModeAndLinksAndLeavesNoTemporary) {
  const std::string path = At("gen_quelvar.dat");
  ASSERT_TRUE(WriteWholeFile(path.c_str(), "old"));
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  EXPECT_TRUE(ReplaceFileAtomically(path.c_str(), "new contents"));
  EXPECT_EQ(Contents(path), "new contents");
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file was renamed in, not rewritten
  EXPECT_EQ(Names(root_), std::vector<std::string>{"gen_quelvar.dat"});

  if (geteuid() == 0) {
    // Root rewriting a user's file leaves it the user's.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(ReplaceFileAtomically(path.c_str(), "as root"));
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
  }

  // Through a link: the link stays and its target gets the contents.
  ASSERT_EQ(mkdir(At("elsewhere").c_str(), 0755), 0);
  ASSERT_TRUE(WriteWholeFile(At("elsewhere/real.dat").c_str(), "old"));
  ASSERT_EQ(symlink("elsewhere/real.dat", At("linked.dat").c_str()), 0);
  EXPECT_TRUE(ReplaceFileAtomically(At("linked.dat").c_str(), "via link"));
  EXPECT_TRUE(fs::is_symlink(At("linked.dat")));
  EXPECT_EQ(Contents(At("elsewhere/real.dat")), "via link");
  EXPECT_EQ(Names(At("elsewhere")), std::vector<std::string>{"real.dat"});
}

TEST_F(FileTest, FailedReplaceLeavesTheOldFileAndNoTemporary) {
  const std::string path = At("gen_quelvar.dat");
  const std::string old = "[Winamp Quelvar]\nENABLED=1\n";
  ASSERT_TRUE(WriteWholeFile(path.c_str(), old));

  // A write that fails half-way (as on a full disk), for root too: a file
  // size limit below the new contents, with the signal it raises ignored.
  {
    testing_support::FileSizeLimit limit(100);
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(ReplaceFileAtomically(path.c_str(), std::string(4096, 'n')));
  }
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(Names(root_), std::vector<std::string>{"gen_quelvar.dat"});

  // A folder where the file should be is never replaced.
  ASSERT_EQ(mkdir(At("folder.dat").c_str(), 0755), 0);
  ASSERT_TRUE(WriteWholeFile(At("folder.dat/inside").c_str(), "x"));
  EXPECT_FALSE(ReplaceFileAtomically(At("folder.dat").c_str(), "data"));
  EXPECT_EQ(Contents(At("folder.dat/inside")), "x");
  EXPECT_EQ(Names(root_).size(), 2u);

  EXPECT_FALSE(ReplaceFileAtomically(At("no-such-folder/x.dat").c_str(), "data"));
}

// A read-only folder, or a file its owner made read-only (though the
// folder would allow the rename), leaves the old file and nothing beside it.
TEST_F(FileTest, FailedReplaceOfAReadOnlyFileOrFolderLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files and folders";
  const std::string path = At("gen_quelvar.dat");
  for (const std::string& read_only : {root_, path}) {
    SCOPED_TRACE(read_only);
    ASSERT_TRUE(WriteWholeFile(path.c_str(), "old"));
    ASSERT_EQ(chmod(read_only.c_str(), read_only == root_ ? 0555 : 0444), 0);
    EXPECT_FALSE(ReplaceFileAtomically(path.c_str(), "new"));
    EXPECT_EQ(errno, EACCES);
    chmod(root_.c_str(), 0755);
    chmod(path.c_str(), 0644);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Names(root_), std::vector<std::string>{"gen_quelvar.dat"});
  }
}

// A tree with links:
//   real/sub/file.txt
//   real/up -> ..            (relative link to the parent)
//   link -> real             (relative)
//   deep -> <root>/real/sub  (absolute)
//   loop1 -> loop2 -> loop1
//   outside -> /quelvar-no-such-folder/f   (dangling, pointing out)
class ResolvePathTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    ASSERT_EQ(mkdir(At("real").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(At("real/sub").c_str(), 0755), 0);
    ASSERT_TRUE(WriteWholeFile(At("real/sub/file.txt").c_str(), "x"));
    ASSERT_EQ(symlink("..", At("real/up").c_str()), 0);
    ASSERT_EQ(symlink("real", At("link").c_str()), 0);
    ASSERT_EQ(symlink(At("real/sub").c_str(), At("deep").c_str()), 0);
    ASSERT_EQ(symlink("loop2", At("loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", At("loop2").c_str()), 0);
    ASSERT_EQ(symlink("/quelvar-no-such-folder/f", At("outside").c_str()), 0);
  }
};

TEST_F(ResolvePathTest, ResolvesDotsAndLinksLikeTheKernel) {
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {At("real/sub/file.txt"), At("real/sub/file.txt")},
      {At("real/./sub//file.txt"), At("real/sub/file.txt")},
      {At("real/sub/../sub/file.txt"), At("real/sub/file.txt")},
      {At("real/"), At("real")},
      {At("link/sub/file.txt"), At("real/sub/file.txt")},
      {At("deep/file.txt"), At("real/sub/file.txt")},
      // ".." after a link climbs from where the link points, not from the link.
      {At("deep/../x.css"), At("real/x.css")},
      {At("real/up/real/sub"), At("real/sub")},
      {At("real/up/.."), fs::path(root_).parent_path().string()},
      // Missing parts are kept as written.
      {At("real/new.txt"), At("real/new.txt")},
      {At("real/new-folder/./new.txt"), At("real/new-folder/new.txt")},
      // A dangling link resolves to where it points, which is outside here.
      {At("outside"), "/quelvar-no-such-folder/f"},
      {"/", "/"},
      {"/..", "/"},
      {"//usr/./", "/usr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ResolvePath(c.path.c_str()), c.expected);
  }
}

TEST_F(ResolvePathTest, FailsWhereThePathCannotBeFollowed) {
  const std::string cases[] = {
      At("real/missing/../../etc/passwd"),  // ".." under a missing part
      At("real/missing/.."),
      At("real/sub/file.txt/x"),  // a part below a file
      At("real/sub/file.txt/.."),
      At("loop1"),  // links in a loop
      At("loop1/x"),
      "",
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ResolvePath(path.c_str()), "");
  }
  EXPECT_EQ(ResolvePath(nullptr), "");
}

TEST_F(ResolvePathTest, RelativePathsStartAtTheCurrentFolder) {
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(At("real").c_str()), 0);
  const std::string sub = ResolvePath("sub");
  const std::string up = ResolvePath("../link/sub/./file.txt");
  const std::string missing = ResolvePath("new.txt");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(sub, At("real/sub"));
  EXPECT_EQ(up, At("real/sub/file.txt"));
  EXPECT_EQ(missing, At("real/new.txt"));
}

}  // namespace
}  // namespace platform
