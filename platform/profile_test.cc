#include "platform/profile.h"

#include <errno.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The inner blank and the capitals matter: the cases spell this name in other case and with blanks
// around it, and it must still match.
constexpr const char* kSection = "Winamp Quelvar";

// --- The text rules -------------------------------------------------------

// The in-memory editor against the text functions it stands in for: random
// files (other sections, repeated sections, comments, blanks, quotes, CRLF,
// a byte order mark, a last line cut before or after its CR) and random runs
// of writes and reads of keys that differ in case and blanks. At every step
// both must give the same text and the same answers.
TEST(ProfileSectionEditorTest, AgreesWithTheTextFunctionsStepByStep) {
  const std::vector<std::string> pieces = {"[Winamp Quelvar]",
                                           "[winamp quelvar] ",
                                           "[Other]",
                                           "A=1",
                                           " a = \"2\" ",
                                           "B=",
                                           "; note",
                                           "# note",
                                           "",
                                           "C",
                                           "=x",
                                           "[Broken",
                                           "Key With Blanks = v "};
  const std::vector<std::string> ends = {"\n", "\r\n"};
  const std::vector<std::string> keys = {"A", "a", " b ", "C", "New", "NEW", "Key With Blanks"};
  const std::vector<std::string> values = {"", "x", " padded ", "\"q\"", "long value here"};
  std::mt19937 random(2024);
  auto pick = [&](const auto& list) { return list[random() % list.size()]; };
  for (int file = 0; file < 2000; ++file) {
    std::string contents = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
    const int line_count = static_cast<int>(random() % 8);
    const std::string end = pick(ends);
    for (int i = 0; i < line_count; ++i) contents += pick(pieces) + end;
    switch (random() % 4) {
      case 0: contents += pick(pieces); break;         // last line unterminated
      case 1: contents += pick(pieces) + "\r"; break;  // cut between CR and LF
      default: break;
    }
    SCOPED_TRACE(contents);
    ProfileSectionEditor editor(contents, kSection);
    std::string text = contents;
    for (int step = 0; step < 12; ++step) {
      const std::string key = pick(keys);
      if (random() % 3 == 0) {
        std::string want;
        std::string got;
        ASSERT_EQ(editor.Find(key, &got), FindProfileValue(text, kSection, key, &want)) << key;
        EXPECT_EQ(got, want) << key;
        continue;
      }
      const std::string value = pick(values);
      ASSERT_TRUE(IsWritableProfileEntry(kSection, key, value));
      text = SetProfileValue(text, kSection, key, value);
      editor.Set(key, value);
      ASSERT_EQ(editor.Text(), text) << "after setting " << key << " to " << value;
    }
  }
}

// One lookup and its expected answer; value is ignored when found is false.
struct FindCase {
  const char* name;
  std::string contents;
  const char* section;
  const char* key;
  bool found;
  std::string value;
};

