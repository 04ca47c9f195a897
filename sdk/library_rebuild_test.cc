// The library's state and its rebuild through the typed client, against the
// real player and a real library whose file is damaged: unavailable with
// the library's reason, rebuilt on request, rebuilding while its first scan
// runs (the scan's tag reads held back until the test lets them go), then
// serving the tracks it found; and what each answers when nothing is done.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "host/player/player.h"
#include "sdk/player_client.h"
#include "testing/library_fixture.h"

namespace sdk {
namespace {

namespace fs = std::filesystem;
using host::testing::SongTags;
using namespace std::chrono_literals;

class LibraryRebuildTest : public host::testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    const SongTags songs[] = {
        {"Ada Quartet", "", "Northern Lights", "Opening", "", 1, 0, 0},
        {"Bruno Reed", "", "Night Album", "Lantern Song", "", 1, 0, 0},
    };
    for (const SongTags& tags : songs) {
      ASSERT_TRUE(maker_.Make(music_ / (tags.title + ".flac"), &tags));
    }
    // Not a database: what a disk error or another program leaves behind.
    fs::create_directories(fs::path(db_).parent_path());
    std::ofstream(db_) << std::string(8192, 'x');
    library_ = std::make_unique<host::Library>(
        loop_, db_, [this](const std::string& note) { notes_.push_back(note); },
        [this](const std::string& path) {
          std::unique_lock<std::mutex> lock(gate_mutex_);
          gate_changed_.wait(lock, [this] { return gate_open_; });
          lock.unlock();
          return host::ReadTrackInfo(path);
        });
    library_->Start({music_.string()});
    player_ = std::make_unique<host::Player>(loop_);
    player_->SetLibrary(library_.get());
  }
  void TearDown() override {
    OpenGate();
    if (player_) player_->SetLibrary(nullptr);
  }

  void OpenGate() {
    std::lock_guard<std::mutex> lock(gate_mutex_);
    gate_open_ = true;
    gate_changed_.notify_all();
  }

  std::unique_ptr<host::Library> library_;
  std::unique_ptr<host::Player> player_;
  std::mutex gate_mutex_;
  std::condition_variable gate_changed_;
  bool gate_open_ = false;  // whether the scan may read tags
};

TEST_F(LibraryRebuildTest, ADamagedFileIsUnavailableUntilRebuiltThenServesWhatTheScanFound) {
  const PlayerClient client(player_->main_window());
  ASSERT_TRUE(RunUntil([&] { return client.Library().state == LibraryState::kUnavailable; }, 10s));
  const LibraryStatus before = client.Library();
  EXPECT_EQ(before.reason, "file is not a database");
  EXPECT_FALSE(client.LibraryArtists(0, 0));
  EXPECT_FALSE(client.LibrarySearch("lantern", 0, 0));

  EXPECT_EQ(client.RebuildLibrary(), LibraryState::kUnavailable) << "it found it unavailable";
  // The scan cannot end while its reads are held: a second request finds
  // the rebuild under way and starts none.
  EXPECT_EQ(client.Library().state, LibraryState::kRebuilding);
  EXPECT_EQ(client.Library().reason, "");
  EXPECT_EQ(client.RebuildLibrary(), LibraryState::kRebuilding);

  OpenGate();
  ASSERT_TRUE(RunUntil([&] { return client.Library().state == LibraryState::kServing; }, 30s));
  const std::optional<LibraryPage> artists = client.LibraryArtists(0, 0);
  ASSERT_TRUE(artists);
  EXPECT_EQ(artists->total, 2);
  const std::optional<LibraryPage> found = client.LibrarySearch("lantern", 0, 0);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->rows.size(), 1u);
  EXPECT_EQ(found->rows[0].title, "Lantern Song");
  EXPECT_TRUE(fs::exists(db_ + ".broken")) << "the damaged file kept aside";

  // A library that serves keeps its index.
  fs::remove(db_ + ".broken");
  EXPECT_EQ(client.RebuildLibrary(), LibraryState::kServing);
  EXPECT_FALSE(fs::exists(db_ + ".broken"));
  EXPECT_TRUE(client.LibrarySearch("lantern", 0, 0)) << "answered at once, as before";
  EXPECT_EQ(notes_.size(), 1u) << "the damage said once";
}

TEST_F(LibraryRebuildTest, WithoutALibraryThereIsNothingToRebuild) {
  host::Player bare(loop_);
  const PlayerClient client(bare.main_window());
  EXPECT_EQ(client.Library().state, LibraryState::kNone);
  EXPECT_EQ(client.RebuildLibrary(), LibraryState::kNone);
}

}  // namespace
}  // namespace sdk
