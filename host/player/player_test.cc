// The player driven only through the messages a plug-in sends: operations and
// their results, transport, volume, delete-by-index and the end of a track.
#include "host/player/player.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "sdk/player_operations.h"
#include "testing/player_messages.h"

namespace host {
namespace {

using namespace host::testing;

// The name doubles as the key into lengths_ and as the playlist entry a test expects back. The
// number is padded to two digits, so Song(3) is "/music/03.mp3"; the delete table below spells
// such names out as literals and has to change together with this format.
std::string Song(int i) {
  // Room for any int: 7 characters before the number, at most 11 for it, 4 after it and the
  // terminator make 23.
  char name[32];
  std::snprintf(name, sizeof name, "/music/%02d.mp3", i);
  return name;
}

// One fresh player per test, on a clock that stands still until a test moves it. Tests send the
// player messages, move time with Advance and then ask by message again, so what they check is
// what a plug-in could see. No output is given, so the NullOutput named in PlayerOptions keeps
// time on the loop's clock, and a track ends exactly when that clock reaches its length.
class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() : loop_(&clock_) {
    PlayerOptions options;
    // Any seed but 0 gives the same shuffle order on every run; 0 would deal a random one.
    options.shuffle_seed = 12345;
    // Lengths come from the table below, so no file is needed; a name the
    // table does not know has no length.
    options.tag_reader = [this](const std::string& path) {
      TrackInfo info;
      // The table is searched at each call, so a length entered after the player was made still
      // counts. find() rather than operator[] keeps a question about an unknown name from adding
      // that name with length 0.
      if (auto it = lengths_.find(path); it != lengths_.end()) info.length_ms = it->second;
      return info;
    };
    options.on_close = [this] { ++closes_; };
    // The options own an Output through a unique_ptr and so can only be moved. The player is made
    // in the body, once the members its callbacks reach through this are constructed.
    player_ = std::make_unique<Player>(loop_, std::move(options));
  }

  HWND hwnd() const { return player_->main_window(); }

  // n songs, each length_ms long.
  void Fill(int n, int length_ms = -1) {
    for (int i = 0; i < n; ++i) {
      // The length goes in before the file is added, so the reader finds it however early the
      // player asks. A second Fill overwrites the same keys here but appends its songs to the
      // playlist again.
      lengths_[Song(i)] = length_ms;
      AddFile(hwnd(), Song(i));
    }
  }

  // The clock takes the whole step before anything runs, so handlers see the final time and not
  // the moments in between. Tests that follow several tracks to their ends therefore advance by
  // one track length at a time.
  void Advance(std::int64_t ms) {
    clock_.Advance(ms);
    RunPending(loop_);
  }

  // Declaration order matters here: members are destroyed in reverse, so the player goes first,
  // while the loop it runs on, the clock behind that loop and the table its tag reader searches
  // still exist.
  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_;
  std::map<std::string, int> lengths_;
  int closes_ = 0;
  std::unique_ptr<Player> player_;
};

// Each window is answered by its own player, asked in any order, also once
// another player has come and gone on the same thread.
TEST_F(PlayerTest, TwoPlayersEachAnswerForTheirOwnWindow) {
  Fill(2);
  auto other = std::make_unique<Player>(loop_, PlayerOptions());
  AddFile(other->main_window(), "/other/a.mp3");
  // The questions alternate between the windows, and do so twice, so an answer remembered from the
  // window asked last would show up as a wrong file or length.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(FileAt(hwnd(), 1), Song(1));
    EXPECT_EQ(FileAt(other->main_window(), 0), "/other/a.mp3");
    EXPECT_EQ(Length(hwnd()), 2);
    EXPECT_EQ(Length(other->main_window()), 1);
  }
  // The handle is copied out first, because the player that could be asked for it is gone after
  // the reset.
  const HWND gone = other->main_window();
  other.reset();
  EXPECT_EQ(Length(gone), 0);  // no window any more: nothing answers
  auto third = std::make_unique<Player>(loop_, PlayerOptions());
  EXPECT_EQ(Length(third->main_window()), 0);
  EXPECT_EQ(Length(hwnd()), 2);
}

TEST_F(PlayerTest, FreshPlayerAnswersEveryOperation) {
  struct Case {
    const char* what;
    LPARAM operation;
    WPARAM argument;
    LRESULT result;
  };
  // For IPC_GETOUTPUTTIME the argument picks the question: 0 is the elapsed time, 1 the track's
  // length. With nothing playing the first answers 0 and the second -1. The volume row passes
  // -666, which asks for the volume instead of setting it; the cast through LPARAM keeps the sign
  // across the full width of WPARAM.
  const Case cases[] = {
      {"not playing", IPC_ISPLAYING, 0, 0},
      {"no time", IPC_GETOUTPUTTIME, 0, 0},
      {"no length", IPC_GETOUTPUTTIME, 1, -1},
      {"empty playlist", IPC_GETLISTLENGTH, 0, 0},
      {"position 0", IPC_GETLISTPOS, 0, 0},
      {"no file", IPC_GETPLAYLISTFILE, 0, 0},
      {"shuffle off", IPC_GET_SHUFFLE, 0, 0},
      {"repeat off", IPC_GET_REPEAT, 0, 0},
      {"full volume", IPC_SETVOLUME, static_cast<WPARAM>(static_cast<LPARAM>(-666)), 255},
      {"no other window", IPC_GETWND, 0, 0},
      {"unknown operation", 9999, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Op(hwnd(), c.operation, c.argument), c.result) << c.what;
  }
  // The editor window is a window of its own with its own handle. The delete tests below send
  // their messages to it, not to the main window.
  const auto editor = reinterpret_cast<HWND>(Op(hwnd(), IPC_GETWND, IPC_GETWND_PE));
  EXPECT_TRUE(platform::IsWindow(editor));
  EXPECT_NE(editor, hwnd());
}