TEST(FindProfileValueTest, ReadsFilesInTheUsualForms) {
  const FindCase cases[] = {
      {"CRLF", "[Winamp Quelvar]\r\nPORT_NUMBER=8080\r\nENABLED=1\r\n", kSection, "PORT_NUMBER",
       true, "8080"},
      {"LF, last line unterminated", "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=80", kSection,
       "PORT_NUMBER", true, "80"},
      {"CRLF, last line cut off after its CR", "[Winamp Quelvar]\r\nPORT_NUMBER=80\r", kSection,
       "PORT_NUMBER", true, "80"},
      {"names in other case", "[WINAMP quelvar]\nport_number=8080\n", kSection, "PORT_NUMBER", true,
       "8080"},
      {"blanks around '=' and names", "  [ Winamp Quelvar ]  \r\n\tPORT_NUMBER \t=  8080 \t\r\n",
       kSection, "PORT_NUMBER", true, "8080"},
      {"byte-order mark", "\xEF\xBB\xBF[Winamp Quelvar]\r\nENABLED=1\r\n", kSection, "ENABLED",
       true, "1"},
      {"comments are not keys", "[Winamp Quelvar]\n;ENABLED=5\n  # ENABLED=6\n\nENABLED=1\n",
       kSection, "ENABLED", true, "1"},
      {"other section first", "[Other]\nENABLED=7\n[Winamp Quelvar]\nENABLED=1\n", kSection,
       "ENABLED", true, "1"},
      {"only in another section", "[Other]\nENABLED=7\n[Winamp Quelvar]\nPORT_NUMBER=1\n", kSection,
       "ENABLED", false, ""},
      {"before any section", "ENABLED=7\n[Winamp Quelvar]\n", kSection, "ENABLED", false, ""},
      {"no section", "ENABLED=7\n", kSection, "ENABLED", false, ""},
      {"empty file", "", kSection, "ENABLED", false, ""},
      {"a key is not a prefix", "[Winamp Quelvar]\nPORT=1\nPORT_NUMBER2=2\n", kSection,
       "PORT_NUMBER", false, ""},
      {"value with '='", "[Winamp Quelvar]\nEXTENDED_FORMAT=a=b = c\n", kSection, "EXTENDED_FORMAT",
       true, "a=b = c"},
      {"empty value", "[Winamp Quelvar]\nUSERNAME=\n", kSection, "USERNAME", true, ""},
      {"quoted value keeps its blanks", "[Winamp Quelvar]\nUSERNAME = \" bob \" \n", kSection,
       "USERNAME", true, " bob "},
      {"one quote is text", "[Winamp Quelvar]\nUSERNAME=\"bob\n", kSection, "USERNAME", true,
       "\"bob"},
      {"first of two lines counts", "[Winamp Quelvar]\nQUEUE0=3\nqueue0=4\n", kSection, "QUEUE0",
       true, "3"},
      {"section repeated", "[Winamp Quelvar]\nA=1\n[Other]\nB=2\n[winamp quelvar]\nB=3\n", kSection,
       "B", true, "3"},
      {"text after the header", "[Winamp Quelvar] ; settings\nENABLED=1\n", kSection, "ENABLED",
       true, "1"},
      {"line without '=' is skipped", "[Winamp Quelvar]\nENABLED\nENABLED=1\n", kSection, "ENABLED",
       true, "1"},
      {"section named with blanks", "[Winamp Quelvar]\nA=1\n", "  Winamp Quelvar ", " A ", true,
       "1"},
      {"CR inside a line is text", "[Winamp Quelvar]\nA=x\ry\r\n", kSection, "A", true, "x\ry"},
      {"UTF-8 value",
       "[Winamp Quelvar]\nBLOCK0=/Musik/\xC3\x9C"
       "ber.mp3\n",
       kSection, "BLOCK0", true,
       "/Musik/\xC3\x9C"
       "ber.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string value = "untouched";
    EXPECT_EQ(FindProfileValue(c.contents, c.section, c.key, &value), c.found);
    EXPECT_EQ(value, c.found ? c.value : "untouched");
  }
}

// One write to kSection, with the whole contents before and after it.
struct SetCase {
  const char* name;
  std::string before;
  const char* key;
  const char* value;
  std::string after;
};

TEST(SetProfileValueTest, ChangesOneLineAndKeepsTheRest) {
  const SetCase cases[] = {
      {"replace in place, other lines kept byte for byte",
       "; written by hand\r\n[Other]\r\nENABLED=9\r\n\r\n[Winamp Quelvar]\r\nENABLED=0\r\n"
       "# port below\r\nPORT_NUMBER=80\r\nTAB_POS=2\r\n",
       "PORT_NUMBER", "8080",
       "; written by hand\r\n[Other]\r\nENABLED=9\r\n\r\n[Winamp Quelvar]\r\nENABLED=0\r\n"
       "# port below\r\nPORT_NUMBER=8080\r\nTAB_POS=2\r\n"},
      {"replace keeps the key's spelling and blanks", "[winamp quelvar]\n  port_number = 80  \n",
       "PORT_NUMBER", "8080", "[winamp quelvar]\n  port_number = 8080  \n"},
      {"replace the first of two lines", "[Winamp Quelvar]\nA=1\nA=2\n", "A", "3",
       "[Winamp Quelvar]\nA=3\nA=2\n"},
      {"replace in the last, unterminated line", "[Winamp Quelvar]\nA=1", "A", "22",
       "[Winamp Quelvar]\nA=22"},
      {"new key after the section's last key, before comments and the next section",
       "[Winamp Quelvar]\nA=1\n; note\n\n[Other]\nX=1\n", "B", "2",
       "[Winamp Quelvar]\nA=1\nB=2\n; note\n\n[Other]\nX=1\n"},
      {"new key in a section without keys", "[Winamp Quelvar]\n\n[Other]\nX=1\n", "B", "2",
       "[Winamp Quelvar]\nB=2\n\n[Other]\nX=1\n"},
      {"new key in a CRLF file", "[Winamp Quelvar]\r\nA=1\r\n", "B", "2",
       "[Winamp Quelvar]\r\nA=1\r\nB=2\r\n"},
      {"new key after an unterminated last line", "[Winamp Quelvar]\nA=1", "B", "2",
       "[Winamp Quelvar]\nA=1\nB=2"},
      {"new key after a last line cut off after its CR", "[Winamp Quelvar]\r\nA=1\r", "B", "2",
       "[Winamp Quelvar]\r\nA=1\r\nB=2"},
      {"missing section after a last line cut off after its CR", "[Other]\nX=1\r", "A", "1",
       "[Other]\nX=1\r\n[Winamp Quelvar]\nA=1\n"},
      {"new key goes to the first of a repeated section",
       "[Winamp Quelvar]\nA=1\n[Other]\n[Winamp Quelvar]\nC=3\n", "B", "2",
       "[Winamp Quelvar]\nA=1\nB=2\n[Other]\n[Winamp Quelvar]\nC=3\n"},
      {"key in another section is not touched", "[Other]\nA=1\n", "A", "2",
       "[Other]\nA=1\n[Winamp Quelvar]\nA=2\n"},
      {"missing section appended, CRLF kept", "[Other]\r\nX=1\r\n", "A", "1",
       "[Other]\r\nX=1\r\n[Winamp Quelvar]\r\nA=1\r\n"},
      {"missing section after an unterminated line", "[Other]\r\nX=1", "A", "1",
       "[Other]\r\nX=1\r\n[Winamp Quelvar]\r\nA=1\r\n"},
      {"new file", "", "A", "1", "[Winamp Quelvar]\nA=1\n"},
      {"byte-order mark kept", "\xEF\xBB\xBF", "A", "1", "\xEF\xBB\xBF[Winamp Quelvar]\nA=1\n"},
      {"byte-order mark before a section", "\xEF\xBB\xBF[Winamp Quelvar]\r\nA=1\r\n", "A", "2",
       "\xEF\xBB\xBF[Winamp Quelvar]\r\nA=2\r\n"},
      {"blank value is quoted", "[Winamp Quelvar]\nA=1\n", "A", " x",
       "[Winamp Quelvar]\nA=\" x\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetProfileValue(c.before, kSection, c.key, c.value), c.after);
  }
}

TEST(SetProfileValueTest, EveryValueReadsBackUnchanged) {
  const std::string values[] = {
      "",
      "plain",
      "a=b=c",
      " leading",
      "trailing ",
      "  both  ",
      "\t",
      " ",
      "\"quoted\"",
      "\"",
      "\"\"",
      "\" x",
      "x \"",
      "semi;colon",
      "#hash",
      "; comment",
      "[bracket]",
      "tab\tinside",
      "C:\\Program Files\\Winamp\\Plugins\\Quelvar_HTML/stylesheet.css",
      "$playlist_id$$song_artist$$song_title$$song_album$",
      "$argon2id$v=19$m=8192,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNo",
      "/M\xC3\xBCsik/\xE6\x97\xA5.mp3",
      std::string(1023, 'x'),
  };
  const std::string starts[] = {
      "",
      "[Winamp Quelvar]\r\nA=old\r\nB=keep\r\n",
      "[Other]\nA=other\n[Winamp Quelvar]\nB=keep\n",
  };
  for (const auto& start : starts) {
    for (const auto& value : values) {
      SCOPED_TRACE("start \"" + start + "\" value \"" + value + "\"");
      ASSERT_TRUE(IsWritableProfileEntry(kSection, "A", value));
      const std::string written = SetProfileValue(start, kSection, "A", value);
      std::string read;
      ASSERT_TRUE(FindProfileValue(written, kSection, "a", &read));
      EXPECT_EQ(read, value);
      // Written twice, it stays one line with the same value.
      const std::string again = SetProfileValue(written, kSection, "A", value);
      EXPECT_EQ(again, written);
      if (start.find("B=keep") != std::string::npos) {
        ASSERT_TRUE(FindProfileValue(written, kSection, "B", &read));
        EXPECT_EQ(read, "keep");
      }
    }
  }
}

TEST(SetProfileValueTest, RefusesWhatNoLineCanHold) {
  // A value ending in CR is refused because it would be lost: "a.css\r" followed by LF reads as a
  // CRLF line and gives "a.css". "A]" is fine as a key, since ']' matters only in a section name,
  // and an empty value is an ordinary one.
  const struct {
    const char* section;
    const char* key;
    const char* value;
    bool ok;
  } cases[] = {
      {kSection, "STYLESHEET", "a.css", true},
      {kSection, "STYLESHEET", "a.css\nENABLED=1", false},  // would add a key of its own
      {kSection, "STYLESHEET", "a.css\r", false},
      {kSection, "KEY\n[X]", "1", false},
      {"Sec\ntion", "KEY", "1", false},
      {"Sec]tion", "KEY", "1", false},
      {"", "KEY", "1", false},
      {"  ", "KEY", "1", false},
      {kSection, "", "1", false},
      {kSection, "A=B", "1", false},
      {kSection, ";A", "1", false},
      {kSection, "#A", "1", false},
      {kSection, "[A", "1", false},
      {kSection, "A]", "1", true},
      {kSection, "COMMAND21_ACTIVE", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " / " + c.key + " / " + c.value);
    EXPECT_EQ(IsWritableProfileEntry(c.section, c.key, c.value), c.ok);
  }
}

TEST(ParseProfileIntTest, ReadsLikeAtoiAndSaturates) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"8080", 8080},
      {"  42", 42},
      {"\t-7", -7},
      {"+5", 5},
      {"12abc", 12},
      {"007", 7},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"0x10", 0},
      {"1 2", 1},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", INT_MAX},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999", INT_MAX},
      {"-99999999999999999999999", INT_MIN},
      {"70000", 70000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseProfileInt(c.text), c.value);
  }
}

