// The configuration dialog's frame: the remembered tab, Save and Cancel, the
// listener they restart or stop, and the dialog beside the web server.
#include "testing/config_dialog_fixture.h"
#include "testing/file_size_limit.h"

namespace config_dialog_test {
namespace {

// The text ends with a newline, so a test can append further keys to it as whole lines.
std::string Listening(int port) { return "ENABLED=1\nPORT_NUMBER=" + std::to_string(port) + "\n"; }

// Each case needs its own start and quit, because the remembered tab is read from the settings
// text and written back when the plug-in quits. Six pages make 0 to 5 the valid numbers, so "6" is
// the first one past the end and opens page 0, just as "-1" does.
TEST_F(ConfigDialogTest, TheRememberedTabOpensAndOnlyItsPageShows) {
  struct Case {
    const char* tab_pos;
    int opened;
  };
  // Six pages; a hand-edited number outside them opens the first.
  for (const Case& c :
       {Case{"3", 3}, Case{"0", 0}, Case{"5", 5}, Case{"6", 0}, Case{"-1", 0}, Case{"99999", 0}}) {
    SCOPED_TRACE(c.tab_pos);
    if (running_) Quit();
    Start(std::string("TAB_POS=") + c.tab_pos + "\n");
    Configure([&](const Dialog& d) {
      EXPECT_EQ(d.Pages().size(), 6u);
      EXPECT_EQ(platform::SendMessage(d.Tab(), TCM_GETCURSEL, 0, 0), c.opened);
      EXPECT_EQ(d.ShownPage(), c.opened);
      d.Cancel();
    });
    Quit();
    // Quit stores the tab that was really opened, so a bad number is corrected in the file:
    // "99999" comes back as "0".
    EXPECT_EQ(Key("TAB_POS"), std::to_string(c.opened));
  }
}

TEST_F(ConfigDialogTest, TheTabsAndTheirPagesGoTogetherAndTheChoiceOutlivesACancel) {
  Start("");
  Configure([&](const Dialog& d) {
    const std::vector<HWND> pages = d.Pages();
    ASSERT_EQ(pages.size(), 6u);
    // Each tab shows the page that holds its own controls.
    const int first_control[] = {ids::kEnabled, ids::kEnabledCommands, ids::kExtendedFormat,
                                 ids::kUsers,   ids::kLogRequests,     ids::kAboutText};
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(d.SelectTab(i));
      EXPECT_EQ(d.ShownPage(), i);
      // The control is looked up in the page's own window, so finding it there shows that tab i
      // belongs to the page with that content and not merely to some visible page.
      EXPECT_NE(platform::GetDlgItem(pages[i], first_control[i]), nullptr) << i;
      // The pages lie over the tab control, at the place the frame gives them.
      EXPECT_EQ(platform::GetWindowRect(pages[i]).left, 13);
      EXPECT_EQ(platform::GetWindowRect(pages[i]).top, 108);
      // The frame's children are compared by their position in this list, where a later place
      // means nearer the top. A page that came before the tab control would be covered by it.
      const std::vector<HWND> stack = platform::GetChildren(d.frame);
      EXPECT_GT(std::find(stack.begin(), stack.end(), pages[i]) - stack.begin(),
                std::find(stack.begin(), stack.end(), d.Tab()) - stack.begin())
          << "page " << i << " lies under the tab control";
    }
    // The choice now lives only in the running plug-in. Cancel leaves the file without the key,
    // the next opening still shows page 4, and Quit at last writes "4".
    EXPECT_TRUE(d.SelectTab(4));
    d.Cancel();
  });
  EXPECT_EQ(Key("TAB_POS"), "(missing)") << "Cancel saves nothing";
  Configure([&](const Dialog& d) {
    EXPECT_EQ(d.ShownPage(), 4) << "the next opening shows Advanced";
    d.Cancel();
  });
  Quit();
  EXPECT_EQ(Key("TAB_POS"), "4");
}

TEST_F(ConfigDialogTest, SaveWithNothingChangedOpensANewListenerOnTheSamePort) {
  const int port = testing_support::FreePort();
  Start(Listening(port));
  // The sockets are kept as a set and not as a count, because a replaced listener leaves the count
  // as it was. Different sets of equal size mean that one socket was closed and another opened.
  const std::set<std::string> before = OpenSockets();
  ASSERT_NE(Get(port, "/?action=current").rfind("HTTP/1.", 0), std::string::npos);
  // With the file gone, the port found in it further down can only have been written by Save.
  std::filesystem::remove(SettingsPath());
  Configure([&](const Dialog& d) { d.Save(); });
  const std::set<std::string> after = OpenSockets();
  EXPECT_NE(before, after) << "the listening socket was not replaced";
  EXPECT_EQ(before.size(), after.size()) << "the old listener was not closed";
  EXPECT_EQ(Get(port, "/?action=current").rfind("HTTP/1.", 0), 0u);
  EXPECT_EQ(Key("PORT_NUMBER"), std::to_string(port)) << "Save wrote the file";
  EXPECT_TRUE(boxes_.empty());
}

// Both lists start with two entries, so a length of "0" means cleared and "2" means kept. The last
// case starts with the plug-in off already, to show that Save clears by the flags each time it
// stores "disabled" and not only at the change from on to off.
TEST_F(ConfigDialogTest, SaveWithThePlugInOffClearsWhatItsFlagsSayAndStopsListening) {
  struct Case {
    const char* name;
    bool enabled_before;
    bool clear_queue, clear_block;
    const char* queue_len;
    const char* block_len;
  };
  const std::vector<Case> cases = {
      {"turned off, queue only", true, true, false, "0", "2"},
      {"turned off, block list only", true, false, true, "2", "0"},
      {"turned off, neither", true, false, false, "2", "2"},
      {"already off, queue again", false, true, false, "0", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before leaves the plug-in running, and it has to quit before the next case's
    // settings are put in place.
    if (running_) Quit();
    const int port = testing_support::FreePort();
    Start(std::string("ENABLED=") + (c.enabled_before ? "1" : "0") + "\nPORT_NUMBER=" +
          std::to_string(port) + "\nCLEAR_SONG_QUEUE=" + (c.clear_queue ? "1" : "0") +
          "\nCLEAR_BLOCK_LIST=" + (c.clear_block ? "1" : "0") +
          "\nPERMANENT_BLOCK_LIST=1\nBLOCK_LEN=2\nBLOCK0=/a.mp3\nBLOCK1=/b.mp3\n"
          "QUEUE_LEN=2\nQUEUE0=4\nQUEUE1=1\n");
    // This settles the starting point: without it, the refused connection after Save could not be
    // told from a listener that never opened.
    EXPECT_EQ(Accepts(port), c.enabled_before);
    Configure([&](const Dialog& d) {
      EXPECT_TRUE(d.Pick(ids::kEnabled, "disabled"));
      d.Save();
    });
    EXPECT_FALSE(Accepts(port)) << "a connection is refused";
    EXPECT_EQ(Key("ENABLED"), "0");
    EXPECT_EQ(Key("QUEUE_LEN"), c.queue_len);
    EXPECT_EQ(Key("BLOCK_LEN"), c.block_len);
  }
}

// The emptied box is stored as 0, and binding to port 0 makes the system choose a free port. The
// test can't know which one, so it counts the open sockets and checks that the old port is
// refused.
TEST_F(ConfigDialogTest, AnEmptyPortBoxSavesPortZeroAndListensWhereTheSystemPicks) {
  const int port = testing_support::FreePort();
  Start(Listening(port));
  const std::size_t sockets = OpenSockets().size();
  Configure([&](const Dialog& d) {
    EXPECT_EQ(d.Text(ids::kPort), std::to_string(port));
    EXPECT_TRUE(d.Replace(ids::kPort, ""));
    d.Save();
  });
  EXPECT_EQ(Key("PORT_NUMBER"), "0");
  EXPECT_EQ(OpenSockets().size(), sockets) << "a listener is open again";
  EXPECT_FALSE(Accepts(port));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ConfigDialogTest, CancelAppliesNoneOfThePagesValues) {
  const int port = testing_support::FreePort();
  Start(Listening(port));
  Configure([&](const Dialog& d) {
    d.Replace(ids::kPort, "1");
    d.Pick(ids::kFormat, "XML");
    d.Click(ids::kSaveLogins);
    d.Replace(ids::kExtendedFormat, "$song_title$");
    // The key goes to the box being edited, not to a button, so Escape has to reach the frame from
    // a control on a page.
    input::PressKey(d.Item(ids::kPort), input::Key::kEscape);
  });
  EXPECT_TRUE(Accepts(port)) << "the listener was left alone";
  // Quit writes the settings held in memory. Reading the keys after it shows that the typed port 1
  // reached neither the file nor the running plug-in.
  Quit();
  EXPECT_EQ(Key("PORT_NUMBER"), std::to_string(port));
  EXPECT_EQ(Key("OUTPUT_FORMAT"), "0");
  EXPECT_EQ(Key("SAVE_LOGIN"), "0");
  EXPECT_EQ(Key("EXTENDED_FORMAT"), "$playlist_id$$song_artist$$song_title$$song_album$");
}

TEST_F(ConfigDialogTest, EnterSavesAndTheCloseBoxCancels) {
  Start("");
  Configure([&](const Dialog& d) {
    d.Replace(ids::kPort, "8123");
    input::CloseBox(d.frame);
  });
  EXPECT_EQ(Key("PORT_NUMBER"), "(missing)") << "the close box is Cancel";
  Configure([&](const Dialog& d) {
    d.Replace(ids::kPort, "8124");
    // Enter is pressed inside the port box and must act as Save with the text just typed, 8124.
    // The 8123 from the cancelled round must not show up anywhere.
    input::PressKey(d.Item(ids::kPort), input::Key::kEnter);
  });
  EXPECT_EQ(Key("PORT_NUMBER"), "8124");
}

// The requests are made from inside the dialog's callback, so they are answered only if the server
// keeps working while the dialog is open. Three sets of values are in play: the stored ones, the
// dialog's and the web edit's.
TEST_F(ConfigDialogTest, WebClientsAreAnsweredWhileItIsOpenAndSaveKeepsTheDialogsValues) {
  const int port = testing_support::FreePort();
  Start(Listening(port) + "REQUIRE_LOGIN=1\nUSERNAME=keeper\nPASSWORD=old-secret\nTIME_FORMAT=1\n");
  // The settings require a login, so this client has to log in before its later requests for the
  // settings page can be answered.
  ASSERT_NE(Get(port, "/?action=connect&username=keeper&password=old-secret")
                .find("User Name and Password Accepted"),
            std::string::npos);
  Configure([&](const Dialog& d) {
    // The web sees the settings as they are, not as the dialog shows them.
    EXPECT_TRUE(d.SelectTab(2));
    // This entry is number 0, while the stored time format is 1. The page fetched next must still
    // say 1, and only Save turns it into 0.
    EXPECT_TRUE(d.Pick(ids::kTimeFormat, "min : sec"));
    const std::string page = Get(port, "/?action=settings&output=xml");
    EXPECT_NE(page.find("<nTimeFormat>1</nTimeFormat>"), std::string::npos) << page;
    // A web edit meanwhile: Save overwrites it with the dialog's values.
    const std::string edit =
        Get(port, "/?action=settings&bIsPluginEnabled=yes&nPortNum=" + std::to_string(port) +
                      "&nResponseFormat=1&szExtendedFormat=%24song_title%24"
                      "&nTimeFormat=1&edit=Edit");
    EXPECT_EQ(edit.rfind("HTTP/1.", 0), 0u) << edit;
    d.Save();
  });
  Quit();
  EXPECT_EQ(Key("OUTPUT_FORMAT"), "0");
  EXPECT_EQ(Key("TIME_FORMAT"), "0");
  EXPECT_EQ(Key("EXTENDED_FORMAT"), "$playlist_id$$song_artist$$song_title$$song_album$");
  // The web edit sent no user name, and the dialog's box still held the stored one, so Save writes
  // it back unchanged.
  EXPECT_EQ(Key("USERNAME"), "keeper");
}

TEST_F(ConfigDialogTest, ASecondConfigurationCallBringsTheOpenDialogForwardAndReturns) {
  Start("TAB_POS=2\n");
  // The checks in the help callback would pass unnoticed if it never ran, so the count proves that
  // it ran exactly once.
  int calls_during = 0;
  Configure(
      [&](const Dialog& d) {
        // The click opens the help box over the frame and comes back once that box is closed. The
        // second callback therefore runs in the middle of this line, and Cancel follows it.
        EXPECT_TRUE(d.Click(ids::kHelp));
        d.Cancel();
      },
      [&](HWND help) {
        EXPECT_EQ(platform::GetForegroundWindow(), help);
        record_->config();  // returns at once: one dialog at a time
        ++calls_during;
        EXPECT_NE(platform::GetForegroundWindow(), help);
        // The two dialogs are the frame and its help box. A second frame would make three.
        EXPECT_EQ(platform::ModalDialogs().size(), 2u) << "no second frame";
        input::PressKey(help, input::Key::kEscape);
      });
  EXPECT_EQ(calls_during, 1);
}

TEST_F(ConfigDialogTest, AQuitWhileItIsOpenEndsItAsCancelFirst) {
  const int port = testing_support::FreePort();
  Start(Listening(port));
  // Neither Save nor Cancel is called here. Quit alone has to close the help box and then the
  // frame, and the typed port 1 would show in the file if the frame ended as Save.
  Configure(
      [&](const Dialog& d) {
        EXPECT_TRUE(d.Replace(ids::kPort, "1"));
        EXPECT_TRUE(d.SelectTab(2));
        EXPECT_TRUE(d.Click(ids::kHelp));  // quit comes while the help box is open over the frame
      },
      [&](HWND) { Quit(); });
  EXPECT_FALSE(Accepts(port)) << "quit closed the listener";
  EXPECT_EQ(Key("PORT_NUMBER"), std::to_string(port)) << "the dialog's port was not applied";
}

TEST_F(ConfigDialogTest, HeadlessWithNobodyToAnswerItTheDialogIsCancelled) {
  Start("");
  testing::internal::CaptureStderr();
  // The entry point is called directly and not through Configure, so no callback stands ready to
  // answer the dialog. It has to return by itself.
  record_->config();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Quelvar Configuation: no display, closed as cancelled\n");
  EXPECT_EQ(Key("COMMAND_NUM"), "(missing)") << "nothing was saved";
  // The count is compared with the one taken before the test, so this way out must also release
  // the bitmaps the dialog loaded.
  EXPECT_EQ(platform::LiveBitmapCount(), bitmaps_before_);
}

// The box and standard error say why, in the words the web's edit uses.
TEST_F(ConfigDialogTest, ASaveThatCannotWriteTheFileSaysWhy) {
  const struct {
    const char* what;
    bool full_disk;  // no file grows past 16 bytes, standard error's copy neither
    const char* reason;
  } cases[] = {
      {"a full disk", true, "File too large"},
      {"a folder in the file's place", false, "the file was not read: it is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (running_) Quit();
    // The path may hold a file or, after the folder case, a directory, and this call removes
    // either. The boxes are cleared as well, because the whole list is compared below and must
    // hold this round's message alone.
    fs::remove_all(SettingsPath());
    boxes_.clear();
    Start("");
    std::string told;
    if (c.full_disk) {
      // As on a full disk: the new file cannot be written, whoever runs the test.
      testing_support::FileSizeLimit limit(16);
      // The limit lasts until the end of this block, so it covers Save but not the checks after
      // it. Standard error isn't captured in this case, because the capture goes through a file
      // that the limit would cut short too.
      ASSERT_TRUE(limit.active());
      Configure([&](const Dialog& d) { d.Save(); });
    } else {
      // The plug-in has already started from a proper file, so the folder in its place is first
      // met by Save.
      fs::remove(SettingsPath());
      fs::create_directory(SettingsPath());
      testing::internal::CaptureStderr();
      Configure([&](const Dialog& d) { d.Save(); });
      told = testing::internal::GetCapturedStderr();
      EXPECT_EQ(told, "Quelvar: the settings could not be saved to " + SettingsPath().string() +
                          ": " + c.reason + "\n");
      EXPECT_TRUE(fs::is_directory(SettingsPath())) << "what stands in the file's place stays";
    }
    EXPECT_EQ(boxes_, std::vector<std::string>{
                          std::string("ERROR: The Settings Could Not Be Saved: ") + c.reason});
    EXPECT_EQ(Key("COMMAND_NUM"), "(missing)") << "the old file stands";
  }
}

}  // namespace
}  // namespace config_dialog_test
