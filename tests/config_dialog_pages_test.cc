// The configuration dialog's pages: how they open from the settings and
// what their handlers and Save do with them.
#include "testing/config_dialog_fixture.h"

#include <algorithm>

#include "plugin/settings/settings_fields.h"

namespace config_dialog_test {
namespace {

// The keys are set to values the page must show one by one. The list's entry number is the stored
// value itself, so ENABLED=0 selects entry 0.
TEST_F(ConfigDialogTest, TheGeneralPageShowsTheSettings) {
  Start(
      "ENABLED=0\nPORT_NUMBER=8080\nREQUIRE_LOGIN=0\nUSERNAME=keeper\nOUTPUT_FORMAT=0\n"
      "STYLESHEET=/styles/page.css\n");
  Configure([&](const Dialog& d) {
    EXPECT_EQ(d.Selection(ids::kEnabled), 0);
    EXPECT_EQ(d.Text(ids::kPort), "8080");
    EXPECT_EQ(d.Text(ids::kUserName), "keeper");
    EXPECT_EQ(d.Text(ids::kPassword), "") << "only a hash is kept: nothing to show";
    // The style bit makes the control mask what is typed into it.
    EXPECT_NE(platform::GetWindowStyle(d.Item(ids::kPassword)) & platform::ES_PASSWORD, 0u);
    EXPECT_EQ(d.Text(ids::kStylesheet), "/styles/page.css");
    EXPECT_FALSE(d.Checked(ids::kRequireLogin));
    d.Cancel();
  });
}

// The stylesheet matters to HTML output only, so its box and label must follow the list both when
// the page opens and at every later pick. A stored "7" matches no entry: the page opens on HTML
// with the box visible, and Save stores "0".
TEST_F(ConfigDialogTest, TheStylesheetBoxGoesWithTheFormatShown) {
  struct Case {
    const char* output_format;
    bool shown_at_first;
    const char* saved;
  };
  // A format outside the two entries shows and saves HTML.
  for (const Case& c :
       {Case{"1", false, "1"}, Case{"0", true, "0"}, Case{"7", true, "0"}, Case{"-2", true, "0"}}) {
    SCOPED_TRACE(c.output_format);
    if (running_) Quit();
    // The same number is given to the time format, so a second list with two entries is tested for
    // the same fallback.
    Start(std::string("OUTPUT_FORMAT=") + c.output_format + "\nTIME_FORMAT=" + c.output_format +
          "\n");
    Configure([&](const Dialog& d) {
      EXPECT_EQ(d.Visible(ids::kStylesheet), c.shown_at_first);
      EXPECT_EQ(d.Visible(ids::kStylesheetLabel), c.shown_at_first);
      EXPECT_EQ(d.Selection(ids::kTimeFormat), std::stoi(c.saved)) << "time format";
      EXPECT_TRUE(d.Pick(ids::kFormat, "HTML"));
      EXPECT_TRUE(d.Visible(ids::kStylesheet));
      EXPECT_TRUE(d.Visible(ids::kStylesheetLabel));
      EXPECT_TRUE(d.Pick(ids::kFormat, "XML"));
      EXPECT_FALSE(d.Visible(ids::kStylesheet));
      EXPECT_FALSE(d.Visible(ids::kStylesheetLabel));
      // The picks above have moved the list, so the case's expected format is chosen again before
      // saving. The time format is never touched, and its saved value comes straight from how the
      // page opened it.
      d.Pick(ids::kFormat, std::string(c.saved) == "1" ? "XML" : "HTML");
      d.Save();
    });
    EXPECT_EQ(Key("OUTPUT_FORMAT"), c.saved);
    EXPECT_EQ(Key("TIME_FORMAT"), c.saved) << "never a missing selection's -1";
  }
}

// A check box and the boxes it governs are tested as a group, through a full round: read-only at
// first, editable after one click, read-only again after the second.
TEST_F(ConfigDialogTest, BoxesAreReadOnlyUntilTheirCheckBoxIsTicked) {
  Start("REQUIRE_LOGIN=0\nENABLE_LOG=0\n");
  Configure([&](const Dialog& d) {
    struct Case {
      int check;
      std::vector<int> boxes;
    };
    for (const Case& c : {Case{ids::kRequireLogin, {ids::kUserName, ids::kPassword}},
                          Case{ids::kLogRequests, {ids::kLogFile}}}) {
      SCOPED_TRACE(c.check);
      // The page first: typing into a hidden page is refused whatever the box.
      d.SelectTab(c.check == ids::kLogRequests ? 4 : 0);
      for (int box : c.boxes) EXPECT_TRUE(d.ReadOnly(box));
      // Typing reports whether the box took the text, so a refusal is the expected result here.
      EXPECT_FALSE(d.Type(c.boxes[0], "x"));
      EXPECT_TRUE(d.Click(c.check));
      for (int box : c.boxes) EXPECT_FALSE(d.ReadOnly(box)) << "editable at once";
      EXPECT_TRUE(d.Type(c.boxes[0], "x"));
      EXPECT_TRUE(d.Click(c.check));
      for (int box : c.boxes) EXPECT_TRUE(d.ReadOnly(box));
    }
    d.Cancel();
  });
}

// The filter works on each character, not on the text as a whole. Of "9x0-1 23456" the digits 9,
// 0, 1, 2 and 3 get in, the letter, dash and space are dropped, and 4, 5 and 6 come after the box
// is full.
TEST_F(ConfigDialogTest, ThePortBoxTakesFiveDigitsAndNothingElse) {
  Start("PORT_NUMBER=8080\n");
  Configure([&](const Dialog& d) {
    EXPECT_EQ(d.Text(ids::kPort), "8080");
    d.Replace(ids::kPort, "");
    d.Type(ids::kPort, "9x0-1 23456");
    EXPECT_EQ(d.Text(ids::kPort), "90123");
    d.Save();
  });
  // Five digits can go beyond 65535, the highest TCP port. Save stores the number as typed and
  // doesn't cut it down.
  EXPECT_EQ(Key("PORT_NUMBER"), "90123");
}

// The password box always opens empty, so its text alone can't tell an untouched box from one that
// was emptied on purpose. The cases hold Save to that difference: untouched keeps the stored
// password, emptied sets the default.
TEST_F(ConfigDialogTest, TheAccountIsAppliedAsTheBoxesHoldItEvenWhenReadOnly) {
  struct Case {
    const char* name;
    const char* password_typed;  // null: the box is not touched
    const char* password_works;
  };
  const std::vector<Case> cases = {
      {"a new password", "n3w-pass", "n3w-pass"},
      {"an emptied password box gives the default", "", "SWITCHit"},
      {"an untouched box keeps the stored password", nullptr, "stored-secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (running_) Quit();
    const int port = testing_support::FreePort();
    Start("ENABLED=1\nPORT_NUMBER=" + std::to_string(port) +
          "\nREQUIRE_LOGIN=0\nUSERNAME=keeper\nPASSWORD=stored-secret\n");
    Configure([&](const Dialog& d) {
      // The account boxes take typing only while a login is required, so the check box is ticked
      // for the edit and cleared again afterwards.
      EXPECT_TRUE(d.Click(ids::kRequireLogin));
      d.Replace(ids::kUserName, "newname");
      if (c.password_typed != nullptr) {
        // Typing something first makes the box a changed one. In the second case it is then
        // replaced by nothing, which is what "emptied" means here.
        d.Type(ids::kPassword, "temporary");
        d.Replace(ids::kPassword, c.password_typed);
      }
      EXPECT_TRUE(d.Click(ids::kRequireLogin));  // clear again: read-only, still applied
      EXPECT_TRUE(d.ReadOnly(ids::kUserName));
      d.Save();
    });
    EXPECT_EQ(Key("USERNAME"), "newname");
    EXPECT_EQ(Key("REQUIRE_LOGIN"), "0");
    EXPECT_EQ(Key("PASSWORD").find(c.password_works), std::string::npos) << "stored in plain";
    // Log in with the login now required, to see which password holds.
    Quit();
    // The file is edited only after Quit, since Quit writes the settings and would undo the
    // change. The 15 is the length of "REQUIRE_LOGIN=0".
    std::string file = testing_support::ReadFile(SettingsPath());
    file.replace(file.find("REQUIRE_LOGIN=0"), 15, "REQUIRE_LOGIN=1");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Init reads the file.
    std::ofstream(SettingsPath(), std::ios::trunc) << file;
    Init();
    const std::string answer =
        Get(port, std::string("/?action=connect&username=newname&password=") + c.password_works);
    EXPECT_NE(answer.find("User Name and Password Accepted"), std::string::npos) << answer;
  }
}

TEST_F(ConfigDialogTest, MovingACommandSetsItsFlagAndWritesItAtOnce) {
  // This is a file from a time with 22 commands. Commands 1 and 21, "stop" and "settings", are
  // off, and the commands with higher numbers have no line at all.
  std::string flags = "COMMAND_NUM=22\n";
  for (int id = 0; id < 22; ++id) {
    flags += "COMMAND" + std::to_string(id) + "_ACTIVE=" + (id == 1 || id == 21 ? "0" : "1") + "\n";
  }
  Start(flags);
  Configure([&](const Dialog& d) {
    d.SelectTab(1);
    const std::vector<std::string> disabled = d.Rows(ids::kDisabledCommands);
    EXPECT_EQ(disabled, (std::vector<std::string>{"settings", "stop"})) << "sorted";
    // The file was written before the now-playing and the library commands:
    // they come enabled, and the page lists them with the rest.
    const std::vector<std::string> enabled = d.Rows(ids::kEnabledCommands);
    // Of the 22 commands in the file 20 are on, and the eight named below are added to them, which
    // makes 28.
    EXPECT_EQ(enabled.size(), 28u);
    for (const char* name :
         {"seek", "status", "move", "art", "events", "search", "browse", "add"}) {
      EXPECT_NE(std::find(enabled.begin(), enabled.end(), name), enabled.end()) << name;
    }
    // Nothing selected: the buttons do nothing.
    EXPECT_TRUE(d.Click(ids::kEnable));
    EXPECT_TRUE(d.Click(ids::kDisable));
    EXPECT_EQ(d.Rows(ids::kDisabledCommands), disabled);
    // The file is read while the dialog is still open, so this shows that the click without a
    // selection wrote no change.
    EXPECT_EQ(Key("COMMAND0_ACTIVE"), "1");

    EXPECT_TRUE(d.Pick(ids::kEnabledCommands, "play"));
    EXPECT_TRUE(d.Click(ids::kDisable));
    EXPECT_EQ(d.Rows(ids::kDisabledCommands),
              (std::vector<std::string>{"play", "settings", "stop"}));
    EXPECT_EQ(Key("COMMAND0_ACTIVE"), "0") << "on disk before the dialog ends";
    // The way back is tested too: command 1 was off in the file and must be stored as on at once.
    EXPECT_TRUE(d.Pick(ids::kDisabledCommands, "stop"));
    EXPECT_TRUE(d.Click(ids::kEnable));
    EXPECT_EQ(Key("COMMAND1_ACTIVE"), "1");
    d.Cancel();
  });
  EXPECT_EQ(Key("COMMAND0_ACTIVE"), "0") << "Cancel keeps it";
  // Quit writes the settings from memory. The flags must read the same after it, or the move would
  // have changed the file and not the running plug-in.
  Quit();
  EXPECT_EQ(Key("COMMAND0_ACTIVE"), "0");
  EXPECT_EQ(Key("COMMAND1_ACTIVE"), "1");
}

// The row moves to the other list even though its flag can't be written, and the reason goes to
// standard error. The captured text is compared whole, so the Cancel that follows must not add a
// second message.
TEST_F(ConfigDialogTest, AMovedCommandWhoseFlagCannotBeStoredSaysWhy) {
  Start("");
  // The swap comes after Start, so the plug-in has its settings and only the later write fails.
  fs::remove(SettingsPath());
  fs::create_directory(SettingsPath());
  testing::internal::CaptureStderr();
  Configure([&](const Dialog& d) {
    d.SelectTab(1);
    EXPECT_TRUE(d.Pick(ids::kEnabledCommands, "play"));
    EXPECT_TRUE(d.Click(ids::kDisable));
    EXPECT_EQ(d.Rows(ids::kDisabledCommands), std::vector<std::string>{"play"});
    d.Cancel();
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Quelvar: the settings could not be saved to " + SettingsPath().string() +
                ": the file was not read: it is not a regular file\n");
  EXPECT_TRUE(fs::is_directory(SettingsPath()));
}

TEST_F(ConfigDialogTest, TheUsersListIsSortedAsTextAndRemovesAtOnce) {
  const int port = testing_support::FreePort();
  Start("ENABLED=1\nPORT_NUMBER=" + std::to_string(port) +
        "\nSAVE_LOGIN=1\nUSER_LEN=4\nUSER0=9.1.1.1\nUSER1=10.0.0.2\nUSER2=192.168.0.1\n"
        "USER3=127.0.0.1\nREQUIRE_LOGIN=1\n");
  Configure([&](const Dialog& d) {
    d.SelectTab(3);
    EXPECT_EQ(d.Rows(ids::kUsers),
              (std::vector<std::string>{"10.0.0.2", "127.0.0.1", "192.168.0.1", "9.1.1.1"}));
    EXPECT_TRUE(d.Click(ids::kRemoveUser));  // nothing selected
    EXPECT_EQ(d.Rows(ids::kUsers).size(), 4u);
    // This is the address the test's own requests come from. Removing it takes away this client's
    // login, which the request below notices while the dialog is still open.
    EXPECT_TRUE(d.Pick(ids::kUsers, "127.0.0.1"));
    EXPECT_TRUE(d.Click(ids::kRemoveUser));
    EXPECT_EQ(d.Rows(ids::kUsers),
              (std::vector<std::string>{"10.0.0.2", "192.168.0.1", "9.1.1.1"}));
    EXPECT_NE(Get(port, "/?action=current").find("Log In Is Required Prior to Requests"),
              std::string::npos)
        << "this client must log in again at once";
    d.Cancel();
  });
  Quit();
  // The round ended with Cancel, yet the removed user stays removed: four entries became three in
  // memory, and Quit stored that.
  EXPECT_EQ(Key("USER_LEN"), "3");
  // Init starts on the file as Quit left it, whereas Start would put new settings text in its
  // place.
  Init();
  Configure([&](const Dialog& d) {
    d.SelectTab(3);
    EXPECT_EQ(d.Rows(ids::kUsers).size(), 3u);
    EXPECT_TRUE(d.Click(ids::kRemoveAll));
    EXPECT_TRUE(d.Rows(ids::kUsers).empty());
    d.Save();
  });
  EXPECT_EQ(Key("USER_LEN"), "0");
}

// The boxes begin unticked, so one click on each must store "1". Edits are made on three pages
// before a single Save, which has to collect the values from all of them and not just from the
// page in view.
TEST_F(ConfigDialogTest, TheAdvancedAndResponsePagesSaveTheirValues) {
  Start("ENABLE_LOG=0\n");
  Configure([&](const Dialog& d) {
    d.SelectTab(4);
    // The log check box comes first in the list for a reason: the log file box is read-only until
    // it is ticked, and the path below could not be typed.
    for (int box : {ids::kLogRequests, ids::kSaveLogins, ids::kPermanentBlock, ids::kClearQueue,
                    ids::kClearBlock}) {
      EXPECT_TRUE(d.Click(box));
    }
    // The local user may put the log anywhere, unlike a web client.
    EXPECT_TRUE(d.Replace(ids::kLogFile, "/var/tmp/elsewhere/requests.log"));
    d.SelectTab(0);
    d.Replace(ids::kStylesheet, "/somewhere/else.css");
    d.SelectTab(2);
    // The box takes several lines, but the settings file keeps one line for each key. Save joins
    // the two lines, so the stored text has no break between the fields.
    d.Replace(ids::kExtendedFormat, "$song_title$\n$song_year$");
    d.Pick(ids::kTimeFormat, "sec");
    d.Save();
  });
  const auto keys = Settings();
  for (const char* key : {"ENABLE_LOG", "SAVE_LOGIN", "PERMANENT_BLOCK_LIST", "CLEAR_SONG_QUEUE",
                          "CLEAR_BLOCK_LIST", "TIME_FORMAT"}) {
    EXPECT_EQ(keys.at(key), "1") << key;
  }
  EXPECT_EQ(keys.at("LOGFILE"), "/var/tmp/elsewhere/requests.log");
  EXPECT_EQ(keys.at("STYLESHEET"), "/somewhere/else.css");
  EXPECT_EQ(keys.at("EXTENDED_FORMAT"), "$song_title$$song_year$");
}

TEST_F(ConfigDialogTest, AWebClientsPathsStayUnderTheWebsRuleUntilSomeoneHereChangesThem) {
  // One row describes a path that both the web form and the dialog can set. The inside path lies
  // in the plug-in's folder, the local one outside it, and the key ending in FROM_WEB records
  // which of the two rules the path is under.
  struct WebPath {
    const char* form_name;
    const char* key;
    const char* from_web_key;
    int tab;
    int control;
    std::string inside;
    const char* local;
  };
  const WebPath paths[] = {
      {"szStylesheet", "STYLESHEET", "STYLESHEET_FROM_WEB", 0, ids::kStylesheet,
       (folder_ / "Quelvar_HTML" / "web.css").string(), "/anywhere/local.css"},
      {"szLogFile", "LOGFILE", "LOGFILE_FROM_WEB", 4, ids::kLogFile, (folder_ / "web.log").string(),
       "/anywhere/local.log"},
  };
  const int port = testing_support::FreePort();
  Start("ENABLED=1\nPORT_NUMBER=" + std::to_string(port) + "\n");
  // Logging is turned on and the format is HTML, because otherwise the log file box would be
  // read-only and the stylesheet box hidden when the dialog edits them below.
  std::string query = "/?action=settings&bIsPluginEnabled=yes&nPortNum=" + std::to_string(port) +
                      "&nResponseFormat=0&nTimeFormat=0&bLogEnabled=on&edit=Edit";
  for (const WebPath& path : paths) query += std::string("&") + path.form_name + "=" + path.inside;
  const std::string edit = Get(port, query);
  for (const WebPath& path : paths) {
    // Without the web's paths and flags in place the rest would prove nothing, so the test stops
    // here and prints the server's answer.
    ASSERT_EQ(Key(path.key), path.inside) << edit;
    ASSERT_EQ(Key(path.from_web_key), "1") << path.key;
  }
  // Save runs with no box touched. It writes both paths again, and that alone must not count as a
  // local choice.
  Configure([&](const Dialog& d) { d.Save(); });
  for (const WebPath& path : paths) {
    EXPECT_EQ(Key(path.key), path.inside);
    EXPECT_EQ(Key(path.from_web_key), "1") << path.key << ": an untouched box keeps the web's rule";
  }
  // Each box changed here takes its own path out of the web's rule, and only
  // its own.
  for (const WebPath& path : paths) {
    // The dialog is opened once for each path, so one box is changed per Save.
    Configure([&](const Dialog& d) {
      d.SelectTab(path.tab);
      EXPECT_TRUE(d.Replace(path.control, path.local));
      d.Save();
    });
    EXPECT_EQ(Key(path.key), path.local);
    EXPECT_EQ(Key(path.from_web_key), "0") << path.key << ": the local user's own path";
  }
}

TEST_F(ConfigDialogTest, HelpShowsItsTextAndEscapeGivesTheResponsePageBack) {
  // The dialog opens on the Response page, where the Help button and the format box are. Typing
  // into a page that is hidden would be refused.
  Start("TAB_POS=2\n");
  std::string shown;
  Configure(
      [&](const Dialog& d) {
        EXPECT_TRUE(d.Click(ids::kHelp));
        // Closed again: the page takes a person's typing.
        EXPECT_TRUE(d.Replace(ids::kExtendedFormat, "$song_genre$"));
        d.Save();
      },
      [&](HWND help) {
        // The text is copied while the help box exists, since its window is gone by the time the
        // comparison is made.
        shown = platform::GetWindowText(platform::GetDlgItem(help, ids::kHelpText));
        EXPECT_EQ(platform::ModalDialogs().size(), 2u);
        input::PressKey(help, input::Key::kEscape);
      });
  const std::string expected =
      "FORMAT FIELDS:\n\n* playlist_id\t\t* song_artist\n* song_title\t\t* song_album\n* "
      "song_filename\t\t* song_length\n* song_track\t\t* song_year\n* song_comments\t\t* "
      "song_genre\n\nEXAMPLE: $playlist_id$$song_artist$$song_title$\n\nCOMMENTS:\nRemoving all "
      "text from the extended format box will set extended format to the default";
  EXPECT_EQ(expected.size(), 305u);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Key("EXTENDED_FORMAT"), "$song_genre$");
}

// Every row of the settings table reaches each place it names: its key the
// file, its form name the web form and the XML document, and its dialog
// control its page, with its label, where a person's change is what Save
// stores. A setting added as one row is held to all of it.
TEST_F(ConfigDialogTest, EverySettingsRowReachesTheFileTheFormTheXmlAndTheDialog) {
  // The second port is a free one, because Save opens the listener again on the number typed into
  // the port box.
  const int port = testing_support::FreePort();
  const int new_port = testing_support::FreePort();
  // XML first, so that choosing HTML shows the stylesheet box before it is typed in.
  Start("ENABLED=1\nPORT_NUMBER=" + std::to_string(port) + "\nOUTPUT_FORMAT=1\n");
  // Both pages are fetched before the dialog opens, so they show the settings as the file gave
  // them.
  const std::string form = Get(port, "/?action=settings&output=html");
  const std::string xml = Get(port, "/?action=settings&output=xml");
  for (const SettingsField* row : FormFields()) {
    // The row for the command flags stands for a whole series of names and not for one. The first
    // name of the series is looked up on its behalf.
    const std::string name = row->kind == FieldKind::kCommandFlags ? CommandFlagName(0)
                                                                   : std::string(row->form_name);
    EXPECT_NE(form.find("name=\"" + name + "\""), std::string::npos) << name;
    EXPECT_NE(xml.find("<" + name + ">"), std::string::npos) << name;
  }

  // Every change is recorded as it is made, and each differs from what the control showed at first
  // or is a text of the test's own. A control that Save forgets then leaves an old value behind,
  // which the comparison finds.
  std::map<std::string, std::string> expected;  // file key: the value the change stores
  Configure([&](const Dialog& d) {
    const std::vector<HWND> pages = d.Pages();
    for (DialogPage page : {DialogPage::kGeneral, DialogPage::kResponse, DialogPage::kAdvanced}) {
      d.SelectTab(static_cast<int>(page));
      // The page's enum value is used both as the tab number and as the index into the list of
      // pages, so the three orders have to agree.
      const HWND window = pages.at(static_cast<std::size_t>(page));
      // The rows are walked in the table's order, and that order matters. A box tied to a check
      // box or to the format list can be typed into only if the earlier rows have left it editable
      // and visible.
      for (const SettingsField* row : DialogRows(page)) {
        SCOPED_TRACE(row->file_key);
        const int id = row->dialog.id;
        const HWND control = platform::GetDlgItem(window, id);
        ASSERT_NE(control, nullptr) << "no control on its page";
        // A check box carries its label as its own text, while the other kinds have a separate
        // label control with its own number.
        const HWND label = row->kind == FieldKind::kCheckbox
                               ? control
                               : platform::GetDlgItem(window, row->dialog.label_id);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(platform::GetWindowText(label), row->dialog.label);
        switch (row->kind) {
          case FieldKind::kSwitch:
          case FieldKind::kChoice: {
            // This swaps 0 and 1, so it holds only for rows with two entries. With a third entry
            // selected it would give -1, so a longer list needs another way to choose a different
            // entry.
            const int other = 1 - static_cast<int>(d.Selection(id));
            EXPECT_TRUE(d.Pick(id, DialogEntries(*row)[static_cast<std::size_t>(other)]));
            expected[row->file_key] = std::to_string(other);
            break;
          }
          case FieldKind::kCheckbox:
            // The state is read before the click, so the expected value is the opposite of what
            // the box showed.
            expected[row->file_key] = d.Checked(id) ? "0" : "1";
            EXPECT_TRUE(d.Click(id));
            break;
          case FieldKind::kNumber:
            EXPECT_TRUE(d.Replace(id, std::to_string(new_port).c_str()));
            expected[row->file_key] = std::to_string(new_port);
            break;
          // The typed password isn't added to the expected values, because the file holds a hash
          // that can't be compared as text. Its form is checked after Save.
          case FieldKind::kPassword: EXPECT_TRUE(d.Type(id, "walk-pass")); break;
          default: {
            // A text every text row keeps as typed, the extended format too.
            const std::string text = row->kind == FieldKind::kPath
                                         ? "/walk/" + std::string(row->file_key)
                                         : "$song_year$";
            EXPECT_TRUE(d.Replace(id, text.c_str()));
            expected[row->file_key] = text;
            break;
          }
        }
      }
    }
    d.Save();
  });
  // With nothing recorded the loop below would compare nothing and pass.
  ASSERT_FALSE(expected.empty());
  const auto keys = Settings();
  for (const auto& [key, value] : expected) EXPECT_EQ(keys.at(key), value) << key;
  EXPECT_EQ(keys.at("PASSWORD").rfind("$argon2id$", 0), 0u) << "the typed password, hashed";
  // The last check covers the rows that have no control on the walked pages as well: Save must
  // write each key in the table. Rows without a file key are not stored under one and are passed
  // over.
  for (const SettingsField& row : SettingsFields()) {
    if (row.file_key != nullptr) {
      EXPECT_EQ(keys.count(row.file_key), 1u) << row.file_key;
    }
  }
}

}  // namespace
}  // namespace config_dialog_test
