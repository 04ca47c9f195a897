// Creating dialogs, the modal run, pages, the view and the driver.
#include "platform/dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/dialog_resources_fixture.h"

namespace platform {
namespace {

using namespace testing_support;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestResources();
    InitCommonControlsEx(ICC_TAB_CLASSES);
    SeenMessages().clear();
  }
  // Driver and view are kept for the whole process, and the drivers capture locals of a test by
  // reference, so they must not outlive it.
  void TearDown() override {
    SetDialogDriver(DialogDriver());
    SetDialogView(nullptr);
  }
  // Blocks until the frame ends and returns the result it ended with.
  INT_PTR RunFrame(LPARAM param = 0) {
    return DialogBoxParam(ProgramHandle(), kFrame, nullptr, RecordingProc, param);
  }
  MessageLoop loop_;
};

TEST_F(DialogTest, AModalDialogKeepsTheLoopServingUntilItEnds) {
  HWND frame = nullptr;
  bool served_while_open = false;
  HWND other = CreateWindow([](HWND, UINT msg, WPARAM, LPARAM lparam) -> LRESULT {
    if (msg == WM_USER) *reinterpret_cast<bool*>(lparam) = true;
    return 0;
  });
  SetDialogDriver([&](HWND dialog) {
    frame = dialog;
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(ModalDialogs(), std::vector<HWND>{dialog});
    EXPECT_EQ(GetForegroundWindow(), dialog);
    // A message posted now is dispatched by the dialog's own run.
    PostMessage(other, WM_USER, 0, reinterpret_cast<LPARAM>(&served_while_open));
    loop_.AddTimer(5, [dialog] { input::Click(GetDlgItem(dialog, IDOK)); });
  });
  EXPECT_EQ(RunFrame(77), IDOK);
  EXPECT_TRUE(served_while_open);
  ASSERT_FALSE(SeenMessages().empty());
  EXPECT_EQ(SeenMessages()[0].msg, static_cast<UINT>(WM_INITDIALOG));
  EXPECT_EQ(SeenMessages()[0].lparam, 77);
  EXPECT_EQ(SeenMessages().back().msg, static_cast<UINT>(WM_DESTROY));
  EXPECT_FALSE(IsWindow(frame)) << "destroyed when it ended";
  EXPECT_TRUE(ModalDialogs().empty());
  DestroyWindow(other);
}

TEST_F(DialogTest, HeadlessWithNobodyToAnswerTheDialogIsCancelled) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunFrame(), IDCANCEL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Test Frame: no display, closed as cancelled\n");
}

TEST_F(DialogTest, ADialogThatCannotRunAnswersMinusOne) {
  // No template has this id, so the call fails before the procedure hears anything.
  EXPECT_EQ(DialogBoxParam(ProgramHandle(), 4711, nullptr, RecordingProc, 0), -1);
  EXPECT_TRUE(SeenMessages().empty());
}

// A plain TEST without the fixture, because the fixture's loop_ member would supply the message
// loop whose absence is tested.
TEST(DialogWithoutLoopTest, NeedsTheThreadsMessageLoop) {
  TestResources();
  EXPECT_EQ(DialogBoxParam(ProgramHandle(), kNoControls, nullptr, RecordingProc, 0), -1);
}

TEST_F(DialogTest, EndingDuringInitialisationSkipsTheRun) {
  int driven = 0;
  SetDialogDriver([&](HWND) { ++driven; });
  const DLGPROC ends_at_once = [](HWND hwnd, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) EndDialog(hwnd, 5);
    return 0;
  };
  EXPECT_EQ(DialogBoxParam(ProgramHandle(), kNoControls, nullptr, ends_at_once, 0), 5);
  // Gives a driver call that was still queued the chance to run, so the zero below also covers a
  // late one.
  loop_.RunOnce(0);
  EXPECT_EQ(driven, 0);
}

// The driver is entered again while its first call is still running: the frame's call opens the
// help box and gets its result only after the inner call has closed it. Enter then ends the frame,
// so the inner result is Cancel and the outer one OK.
TEST_F(DialogTest, TheDriverMeetsEveryModalDialogNestedOnesIncluded) {
  std::vector<std::string> met;
  SetDialogDriver([&](HWND dialog) {
    met.push_back(GetWindowText(dialog));
    if (GetWindowText(dialog) == "Test Frame") {
      EXPECT_EQ(DialogBoxParam(ProgramHandle(), kHelp, dialog, RecordingProc, 0), IDCANCEL);
      input::PressKey(dialog, input::Key::kEnter);
    } else {
      EXPECT_EQ(ModalDialogs().size(), 2u);
      input::CloseBox(dialog);
    }
  });
  EXPECT_EQ(RunFrame(), IDOK);
  EXPECT_EQ(met, (std::vector<std::string>{"Test Frame", "Help Box"}));
}

TEST_F(DialogTest, CancellingTheRunningDialogsEndsTheInnermostFirst) {
  std::vector<HWND> cancelled;
  // A dialog procedure is a plain function pointer, so its lambda cannot capture; a static pointer
  // lets it reach this test's vector.
  static std::vector<HWND>* order = nullptr;
  order = &cancelled;
  const DLGPROC proc = [](HWND hwnd, UINT msg, WPARAM wparam, LPARAM) -> INT_PTR {
    if (msg == WM_COMMAND && LowWord(wparam) == IDCANCEL) {
      order->push_back(hwnd);
      EndDialog(hwnd, IDCANCEL);
    }
    return 0;
  };
  HWND outer = nullptr, inner = nullptr;
  SetDialogDriver([&](HWND dialog) {
    if (outer == nullptr) {
      // Set before the nested dialog starts, because the second driver call tells by it that it is
      // the inner one.
      outer = dialog;
      DialogBoxParam(ProgramHandle(), kHelp, dialog, proc, 0);
    } else {
      inner = dialog;
      // Called while both runs are on the stack. The outer dialog can return only after the inner
      // one has, hence the expected order.
      CancelModalDialogs();
    }
  });
  EXPECT_EQ(DialogBoxParam(ProgramHandle(), kFrame, nullptr, proc, 0), IDCANCEL);
  EXPECT_EQ(cancelled, (std::vector<HWND>{inner, outer}));
}

