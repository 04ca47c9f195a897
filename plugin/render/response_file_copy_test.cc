#include "plugin/render/response_file_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/message_loop.h"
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
    copy->Keep(path, "answer");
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
      copy.Keep(path, "small before it");
      copy.Keep(path, large);
      EXPECT_FALSE(copy.pending());
      EXPECT_EQ(testing_support::ReadFile(path), large);
      if (*last != '\0') copy.Keep(path, last);
    });
    loop.RunOnce(0);
    EXPECT_EQ(testing_support::ReadFile(path), *last != '\0' ? std::string(last) : large);
  }
}

}  // namespace
