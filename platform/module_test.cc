/*
 * Looks up addresses whose owner is known in advance, in the shared library, in the test program
 * and in no module, and checks the path and folder reported for each.
 */
#include "platform/module.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"

namespace platform {
namespace {

// Only its address is used, as one that lies in the test executable itself.
int FunctionInTheTestProgram() { return 1; }

// readlink writes no terminator, so the string is built from the returned length; a failure gives
// an empty string.
std::string ProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST(ModuleTest, SharedLibraryIsFoundByAnAddressInIt) {
  const std::string path = ModulePath(reinterpret_cast<const void*>(&ModuleFolder));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("libquelvar-platform.so"), std::string::npos) << path;
  EXPECT_EQ(StatPath(path.c_str()), PathKind::kFile);

  const std::string folder = ModuleFolder(reinterpret_cast<const void*>(&ModuleFolder));
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // Searching back from position 0 can match only there, so 0 means path begins with folder.
  EXPECT_EQ(path.rfind(folder, 0), 0u);
  EXPECT_EQ(path.find('/', folder.size()), std::string::npos);  // only the file name follows
}

TEST(ModuleTest, MainProgramIsTheRunningExecutable) {
  const void* address = reinterpret_cast<const void*>(&FunctionInTheTestProgram);
  const std::string program = ProgramPath();
  ASSERT_FALSE(program.empty());
  // The loader's name for the main program is empty, so this exercises the /proc/self/exe branch.
  EXPECT_EQ(ModulePath(address), program);
  EXPECT_EQ(ModuleFolder(address), program.substr(0, program.rfind('/') + 1));
}

TEST(ModuleTest, AddressOutsideAnyModuleIsUnknown) {
  // Stack and heap belong to no loaded object, so dladdr1 finds nothing; ModuleFolder then gets an
  // empty path without a slash and returns empty too.
  int on_stack = 0;
  const auto on_heap = std::make_unique<int>(0);
  EXPECT_EQ(ModulePath(&on_stack), "");
  EXPECT_EQ(ModuleFolder(&on_stack), "");
  EXPECT_EQ(ModulePath(on_heap.get()), "");
  EXPECT_EQ(ModulePath(nullptr), "");
}

}  // namespace
}  // namespace platform
