// The controls' own messages, as a program sends them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/dialog_resources_fixture.h"

namespace platform {
namespace {

using namespace testing_support;

// Gives each test a fresh page whose messages go to RecordingProc. The record is emptied before
// the page is created, so nothing from an earlier page is left in it.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestResources();
    SeenMessages().clear();
    page_ = CreateDialogParam(ProgramHandle(), kPage, nullptr, RecordingProc, 0);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use page_
    // without checking it.
    ASSERT_NE(page_, nullptr);
  }
  void TearDown() override { DestroyDialog(page_); }

  LRESULT Send(int id, UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return SendDlgItemMessage(page_, id, msg, w, l);
  }
  LRESULT Add(int id, UINT msg, const char* text) {
    return Send(id, msg, 0, reinterpret_cast<LPARAM>(text));
  }
  // Reads the rows back purely through messages, as a program would. The message numbers are
  // parameters so that list and combo boxes can share it.
  std::vector<std::string> Rows(int id, UINT count_msg, UINT len_msg, UINT text_msg) {
    std::vector<std::string> rows;
    const LRESULT n = Send(id, count_msg);
    for (LRESULT i = 0; i < n; ++i) {
      // The string is sized to the bare length. The control also writes a terminator, which lands
      // on the string's own closing null character.
      std::string row(static_cast<std::size_t>(Send(id, len_msg, static_cast<WPARAM>(i))), '\0');
      Send(id, text_msg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row.data()));
      rows.push_back(row);
    }
    return rows;
  }

  // As a member the loop is there before SetUp creates the page and outlives the page's
  // destruction in TearDown.
  MessageLoop loop_;
  HWND page_ = nullptr;
};

// Runs one script against both kinds; the table supplies each kind's message numbers and error
// code.
TEST_F(ControlsTest, SortedRowsGoInTextOrderAndTheSelectionFollowsItsRow) {
  struct Case {
    int id;
    UINT add, count, len, text, set, get;
    LRESULT err;
  };
  for (const Case& c : {Case{kList, LB_ADDSTRING, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT,
                             LB_SETCURSEL, LB_GETCURSEL, LB_ERR},
                        Case{kCombo, CB_ADDSTRING, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT,
                             CB_SETCURSEL, CB_GETCURSEL, CB_ERR}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Send(c.id, c.get), c.err) << "nothing is selected at first";
    EXPECT_EQ(Add(c.id, c.add, "9.1.1.1"), 0);
    EXPECT_EQ(Add(c.id, c.add, "10.0.0.2"), 0);
    EXPECT_EQ(Send(c.id, c.set, 1), 1);  // 9.1.1.1
    EXPECT_EQ(Add(c.id, c.add, "192.168.0.1"), 1);
    EXPECT_EQ(Add(c.id, c.add, "Zeta"), 3);
    EXPECT_EQ(Add(c.id, c.add, "alpha"), 3);  // letter case does not order
    EXPECT_EQ(Add(c.id, c.add, "1"), 0);
    EXPECT_EQ(
        Rows(c.id, c.count, c.len, c.text),
        (std::vector<std::string>{"1", "10.0.0.2", "192.168.0.1", "9.1.1.1", "alpha", "Zeta"}));
    EXPECT_EQ(Send(c.id, c.get), 3) << "the selected row moved down with the inserts";
    // Six rows make 0 to 5 valid, so 6 is the first index that must fail.
    EXPECT_EQ(Send(c.id, c.set, 6), c.err) << "past the end";
    EXPECT_EQ(Send(c.id, c.get), c.err) << "a failed selection leaves none";
    EXPECT_EQ(Send(c.id, c.len, 9), c.err);
    // Filled beforehand to show that a failed read writes nothing, not even a terminator.
    char untouched[4] = "abc";
    EXPECT_EQ(Send(c.id, c.text, 9, reinterpret_cast<LPARAM>(untouched)), c.err);
    EXPECT_STREQ(untouched, "abc");
  }
}

