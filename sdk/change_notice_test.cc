// The player's change notice, against the real player with the null output:
// what each kind of change announces, that a round's changes come as one
// notice, that questions and commands that change nothing announce nothing,
// and that a hook over the main window sees each notice on its way down.
#include "sdk/change_notice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/player/player.h"
#include "platform/clock.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "sdk/player_client.h"
#include "testing/temp_folder.h"

namespace sdk {
namespace {

// A plug-in's hook: records the notices that pass and hands everything on.
std::vector<WPARAM>* g_notices = nullptr;
WNDPROC g_below = nullptr;
std::function<void()>* g_on_notice = nullptr;

LRESULT RecordingHook(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_PLAYER_CHANGED) {
    g_notices->push_back(wparam);
    if (g_on_notice != nullptr) (*g_on_notice)();
  }
  return platform::CallWindowProc(g_below, hwnd, msg, wparam, lparam);
}

class ChangeNoticeTest : public ::testing::Test {
 protected:
  explicit ChangeNoticeTest(host::PlayerOptions options = Options()) : loop_(&clock_) {
    player_ = std::make_unique<host::Player>(loop_, std::move(options));
    g_notices = &notices_;
    g_below = platform::SetWindowProc(window(), &RecordingHook);
  }
  ~ChangeNoticeTest() override {
    platform::SetWindowProc(window(), g_below);
    g_notices = nullptr;
    g_on_notice = nullptr;
  }

  // Every song is 10 s long.
  static host::PlayerOptions Options() {
    host::PlayerOptions options;
    options.tag_reader = [](const std::string&) {
      host::TrackInfo info;
      info.length_ms = 10000;
      return info;
    };
    return options;
  }

  HWND window() const { return player_->main_window(); }
  PlayerClient client() const { return PlayerClient(window()); }

  // Runs the loop until nothing is left to do now; the notices it brought.
  std::vector<WPARAM> Round() {
    notices_.clear();
    for (int i = 0; i < 100 && loop_.RunOnce(0) > 0; ++i) {
    }
    return notices_;
  }