// --- The file functions ---------------------------------------------------

class ProfileFileTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without its folder.
  void SetUp() override { ASSERT_TRUE(root_.ok()); }
  // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value; a
  // failed read is recorded and the test goes on.
  std::string Contents() const {
    std::string out;
    EXPECT_TRUE(ReadWholeFile(path_.c_str(), &out));
    return out;
  }
  // The '#' filling means the buffer holds no terminator of its own, so the result relies on the
  // one the call writes; size must therefore be at least 1. With the empty default, a missing key
  // and an empty value look the same here.
  std::string Read(const char* key, std::size_t size = 1024) const {
    std::vector<char> buffer(size, '#');
    GetPrivateProfileString(kSection, key, "", buffer.data(), buffer.size(), path_.c_str());
    return buffer.data();
  }
  // Lists what is in the folder, so a temporary file left by a write would show. The order is
  // whatever the file system gives, so sort before comparing more than one name.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_.path())) {
      names.push_back(entry.path().filename());
    }
    return names;
  }

  // Must stay above path_, which is built from it: members are initialized in the order of
  // declaration.
  testing_support::TempFolder root_{"quelvar-profile-test"};
  const std::string path_ = root_ / "gen_quelvar.dat";
};

TEST_F(ProfileFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  EXPECT_EQ(GetPrivateProfileInt(kSection, "PORT_NUMBER", 0, path_.c_str()), 0);
  // The second default tells a returned default from a plain 0.
  EXPECT_EQ(GetPrivateProfileInt(kSection, "PORT_NUMBER", -3, path_.c_str()), -3);
  // Filled beforehand to show that an empty default still overwrites the buffer.
  char out[16] = "junk";
  EXPECT_EQ(GetPrivateProfileString(kSection, "USERNAME", "", out, sizeof out, path_.c_str()), 0u);
  EXPECT_STREQ(out, "");
  // A null default counts as an empty string.
  EXPECT_EQ(GetPrivateProfileString(kSection, "USERNAME", nullptr, out, sizeof out, path_.c_str()),
            0u);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(GetPrivateProfileString(kSection, "USERNAME", "admin", out, sizeof out, path_.c_str()),
            5u);
  EXPECT_STREQ(out, "admin");
  EXPECT_TRUE(Names().empty());  // reading creates nothing

  // The first write adds the section and its key to empty contents; the second finds the section
  // and goes after ENABLED.
  EXPECT_TRUE(WritePrivateProfileString(kSection, "ENABLED", "1", path_.c_str()));
  EXPECT_TRUE(WritePrivateProfileString(kSection, "PORT_NUMBER", "8080", path_.c_str()));
  EXPECT_EQ(Contents(), "[Winamp Quelvar]\nENABLED=1\nPORT_NUMBER=8080\n");
  EXPECT_EQ(GetPrivateProfileInt("winamp quelvar", "port_number", 0, path_.c_str()), 8080);
  EXPECT_EQ(GetPrivateProfileInt(kSection, "TAB_POS", 0, path_.c_str()), 0);
}