TEST_F(PlayerTest, CopyDataAppendsAndFileNamesAreTheEntries) {
  EXPECT_EQ(AddFile(hwnd(), "/music/a.mp3"), 1);
  EXPECT_EQ(AddFile(hwnd(), "/music/b.flac"), 1);
  EXPECT_EQ(Length(hwnd()), 2);
  EXPECT_EQ(FileAt(hwnd(), 0), "/music/a.mp3");
  EXPECT_EQ(FileAt(hwnd(), 1), "/music/b.flac");
  EXPECT_EQ(FileAt(hwnd(), 2), "<none>");
  EXPECT_EQ(FileAt(hwnd(), -1), "<none>");
  // Adding does not move the position or start playback.
  EXPECT_EQ(Position(hwnd()), 0);
  EXPECT_EQ(Status(hwnd()), 0);

  // Another kind of copy-data is not a file to add.
  const std::string name = "/music/c.mp3";
  // The tag 7 is not IPC_PLAYFILE, so the answer is 0 and nothing is appended; the length of 3
  // checked further down counts only the two files above and the cut name.
  COPYDATASTRUCT other{7, static_cast<std::uint32_t>(name.size() + 1), name.c_str()};
  EXPECT_EQ(platform::SendMessage(hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other)), 0);
  // A name is never read beyond the bytes the sender gave.
  const char unterminated[] = {'/', 'x', '.', 'm', 'p', '3', '!', '!'};
  // Six bytes cover exactly "/x.mp3" and include no terminator. A reader that went on to look for
  // one would take the two '!' into the name.
  COPYDATASTRUCT cut{IPC_PLAYFILE, 6, unterminated};
  platform::SendMessage(hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cut));
  EXPECT_EQ(Length(hwnd()), 3);
  EXPECT_EQ(FileAt(hwnd(), 2), "/x.mp3");
}

TEST_F(PlayerTest, SelectingAPositionKeepsPlaybackAndIgnoresOutsideIndexes) {
  Fill(5, 60000);
  // Five entries have the indexes 0 to 4. 5 is the first one outside, and -1 arrives as a huge
  // unsigned value, so both ends of the range check are tried.
  const WPARAM outside[] = {5, 6, static_cast<WPARAM>(-1)};
  Op(hwnd(), IPC_SETPLAYLISTPOS, 3);
  EXPECT_EQ(Position(hwnd()), 3);
  for (WPARAM index : outside) {
    Op(hwnd(), IPC_SETPLAYLISTPOS, index);
    EXPECT_EQ(Position(hwnd()), 3) << index;
  }
  Button(hwnd(), WINAMP_BUTTON2);
  Advance(500);
  // Selecting moves only the position. The track that plays is kept apart from it, which is why
  // the elapsed time below reaches 500 + 500 = 1000 rather than starting again.
  Op(hwnd(), IPC_SETPLAYLISTPOS, 1);
  Advance(500);
  EXPECT_EQ(Status(hwnd()), 1);
  EXPECT_EQ(Elapsed(hwnd()), 1000) << "the playing track plays on";
  // Play now starts the selected entry.
  Button(hwnd(), WINAMP_BUTTON2);
  EXPECT_EQ(Elapsed(hwnd()), 0);
  EXPECT_EQ(Position(hwnd()), 1);
}

TEST_F(PlayerTest, PlayPauseStopAndTheElapsedTime) {
  Fill(3, 60000);
  Button(hwnd(), WINAMP_BUTTON3);  // pause while stopped: nothing
  EXPECT_EQ(Status(hwnd()), 0);

  Button(hwnd(), WINAMP_BUTTON2);
  EXPECT_EQ(Status(hwnd()), 1);
  Advance(1500);
  EXPECT_EQ(Elapsed(hwnd()), 1500);
  // Argument 1 gives the length in whole seconds, argument 2 the same length in milliseconds.
  EXPECT_EQ(Op(hwnd(), IPC_GETOUTPUTTIME, 1), 60);
  EXPECT_EQ(Op(hwnd(), IPC_GETOUTPUTTIME, 2), 60000);

  Button(hwnd(), WINAMP_BUTTON3);
  EXPECT_EQ(Status(hwnd()), 3);
  Advance(10000);
  EXPECT_EQ(Elapsed(hwnd()), 1500) << "held while paused";

  Button(hwnd(), WINAMP_BUTTON3);  // pause again resumes
  EXPECT_EQ(Status(hwnd()), 1);
  Advance(500);
  // The ten seconds spent paused do not count: 1500 before the pause and 500 after it make 2000.
  EXPECT_EQ(Elapsed(hwnd()), 2000);

  Button(hwnd(), WINAMP_BUTTON3);
  Button(hwnd(), WINAMP_BUTTON2);  // play while paused resumes too
  EXPECT_EQ(Status(hwnd()), 1);
  EXPECT_EQ(Elapsed(hwnd()), 2000);

  Button(hwnd(), WINAMP_BUTTON2);  // play while playing starts the song over
  EXPECT_EQ(Elapsed(hwnd()), 0);
  Advance(700);

  Button(hwnd(), WINAMP_BUTTON4);
  EXPECT_EQ(Status(hwnd()), 0);
  EXPECT_EQ(Elapsed(hwnd()), 0);
  EXPECT_EQ(Position(hwnd()), 0);
  // Time passing after a stop must not show up as elapsed time.
  Advance(700);
  EXPECT_EQ(Elapsed(hwnd()), 0);
}

