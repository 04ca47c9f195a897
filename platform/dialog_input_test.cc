// A person's clicks, keys and typing, and the notifications they cause.
#include "platform/dialog_input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/dialog_resources_fixture.h"

namespace platform {
namespace {

using namespace testing_support;
using Commands_ = std::vector<std::pair<int, unsigned>>;

// A frame (as a modeless dialog, so the test needs no nested run) holding a
// visible page.
class DialogInputTest : public ::testing::Test {
 protected:
  // The page is shown explicitly because pages start hidden and a hidden one takes no input. The
  // record is cleared last, so tests count only the messages they cause themselves.
  void SetUp() override {
    TestResources();
    InitCommonControlsEx(ICC_TAB_CLASSES);
    frame_ = CreateDialogParam(ProgramHandle(), kFrame, nullptr, RecordingProc, 0);
    ASSERT_NE(frame_, nullptr);
    ShowWindow(frame_, SW_SHOW);
    page_ = CreateDialogParam(ProgramHandle(), kPage, frame_, RecordingProc, 0);
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    SeenMessages().clear();
  }
  // Destroying the frame takes the page and its controls along.
  void TearDown() override { DestroyDialog(frame_); }
  HWND Item(int id) { return GetDlgItem(page_, id); }

  MessageLoop loop_;
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
};

// The cases share one page, so what a case leaves in a box is still there for the next one that
// uses it. The limit of 6 set on the plain edit box, for example, still holds in the line feed
// case, where "ab" fits.
TEST_F(DialogInputTest, TypingKeepsOnlyWhatTheBoxTakes) {
  struct Case {
    const char* name;
    int id;
    std::uint32_t add_style;
    WPARAM limit;  // 0: keep
    std::string start, typed, expected;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"digits only, five at most", kDigits, 0, 5, "", "80a80-1", "80801", true},
      {"no sixth digit", kDigits, 0, 5, "", "123456", "12345", true},
      {"nothing but letters", kDigits, 0, 5, "", "port", "", false},
      {"read-only", kPlainEdit, ES_READONLY, 0, "log.txt", "more", "log.txt", false},
      {"limit counts what is there", kPlainEdit, 0, 6, "start", "ab", "starta", true},
      {"a single line refuses a line feed", kPlainEdit, 0, 0, "", "a\nb", "ab", true},
      {"masked keeps the real text", kPassword, 0, 30, "", "s3cret", "s3cret", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND edit = Item(c.id);
    // Setting the text as a program must also clear the modified mark: the letters case expects it
    // clear on the same box where the case before it typed digits.
    SetWindowText(edit, c.start.c_str());
    if (c.limit != 0) SendMessage(edit, EM_LIMITTEXT, c.limit, 0);
    // ES_READONLY is the one added style that is applied, through its message; another value in
    // add_style would have no effect.
    if (c.add_style & ES_READONLY) SendMessage(edit, EM_SETREADONLY, 1, 0);
    SeenMessages().clear();
    EXPECT_EQ(input::Type(edit, c.typed), c.accepted);
    EXPECT_EQ(GetWindowText(edit), c.expected);
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), c.accepted ? 1 : 0);
    // Counting bytes works because each accepted character here adds exactly one: "start" to
    // "starta" gives 6 - 5 = 1 notification, and "80801" typed into an empty box gives 5. A case
    // that accepts a line feed would add two bytes for one notification.
    const std::size_t changes = c.accepted ? c.expected.size() - c.start.size() : 0;
    EXPECT_EQ(Commands(), Commands_(changes, {c.id, EN_CHANGE}));
    // Undone because later cases type into the same plain edit box.
    SendMessage(edit, EM_SETREADONLY, 0, 0);
  }
}

// The multi-line box is on the frame itself. A typed line feed and the Enter key both go through
// Type, which stores "\r\n" in one step, so Enter causes a single EN_CHANGE and no command for OK.
TEST_F(DialogInputTest, EnterStartsALineOnlyInABoxThatWantsIt) {
  HWND multi = GetDlgItem(frame_, kMultiLine);
  EXPECT_TRUE(input::Type(multi, "a\nb"));
  EXPECT_EQ(GetWindowText(multi), "a\r\nb");
  SeenMessages().clear();
  EXPECT_TRUE(input::PressKey(multi, input::Key::kEnter));
  EXPECT_EQ(GetWindowText(multi), "a\r\nb\r\n");
  EXPECT_EQ(Commands(), (Commands_{{kMultiLine, EN_CHANGE}})) << "no OK";
}