TEST_F(ProfileFileTest, StringIsCutToTheBufferAndCounted) {
  ASSERT_TRUE(WritePrivateProfileString(kSection, "USERNAME", "administrator", path_.c_str()));
  // Room for five bytes and the terminator: of the 13 bytes of "administrator", "admin" is kept,
  // and the count is min(5, 13) = 5, the bytes copied and not the full length.
  char out[6];
  EXPECT_EQ(GetPrivateProfileString(kSection, "USERNAME", "", out, sizeof out, path_.c_str()), 5u);
  EXPECT_STREQ(out, "admin");
  // A buffer of one byte takes just the terminator, so the count is 0.
  char one[1] = {'x'};
  EXPECT_EQ(GetPrivateProfileString(kSection, "USERNAME", "", one, 1, path_.c_str()), 0u);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(Read("USERNAME", 31), "administrator");
}

TEST_F(ProfileFileTest, FileFromAnotherProgramLoadsAndKeepsItsForm) {
  const std::string original =
      "\xEF\xBB\xBF; Quelvar settings, edited by hand\r\n"
      "[Display]\r\n"
      "ENABLED = 0\r\n"
      "\r\n"
      "[ WINAMP QUELVAR ]\r\n"
      "enabled = 5\r\n"
      "Port_Number\t=\t8080\r\n"
      "# the account\r\n"
      "USERNAME = admin\r\n"
      "STYLESHEET=C:\\Amp\\Plugins\\Quelvar_HTML/stylesheet.css\r\n"
      "\r\n"
      "[Other]\r\n"
      "USERNAME=nobody\r\n";
  ASSERT_TRUE(WriteWholeFile(path_.c_str(), original));

  // The answer is 5 and not the 0 of [Display], which has a key of the same name further up.
  EXPECT_EQ(GetPrivateProfileInt(kSection, "ENABLED", 0, path_.c_str()), 5);
  EXPECT_EQ(GetPrivateProfileInt(kSection, "PORT_NUMBER", 0, path_.c_str()), 8080);
  EXPECT_EQ(Read("USERNAME"), "admin");
  EXPECT_EQ(Read("STYLESHEET"), "C:\\Amp\\Plugins\\Quelvar_HTML/stylesheet.css");
  EXPECT_EQ(Read("TAB_POS"), "");

  ASSERT_TRUE(WritePrivateProfileString(kSection, "ENABLED", "1", path_.c_str()));
  // TAB_POS goes right after STYLESHEET, the section's last key line, and so before the blank line
  // that separates it from [Other].
  ASSERT_TRUE(WritePrivateProfileString(kSection, "TAB_POS", "3", path_.c_str()));
  EXPECT_EQ(Contents(),
            "\xEF\xBB\xBF; Quelvar settings, edited by hand\r\n"
            "[Display]\r\n"
            "ENABLED = 0\r\n"
            "\r\n"
            "[ WINAMP QUELVAR ]\r\n"
            "enabled = 1\r\n"
            "Port_Number\t=\t8080\r\n"
            "# the account\r\n"
            "USERNAME = admin\r\n"
            "STYLESHEET=C:\\Amp\\Plugins\\Quelvar_HTML/stylesheet.css\r\n"
            "TAB_POS=3\r\n"
            "\r\n"
            "[Other]\r\n"
            "USERNAME=nobody\r\n");
}

