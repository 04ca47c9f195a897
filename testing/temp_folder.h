// Test support: a private folder for one test or one benchmark run.
// Header only, no test framework needed, so benchmarks can use it too.
#pragma once

#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace testing_support {

// A fresh, empty folder made directly under the system's temporary folder
// (TMPDIR, else /tmp) as "<stem>-XXXXXX" when the object is made, and removed
// with everything in it when the object goes, even folders a test left
// without write or search permission. Tests that reach the temporary folder
// itself through "../" rely on the folder standing directly inside it.
class TempFolder {
 public:
  explicit TempFolder(std::string_view stem = "quelvar-test") {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (base / (std::string(stem) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    // The real path, so that paths the code under test resolves compare with
    // ours as text.
    char real[PATH_MAX];
    path_ = realpath(pattern.c_str(), real) != nullptr ? std::string(real) : pattern;
    path_ += '/';
  }
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (!ec) return;
    MakeWritable(path_);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // False when the folder could not be made; path() is empty then.
  bool ok() const { return !path_.empty(); }

  // The folder's real path, ending with '/', so that a file inside is
  // path() + name.
  const std::string& path() const { return path_; }

  // path() + name.
  std::string operator/(std::string_view name) const {
    // Appended rather than joined with +, which trips gcc 12's false
    // -Wrestrict at -O3 when the result is joined again.
    std::string joined;
    joined.reserve(path_.size() + name.size());
    joined.append(path_).append(name);
    return joined;
  }

  // path() without its final '/', the way the system names the folder itself
  // (for code that adds its own separator).
  std::string path_without_slash() const {
    return path_.empty() ? path_ : path_.substr(0, path_.size() - 1);
  }

 private:
  // Gives the owner every permission on folder and on every folder below it,
  // so that the removal can go through.
  static void MakeWritable(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code ignored;
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
  }

  std::string path_;
};

}  // namespace testing_support
