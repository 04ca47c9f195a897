// The library pane's rows and choices, against the real player and a small
// real library: artists -> albums -> tracks and back, a search and its end,
// adding and playing a track, and the pane of a player without a library.
#include "host/desktop/library_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/player/player.h"
#include "testing/library_fixture.h"

namespace host::desktop {
namespace {

using host::testing::SongTags;
using Kind = LibraryView::Row::Kind;

// Scans three tagged files into a real library and attaches it to a player, which the tests reach
// through its main window. The expected rows rest on the songs made in SetUp.
class LibraryViewTest : public host::testing::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The two Night Album songs are in track order but not in title order (Harbour sorts before
    // Lantern Song), which tells the two sortings apart; the third has no album.
    const SongTags songs[] = {
        {"Bruno Reed", "", "Night Album", "Lantern Song", "", 1, 0, 0},
        {"Bruno Reed", "", "Night Album", "Harbour", "", 2, 0, 0},
        {"Ada Quartet", "", "", "Opening", "", 0, 0, 0},
    };
    int n = 0;
    for (const SongTags& tags : songs) {
      ASSERT_TRUE(maker_.Make(music_ / (std::to_string(++n) + ".flac"), &tags));
    }
    library_ = NewLibrary();
    library_->Start({music_.string()});
    // The scan has to be finished first, or the rows would depend on timing.
    ASSERT_TRUE(Scanned(*library_));
    player_ = std::make_unique<host::Player>(loop_);
    player_->SetLibrary(library_.get());
  }
  void TearDown() override {
    // player_ is still null when an ASSERT ended SetUp early; otherwise it lets go of the library
    // before both are destroyed.
    if (player_) player_->SetLibrary(nullptr);
  }

  static std::vector<std::string> Texts(const LibraryView& view) {
    std::vector<std::string> texts;
    for (const LibraryView::Row& row : view.rows()) texts.push_back(row.text);
    return texts;
  }

  std::unique_ptr<host::Library> library_;
  std::unique_ptr<host::Player> player_;
};

TEST_F(LibraryViewTest, ArtistsOpenToAlbumsAndTracksAndGoBack) {
  LibraryView view(sdk::PlayerClient(player_->main_window()));
  view.Reload();
  EXPECT_EQ(Texts(view), (std::vector<std::string>{"Ada Quartet", "Bruno Reed"}));
  // Row 1 is Bruno Reed; opening an artist adds nothing, hence -1.
  EXPECT_EQ(view.Choose(1, false), -1);
  EXPECT_EQ(view.level(), LibraryView::Level::kAlbums);
  EXPECT_EQ(Texts(view), (std::vector<std::string>{"\xE2\x86\x90 Back", "Night Album"}));
  // Index 1 again, since the Back row now takes index 0.
  view.Choose(1, false);
  EXPECT_EQ(Texts(view),
            (std::vector<std::string>{"\xE2\x86\x90 Back", "Bruno Reed \xE2\x80\x93 Lantern Song",
                                      "Bruno Reed \xE2\x80\x93 Harbour"}))
      << "by track number";
  view.Choose(0, false);
  EXPECT_EQ(view.level(), LibraryView::Level::kAlbums);
  view.Choose(0, false);
  EXPECT_EQ(view.level(), LibraryView::Level::kArtists);
  // Row 0 of the artists is Ada Quartet, no longer a Back row.
  view.Choose(0, false);
  EXPECT_EQ(Texts(view), (std::vector<std::string>{"\xE2\x86\x90 Back", "(no album)"}))
      << "a track without an album is under the empty one";
  EXPECT_EQ(sdk::PlayerClient(player_->main_window()).ListLength(), 0) << "browsing adds nothing";
}

TEST_F(LibraryViewTest, ASearchListsTracksThatEnterAddsAndADoubleClickPlays) {
  const sdk::PlayerClient player(player_->main_window());
  LibraryView view(player);
  view.Reload();
  view.Choose(1, false);  // Bruno Reed's albums
  view.Search("harb");
  EXPECT_EQ(Texts(view), (std::vector<std::string>{"Bruno Reed \xE2\x80\x93 Harbour"}));
  EXPECT_EQ(view.Choose(0, false), 0);
  EXPECT_EQ(player.ListLength(), 1);
  EXPECT_EQ(player.PlayStatus(), sdk::kStatusStopped);
  // The same row once more makes a second entry at position 1, and play starts that one rather
  // than the first.
  EXPECT_EQ(view.Choose(0, true), 1);
  EXPECT_EQ(player.PlayStatus(), sdk::kStatusPlaying);
  EXPECT_EQ(player.ListPosition(), 1);

  view.Search("nothing like it");
  EXPECT_EQ(Texts(view), (std::vector<std::string>{"Nothing found"}));
  // The note is a row too, but choosing it does nothing.
  EXPECT_EQ(view.Choose(0, false), -1);
  // Two searches ran since the albums were left; the second did not overwrite the level to return
  // to.
  view.Search("");
  EXPECT_EQ(view.level(), LibraryView::Level::kAlbums) << "back where the search began";
}

TEST_F(LibraryViewTest, WithoutALibraryThePaneSaysSo) {
  host::Player bare(loop_);
  LibraryView view(sdk::PlayerClient(bare.main_window()));
  view.Reload();
  EXPECT_EQ(Texts(view), (std::vector<std::string>{"No music library"}));
  // Row 0 is the note, so play has nothing to start.
  EXPECT_EQ(view.Choose(0, true), -1);
  view.Search("lantern");
  EXPECT_EQ(Texts(view), (std::vector<std::string>{"No music library"}));
}

}  // namespace
}  // namespace host::desktop
