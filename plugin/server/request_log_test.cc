#include "plugin/server/request_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file.h"
#include "testing/ipv4_address.h"
#include "testing/temp_folder.h"

namespace {

constexpr platform::SystemTime kNewYear2006{2006, 1, 0, 1, 0, 0, 0, 0};
const std::string kHead = "Date: Sun, 01 Jan 2006 00:00:00 GMT\nUser: 192.168.0.5\nRequest: ";

using testing_support::Ipv4;

struct RecordCase {
  const char* action;
  const char* logged;  // what follows "Request: "
};

TEST(RequestLogTest, RecordOfEachRequestText) {
  const RecordCase cases[] = {
      {"play&output=xml", "play&output=xml"},
      {"", ""},
      {"connect&username=admin&password=secret", "connect&username=admin&password="},
      {"connect&username=admin&password=secret&output=xml",
       "connect&username=admin&password=&output=xml"},
      {"connect&PassWord=Secret&output=xml", "connect&PassWord=&output=xml"},
      {"x&password=one&password=two&b=1", "x&password=&password=&b=1"},
      {"connect&password=", "connect&password="},
      {"connect&password=&output=xml", "connect&password=&output=xml"},
      // Only the marker with its "&" hides a value.
      {"password=kept", "password=kept"},
      // A line break ends the text, inside a password value too.
      {"play\r\nHost: x\r\n", "play"},
      {"play\nHost: x", "play"},
      {"connect&password=se\rcret&output=xml", "connect&password="},
      {"\r\nplay", ""},
      // Other control bytes are written out; tab and text of any script stay.
      {"play\x0b\x0c\x1b[2J\x7f\x01", "play\\x0B\\x0C\\x1B[2J\\x7F\\x01"},
      {"a\tb", "a\tb"},
      {"next\xc2\x85line", "next\\xC2\\x85line"},  // NEL, U+0085
      {"csi\x9b"
       "2J",
       "csi\\x9B"
       "2J"},  // a lone C1 byte
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5 \xc2\xa0",
       "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5 \xc2\xa0"},
      {"latin \xe9 \xff", "latin \xe9 \xff"},  // not UTF-8, not controls
      {"cut \xe2\x82", "cut \xe2\\x82"},       // a broken character
      {"connect&password=\x0b&x=\x0b", "connect&password=&x=\\x0B"},
  };
  for (const RecordCase& c : cases) {
    EXPECT_EQ(FormatLogRecord(kNewYear2006, Ipv4("192.168.0.5"), c.action),
              kHead + c.logged + "\n\n")
        << "action: " << c.action;
  }
}

TEST(RequestLogTest, UserLineIsTheDottedPeerAddress) {
  EXPECT_EQ(FormatLogRecord(kNewYear2006, 0, "a"),
            "Date: Sun, 01 Jan 2006 00:00:00 GMT\nUser: 0.0.0.0\nRequest: a\n\n");
  EXPECT_EQ(FormatLogRecord(kNewYear2006, Ipv4("10.0.200.7"), "a"),
            "Date: Sun, 01 Jan 2006 00:00:00 GMT\nUser: 10.0.200.7\nRequest: a\n\n");
}

TEST(RequestLogTest, RecordsAreAppendedOneAfterAnother) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string path = folder.path() + "log.txt";
  ASSERT_TRUE(platform::WriteWholeFile(path.c_str(), "kept\n"));
  AppendLogRecord(path.c_str(), {}, kNewYear2006, Ipv4("192.168.0.5"), "play");
  AppendLogRecord(path.c_str(), {}, kNewYear2006, Ipv4("192.168.0.5"), "connect&password=x");
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(path.c_str(), &text));
  EXPECT_EQ(text, "kept\n" + kHead + "play\n\n" + kHead + "connect&password=\n\n");
}

TEST(RequestLogTest, LogThatCannotBeWrittenLosesOnlyItsRecord) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string missing_folder = folder.path() + "no/such/folder/log.txt";
  AppendLogRecord(missing_folder.c_str(), {}, kNewYear2006, 0, "play");
  EXPECT_FALSE(platform::FileOrFolderExists(missing_folder.c_str()));
  // A folder where the file should be.
  AppendLogRecord(folder.path().c_str(), {}, kNewYear2006, 0, "play");
  EXPECT_EQ(platform::StatPath(folder.path().c_str()), platform::PathKind::kFolder);
}

// Confined to a folder (a path set over the web), a record goes only to a
// ".log" or ".txt" file inside it, judged at each append on the file opened:
// a link put in the path's place, leading out of the folder or to another
// kind of file inside it, takes nothing, and creates nothing where it leads.
TEST(RequestLogTest, ConfinedRecordsGoOnlyToALogInsideTheFolder) {
  namespace fs = std::filesystem;
  testing_support::TempFolder folder{"quelvar-log-inside"};
  testing_support::TempFolder outside{"quelvar-log-outside"};
  ASSERT_TRUE(folder.ok() && outside.ok());
  const std::string log = folder.path() + "web.log";
  const std::string settings = folder.path() + "gen_quelvar.dat";
  const std::string elsewhere = outside.path() + "elsewhere.log";
  ASSERT_TRUE(platform::WriteWholeFile(settings.c_str(), "[settings]\n"));
  ASSERT_TRUE(platform::WriteWholeFile(elsewhere.c_str(), ""));
  const auto text = [](const std::string& path) {
    std::string out;
    return platform::ReadWholeFile(path.c_str(), &out) ? out : std::string("(none)");
  };
  const auto append = [&](std::string_view confined_to) {
    AppendLogRecord(log.c_str(), confined_to, kNewYear2006, Ipv4("192.168.0.5"), "play");
  };

  append(folder.path());  // created inside
  EXPECT_EQ(text(log), kHead + "play\n\n");

  fs::remove(log);
  fs::create_symlink(elsewhere, log);
  append(folder.path());
  EXPECT_EQ(text(elsewhere), "");
  fs::remove(log);
  fs::create_symlink(settings, log);
  append(folder.path());
  EXPECT_EQ(text(settings), "[settings]\n");
  // A link to a file yet to be made outside: nothing is made there.
  fs::remove(log);
  fs::create_symlink(outside.path() + "new.log", log);
  append(folder.path());
  EXPECT_FALSE(fs::exists(outside.path() + "new.log"));
  // A hard link to a file outside, in the path's place, takes nothing.
  fs::remove(log);
  fs::create_hard_link(elsewhere, log);
  append(folder.path());
  EXPECT_EQ(text(elsewhere), "");

  // Unconfined (a path set in the dialog), the link is followed.
  fs::remove(log);
  fs::create_symlink(elsewhere, log);
  append({});
  EXPECT_EQ(text(elsewhere), kHead + "play\n\n");
}

}  // namespace