TEST_F(PlayerTest, JumpToTimeMovesThePlayingOrPausedTrack) {
  Fill(2, 60000);
  // The result tells the three outcomes apart: -1 when nothing is playing or paused, 0 when the
  // place moved, 1 when the target is at or past the end.
  EXPECT_EQ(Op(hwnd(), IPC_JUMPTOTIME, 5000), -1) << "stopped";
  EXPECT_EQ(Elapsed(hwnd()), 0);

  Button(hwnd(), WINAMP_BUTTON2);
  Advance(1000);
  EXPECT_EQ(Op(hwnd(), IPC_JUMPTOTIME, 30000), 0);
  EXPECT_EQ(Elapsed(hwnd()), 30000);
  Advance(500);
  EXPECT_EQ(Elapsed(hwnd()), 30500) << "plays on from there";
  EXPECT_EQ(Op(hwnd(), IPC_JUMPTOTIME, 2000), 0) << "back as well as forward";
  EXPECT_EQ(Elapsed(hwnd()), 2000);
  EXPECT_EQ(Op(hwnd(), IPC_JUMPTOTIME, static_cast<WPARAM>(static_cast<LPARAM>(-5))), 0);
  EXPECT_EQ(Elapsed(hwnd()), 0) << "before the start is the start";

  Button(hwnd(), WINAMP_BUTTON3);
  EXPECT_EQ(Op(hwnd(), IPC_JUMPTOTIME, 45000), 0);
  Advance(5000);
  EXPECT_EQ(Status(hwnd()), 3) << "stays paused";
  EXPECT_EQ(Elapsed(hwnd()), 45000);
  Button(hwnd(), WINAMP_BUTTON3);
  // From 45000 a track of 60000 has 15000 left. One millisecond short of that it still plays, and
  // the next one ends it, so the end must have been set anew from the place jumped to while
  // paused.
  Advance(14999);
  EXPECT_EQ(Position(hwnd()), 0) << "the end comes from the new place";
  Advance(1);
  EXPECT_EQ(Position(hwnd()), 1);

  // At or past the end: the track ends by the usual path.
  EXPECT_EQ(Op(hwnd(), IPC_JUMPTOTIME, 90000), 1);
  // The jump does not end the track within its own call; the end is handled when the loop runs.
  // Entry 1 is the last of two and repeat is off, so playback stops and the position stays.
  RunPending(loop_);
  EXPECT_EQ(Status(hwnd()), 0) << "the last entry ended";
  EXPECT_EQ(Position(hwnd()), 1);
}

// Play resumes a paused track only while that track is also the selected entry. With another one
// selected, the paused track is dropped and the selected one starts from 0.
TEST_F(PlayerTest, PausedThenAnotherEntrySelectedPlayStartsThatEntry) {
  Fill(3, 60000);
  Button(hwnd(), WINAMP_BUTTON2);
  Advance(4000);
  Button(hwnd(), WINAMP_BUTTON3);
  Op(hwnd(), IPC_SETPLAYLISTPOS, 2);
  Button(hwnd(), WINAMP_BUTTON2);
  EXPECT_EQ(Status(hwnd()), 1);
  EXPECT_EQ(Elapsed(hwnd()), 0);
  EXPECT_EQ(Position(hwnd()), 2);
}

TEST_F(PlayerTest, TransportOnAnEmptyPlaylistDoesNothing) {
  // In this order: play, next, previous and pause.
  for (WPARAM button : {WINAMP_BUTTON2, WINAMP_BUTTON5, WINAMP_BUTTON1, WINAMP_BUTTON3}) {
    Button(hwnd(), button);
    EXPECT_EQ(Status(hwnd()), 0) << button;
    EXPECT_EQ(Position(hwnd()), 0) << button;
  }
}

TEST_F(PlayerTest, VolumeIsClampedAndTheQueryChangesNothing) {
  struct Case {
    LPARAM set;
    int expected;
  };
  // The result of a set is the volume after clamping to 0..255. -667 and -665 lie on either side
  // of the query value -666 and must be taken as ordinary negative volumes, giving 0. The last row
  // leaves 180 for the checks after the loop.
  const Case cases[] = {{100, 100}, {0, 0},    {255, 255}, {256, 255}, {100000, 255},
                        {-1, 0},    {-667, 0}, {-665, 0},  {180, 180}};
  for (const Case& c : cases) {
    EXPECT_EQ(Op(hwnd(), IPC_SETVOLUME, static_cast<WPARAM>(c.set)), c.expected) << c.set;
    EXPECT_EQ(Volume(hwnd()), c.expected) << c.set;
    EXPECT_EQ(Volume(hwnd()), c.expected) << "asking twice " << c.set;
  }
  // -666 as a 32-bit value asks too.
  EXPECT_EQ(Op(hwnd(), IPC_SETVOLUME, static_cast<WPARAM>(static_cast<std::uint32_t>(-666))), 180);
  EXPECT_EQ(Volume(hwnd()), 180);
}

TEST_F(PlayerTest, ShuffleAndRepeatToggle) {
  Button(hwnd(), WINAMP_FILE_SHUFFLE);
  EXPECT_NE(Op(hwnd(), IPC_GET_SHUFFLE), 0);
  EXPECT_EQ(Op(hwnd(), IPC_GET_REPEAT), 0);
  Button(hwnd(), WINAMP_FILE_REPEAT);
  EXPECT_NE(Op(hwnd(), IPC_GET_REPEAT), 0);
  Button(hwnd(), WINAMP_FILE_SHUFFLE);
  Button(hwnd(), WINAMP_FILE_REPEAT);
  EXPECT_EQ(Op(hwnd(), IPC_GET_SHUFFLE), 0);
  EXPECT_EQ(Op(hwnd(), IPC_GET_REPEAT), 0);
}