TEST_F(DialogInputTest, EnterEscapeAndTheCloseBoxActThroughOkAndCancelOfTheTopDialog) {
  struct Case {
    const char* name;
    std::function<bool()> act;
    int id;
  };
  const std::vector<Case> cases = {
      {"Enter in a page's edit box",
       [&] { return input::PressKey(Item(kPlainEdit), input::Key::kEnter); }, IDOK},
      {"Escape on a page's check box",
       [&] { return input::PressKey(Item(kCheck), input::Key::kEscape); }, IDCANCEL},
      {"Escape on the frame", [&] { return input::PressKey(frame_, input::Key::kEscape); },
       IDCANCEL},
      {"close box", [&] { return input::CloseBox(frame_); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenMessages().clear();
    EXPECT_TRUE(c.act());
    ASSERT_EQ(Commands(), (Commands_{{c.id, BN_CLICKED}}));
    const Seen& command = SeenMessages().back();
    EXPECT_EQ(command.hwnd, frame_) << "the frame, not the page";
    EXPECT_EQ(command.lparam, reinterpret_cast<LPARAM>(GetDlgItem(frame_, c.id)));
  }
  EXPECT_FALSE(input::CloseBox(page_)) << "a page has no close box";
  EnableWindow(GetDlgItem(frame_, IDOK), false);
  SeenMessages().clear();
  EXPECT_FALSE(input::PressKey(Item(kPlainEdit), input::Key::kEnter));
  EXPECT_TRUE(Commands().empty()) << "Enter does nothing while OK is disabled";
}

TEST_F(DialogInputTest, ClicksPicksAndTabsSendTheirNotifications) {
  SendDlgItemMessage(page_, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("enabled"));
  SendDlgItemMessage(page_, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("disabled"));
  // Added out of order, to a list that notifies its parent and to one that does not.
  for (const char* row : {"b", "a"}) {
    SendDlgItemMessage(page_, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendDlgItemMessage(page_, kPlainList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  }
  // Both tabs come from the same record, since only their indices matter here.
  TCITEM item{TCIF_TEXT, "one", -1};
  HWND tab = GetDlgItem(frame_, kTab);
  SendMessage(tab, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
  SendMessage(tab, TCM_INSERTITEM, 1, reinterpret_cast<LPARAM>(&item));

  EXPECT_TRUE(input::Click(Item(kCheck)));
  EXPECT_EQ(IsDlgButtonChecked(page_, kCheck), BST_CHECKED) << "an automatic box ticks itself";
  EXPECT_TRUE(input::Click(Item(kPush)));
  EXPECT_FALSE(input::Click(Item(kLabel))) << "a static is no button";
  EXPECT_TRUE(input::DropDown(Item(kCombo), true));
  EXPECT_EQ(SendDlgItemMessage(page_, kCombo, CB_GETDROPPEDSTATE, 0, 0), 1);
  // The row is found by its text. It was added first yet is expected at index 1, behind
  // "disabled", so the index comes from the order the combo box keeps and not from the order of
  // adding.
  EXPECT_TRUE(input::PickEntry(Item(kCombo), "enabled"));
  EXPECT_EQ(SendDlgItemMessage(page_, kCombo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendDlgItemMessage(page_, kCombo, CB_GETDROPPEDSTATE, 0, 0), 0) << "picking closes it";
  EXPECT_FALSE(input::PickEntry(Item(kCombo), "missing"));
  // Two rows make 1 the last valid index.
  EXPECT_FALSE(input::PickEntry(Item(kCombo), 2));
  EXPECT_TRUE(input::PickEntry(Item(kList), 1));
  EXPECT_TRUE(input::PickEntry(Item(kPlainList), 0));
  EXPECT_EQ(SendDlgItemMessage(page_, kPlainList, LB_GETCURSEL, 0, 0), 0);
  // The whole list is compared, so order counts: the combo box closes before it reports the
  // selection. The refused calls and the pick in the plain list must leave no entry.
  EXPECT_EQ(Commands(), (Commands_{{kCheck, BN_CLICKED},
                                   {kPush, BN_CLICKED},
                                   {kCombo, CBN_DROPDOWN},
                                   {kCombo, CBN_CLOSEUP},
                                   {kCombo, CBN_SELCHANGE},
                                   {kList, LBN_SELCHANGE}}))
      << "a list without the notify style tells nothing";

  SeenMessages().clear();
  EXPECT_TRUE(input::SelectTab(tab, 1));
  EXPECT_TRUE(input::SelectTab(tab, 1)) << "the tab already chosen";
  EXPECT_FALSE(input::SelectTab(tab, 2));
  // Three calls give one message: the repeated choice succeeds silently and index 2 is out of
  // range. The size is asserted before the first element is read.
  ASSERT_EQ(SeenMessages().size(), 1u);
  const Seen& notice = SeenMessages()[0];
  EXPECT_EQ(notice.hwnd, frame_);
  EXPECT_EQ(notice.msg, static_cast<UINT>(WM_NOTIFY));
  EXPECT_EQ(notice.notify_code, TCN_SELCHANGE);
  EXPECT_EQ(notice.wparam, static_cast<WPARAM>(kTab));
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
}

TEST_F(DialogInputTest, TabKeysGoRoundTheTabsFromAnyControlOfTheDialog) {
  HWND tab = GetDlgItem(frame_, kTab);
  EXPECT_FALSE(input::PressKey(Item(kPlainEdit), input::Key::kNextTab))
      << "a tab control without tabs";
  TCITEM item{TCIF_TEXT, "page", -1};
  for (int i = 0; i < 3; ++i) SendMessage(tab, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item));
  SendMessage(tab, TCM_SETCURSEL, 0, 0);
  SeenMessages().clear();

  struct Press {
    HWND from;
    input::Key key;
    int chosen;  // the tab chosen afterwards
  };
  const Press presses[] = {
      {Item(kPlainEdit), input::Key::kNextTab, 1},  // from a page's control
      {frame_, input::Key::kNextTab, 2},
      {Item(kCheck), input::Key::kNextTab, 0},      // round from the last
      {Item(kCheck), input::Key::kPreviousTab, 2},  // round from the first
      {tab, input::Key::kPreviousTab, 1},
  };
  for (const Press& press : presses) {
    EXPECT_TRUE(input::PressKey(press.from, press.key));
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), press.chosen);
  }
  // Each press told the frame, as a click on the tab would.
  ASSERT_EQ(SeenMessages().size(), std::size(presses));
  for (const Seen& notice : SeenMessages()) {
    EXPECT_EQ(notice.hwnd, frame_);
    EXPECT_EQ(notice.notify_code, TCN_SELCHANGE);
  }

  // A tab control the person cannot reach is not chosen from the keys.
  EnableWindow(tab, false);
  EXPECT_FALSE(input::PressKey(Item(kPlainEdit), input::Key::kNextTab));
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1);
}

TEST_F(DialogInputTest, NothingHiddenOrDisabledTakesAPersonsInput) {
  auto ShowBoth = [&](int command) {
    ShowWindow(Item(kPush), command);
    ShowWindow(Item(kPlainEdit), command);
  };
  auto EnableBoth = [&](bool enable) {
    EnableWindow(Item(kPush), enable);
    EnableWindow(Item(kPlainEdit), enable);
  };
  struct Case {
    const char* name;
    std::function<void()> block;
    std::function<void()> unblock;
  };
  const std::vector<Case> cases = {
      {"the controls hidden", [&] { ShowBoth(SW_HIDE); }, [&] { ShowBoth(SW_SHOW); }},
      {"its page hidden", [&] { ShowWindow(page_, SW_HIDE); }, [&] { ShowWindow(page_, SW_SHOW); }},
      {"the controls disabled", [&] { EnableBoth(false); }, [&] { EnableBoth(true); }},
      {"its page disabled", [&] { EnableWindow(page_, false); },
       [&] { EnableWindow(page_, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenMessages().clear();
    c.block();
    EXPECT_FALSE(input::Click(Item(kPush)));
    EXPECT_FALSE(input::Type(Item(kPlainEdit), "x"));
    EXPECT_TRUE(Commands().empty());
    c.unblock();
    EXPECT_TRUE(input::Click(Item(kPush)));
  }
}

TEST_F(DialogInputTest, AViewsWholeTextIsTakenOnlyWhenTypingCouldHaveMadeIt) {
  HWND digits = Item(kDigits);
  SendMessage(digits, EM_LIMITTEXT, 5, 0);
  // A whole text counts as one change, where typing the same four digits would send four.
  EXPECT_TRUE(input::SetTextByUser(digits, "8080"));
  EXPECT_FALSE(input::SetTextByUser(digits, "80x0"));
  EXPECT_FALSE(input::SetTextByUser(digits, "123456"));
  EXPECT_EQ(GetWindowText(digits), "8080");
  EXPECT_EQ(SendMessage(digits, EM_GETMODIFY, 0, 0), 1);
  EXPECT_TRUE(input::ReplaceText(digits, "1"));
  EXPECT_EQ(GetWindowText(digits), "1");
  // The two refused texts add nothing. ReplaceText adds two, one for the deletion and one for the
  // typed digit.
  EXPECT_EQ(Commands(), (Commands_(3, {kDigits, EN_CHANGE}))) << "8080, emptied, 1";
  SendMessage(digits, EM_SETREADONLY, 1, 0);
  // Even an empty replacement is refused, because it would delete the text of a read-only box.
  EXPECT_FALSE(input::ReplaceText(digits, ""));
  EXPECT_EQ(GetWindowText(digits), "1");
}

}  // namespace
}  // namespace platform
