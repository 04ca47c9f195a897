#include "plugin/render/response_file_copy.h"

#include <gtest/gtest.h>

#include <initializer_list>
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

// After a burst of answers in one round the file holds the round's last
// one, whole; between rounds, each round's last.
TEST(ResponseFileCopyTest, AfterABurstOfAnswersTheFileHoldsTheRoundsLast) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string path = folder / "answer.tmp";
  platform::MessageLoop loop;
  ResponseFileCopy copy;
  const std::initializer_list<const char*> rounds[] = {
      {"first", "a longer second answer", "the round's last"},
      {"a longer answer to be cut", "short"},
  };
  for (const auto& answers : rounds) {
    loop.PostTask([&] {
      for (const char* answer : answers) {
        // Taken from a page's buffer, the head before the answer.
        std::string page = std::string("head:") + answer;
        copy.Take(path, page, std::string_view(page).substr(5));
      }
      EXPECT_TRUE(copy.pending());
    });
    loop.RunOnce(0);
    EXPECT_FALSE(copy.pending());
    EXPECT_EQ(testing_support::ReadFile(path), *(answers.end() - 1));
  }
}

// A page whose buffer a connection took (to send the rest of its answer)
// hands over another buffer; the answer, which lies in the taken one, is
// copied, and that buffer is left as the connection has it.
TEST(ResponseFileCopyTest, AnAnswerOutsideTheBufferHandedOverIsCopied) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string path = folder / "answer.tmp";
  platform::MessageLoop loop;
  ResponseFileCopy copy;
  std::string taken = "head:the answer being sent";
  loop.PostTask([&] {
    std::string left_with_the_page = "the connection's old buffer";
    copy.Take(path, left_with_the_page, std::string_view(taken).substr(5));
    EXPECT_TRUE(copy.pending());
  });
  loop.RunOnce(0);
  EXPECT_EQ(testing_support::ReadFile(path), "the answer being sent");
  EXPECT_EQ(taken, "head:the answer being sent");
}

}  // namespace