TEST_F(PlayerTest, ButtonsAreReadFromTheLowWordOfWParam) {
  Fill(2, 60000);
  // A notification code in the high word does not change the command.
  platform::SendMessage(hwnd(), WM_COMMAND, (1u << 16) | WINAMP_BUTTON5, 0);
  EXPECT_EQ(Position(hwnd()), 1);
}

TEST_F(PlayerTest, ClearEmptiesStopsAndResetsThePosition) {
  Fill(4, 60000);
  Op(hwnd(), IPC_SETPLAYLISTPOS, 2);
  Button(hwnd(), WINAMP_BUTTON2);
  Op(hwnd(), IPC_DELETE);
  EXPECT_EQ(Length(hwnd()), 0);
  EXPECT_EQ(Position(hwnd()), 0);
  EXPECT_EQ(Status(hwnd()), 0);
  EXPECT_EQ(FileAt(hwnd(), 0), "<none>");
  // Twice the length of the cleared track, so an end still pending from it would have come by now.
  Advance(120000);
  EXPECT_EQ(Status(hwnd()), 0);
}

TEST_F(PlayerTest, CloseAsksTheProgram) {
  platform::SendMessage(hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(closes_, 1);
}

// --- delete-by-index through the editor window ---

// A case's test name: its description with every character but a letter or
// a digit made '_'.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // GoogleTest accepts only letters, digits and underscores in a parameter's name and wants names
  // unique within a suite. Two descriptions that differ only in punctuation or spaces would
  // therefore clash.
  std::string name = info.param.what;
  for (char& ch : name) {
    // The cast is needed because isalnum is undefined for negative values other than EOF, and
    // plain char may be signed.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

enum class Mode { kStopped, kPlaying, kPaused };

// The first fields set the player up, index is what gets deleted, and the rest is expected
// afterwards. In "playing, not selected" entry 1 plays while 3 is selected. Deleting 1 succeeds,
// leaves 4 entries, moves the selection from 3 to 2, where it still names 03.mp3, and stops
// playback.
struct DeleteCase {
  const char* what;
  int position;  // current (and, unless selected_after, playing) entry
  Mode mode;
  int selected_after;  // -1, or an entry selected after playback started
  LPARAM index;        // deleted
  LRESULT result;      // of the editor message
  int length;
  int new_position;
  const char* current_file;
  long status;
};

// Shown by its description, so that a test's listed name (which carries
// the parameter) is the same in every build, not a dump of its bytes.
void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.what; }

class PlayerDeleteTest : public PlayerTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(PlayerDeleteTest, DeleteByIndex) {
  const DeleteCase& c = GetParam();
  Fill(5, 60000);
  // The order of these steps counts: play starts the selected entry, so the position is set first,
  // and a different selection can only follow once playback has started.
  Op(hwnd(), IPC_SETPLAYLISTPOS, static_cast<WPARAM>(c.position));
  if (c.mode != Mode::kStopped) Button(hwnd(), WINAMP_BUTTON2);
  if (c.mode == Mode::kPaused) Button(hwnd(), WINAMP_BUTTON3);
  if (c.selected_after >= 0) Op(hwnd(), IPC_SETPLAYLISTPOS, static_cast<WPARAM>(c.selected_after));
  Advance(1000);

  const auto editor = reinterpret_cast<HWND>(Op(hwnd(), IPC_GETWND, IPC_GETWND_PE));
  EXPECT_EQ(platform::SendMessage(editor, WM_USER, IPC_PE_DELETEINDEX, c.index), c.result);

  EXPECT_EQ(Length(hwnd()), c.length);
  EXPECT_EQ(Position(hwnd()), c.new_position);
  EXPECT_EQ(FileAt(hwnd(), c.new_position), c.current_file);
  EXPECT_EQ(Status(hwnd()), c.status);
  // With index 2 deleted, places 0 and 1 keep their songs and place 2 holds Song(3). For a refused
  // delete the checks above already cover the length, the position and the current file.
  if (c.result == 1) {
    // The entries after the deleted one moved up by one.
    for (int i = 0; i < c.length; ++i) {
      EXPECT_EQ(FileAt(hwnd(), i), Song(i < c.index ? i : i + 1)) << i;
    }
  }
}

// The number after the mode is selected_after, then come the deleted index and the result.
// Deleting below the position lowers it by one, so the same file stays current. Deleting the
// current entry keeps the index, which then names the following file, except at the end: with 4
// gone from five entries the position falls back to 3. Playback stops only when the deleted entry
// is the one playing or paused, whatever is selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerDeleteTest,
    ::testing::Values(
        DeleteCase{"before the current", 2, Mode::kStopped, -1, 0, 1, 4, 1, "/music/02.mp3", 0},
        DeleteCase{"before the playing", 2, Mode::kPlaying, -1, 0, 1, 4, 1, "/music/02.mp3", 1},
        DeleteCase{"after the playing", 2, Mode::kPlaying, -1, 4, 1, 4, 2, "/music/02.mp3", 1},
        DeleteCase{"the playing one stops", 2, Mode::kPlaying, -1, 2, 1, 4, 2, "/music/03.mp3", 0},
        DeleteCase{"the paused one stops", 2, Mode::kPaused, -1, 2, 1, 4, 2, "/music/03.mp3", 0},
        DeleteCase{"the current, stopped", 2, Mode::kStopped, -1, 2, 1, 4, 2, "/music/03.mp3", 0},
        DeleteCase{"the last while current", 4, Mode::kStopped, -1, 4, 1, 4, 3, "/music/03.mp3", 0},
        DeleteCase{"selected, not playing", 1, Mode::kPlaying, 3, 3, 1, 4, 3, "/music/04.mp3", 1},
        DeleteCase{"playing, not selected", 1, Mode::kPlaying, 3, 1, 1, 4, 2, "/music/03.mp3", 0},
        DeleteCase{"past the end", 2, Mode::kPlaying, -1, 5, 0, 5, 2, "/music/02.mp3", 1},
        DeleteCase{"negative", 2, Mode::kPlaying, -1, -1, 0, 5, 2, "/music/02.mp3", 1}),
    CaseName<DeleteCase>);

