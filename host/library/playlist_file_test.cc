// Playlist files and folders: the parser on texts, and adding them to the
// player through WM_COPYDATA as the plug-in does.
#include "host/library/playlist_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/library/library_scan.h"
#include "host/player/player.h"
#include "platform/file.h"
#include "platform/message_loop.h"
#include "testing/player_messages.h"
#include "testing/temp_folder.h"

namespace host {
namespace {

using namespace host::testing;
using Entries = std::vector<std::string>;

TEST(PlaylistFormatTest, ByExtensionInAnyCase) {
  struct Case {
    const char* path;
    PlaylistFormat format;
  };
  const Case cases[] = {
      {"/a/list.m3u", PlaylistFormat::kM3u},      {"/a/list.M3U8", PlaylistFormat::kM3u},
      {"/a/list.Pls", PlaylistFormat::kPls},      {"/a/song.mp3", PlaylistFormat::kNone},
      {"/a.m3u/song", PlaylistFormat::kNone},     {"/a/m3u", PlaylistFormat::kNone},
      {"/a/list.m3u.bak", PlaylistFormat::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaylistFormatOf(c.path), c.format) << c.path;
}

TEST(PlaylistFormatTest, Urls) {
  EXPECT_TRUE(IsUrl("http://radio.example/stream"));
  EXPECT_TRUE(IsUrl("svn+ssh://h/x"));
  EXPECT_FALSE(IsUrl("/music/http://x"));
  EXPECT_FALSE(IsUrl("music/a.mp3"));
  EXPECT_FALSE(IsUrl("://x"));
  EXPECT_FALSE(IsUrl("1http://x"));
}

TEST(ParsePlaylistTest, M3uSkipsCommentsAndResolvesEntries) {
  const std::string text =
      "\xEF\xBB\xBF#EXTM3U\r\n"
      "#EXTINF:123,Artist - Title\r\n"
      "song.mp3\r\n"
      "\r\n"
      "  # an indented comment\n"
      "../up/other.flac\n"
      "/abs/./x.ogg\n"
      "http://radio.example/live?x=1\n"
      "file:///music/with%20space.mp3\n"
      "sub/dir/\xC3\xA9t\xC3\xA9.mp3";  // no line feed after the last entry
  const Entries expected = {"/lists/song.mp3",
                            "/up/other.flac",
                            "/abs/x.ogg",
                            "http://radio.example/live?x=1",
                            "/music/with space.mp3",
                            "/lists/sub/dir/\xC3\xA9t\xC3\xA9.mp3"};
  EXPECT_EQ(ParsePlaylistText(text, PlaylistFormat::kM3u, "/lists", 100), expected);
  EXPECT_EQ(ParsePlaylistText(text, PlaylistFormat::kM3u, "/lists", 2),
            Entries(expected.begin(), expected.begin() + 2))
      << "cut at the most entries asked for";
}

TEST(ParsePlaylistTest, PlsOrdersByNumberAndSkipsOtherKeys) {
  const std::string text =
      "[playlist]\n"
      "NumberOfEntries=3\n"
      "; a comment\n"
      "File2=b.mp3\n"
      "Title2=B\n"
      "file1=/abs/a.mp3\n"
      "Length1=100\n"
      "FILE10=http://radio.example/ten\n"
      "File2=duplicate.mp3\n"
      "Filex=not-an-entry.mp3\n"
      "Version=2\n";
  const Entries expected = {"/abs/a.mp3", "/lists/b.mp3", "http://radio.example/ten"};
  EXPECT_EQ(ParsePlaylistText(text, PlaylistFormat::kPls, "/lists", 100), expected);
}

TEST(ParsePlaylistTest, FileUrlsThatNameNoLocalPathStayUrls) {
  const Entries expected = {"file://server/share/a.mp3", "/local/a.mp3"};
  EXPECT_EQ(ParsePlaylistText("file://server/share/a.mp3\nfile://localhost/local/a.mp3\n",
                              PlaylistFormat::kM3u, "/lists", 10),
            expected);
}

class AddPathTest : public ::testing::Test {
 protected:
  AddPathTest() : player_(loop_) { EXPECT_TRUE(scratch_.ok()) << "no scratch folder"; }

  HWND hwnd() const { return player_.main_window(); }
  Entries EntriesNow() const {
    Entries entries;
    for (long i = 0; i < Length(hwnd()); ++i) entries.push_back(FileAt(hwnd(), i));
    return entries;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = scratch_ / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(platform::WriteWholeFile(path.c_str(), text)) << path;
    return path;
  }

  platform::MessageLoop loop_;
  Player player_;
  testing_support::TempFolder scratch_{"quelvar-host"};
};

TEST_F(AddPathTest, M3uWithRelativeAbsoluteMissingAndUrlEntries) {
  const std::string absolute = Write("elsewhere/abs.wav", "x");
  Write("lists/rel.wav", "x");
  const std::string list = Write("lists/mix.m3u",
                                 "#EXTM3U\n"
                                 "#EXTINF:3,Relative\n"
                                 "rel.wav\n" +
                                     absolute + "\n" +
                                     "missing.mp3\n"
                                     "http://radio.example/stream\n");
  AddFile(hwnd(), "/first/song.mp3");
  EXPECT_EQ(AddFile(hwnd(), list), 1);
  // Missing files stay in the list, as the playlist names them.
  const Entries expected = {"/first/song.mp3", scratch_ / "lists/rel.wav", absolute,
                            scratch_ / "lists/missing.mp3", "http://radio.example/stream"};
  EXPECT_EQ(EntriesNow(), expected);
  EXPECT_EQ(Position(hwnd()), 0);
}

TEST_F(AddPathTest, PlsAndUpperCaseM3u8) {
  const std::string pls = Write("lists/radio.PLS",
                                "[playlist]\r\nFile1=one.mp3\r\nFile2=http://radio.example/x\r\n"
                                "NumberOfEntries=2\r\n");
  const std::string m3u8 = Write("lists/utf8.M3U8", "\xEF\xBB\xBF\xC3\xBC\x62\x65r.flac\n");
  AddFile(hwnd(), pls);
  AddFile(hwnd(), m3u8);
  const Entries expected = {scratch_ / "lists/one.mp3", "http://radio.example/x",
                            scratch_ / "lists/\xC3\xBC\x62\x65r.flac"};
  EXPECT_EQ(EntriesNow(), expected);
}

TEST_F(AddPathTest, AnUnreadablePlaylistAddsNothingAndOtherFilesAreOneSong) {
  AddFile(hwnd(), scratch_ / "no-such-list.m3u");
  EXPECT_EQ(Length(hwnd()), 0);
  const std::string notes = Write("notes.txt", "#EXTM3U\nsong.mp3\n");
  AddFile(hwnd(), notes);
  AddFile(hwnd(), "http://radio.example/stream.pls");  // a URL, not a file to read
  const Entries expected = {notes, "http://radio.example/stream.pls"};
  EXPECT_EQ(EntriesNow(), expected);
}

TEST_F(AddPathTest, AFolderAddsItsAudioFilesRecursivelySortedByPath) {
  Write("lib/b/02.mp3", "x");
  Write("lib/b/01.FLAC", "x");
  Write("lib/a.ogg", "x");
  Write("lib/c/deep/er/z.wav", "x");
  Write("lib/cover.jpg", "x");
  Write("lib/list.m3u", "a.ogg\n");
  // Whole paths in byte order: "b-c.mp3" ('-'), "b.mp3" ('.'), then "b/..." ('/').
  Write("lib/b.mp3", "x");
  Write("lib/b-c.mp3", "x");
  std::filesystem::create_directories(scratch_ / "lib/empty");
  // A link to a folder is not followed; a link to a file is a file.
  std::filesystem::create_directory_symlink(scratch_ / "lib/c", scratch_ / "lib/d");
  std::filesystem::create_symlink(scratch_ / "lib/a.ogg", scratch_ / "lib/e.ogg");
  const Entries expected = {scratch_ / "lib/a.ogg",    scratch_ / "lib/b-c.mp3",
                            scratch_ / "lib/b.mp3",    scratch_ / "lib/b/01.FLAC",
                            scratch_ / "lib/b/02.mp3", scratch_ / "lib/c/deep/er/z.wav",
                            scratch_ / "lib/e.ogg"};
  EXPECT_EQ(player_.AddPath(scratch_ / "lib"), expected.size());
  EXPECT_EQ(EntriesNow(), expected);
  EXPECT_EQ(ScanFolder(scratch_ / "lib", 2), Entries(expected.begin(), expected.begin() + 2));
  EXPECT_TRUE(ScanFolder(scratch_ / "none", 10).empty());
}

}  // namespace
}  // namespace host