TEST_F(DialogTest, AQuitWhileDialogsRunEndsEachAsCancelAndReachesTheOuterRun) {
  INT_PTR frame_result = 0, help_result = 0;
  SetDialogDriver([&](HWND dialog) {
    if (GetWindowText(dialog) == "Test Frame") {
      help_result = DialogBoxParam(ProgramHandle(), kHelp, dialog, RecordingProc, 0);
    } else {
      loop_.Quit();
    }
  });
  // The frame is opened from a task so that an outer Run is active beneath both dialogs. The quit
  // has to end the help box, then the frame, and still reach that Run, or the test would hang.
  loop_.PostTask([&] { frame_result = RunFrame(); });
  loop_.Run();  // returns: the quit was not swallowed by the dialogs
  EXPECT_EQ(help_result, IDCANCEL);
  EXPECT_EQ(frame_result, IDCANCEL);
  EXPECT_TRUE(ModalDialogs().empty());
  int cancels = 0;
  // Adds 1 for each Cancel command and 0 for others.
  for (const auto& [id, code] : Commands()) cancels += id == IDCANCEL;
  EXPECT_EQ(cancels, 2) << "each dialog's procedure heard its Cancel";
}

TEST_F(DialogTest, PagesAreChildrenPlacedInPixelsAndStackedByTheirParent) {
  // At these base units one dialog unit is 8 / 4 = 2 pixels across and 16 / 8 = 2 down, so every
  // expected size is twice the template's number.
  SetDialogBaseUnits(8, 16);
  HWND frame = CreateDialogParam(ProgramHandle(), kFrame, nullptr, RecordingProc, 0);
  ShowWindow(frame, SW_SHOW);
  HWND page = CreateDialogParam(ProgramHandle(), kPage, frame, RecordingProc, 42);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetParent(page), frame);
  EXPECT_TRUE(IsDialogWindow(page));
  EXPECT_EQ(SeenMessages().back().hwnd, page);
  EXPECT_EQ(SeenMessages().back().lparam, 42) << "the page's WM_INITDIALOG";
  EXPECT_FALSE(IsWindowVisible(page)) << "pages start hidden";
  // 200 x 100 dialog units at 8 x 16 pixels per character.
  EXPECT_EQ(GetWindowRect(frame).width(), 400);
  EXPECT_EQ(GetWindowRect(frame).height(), 200);
  const Rect ok = GetWindowRect(GetDlgItem(frame, IDOK));
  EXPECT_EQ(ok.left, 200);
  EXPECT_EQ(ok.top, 160);
  EXPECT_EQ(ok.width(), 80);
  EXPECT_EQ(ok.height(), 28);

  // Children are listed from the bottom of the z order, so the last one is on top.
  const std::vector<HWND> before = GetChildren(frame);
  ASSERT_EQ(before.back(), page) << "a new page comes on top";
  // The two flags make the zeros for position and size count for nothing; only the stacking
  // changes.
  SetWindowPos(GetDlgItem(frame, kTab), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  EXPECT_EQ(GetChildren(frame).back(), GetDlgItem(frame, kTab));
  // Without SWP_NOMOVE the position applies, while the zero size is still ignored.
  SetWindowPos(page, HWND_TOP, 13, 108, 0, 0, SWP_NOSIZE);
  EXPECT_EQ(GetChildren(frame).back(), page);
  EXPECT_EQ(GetWindowRect(page).left, 13);
  EXPECT_EQ(GetWindowRect(page).top, 108);
  EXPECT_EQ(GetWindowRect(page).width(), 200) << "size kept";

  ShowWindow(page, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, kPush)));
  // The button and its page keep their own visible state; hiding the frame alone is enough to hide
  // them.
  ShowWindow(frame, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, kPush))) << "hidden with its frame";
  DestroyDialog(frame);
  EXPECT_FALSE(IsWindow(page));
}

struct RecordingView : DialogView {
  std::vector<std::string> calls;
  void ModalStarted(HWND d) override { calls.push_back("started " + GetWindowText(d)); }
  void ModalEnded(HWND d) override { calls.push_back("ended " + GetWindowText(d)); }
  void WindowChanged(HWND w) override {
    calls.push_back("changed " + std::to_string(GetDlgCtrlID(w)));
  }
  void BringToFront(HWND d) override { calls.push_back("front " + GetWindowText(d)); }
};

TEST_F(DialogTest, TheViewHearsOfTheRunAndOfEveryChangeAPersonWouldSee) {
  RecordingView view;
  SetDialogView(&view);
  SetDialogDriver([&](HWND dialog) {
    SetDlgItemText(dialog, kMultiLine, "text");
    // A control cannot come to the foreground, and the refused request must not reach the view.
    EXPECT_FALSE(SetForegroundWindow(GetDlgItem(dialog, kTab)));
    EXPECT_TRUE(SetForegroundWindow(dialog));
    EndDialog(dialog, 3);
  });
  EXPECT_EQ(RunFrame(), 3);
  // Only the text change counts as a change here: showing the frame and ending it appear as the
  // start and end of the run, with no "changed" line of their own.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"started Test Frame", "changed 11",
                                                  "front Test Frame", "ended Test Frame"}));
}

}  // namespace
}  // namespace platform