TEST_F(PlayerTest, AfterDeletingBeforeThePlayingEntryItsEndStillAdvancesFromIt) {
  Fill(5, 3000);
  Op(hwnd(), IPC_SETPLAYLISTPOS, 2);
  Button(hwnd(), WINAMP_BUTTON2);
  const auto editor = reinterpret_cast<HWND>(Op(hwnd(), IPC_GETWND, IPC_GETWND_PE));
  // The playing entry slides from 2 to 1, so its end must lead to 2, now Song(3). A player that
  // still took 2 as the playing index would go to 3 and skip a song.
  platform::SendMessage(editor, WM_USER, IPC_PE_DELETEINDEX, 0);
  Advance(3000);
  EXPECT_EQ(Position(hwnd()), 2);
  EXPECT_EQ(FileAt(hwnd(), 2), Song(3));
  EXPECT_EQ(Status(hwnd()), 1);
}

// --- next and previous, shuffle off ---

enum class Action { kNext, kPrevious, kEndOfTrack };

// Setup first, then the action's outcome: position and status are those expected after it.
struct MoveCase {
  const char* what;
  Action action;
  int start;
  bool repeat;
  Mode mode;
  int position;
  long status;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.what; }

class PlayerMoveTest : public PlayerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PlayerMoveTest, MovesByTheOrderRules) {
  const MoveCase& c = GetParam();
  Fill(3, 60000);
  if (c.repeat) Button(hwnd(), WINAMP_FILE_REPEAT);
  Op(hwnd(), IPC_SETPLAYLISTPOS, static_cast<WPARAM>(c.start));
  if (c.mode != Mode::kStopped) Button(hwnd(), WINAMP_BUTTON2);
  if (c.mode == Mode::kPaused) Button(hwnd(), WINAMP_BUTTON3);
  // Time has to pass before the action, or the final check for 0 elapsed could not tell a
  // restarted track from one that simply played on.
  Advance(5000);

  switch (c.action) {
    case Action::kNext: Button(hwnd(), WINAMP_BUTTON5); break;
    case Action::kPrevious: Button(hwnd(), WINAMP_BUTTON1); break;
    // A wParam of 0 carries no serial, so the notice counts for whatever plays now. It is sent,
    // not posted, so it has been handled before the checks run.
    case Action::kEndOfTrack: platform::SendMessage(hwnd(), WM_WA_MPEG_EOF, 0, 0); break;
  }
  EXPECT_EQ(Position(hwnd()), c.position);
  EXPECT_EQ(Status(hwnd()), c.status);
  // Whatever plays now started from its beginning.
  EXPECT_EQ(Elapsed(hwnd()), 0);
}

// Three entries, so 0 and 2 are the edges. With repeat, next goes from 2 to 0 and previous from 0
// to 2; without it the position stays at the edge, where next stops playback but previous starts
// the first entry over. A stopped player only moves and stays stopped, while a paused one starts
// playing the entry it reaches.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerMoveTest,
    ::testing::Values(
        MoveCase{"next stopped moves only", Action::kNext, 0, false, Mode::kStopped, 1, 0},
        MoveCase{"next playing plays", Action::kNext, 0, false, Mode::kPlaying, 1, 1},
        MoveCase{"next paused plays", Action::kNext, 1, false, Mode::kPaused, 2, 1},
        MoveCase{"next at end stops", Action::kNext, 2, false, Mode::kPlaying, 2, 0},
        MoveCase{"next at end stopped stays", Action::kNext, 2, false, Mode::kStopped, 2, 0},
        MoveCase{"next at end repeat wraps", Action::kNext, 2, true, Mode::kPlaying, 0, 1},
        MoveCase{"next at end repeat stopped", Action::kNext, 2, true, Mode::kStopped, 0, 0},
        MoveCase{"prev playing plays", Action::kPrevious, 1, false, Mode::kPlaying, 0, 1},
        MoveCase{"prev stopped moves only", Action::kPrevious, 2, false, Mode::kStopped, 1, 0},
        MoveCase{"prev at start restarts", Action::kPrevious, 0, false, Mode::kPlaying, 0, 1},
        MoveCase{"prev at start stopped stays", Action::kPrevious, 0, false, Mode::kStopped, 0, 0},
        MoveCase{"prev at start repeat wraps", Action::kPrevious, 0, true, Mode::kPlaying, 2, 1},
        MoveCase{"prev at start repeat stopped", Action::kPrevious, 0, true, Mode::kStopped, 2, 0},
        MoveCase{"end of track advances", Action::kEndOfTrack, 0, false, Mode::kPlaying, 1, 1},
        MoveCase{"end of last stops", Action::kEndOfTrack, 2, false, Mode::kPlaying, 2, 0},
        MoveCase{"end of last repeat wraps", Action::kEndOfTrack, 2, true, Mode::kPlaying, 0, 1},
        MoveCase{"end while stopped ignored", Action::kEndOfTrack, 1, false, Mode::kStopped, 1, 0}),
    CaseName<MoveCase>);

