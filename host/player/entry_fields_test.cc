// IPC_GET_ENTRY_FIELDS against the single questions it stands for: the same
// texts and lengths, the run cut at the playlist's end, only what is asked
// written.
#include "host/player/entry_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/player/player.h"
#include "platform/clock.h"
#include "platform/message_loop.h"
#include "sdk/player_client.h"
#include "testing/player_messages.h"

namespace host {
namespace {

using namespace host::testing;

constexpr const char* kNames[ENTRY_TEXT_COUNT] = {"artist", "title",   "album", "track",
                                                  "year",   "comment", "genre"};

class EntryFieldsTest : public ::testing::Test {
 protected:
  EntryFieldsTest() : loop_(&clock_) {
    PlayerOptions options;
    // Entry i: tags of its own, every third without an artist, entry 4 with
    // an artist longer than the record holds, cut inside a character, and
    // texts of every length up to 17 bytes among them (the records take
    // short ones another way than long ones).
    options.tag_reader = [](const std::string& path) {
      const int i = std::stoi(path.substr(path.rfind('/') + 1));
      TrackInfo info;
      if (i % 3 != 0) info.artist = "Artist " + std::to_string(i);
      if (i == 4) info.artist = std::string(253, 'a') + "\xC3\xA9\xC3\xA9";
      info.title = "Title " + std::to_string(i);
      if (i >= 5) info.title = std::string(11 + i, 't');  // 16 and 17 bytes
      info.album = "Album & <" + std::to_string(i) + ">";
      info.comment = "c";
      info.genre = "Jazz";
      info.track = static_cast<unsigned>(i);
      info.year = i == 2 ? 0 : 2000 + static_cast<unsigned>(i);
      info.length_ms = i == 5 ? -1 : 61000 * i;
      return info;
    };
    player_ = std::make_unique<Player>(loop_, std::move(options));
    for (int i = 0; i < 7; ++i)
      AddFile(player_->main_window(), "/music/" + std::to_string(i) + ".mp3");
  }

  // What the single questions answer for entry index.
  entryFieldsRecord Asked(int index) const {
    entryFieldsRecord record{};
    const sdk::PlayerClient player(player_->main_window());
    record.filename = player.FileName(index);
    for (unsigned t = 0; t < ENTRY_TEXT_COUNT; ++t) {
      extendedFileInfoStruct info{record.filename, kNames[t], record.text[t], kEntryTextCapacity};
      player.Op(IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
    }
    basicFileInfoStruct basic{record.filename, 0, -1, nullptr, 0};
    player.Op(IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&basic));
    record.length = basic.length;
    return record;
  }

  // The operation asked through the window, the records first filled with
  // a mark so that what it leaves alone shows.
  std::vector<entryFieldsRecord> Filled(int first, int count, unsigned fields, int* filled,
                                        LRESULT* answer) const {
    std::vector<entryFieldsRecord> records(count > 0 ? static_cast<std::size_t>(count) : 1);
    for (entryFieldsRecord& r : records) {
      std::memset(&r, 'X', sizeof r);
      r.filename = nullptr;
      r.length = 12345;
    }
    entryFieldsBlock block{first, count, fields, records.data(), -7};
    *answer = sdk::PlayerClient(player_->main_window())
                  .Op(IPC_GET_ENTRY_FIELDS, reinterpret_cast<WPARAM>(&block));
    *filled = block.filled;
    return records;
  }

  platform::ManualClock clock_{1000};
  platform::MessageLoop loop_;
  std::unique_ptr<Player> player_;
};

TEST_F(EntryFieldsTest, RecordsHoldWhatTheQuestionsAnswer) {
  constexpr unsigned kAll = ((1u << ENTRY_TEXT_COUNT) - 1) | ENTRY_FIELD_LENGTH;
  struct Case {
    int first, count, filled;
  };
  const Case cases[] = {{0, 7, 7}, {2, 3, 3}, {5, 32, 2}, {7, 4, 0}, {-1, 4, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.count));
    int filled = 0;
    LRESULT answer = 0;
    const auto records = Filled(c.first, c.count, kAll, &filled, &answer);
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(filled, c.filled);
    for (int i = 0; i < filled; ++i) {
      const entryFieldsRecord asked = Asked(c.first + i);
      const entryFieldsRecord& got = records[static_cast<std::size_t>(i)];
      EXPECT_EQ(got.filename, asked.filename);  // the player's own text
      EXPECT_EQ(got.length, asked.length);
      for (unsigned t = 0; t < ENTRY_TEXT_COUNT; ++t)
        EXPECT_STREQ(got.text[t], asked.text[t]) << kNames[t];
    }
  }
  // The cut falls before the broken character, as the question's does.
  int filled = 0;
  LRESULT answer = 0;
  EXPECT_EQ(std::string(Filled(4, 1, kAll, &filled, &answer)[0].text[ENTRY_TEXT_ARTIST]),
            std::string(253, 'a'));
}

TEST_F(EntryFieldsTest, OnlyWhatIsAskedIsWritten) {
  int filled = 0;
  LRESULT answer = 0;
  const auto records = Filled(1, 2, EntryTextBit(ENTRY_TEXT_TITLE), &filled, &answer);
  ASSERT_EQ(filled, 2);
  EXPECT_STREQ(records[1].text[ENTRY_TEXT_TITLE], "Title 2");
  EXPECT_EQ(records[1].length, 12345);
  EXPECT_EQ(records[1].text[ENTRY_TEXT_ARTIST][0], 'X');
  EXPECT_STREQ(records[0].filename, "/music/1.mp3");
  // No block at all is no answer.
  EXPECT_EQ(sdk::PlayerClient(player_->main_window()).Op(IPC_GET_ENTRY_FIELDS, 0), 0);
}

}  // namespace
}  // namespace host