  // Runs the loop with a real wait until a notice has come (work on other
  // threads), for at most five seconds.
  std::vector<WPARAM> WaitForNotice() {
    notices_.clear();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (notices_.empty() && std::chrono::steady_clock::now() < give_up) loop_.RunOnce(50);
    return notices_;
  }

  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_;
  std::unique_ptr<host::Player> player_;
  std::vector<WPARAM> notices_;
};

TEST_F(ChangeNoticeTest, EachChangeAnnouncesWhatItChangedAndNothingElseAnnounces) {
  using Act = std::function<void(const PlayerClient&)>;
  const auto playing = [](const PlayerClient& p) { p.Press(kButtonPlay); };
  const auto nothing = [](const PlayerClient&) {};
  const struct {
    const char* what;
    Act before;  // brings the player to where the case starts
    Act change;
    WPARAM announced;  // 0: no notice at all
  } cases[] = {
      {"play", nothing, playing, kChangedTransport},
      {"play at a position, as the web does", nothing,
       [](const PlayerClient& p) { p.PlayEntry(2); }, kChangedPosition | kChangedTransport},
      {"pause", playing, [](const PlayerClient& p) { p.Press(kButtonPause); }, kChangedTransport},
      {"stop", playing, [](const PlayerClient& p) { p.Press(kButtonStop); }, kChangedTransport},
      {"next, stopped", nothing, [](const PlayerClient& p) { p.Press(kButtonNext); },
       kChangedPosition},
      {"next, playing", playing, [](const PlayerClient& p) { p.Press(kButtonNext); },
       kChangedPosition | kChangedTransport},
      {"previous at the start, playing: the song again", playing,
       [](const PlayerClient& p) { p.Press(kButtonPrevious); }, kChangedTransport},
      {"a new position", nothing, [](const PlayerClient& p) { p.SetPosition(1); },
       kChangedPosition},
      {"volume", nothing, [](const PlayerClient& p) { p.SetVolume(100); }, kChangedVolume},
      {"shuffle", nothing, [](const PlayerClient& p) { p.Press(kButtonShuffle); }, kChangedToggles},
      {"repeat", nothing, [](const PlayerClient& p) { p.Press(kButtonRepeat); }, kChangedToggles},
      {"an added song", nothing, [](const PlayerClient& p) { p.Add("/music/d.flac"); },
       kChangedPlaylist},
      {"a deleted entry after the current one", nothing, [](const PlayerClient& p) { p.Delete(2); },
       kChangedPlaylist},
      {"the current entry deleted", nothing, [](const PlayerClient& p) { p.Delete(0); },
       kChangedPlaylist | kChangedPosition},
      {"the playing entry deleted", playing, [](const PlayerClient& p) { p.Delete(0); },
       kChangedPlaylist | kChangedPosition | kChangedTransport},
      {"clear, playing", playing, [](const PlayerClient& p) { p.Clear(); },
       kChangedPlaylist | kChangedPosition | kChangedTransport},
      {"seek", playing, [](const PlayerClient& p) { p.Seek(4000); }, kChangedTransport},
      {"a seek within the song", playing, [](const PlayerClient& p) { p.SeekWithin(4000); },
       kChangedTransport},
      {"an entry moved over the current one", nothing, [](const PlayerClient& p) { p.Move(1, 0); },
       kChangedPlaylist | kChangedPosition},
      {"an entry moved after the current one", nothing, [](const PlayerClient& p) { p.Move(2, 1); },
       kChangedPlaylist},
      {"the playing entry moved: it plays on", playing, [](const PlayerClient& p) { p.Move(0, 2); },
       kChangedPlaylist | kChangedPosition},
      {"stop, stopped", nothing, [](const PlayerClient& p) { p.Press(kButtonStop); }, 0},
      {"a seek refused, stopped", nothing, [](const PlayerClient& p) { p.SeekWithin(4000); }, 0},
      {"a seek refused, before the start", playing, [](const PlayerClient& p) { p.SeekWithin(-1); },
       0},
      {"an entry moved onto its own place", nothing, [](const PlayerClient& p) { p.Move(1, 1); },
       0},
      {"a move outside", nothing, [](const PlayerClient& p) { p.Move(0, 3); }, 0},
      {"pause, stopped", nothing, [](const PlayerClient& p) { p.Press(kButtonPause); }, 0},
      {"seek, stopped", nothing, [](const PlayerClient& p) { p.Seek(4000); }, 0},
      {"the position it has", nothing, [](const PlayerClient& p) { p.SetPosition(0); }, 0},
      {"a position outside", nothing, [](const PlayerClient& p) { p.SetPosition(9); }, 0},
      {"the volume it has", nothing, [](const PlayerClient& p) { p.SetVolume(255); }, 0},
      {"a deleted entry outside", nothing, [](const PlayerClient& p) { p.Delete(9); }, 0},
      {"questions", playing,
       [](const PlayerClient& p) {
         p.State();
         p.Entry(1);
         p.Op(IPC_GETPLAYLISTFILE, 0);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SetWindowProc(window(), g_below);
    player_ = std::make_unique<host::Player>(loop_, Options());
    g_below = platform::SetWindowProc(window(), &RecordingHook);
    for (const char* path : {"/music/a.flac", "/music/b.flac", "/music/c.flac"}) client().Add(path);
    c.before(client());
    Round();
    c.change(client());
    const std::vector<WPARAM> announced = Round();
    if (c.announced == 0) {
      EXPECT_TRUE(announced.empty()) << "first: " << announced.front();
    } else {
      EXPECT_EQ(announced, std::vector<WPARAM>{c.announced});
    }
  }
}

TEST_F(ChangeNoticeTest, ARoundsChangesComeAsOneNoticeAndChangesAsItPassesInTheNext) {
  client().Add("/music/a.flac");
  client().Add("/music/b.flac");
  client().Press(kButtonPlay);
  client().SetVolume(10);
  client().Press(kButtonShuffle);
  EXPECT_TRUE(notices_.empty()) << "nothing is announced before the loop runs";
  EXPECT_EQ(Round(), std::vector<WPARAM>{kChangedPlaylist | kChangedTransport | kChangedVolume |
                                         kChangedToggles});
  EXPECT_TRUE(Round().empty()) << "announced once";

  // A hook that answers the notice by changing the player: its change comes
  // in a notice of its own, and the one that passes is not repeated.
  std::function<void()> stop_once = [this, done = false]() mutable {
    if (done) return;
    done = true;
    client().Press(kButtonStop);
  };
  g_on_notice = &stop_once;
  client().SetVolume(20);
  EXPECT_EQ(Round(), (std::vector<WPARAM>{kChangedVolume, kChangedTransport}));
}

TEST_F(ChangeNoticeTest, TheEndOfATrackAnnouncesTheMoveToTheNext) {
  client().Add("/music/a.flac");
  client().Add("/music/b.flac");
  client().Press(kButtonPlay);
  Round();
  clock_.Advance(10000);
  EXPECT_EQ(Round(), std::vector<WPARAM>{kChangedPosition | kChangedTransport});
  EXPECT_EQ(client().ListPosition(), 1);
  clock_.Advance(10000);
  EXPECT_EQ(Round(), std::vector<WPARAM>{kChangedTransport}) << "the last one ended: stopped";
  EXPECT_EQ(client().PlayStatus(), kStatusStopped);
}

class BackgroundChangeNoticeTest : public ChangeNoticeTest {
 protected:
  static host::PlayerOptions Background() {
    host::PlayerOptions options = Options();
    options.read_tags_ahead = true;
    options.add_in_background = true;
    return options;
  }
  BackgroundChangeNoticeTest() : ChangeNoticeTest(Background()) {}
};

TEST_F(BackgroundChangeNoticeTest, EntriesFoundAndTagsReadOnWorkersAreAnnounced) {
  testing_support::TempFolder folder("quelvar-notice");
  ASSERT_TRUE(folder.ok());
  const std::string list = folder.path() + "list.m3u";
  std::ofstream(list) << "/music/a.flac\n/music/b.flac\n";
  client().Add(list);
  const WPARAM both = kChangedPlaylist | kChangedTags;
  WPARAM seen = 0;
  for (int i = 0; i < 4 && (seen & both) != both; ++i) {
    for (WPARAM notice : WaitForNotice()) seen |= notice;
  }
  EXPECT_EQ(seen, both);
  EXPECT_EQ(client().ListLength(), 2);
}

// A picture is read on the player's worker: the first question starts the
// read and answers pending, the notice says when it is done, and the answer
// is then the picture, its type told by its bytes, or none.
TEST_F(ChangeNoticeTest, APictureReadOnTheWorkerIsAnnouncedAndThenAnswered) {
  testing_support::TempFolder folder("quelvar-art");
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "cover";
  std::filesystem::create_directory(folder.path() + "with/");
  std::filesystem::create_directory(folder.path() + "without/");
  std::ofstream(folder.path() + "with/folder.jpg", std::ios::binary) << png;  // a PNG, named .jpg
  std::ofstream(folder.path() + "without/notes.txt") << "no picture here";
  client().Add(folder.path() + "with/a.flac");
  client().Add(folder.path() + "without/b.flac");
  Round();

  std::string bytes = "old";
  EXPECT_EQ(client().Art(0, &bytes).status, kArtPending);
  EXPECT_EQ(bytes, "old");
  const std::vector<WPARAM> notices = WaitForNotice();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], static_cast<WPARAM>(kChangedArt));
  const EntryArt art = client().Art(0, &bytes);
  EXPECT_EQ(art.status, kArtReady);
  EXPECT_EQ(art.mime_type, "image/png");
  EXPECT_EQ(art.size, png.size());
  EXPECT_EQ(bytes, png);
  EXPECT_NE(art.stamp, 0u);
  // Asked again: the same picture, no read and no notice.
  EXPECT_EQ(client().Art(0).stamp, art.stamp);
  EXPECT_TRUE(Round().empty());

  EXPECT_EQ(client().Art(1).status, kArtPending);
  WaitForNotice();
  EXPECT_EQ(client().Art(1).status, kArtNone);
  EXPECT_EQ(client().Art(2).status, kArtBadIndex);
  EXPECT_EQ(client().Art(-1).status, kArtBadIndex);
}

}  // namespace
}  // namespace sdk
