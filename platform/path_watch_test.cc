#include "platform/path_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "testing/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A folder "dir" holding the file watched and a neighbour.
class PathWatchTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeScene(folder_); }
  static void MakeScene(const testing_support::TempFolder& folder) {
    ASSERT_TRUE(folder.ok());
    const std::string root = folder.path_without_slash();
    fs::create_directory(root + "/dir");
    ASSERT_TRUE(WriteWholeFile((root + "/dir/watched.css").c_str(), "p {}\n"));
    ASSERT_TRUE(WriteWholeFile((root + "/dir/neighbour.css").c_str(), "a {}\n"));
  }
  std::string At(const std::string& relative) const {
    return folder_.path_without_slash() + "/" + relative;
  }
  // Whether the temporary folder lies on a file system whose changes are
  // watched (elsewhere, as on a network file system, paths are stat'ed).
  bool Watchable() const {
    PathWatch probe;
    return probe.Arm(At("dir/watched.css").c_str());
  }

  testing_support::TempFolder folder_{"quelvar-path-watch"};
};

struct WatchCase {
  const char* what;
  bool through_link;  // the path watched is link.css, a link to dir/watched.css
  // Acts on the scene, given a function that makes a path of a relative one.
  std::function<void(const std::function<std::string(const char*)>& at)> act;
  bool changed;
};

TEST_F(PathWatchTest, SeesWhatIsDoneToTheFileAndItsNameAndNothingElse) {
  if (!Watchable()) GTEST_SKIP() << "the temporary folder's file system is not one that is watched";
  using At = std::function<std::string(const char*)>;
  const WatchCase cases[] = {
      {"nothing done", false, [](const At&) {}, false},
      {"a neighbour written, created and deleted", false,
       [](const At& at) {
         ASSERT_TRUE(WriteWholeFile(at("dir/neighbour.css").c_str(), "b {}\n"));
         ASSERT_TRUE(WriteWholeFile(at("dir/new.css").c_str(), "c {}\n"));
         ASSERT_EQ(unlink(at("dir/new.css").c_str()), 0);
       },
       false},
      {"read", false,
       [](const At& at) {
         std::string out;
         ASSERT_TRUE(ReadWholeFile(at("dir/watched.css").c_str(), &out));
       },
       false},
      {"written in place at the same size", false,
       [](const At& at) { ASSERT_TRUE(OverwriteFile(at("dir/watched.css").c_str(), "q {}\n")); },
       true},
      {"appended to", false,
       [](const At& at) { ASSERT_TRUE(AppendToFile(at("dir/watched.css").c_str(), "x")); }, true},
      {"made read-only", false,
       [](const At& at) { ASSERT_EQ(chmod(at("dir/watched.css").c_str(), 0444), 0); }, true},
      {"renamed away", false,
       [](const At& at) { fs::rename(at("dir/watched.css"), at("dir/away.css")); }, true},
      {"replaced by a rename", false,
       [](const At& at) { fs::rename(at("dir/neighbour.css"), at("dir/watched.css")); }, true},
      {"deleted", false, [](const At& at) { fs::remove(at("dir/watched.css")); }, true},
      {"its folder renamed", false, [](const At& at) { fs::rename(at("dir"), at("moved")); }, true},
      {"the link's file written", true,
       [](const At& at) { ASSERT_TRUE(OverwriteFile(at("dir/watched.css").c_str(), "q {}\n")); },
       true},
      {"the link pointed elsewhere", true,
       [](const At& at) {
         fs::create_symlink(at("dir/neighbour.css"), at("link.tmp"));
         fs::rename(at("link.tmp"), at("link.css"));
       },
       true},
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempFolder folder{"quelvar-path-watch"};
    MakeScene(folder);
    const std::string root = folder.path_without_slash();
    const At at = [&root](const char* relative) { return root + "/" + relative; };
    std::string path = at("dir/watched.css");
    if (c.through_link) {
      fs::create_symlink(path, at("link.css"));
      path = at("link.css");
    }
    PathWatch watch;
    ASSERT_TRUE(watch.Arm(path.c_str()));
    EXPECT_TRUE(watch.Unchanged());
    c.act(at);
    EXPECT_EQ(watch.Unchanged(), !c.changed);
    // A change is not forgotten by looking again, only by arming anew.
    EXPECT_EQ(watch.Unchanged(), !c.changed);
    if (fs::is_regular_file(path)) {
      ASSERT_TRUE(watch.Arm(path.c_str()));
      EXPECT_TRUE(watch.Unchanged());
    }
  }
}

TEST_F(PathWatchTest, TheHoldersOwnWritesAreNotAChangeAnythingElseIs) {
  if (!Watchable()) GTEST_SKIP() << "the temporary folder's file system is not one that is watched";
  const std::string path = At("dir/watched.css");
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  PathWatch watch;
  ASSERT_TRUE(watch.ArmForHolder(path.c_str()));
  // Written over and cut through the descriptor the holder keeps open.
  for (const char* bytes : {"longer text\n", "short\n"}) {
    ASSERT_TRUE(watch.Unchanged());
    ASSERT_EQ(pwrite(fd, bytes, strlen(bytes), 0), static_cast<ssize_t>(strlen(bytes)));
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(strlen(bytes))), 0);
  }
  EXPECT_TRUE(watch.Unchanged());

  // Someone else's write (an append opens, writes and closes), its mode
  // changed, or renamed away, even right after one of the holder's writes:
  // a change.
  const std::function<void()> others[] = {
      [&] { ASSERT_TRUE(AppendToFile(path.c_str(), "theirs")); },
      [&] { ASSERT_EQ(fchmod(fd, 0600), 0); },
      [&] { fs::rename(path, At("dir/away.css")); },
  };
  for (const auto& other : others) {
    ASSERT_TRUE(watch.ArmForHolder(path.c_str()));
    ASSERT_EQ(pwrite(fd, "mine\n", 5, 0), 5);
    other();
    EXPECT_FALSE(watch.Unchanged());
  }
  close(fd);
}

TEST_F(PathWatchTest, RefusesWhatItCannotWatchWhole) {
  const std::string refused[] = {
      At("dir/missing.css"),  // nothing there
      At("dir"),              // a folder
      At("dir/"),
      "",
      "/proc/self/status",  // a file system that reports no changes
  };
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    PathWatch watch;
    EXPECT_FALSE(watch.Arm(path.c_str()));
    EXPECT_FALSE(watch.armed());
    EXPECT_FALSE(watch.Unchanged());
  }
  PathWatch watch;
  EXPECT_FALSE(watch.Arm(nullptr));
  // A failed arm drops the watch it had.
  if (!Watchable()) return;
  ASSERT_TRUE(watch.Arm(At("dir/watched.css").c_str()));
  EXPECT_FALSE(watch.Arm(At("dir/missing.css").c_str()));
  EXPECT_FALSE(watch.armed());
}

}  // namespace
}  // namespace platform