TEST_F(ControlsTest, DeletingARowMovesOrDropsTheSelection) {
  for (const char* row : {"a", "b", "c", "d"}) Add(kList, LB_ADDSTRING, row);
  Send(kList, LB_SETCURSEL, 2);  // c
  // The answer is the number of rows left, not the index of the deleted one.
  EXPECT_EQ(Send(kList, LB_DELETESTRING, 0), 3);
  EXPECT_EQ(Send(kList, LB_GETCURSEL), 1) << "still on c";
  EXPECT_EQ(Send(kList, LB_DELETESTRING, 1), 2);
  EXPECT_EQ(Send(kList, LB_GETCURSEL), LB_ERR) << "the selected row is gone";
  EXPECT_EQ(Send(kList, LB_DELETESTRING, 7), LB_ERR);
  EXPECT_EQ(Rows(kList, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT),
            (std::vector<std::string>{"b", "d"}));
  // A row is selected first, so that the clearing by -1 has something to clear.
  Send(kList, LB_SETCURSEL, 0);
  EXPECT_EQ(Send(kList, LB_SETCURSEL, static_cast<WPARAM>(-1)), 0);
  EXPECT_EQ(Send(kList, LB_GETCURSEL), LB_ERR);
  Send(kList, LB_RESETCONTENT);
  EXPECT_EQ(Send(kList, LB_GETCOUNT), 0);
}

// Sorting would give block, next, play, so the expected order can only come from appending.
TEST_F(ControlsTest, AnUnsortedListKeepsTheOrderRowsCameIn) {
  for (const char* row : {"play", "next", "block"}) Add(kPlainList, LB_ADDSTRING, row);
  EXPECT_EQ(Rows(kPlainList, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT),
            (std::vector<std::string>{"play", "next", "block"}));
}