// --- shuffle ---

TEST_F(PlayerTest, ShufflePlaysEveryEntryOnceThenStopsOrDealsAgain) {
  // Both passes use the same player. Clearing the playlist does not promise anything about the two
  // switches, so each is read first and pressed only if it differs from what the pass needs.
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat on" : "repeat off");
    Op(hwnd(), IPC_DELETE);
    Fill(6, 60000);
    Op(hwnd(), IPC_SETPLAYLISTPOS, 4);
    if (Op(hwnd(), IPC_GET_SHUFFLE) == 0) Button(hwnd(), WINAMP_FILE_SHUFFLE);
    if ((Op(hwnd(), IPC_GET_REPEAT) != 0) != repeat) Button(hwnd(), WINAMP_FILE_REPEAT);
    // Turning shuffle on keeps the current entry; the permutation starts at it.
    Button(hwnd(), WINAMP_FILE_SHUFFLE);
    // Off and on again deals a new round from the current entry, whatever order the adds and the
    // selection above left behind.
    Button(hwnd(), WINAMP_FILE_SHUFFLE);
    EXPECT_EQ(Position(hwnd()), 4);
    Button(hwnd(), WINAMP_BUTTON2);

    std::vector<long> played = {Position(hwnd())};
    for (int i = 0; i < 5; ++i) {
      Button(hwnd(), WINAMP_BUTTON5);
      played.push_back(Position(hwnd()));
    }
    // The starting entry and five presses of next make six, the whole playlist, so a set of six
    // means no entry came twice.
    EXPECT_EQ(std::set<long>(played.begin(), played.end()).size(), 6u) << "each entry once";
    EXPECT_EQ(Status(hwnd()), 1);

    // Previous walks back through what was played, in reverse.
    for (int i = 4; i >= 0; --i) {
      // The walk starts at played[5], so the first press must reach played[4] and the fifth
      // played[0].
      Button(hwnd(), WINAMP_BUTTON1);
      EXPECT_EQ(Position(hwnd()), played[static_cast<std::size_t>(i)]);
    }
    Button(hwnd(), WINAMP_BUTTON1);  // at the start of the history
    // With repeat, previous at the start wraps to the end of the round, played[5]; without it the
    // position stays at played[0].
    EXPECT_EQ(Position(hwnd()), repeat ? played.back() : played.front());
    // Brings the pass without repeat forward to the last entry too, so that both passes press next
    // from the same place below.
    if (!repeat) {
      for (int i = 1; i < 6; ++i) Button(hwnd(), WINAMP_BUTTON5);
    }
    EXPECT_EQ(Position(hwnd()), played.back());

    Button(hwnd(), WINAMP_BUTTON5);  // past the end of the permutation
    if (!repeat) {
      EXPECT_EQ(Status(hwnd()), 0);
      EXPECT_EQ(Position(hwnd()), played.back());
    } else {
      EXPECT_EQ(Status(hwnd()), 1);
      EXPECT_NE(Position(hwnd()), played.back()) << "a new round does not repeat the last song";
      std::set<long> round = {Position(hwnd())};
      for (int i = 0; i < 5; ++i) {
        Button(hwnd(), WINAMP_BUTTON5);
        round.insert(Position(hwnd()));
      }
      EXPECT_EQ(round.size(), 6u) << "the new round plays each entry once";
    }
  }
}

// What comes next, asked of the player itself, follows the shuffled order:
// each answer is the entry next then reaches. Past the end of the round it
// cannot be told (the next round is dealt at random when it comes), and
// without repeat nothing comes.
TEST_F(PlayerTest, WhatComesNextFollowsTheShuffledRound) {
  for (bool repeat : {false, true}) {
    SCOPED_TRACE(repeat ? "repeat on" : "repeat off");
    Op(hwnd(), IPC_DELETE);
    Fill(6, 60000);
    if (Op(hwnd(), IPC_GET_SHUFFLE) == 0) Button(hwnd(), WINAMP_FILE_SHUFFLE);
    if ((Op(hwnd(), IPC_GET_REPEAT) != 0) != repeat) Button(hwnd(), WINAMP_FILE_REPEAT);
    Button(hwnd(), WINAMP_BUTTON2);
    for (int i = 0; i < 5; ++i) {
      // Argument 1 looks one entry further ahead than the default. Both questions come before the
      // press, and neither may move the player, or the comparisons below would fail.
      const LRESULT two_ahead = Op(hwnd(), IPC_GET_NEXT_ENTRY, 1);
      const LRESULT next = Op(hwnd(), IPC_GET_NEXT_ENTRY);
      Button(hwnd(), WINAMP_BUTTON5);
      EXPECT_EQ(next, Position(hwnd())) << "step " << i;
      // Once the player has moved, the entry that was two ahead is the next one. At step 4 the
      // move lands on the round's last entry, whose answer is checked after the loop.
      if (i < 4) {
        EXPECT_EQ(two_ahead, Op(hwnd(), IPC_GET_NEXT_ENTRY)) << "step " << i;
      }
    }
    EXPECT_EQ(Op(hwnd(), IPC_GET_NEXT_ENTRY), -1);
  }
}