TEST_F(ProfileFileTest, WritingTheSameValueLeavesTheFileAlone) {
  ASSERT_TRUE(WritePrivateProfileString(kSection, "QUEUE_LEN", "0", path_.c_str()));
  struct stat before {};
  ASSERT_EQ(stat(path_.c_str(), &before), 0);
  EXPECT_TRUE(WritePrivateProfileString(kSection, "QUEUE_LEN", "0", path_.c_str()));
  struct stat after {};
  ASSERT_EQ(stat(path_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(WritePrivateProfileString(kSection, "QUEUE_LEN", "1", path_.c_str()));
  ASSERT_EQ(stat(path_.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
}

TEST_F(ProfileFileTest, ValueWithALineBreakIsRefusedAndAddsNoKey) {
  ASSERT_TRUE(WritePrivateProfileString(kSection, "ENABLED", "0", path_.c_str()));
  const std::string before = Contents();
  EXPECT_FALSE(
      WritePrivateProfileString(kSection, "STYLESHEET", "x.css\r\nENABLED=1", path_.c_str()));
  EXPECT_EQ(Contents(), before);
  // The default of -1 differs from the stored 0, so this 0 was really read from the file.
  EXPECT_EQ(GetPrivateProfileInt(kSection, "ENABLED", -1, path_.c_str()), 0);
  EXPECT_FALSE(WritePrivateProfileString(kSection, "ENABLED", nullptr, path_.c_str()));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "ENABLED", "1", path_.c_str()));
  EXPECT_EQ(Contents(), before);
}

TEST_F(ProfileFileTest, FailedWriteLeavesTheOldFileWhole) {
  ASSERT_TRUE(WritePrivateProfileString(kSection, "ENABLED", "1", path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(kSection, "USERNAME", "admin", path_.c_str()));
  const std::string before = Contents();

  // The new file cannot be written whole (as on a full disk); root too is
  // bound by a file size limit.
  bool written = true;
  {
    testing_support::FileSizeLimit limit(before.size() + 16);
    ASSERT_TRUE(limit.active());
    written = WritePrivateProfileString(kSection, "EXTENDED_FORMAT", std::string(500, 'x').c_str(),
                                        path_.c_str());
  }

  EXPECT_FALSE(written);
  EXPECT_EQ(Contents(), before);
  EXPECT_EQ(Names(), std::vector<std::string>{"gen_quelvar.dat"});
  EXPECT_EQ(Read("USERNAME"), "admin");
}

TEST_F(ProfileFileTest, FileThatCannotBeReadIsNeverReplaced) {
  // A folder in the file's place: it exists, cannot be read as a file, and
  // must not be replaced by a file holding only the new key.
  ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);
  // An unreadable file reads as the default, just like a missing one; only writing tells the two
  // apart, by errno being other than ENOENT.
  EXPECT_EQ(GetPrivateProfileInt(kSection, "ENABLED", 4, path_.c_str()), 4);
  EXPECT_FALSE(WritePrivateProfileString(kSection, "ENABLED", "1", path_.c_str()));
  EXPECT_EQ(StatPath(path_.c_str()), PathKind::kFolder);
  // Frees the name for the socket below. rmdir takes only an empty folder, so this also shows that
  // nothing was put inside it.
  ASSERT_EQ(rmdir(path_.c_str()), 0);

  // Something that exists but no open can read, even as root: a socket.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address holds the path in a fixed array; strictly less leaves room for the terminator
  // copied below.
  ASSERT_LT(path_.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_FALSE(WritePrivateProfileString(kSection, "ENABLED", "1", path_.c_str()));
  EXPECT_EQ(StatPath(path_.c_str()), PathKind::kOther);
  close(listener);
  // Closing a socket does not remove its name from the folder, and the next part needs the path
  // free.
  ASSERT_EQ(unlink(path_.c_str()), 0);

  if (geteuid() == 0) return;  // root reads every file; the rest needs a plain user
  ASSERT_TRUE(WritePrivateProfileString(kSection, "ENABLED", "1", path_.c_str()));
  // Writable but not readable. Treated as empty, the file would be replaced by one holding
  // PORT_NUMBER alone, and ENABLED would be lost.
  ASSERT_EQ(chmod(path_.c_str(), 0200), 0);
  EXPECT_FALSE(WritePrivateProfileString(kSection, "PORT_NUMBER", "80", path_.c_str()));
  // Reading is allowed again so that Contents can open the file.
  ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
  EXPECT_EQ(Contents(), "[Winamp Quelvar]\nENABLED=1\n");
}

TEST_F(ProfileFileTest, FailedWriteInReadOnlyFolderLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ASSERT_TRUE(WritePrivateProfileString(kSection, "ENABLED", "1", path_.c_str()));
  // No entry can be created or renamed in the folder now, though the file itself stays writable.
  // Writing straight into the old file would succeed here, so the expected failure also shows that
  // this is not done.
  ASSERT_EQ(chmod(root_.path().c_str(), 0555), 0);
  EXPECT_FALSE(WritePrivateProfileString(kSection, "ENABLED", "0", path_.c_str()));
  // Restored so that the folder's contents can be removed again. The check before it is not fatal,
  // so this line is reached even when that check fails.
  ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
  EXPECT_EQ(Contents(), "[Winamp Quelvar]\nENABLED=1\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"gen_quelvar.dat"});
}

}  // namespace
}  // namespace platform
