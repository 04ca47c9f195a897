#include "platform/resource.h"

#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "testing/dialog_resources_fixture.h"

namespace platform {
namespace {

using testing_support::kBanner;
using testing_support::kFrame;
using testing_support::kText;
using testing_support::ProgramHandle;
using testing_support::TestResources;

TEST(ResourceTest, TheProgramsOwnTableIsFoundByItsHandleOrByNull) {
  const ModuleResources& table = TestResources();
  for (const void* module :
       {static_cast<const void*>(nullptr), static_cast<const void*>(ProgramHandle())}) {
    EXPECT_EQ(FindDialogTemplate(module, kFrame), &table.dialogs.at(kFrame));
    EXPECT_EQ(FindDialogTemplate(module, 9999), nullptr);
  }
}

TEST(ResourceTest, AnotherModuleDoesNotSeeTheProgramsResources) {
  TestResources();
  // The platform library is a module of its own, with no resources.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<const void*>(&FindDialogTemplate), &info), 0);
  // RTLD_NOLOAD yields a handle only if the library is already loaded; the dlclose below gives
  // back the reference it takes.
  void* platform_library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(platform_library, nullptr);
  EXPECT_EQ(FindDialogTemplate(platform_library, kFrame), nullptr);
  EXPECT_EQ(LoadBitmap(platform_library, kBanner), nullptr);
  // Starts non-empty, so the check for "" proves that a failed lookup cleared it.
  char buffer[8] = "x";
  EXPECT_EQ(LoadString(platform_library, kText, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  dlclose(platform_library);
}

TEST(ResourceTest, StringsAreCopiedWhole) {
  TestResources();
  const std::string whole = "line one\nline\ttwo";
  struct Case {
    int size;
    std::string expected;
  };
  // The string has 17 bytes, so 18 is the smallest size that holds it with its terminator. Size 5
  // leaves room for 4 bytes, and size 1 for the terminator alone.
  for (const Case& c : {Case{64, whole}, Case{18, whole}, Case{5, "line"}, Case{1, ""}}) {
    char buffer[80];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(LoadString(nullptr, kText, buffer, c.size), static_cast<int>(c.expected.size()))
        << c.size;
    EXPECT_EQ(std::string(buffer), c.expected) << c.size;
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer of " << c.size;
  }
  char buffer[4] = "abc";
  EXPECT_EQ(LoadString(nullptr, 12345, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST(ResourceTest, EachLoadOfABitmapIsACopyUntilDeleted) {
  TestResources();
  // Counts are compared with this starting value, so bitmaps still live from elsewhere don't
  // matter.
  const int before = LiveBitmapCount();
  HBITMAP first = LoadBitmap(nullptr, kBanner);
  HBITMAP second = LoadBitmap(ProgramHandle(), kBanner);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(LiveBitmapCount(), before + 2);
  EXPECT_EQ(BitmapPixels(first)->width, 3);
  EXPECT_EQ(BitmapPixels(first)->height, 2);
  // Two rows of three palette indices: 0 1 0, then 1 0 1.
  EXPECT_EQ(BitmapPixels(first)->pixels, (std::vector<std::uint8_t>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(LoadBitmap(nullptr, 7777), nullptr);
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_EQ(LiveBitmapCount(), before);
}

TEST(ResourceTest, AnUnregisteredTableIsGoneAndATableOutsideAnyModuleIsRefused) {
  // Static storage places the object inside the program's image, which is how registration finds
  // its module.
  static const ModuleResources extra = [] {
    ModuleResources r;
    r.strings[1] = "extra";
    return r;
  }();
  TestResources();
  ASSERT_TRUE(RegisterModuleResources(&extra));  // replaces the program's table
  char buffer[16];
  EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof buffer), 5);
  // The new table replaces the old one whole; nothing is merged.
  EXPECT_EQ(FindDialogTemplate(nullptr, kFrame), nullptr);
  UnregisterModuleResources(&extra);
  // Unregistering does not bring the earlier table back, hence the registration that follows.
  EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof buffer), 0);
  ASSERT_TRUE(RegisterModuleResources(&TestResources()));  // for the tests after this one

  // Heap memory lies in no module, so registration stores nothing and the object can be deleted
  // straight away.
  auto* on_the_heap = new ModuleResources;
  EXPECT_FALSE(RegisterModuleResources(on_the_heap));
  delete on_the_heap;
}

}  // namespace
}  // namespace platform