TEST_F(PlayerTest, ShuffleJumpKeepsHistoryAndLeavesTheRestUnplayed) {
  Fill(8, 60000);
  Button(hwnd(), WINAMP_FILE_SHUFFLE);
  Button(hwnd(), WINAMP_BUTTON2);
  std::set<long> seen = {Position(hwnd())};
  Button(hwnd(), WINAMP_BUTTON5);
  const long before_jump = Position(hwnd());
  seen.insert(before_jump);
  long target = 0;
  while (seen.count(target)) ++target;
  // The jump takes both steps: selecting moves the position, and play makes the entry part of what
  // was played.
  Op(hwnd(), IPC_SETPLAYLISTPOS, static_cast<WPARAM>(target));
  Button(hwnd(), WINAMP_BUTTON2);
  seen.insert(target);

  Button(hwnd(), WINAMP_BUTTON1);
  EXPECT_EQ(Position(hwnd()), before_jump) << "previous returns to the song before the jump";
  Button(hwnd(), WINAMP_BUTTON5);
  EXPECT_EQ(Position(hwnd()), target);

  // The five entries not played yet come next, each once, then playback ends.
  for (int i = 0; i < 5; ++i) {
    Button(hwnd(), WINAMP_BUTTON5);
    // insert() reports false for an entry already in the set, so this fails at the first one
    // played twice. Eight entries less the three already heard leave the five of this loop.
    EXPECT_TRUE(seen.insert(Position(hwnd())).second) << "played twice: " << Position(hwnd());
  }
  Button(hwnd(), WINAMP_BUTTON5);
  EXPECT_EQ(Status(hwnd()), 0);
}

TEST_F(PlayerTest, ShuffleTakesAddedAndDeletedEntriesIntoItsOrder) {
  Fill(4, 60000);
  Button(hwnd(), WINAMP_FILE_SHUFFLE);
  Button(hwnd(), WINAMP_BUTTON2);
  // Heard songs are kept by file name, not by index, because the delete below shifts the indexes.
  std::set<std::string> seen = {FileAt(hwnd(), Position(hwnd()))};
  Button(hwnd(), WINAMP_BUTTON5);
  seen.insert(FileAt(hwnd(), Position(hwnd())));
  for (int i = 4; i < 7; ++i) {
    lengths_[Song(i)] = 60000;
    AddFile(hwnd(), Song(i));
  }
  // Delete one entry that was not played yet.
  long unplayed = 0;
  while (seen.count(FileAt(hwnd(), unplayed))) ++unplayed;
  // The name is taken before the delete; afterwards the same index stands for another file or
  // none.
  const std::string deleted = FileAt(hwnd(), unplayed);
  const auto editor = reinterpret_cast<HWND>(Op(hwnd(), IPC_GETWND, IPC_GETWND_PE));
  platform::SendMessage(editor, WM_USER, IPC_PE_DELETEINDEX, unplayed);

  // Four entries plus three added less one deleted make six. Two have been heard, so four are
  // left, the added ones among them.
  for (int i = 0; i < 4; ++i) {
    Button(hwnd(), WINAMP_BUTTON5);
    const std::string now = FileAt(hwnd(), Position(hwnd()));
    EXPECT_NE(now, deleted);
    EXPECT_TRUE(seen.insert(now).second) << "played twice: " << now;
  }
  EXPECT_EQ(seen.size(), 6u);
  Button(hwnd(), WINAMP_BUTTON5);
  EXPECT_EQ(Status(hwnd()), 0);
}

// --- the end of a track ---

struct Hook {
  // The window procedure that was in place before the hook; messages the hook does not keep go on
  // to it.
  WNDPROC previous = nullptr;
  // When set, the notice is still recorded but does not reach the player.
  bool swallow = false;
  std::vector<WPARAM> notices;           // wParam of every end-of-track notice
  std::vector<long> position_at_notice;  // the player's position when it came
};
// A window procedure is a plain function with no room for a context of its own, so it finds its
// state here. Only one hook can be in place at a time, and it is null outside a PlayerEndTest.
Hook* hook = nullptr;

LRESULT HookProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_WA_MPEG_EOF) {
    hook->notices.push_back(wparam);
    // Asking for the position sends a message to this same window, which comes back in through
    // this function and passes straight on, as it is not an end notice. It is asked before the
    // notice goes on, while the player has not yet moved.
    hook->position_at_notice.push_back(Position(hwnd));
    if (hook->swallow) return 0;
  }
  return platform::CallWindowProc(hook->previous, hwnd, msg, wparam, lparam);
}

// Puts HookProc in front of the player's own window procedure, as a plug-in that subclasses the
// main window does, so tests can watch the end-of-track notices or keep them from the player.
class PlayerEndTest : public PlayerTest {
 protected:
  PlayerEndTest() {
    hook = &hook_;
    hook_.previous = platform::SetWindowProc(hwnd(), HookProc);
  }
  ~PlayerEndTest() override {
    // This runs before the base class destroys the player, so the window still exists and the
    // messages of its destruction no longer reach a hook whose state is gone.
    platform::SetWindowProc(hwnd(), hook_.previous);
    hook = nullptr;
  }
  Hook hook_;
};

TEST_F(PlayerEndTest, TheNoticeIsPostedThroughTheHookAndThePlayerAdvances) {
  Fill(3, 3000);
  Button(hwnd(), WINAMP_BUTTON2);
  Advance(2999);
  EXPECT_TRUE(hook_.notices.empty());
  EXPECT_EQ(Position(hwnd()), 0);

  clock_.Advance(1);
  loop_.RunOnce(0);  // the timer posts the notice; it is dispatched after
  RunPending(loop_);
  ASSERT_EQ(hook_.notices.size(), 1u);
  EXPECT_EQ(hook_.position_at_notice[0], 0) << "the hook saw it before the player moved";
  EXPECT_EQ(Position(hwnd()), 1);
  EXPECT_EQ(Status(hwnd()), 1);
  EXPECT_EQ(Elapsed(hwnd()), 0);

  // The rest of the playlist plays out and playback stops after the last.
  Advance(3000);
  EXPECT_EQ(Position(hwnd()), 2);
  Advance(3000);
  // One notice for each of the three tracks, the last one included, though nothing follows it.
  EXPECT_EQ(hook_.notices.size(), 3u);
  EXPECT_EQ(Position(hwnd()), 2);
  EXPECT_EQ(Status(hwnd()), 0);
  Advance(10000);
  EXPECT_EQ(hook_.notices.size(), 3u) << "nothing plays after the end";
}

