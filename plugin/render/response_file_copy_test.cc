#include "plugin/render/response_file_copy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/file.h"
#include "platform/message_loop.h"
#include "platform/path_watch.h"
#include "testing/file_contents.h"
#include "testing/temp_folder.h"

namespace {

// A copy that goes while its answer waits for the round's end writes it as
// it goes, and the write queued with the loop then does nothing.
TEST(ResponseFileCopyTest, ACopyGoneBeforeItsRoundEndsHasWrittenItsAnswer) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string path = folder / "answer.tmp";
  platform::MessageLoop loop;
  auto copy = std::make_unique<ResponseFileCopy>();
  loop.PostTask([&] {
    std::string page = "head and answer";
    copy->Take(path, page, std::string_view(page).substr(9));
    EXPECT_TRUE(copy->pending());
    EXPECT_EQ(testing_support::ReadFile(path, "missing"), "missing");
    copy.reset();
  });
  loop.RunOnce(0);
  EXPECT_EQ(testing_support::ReadFile(path), "answer");
}

// A large answer is written at once and drops the one waiting; the round's
// last answer still ends in the file.
TEST(ResponseFileCopyTest, ALargeAnswerIsWrittenAtOnceAndTheRoundsLastStillWins) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string path = folder / "answer.tmp";
  const std::string large(ResponseFileCopy::kWriteAtOnceBytes + 1, 'L');
  platform::MessageLoop loop;
  ResponseFileCopy copy;
  for (const char* last : {"", "small after it"}) {
    SCOPED_TRACE(last);
    loop.PostTask([&] {
      std::string small = "small before it";
      copy.Take(path, small, small);
      std::string page = large;
      copy.Take(path, page, page);
      EXPECT_FALSE(copy.pending());
      EXPECT_EQ(testing_support::ReadFile(path), large);
      std::string after = last;
      if (!after.empty()) copy.Take(path, after, after);
    });
    loop.RunOnce(0);
    EXPECT_EQ(testing_support::ReadFile(path), *last != '\0' ? std::string(last) : large);
  }
}

// After a burst of answers in one round the file holds the last one; the
// same answer again is not written again while nobody else touched the
// file, and is written again when someone did.
TEST(ResponseFileCopyTest, TheRoundsLastAnswerIsWrittenAndTheSameAnswerOnlyWhenTheFileChanged) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string path = folder / "answer.tmp";
  platform::MessageLoop loop;
  ResponseFileCopy copy;
  auto round = [&](std::initializer_list<const char*> answers) {
    loop.PostTask([&] {
      for (const char* answer : answers) {
        std::string page = answer;
        copy.Take(path, page, page);
      }
    });
    loop.RunOnce(0);
  };
  round({"first", "second", "the round's last"});
  EXPECT_EQ(testing_support::ReadFile(path), "the round's last");

  const struct {
    const char* name;
    std::function<void()> meanwhile;
    bool written;
  } cases[] = {
      {"nobody touched it", [] {}, false},
      {"someone appended to it",
       [&] { ASSERT_TRUE(platform::AppendToFile(path.c_str(), " and more")); }, true},
      {"someone replaced it",
       [&] {
         ASSERT_TRUE(platform::WriteWholeFile((folder / "other.tmp").c_str(), "other"));
         ASSERT_EQ(rename((folder / "other.tmp").c_str(), path.c_str()), 0);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    round({"the same answer"});
    ASSERT_EQ(testing_support::ReadFile(path), "the same answer");
    c.meanwhile();
    // Sees any write made to the file from now on.
    platform::PathWatch writes;
    if (!writes.Arm(path.c_str())) GTEST_SKIP() << "the temporary folder is not watched";
    round({"the same answer"});
    EXPECT_EQ(testing_support::ReadFile(path), "the same answer");
    EXPECT_EQ(!writes.Unchanged(), c.written);
  }
}

}  // namespace
