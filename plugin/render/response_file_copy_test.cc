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
    std::string bytes = "headanswer";
    copy->Keep(path, bytes, 4, 6);
    EXPECT_TRUE(copy->pending());
    EXPECT_EQ(testing_support::ReadFile(path, "missing"), "missing");
    copy.reset();
  });
  loop.RunOnce(0);
  EXPECT_EQ(testing_support::ReadFile(path), "answer");
}

}  // namespace