TEST_F(PlayerEndTest, WithRepeatThePlaylistStartsOver) {
  Fill(2, 1000);
  Button(hwnd(), WINAMP_FILE_REPEAT);
  Op(hwnd(), IPC_SETPLAYLISTPOS, 1);
  Button(hwnd(), WINAMP_BUTTON2);
  Advance(1000);
  EXPECT_EQ(Position(hwnd()), 0);
  EXPECT_EQ(Status(hwnd()), 1);
}

// A hook that takes the notice and chooses nothing: the player stays at the
// entry it was on. The entry prepared ahead (the player's own next, as the
// hook passed that question on) was handed over, but nothing chose it, so it
// does not play: the player stops there.
TEST_F(PlayerEndTest, ATakenNoticeLeavesThePlayerWhereItWas) {
  Fill(3, 3000);
  hook_.swallow = true;
  Button(hwnd(), WINAMP_BUTTON2);
  Advance(3000);
  ASSERT_EQ(hook_.notices.size(), 1u);
  EXPECT_EQ(Position(hwnd()), 0);
  EXPECT_EQ(Status(hwnd()), 0);
  Advance(5000);
  EXPECT_EQ(Elapsed(hwnd()), 0);
  EXPECT_EQ(hook_.notices.size(), 1u) << "one notice per track end";
}

TEST_F(PlayerEndTest, ANoticeOfAReplacedTrackIsDropped) {
  Fill(4, 3000);
  hook_.swallow = true;
  Button(hwnd(), WINAMP_BUTTON2);
  Advance(3000);
  ASSERT_EQ(hook_.notices.size(), 1u);
  // The notice carries a serial that ties it to the track that ended. It cannot be 0, since 0 is
  // what a notice without a serial carries.
  const WPARAM stale = hook_.notices[0];
  EXPECT_NE(stale, 0u);

  Op(hwnd(), IPC_SETPLAYLISTPOS, 2);
  Button(hwnd(), WINAMP_BUTTON2);
  hook_.swallow = false;
  // The notice kept from entry 0 arrives while entry 2 plays. Its serial no longer matches, so the
  // position stays at 2.
  platform::SendMessage(hwnd(), WM_WA_MPEG_EOF, stale, 0);
  EXPECT_EQ(Position(hwnd()), 2) << "the old track's notice does not skip the new one";
  platform::SendMessage(hwnd(), WM_WA_MPEG_EOF, 0, 0);
  EXPECT_EQ(Position(hwnd()), 3) << "a notice without a serial is taken";
}

TEST_F(PlayerEndTest, PauseHoldsTheEnd) {
  Fill(2, 3000);
  Button(hwnd(), WINAMP_BUTTON2);
  Advance(2000);
  Button(hwnd(), WINAMP_BUTTON3);
  Advance(60000);
  EXPECT_TRUE(hook_.notices.empty());
  EXPECT_EQ(Elapsed(hwnd()), 2000);
  Button(hwnd(), WINAMP_BUTTON3);
  // 2000 of 3000 had played before the pause, so 1000 is left, however long the pause was: 999
  // brings no notice and one more does.
  Advance(999);
  EXPECT_TRUE(hook_.notices.empty());
  Advance(1);
  EXPECT_EQ(hook_.notices.size(), 1u);
  EXPECT_EQ(Position(hwnd()), 1);
}

TEST_F(PlayerEndTest, StopAndNewTracksCancelThePendingEnd) {
  Fill(3, 3000);
  Button(hwnd(), WINAMP_BUTTON2);
  Advance(2000);
  Button(hwnd(), WINAMP_BUTTON4);
  Advance(5000);
  EXPECT_TRUE(hook_.notices.empty());

  Button(hwnd(), WINAMP_BUTTON2);
  Advance(2000);
  Button(hwnd(), WINAMP_BUTTON5);  // entry 1 starts with its full length
  // 4000 since entry 0 started but only 2000 into entry 1. An end left over from entry 0 would
  // have come 1000 after the press.
  Advance(2000);
  EXPECT_TRUE(hook_.notices.empty());
  Advance(1000);
  EXPECT_EQ(hook_.notices.size(), 1u);
  EXPECT_EQ(Position(hwnd()), 2);
}

TEST_F(PlayerEndTest, ATrackOfUnknownLengthPlaysUntilStopped) {
  AddFile(hwnd(), "/music/unknown.mp3");  // no length in the table
  AddFile(hwnd(), "/music/next.mp3");
  Button(hwnd(), WINAMP_BUTTON2);
  // Ten hours are 36,000,000 ms, which still fits in a 32-bit int.
  Advance(10 * 3600 * 1000);
  EXPECT_TRUE(hook_.notices.empty());
  EXPECT_EQ(Position(hwnd()), 0);
  EXPECT_EQ(Status(hwnd()), 1);
  EXPECT_EQ(Elapsed(hwnd()), 10 * 3600 * 1000);
  EXPECT_EQ(Op(hwnd(), IPC_GETOUTPUTTIME, 1), -1);
}

}  // namespace
}  // namespace host