TEST_F(ControlsTest, EditTextLimitReadOnlyAndTheModifiedMark) {
  HWND edit = GetDlgItem(page_, kPlainEdit);
  EXPECT_EQ(GetWindowText(edit), "start") << "the template's text";
  EXPECT_EQ(Send(kPlainEdit, EM_GETLIMITTEXT), 32767);
  Send(kPlainEdit, EM_LIMITTEXT, 4);
  EXPECT_EQ(Send(kPlainEdit, EM_GETLIMITTEXT), 4);
  // The mark is set by hand first; without that, the check after the new text would pass even if
  // setting a text did not clear it.
  Send(kPlainEdit, EM_SETMODIFY, 1);
  // A program's text is not limited (only what a person types is) and is no change of theirs.
  EXPECT_TRUE(SetDlgItemText(page_, kPlainEdit, "longer than four"));
  EXPECT_EQ(Send(kPlainEdit, EM_GETMODIFY), 0);
  // Seven bytes hold six characters and the terminator, so "longer than four" is cut to "longer".
  char buffer[7];
  EXPECT_EQ(GetDlgItemText(page_, kPlainEdit, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "longer");
  // The control still holds all 16 characters: neither the limit of 4 nor the short copy above
  // shortened the text.
  EXPECT_EQ(Send(kPlainEdit, WM_GETTEXTLENGTH), 16);

  EXPECT_EQ(GetWindowStyle(edit) & ES_READONLY, 0u);
  Send(kPlainEdit, EM_SETREADONLY, 1);
  EXPECT_NE(GetWindowStyle(edit) & ES_READONLY, 0u);
  Send(kPlainEdit, EM_SETREADONLY, 0);
  EXPECT_EQ(GetWindowStyle(edit) & ES_READONLY, 0u);
}

// 4294967295 is the largest 32-bit unsigned value; one more must be refused, not wrapped round to
// 0. Since a failure also gives the value 0, only the flag tells it from a real zero.
TEST_F(ControlsTest, DlgItemIntReadsOnlyAWholeUnsignedNumber) {
  struct Case {
    const char* text;
    unsigned value;
    bool translated;
  };
  for (const Case& c :
       {Case{"8080", 8080, true}, Case{"", 0, false}, Case{"abc", 0, false}, Case{"12a", 0, false},
        Case{"-5", 0, false}, Case{"4294967295", 4294967295u, true}, Case{"4294967296", 0, false},
        Case{"00080", 80, true}}) {
    SetDlgItemText(page_, kPlainEdit, c.text);
    // Starts as the opposite of what is expected, so a call that never writes the flag fails the
    // test.
    bool translated = !c.translated;
    EXPECT_EQ(GetDlgItemInt(page_, kPlainEdit, &translated), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
}

TEST_F(ControlsTest, CheckBoxStateAndAProgramsClick) {
  EXPECT_EQ(IsDlgButtonChecked(page_, kCheck), BST_UNCHECKED);
  EXPECT_TRUE(CheckDlgButton(page_, kCheck, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(page_, kCheck), BST_CHECKED);
  EXPECT_TRUE(Commands().empty()) << "setting the check is not a click";
  // The box is checked at this point, so the click unchecks it and sends exactly one BN_CLICKED.
  Send(kCheck, BM_CLICK);
  EXPECT_EQ(IsDlgButtonChecked(page_, kCheck), BST_UNCHECKED);
  EXPECT_EQ(Commands(), (std::vector<std::pair<int, unsigned>>{{kCheck, BN_CLICKED}}));
  // The command carries the handle of the control it came from in lparam.
  EXPECT_EQ(SeenMessages().back().lparam, reinterpret_cast<LPARAM>(GetDlgItem(page_, kCheck)));
  EXPECT_FALSE(CheckDlgButton(page_, 4242, BST_CHECKED));
}

TEST_F(ControlsTest, ABitmapStaticTakesItsBitmapsSizeAndHandsBackThePreviousOne) {
  HWND picture = GetDlgItem(page_, kPicture);
  const Rect before = GetWindowRect(picture);
  HBITMAP bitmap = LoadBitmap(nullptr, kBanner);
  // The answer is the previous image, and 0 here means there was none.
  EXPECT_EQ(SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
  EXPECT_EQ(SendMessage(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LPARAM>(bitmap));
  const Rect after = GetWindowRect(picture);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.width(), 3);
  EXPECT_EQ(after.height(), 2);
  // Setting 0 takes the bitmap out of the control and hands it back, so it is no longer in use
  // there when the test deletes it.
  EXPECT_EQ(SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LPARAM>(bitmap));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(TabControlTest, TabsAreInsertedWhereAskedAndAProgramsSelectionSendsNothing) {
  TestResources();
  MessageLoop loop;
  // The frame's template holds a tab control, so the class has to be registered before the dialog
  // is created.
  InitCommonControlsEx(ICC_TAB_CLASSES);
  SeenMessages().clear();
  HWND frame = CreateDialogParam(ProgramHandle(), kFrame, nullptr, RecordingProc, 0);
  ASSERT_NE(frame, nullptr);
  HWND tab = GetDlgItem(frame, kTab);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), -1);
  TCITEM item{TCIF_TEXT, "B", -1};
  EXPECT_EQ(SendMessage(tab, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0) << "the first tab is selected";
  // The same item can be used again with another text because each insert copies the label into
  // the control.
  item.pszText = "A";
  EXPECT_EQ(SendMessage(tab, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), 0);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 1) << "still on B";
  item.pszText = "C";
  EXPECT_EQ(SendMessage(tab, TCM_INSERTITEM, 99, reinterpret_cast<LPARAM>(&item)), 2);
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 2, 0), 1);
  // With three tabs, 3 is just past the end. The failure must leave tab 2 selected, as the next
  // line checks.
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 3, 0), -1);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2);
  // The record was emptied before the frame was created, so this covers every insert and selection
  // above.
  for (const Seen& s : SeenMessages()) EXPECT_NE(s.msg, WM_NOTIFY);
  DestroyDialog(frame);
}

TEST(TabControlTest, ATemplateWithATabNeedsTheTabClassRegistered) {
  TestResources();
  MessageLoop loop;
  // Each test runs in a process of its own, so the class is not registered yet.
  if (CreateDialogParam(ProgramHandle(), kFrame, nullptr, RecordingProc, 0) == nullptr) {
    InitCommonControlsEx(ICC_TAB_CLASSES);
  } else {
    GTEST_SKIP() << "the tab class was registered by an earlier test of this process";
  }
  HWND frame = CreateDialogParam(ProgramHandle(), kFrame, nullptr, RecordingProc, 0);
  EXPECT_NE(frame, nullptr);
  DestroyDialog(frame);
}

}  // namespace
}  // namespace platform
