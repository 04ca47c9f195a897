// Changes under the library folders, taken in while the player runs.
#include "testing/library_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace host::testing {
namespace {

// One library runs through seven steps in order, each starting from the files and index the
// earlier ones left: the file made in the first step is retagged in the third, moved in the fourth
// and deleted in the fifth. Reordering or dropping a step breaks those that build on it.
TEST_F(LibraryTest, FilesAddedChangedMovedAndDeletedUnderTheFoldersAreTakenInWithinTwoSeconds) {
  MakeMusic();
  auto library = NewLibrary();
  library->Start({music_.string()});
  ASSERT_TRUE(Scanned(*library));
  LibraryQueries* q = library->queries();
  const auto count = [&](const char* typed) { return q->Search(typed, 0, 1000).total; };
  // A folder is looked up by its full path in the listing of its parent, so this tells whether the
  // library shows it, not whether it exists on disk.
  const auto listed = [&](const fs::path& folder) {
    const std::vector<std::string> folders = q->Folder(folder.parent_path().string()).folders;
    return std::find(folders.begin(), folders.end(), folder.string()) != folders.end();
  };
  const fs::path fresh = music_ / "New Folder" / "deeper" / "fresh.ogg";
  const fs::path moved = music_ / "Beatles" / "Help!" / "moved.ogg";
  // Set by the first step's check and compared in the third, to show that new tags keep the
  // track's id.
  std::int64_t fresh_id = 0;

  struct Step {
    const char* what;
    std::function<void()> act;
    // May be called repeatedly while the player runs, so it has to give false, not fail, on a
    // change that is not yet taken in.
    std::function<bool()> seen;
  };
  const Step steps[] = {
      {"a file in new subfolders",
       [&] {
         const SongTags tags{"Newcomer", "", "First Album", "Brand New", "", 1, 0, 2020};
         // A failed ASSERT leaves only this lambda; the step still goes on to its check, which
         // then runs out of time.
         ASSERT_TRUE(maker_.Make(fresh, &tags));
       },
       [&] {
         const LibrarySearchPage page = q->Search("brand new", 0, 10);
         if (page.total != 1) return false;
         fresh_id = page.tracks[0].library_id;
         return page.tracks[0].path == fresh.string() && listed(music_ / "New Folder") &&
                listed(music_ / "New Folder" / "deeper");
       }},
      {"a file added beside others",
       [&] {
         const SongTags tags{"Bj\xC3\xB6rk", "", "Debut", "Bonus Track", "", 15, 0, 1990};
         ASSERT_TRUE(maker_.Make(music_ / "Bj\xC3\xB6rk" / "Debut" / "15 Bonus.wav", &tags));
       },
       [&] { return q->TracksOf("Bj\xC3\xB6rk", "Debut").size() == kTracksPerAlbum + 1u; }},
      {"a file's tags changed",
       [&] {
         const SongTags tags{"Newcomer", "", "First Album", "Renamed Tune", "", 1, 0, 2020};
         ASSERT_TRUE(MusicMaker::Tag(fresh, tags));
       },
       [&] {
         const LibrarySearchPage page = q->Search("renamed tune", 0, 10);
         return count("brand new") == 0 && page.total == 1 && page.tracks[0].library_id == fresh_id;
       }},
      {"a file moved to another folder", [&] { fs::rename(fresh, moved); },
       [&] {
         const LibrarySearchPage page = q->Search("renamed tune", 0, 10);
         // The folders it left hold no music now, and are no longer listed.
         return page.total == 1 && page.tracks[0].path == moved.string() &&
                !listed(music_ / "New Folder");
       }},
      {"a file deleted", [&] { fs::remove(moved); }, [&] { return count("renamed") == 0; }},
      {"a folder deleted", [&] { fs::remove_all(music_ / "Miles Davis"); },
       [&] {
         return q->AlbumsOf("Miles Davis").empty() && count("miles") == 0 &&
                !listed(music_ / "Miles Davis");
       }},
      {"a folder moved in from outside",
       [&] {
         const SongTags tags{"Outsider", "", "Elsewhere", "Came In", "", 1, 0, 0};
         ASSERT_TRUE(maker_.Make(root_ / "outside" / "in.flac", &tags));
         // The song is made outside and arrives by one rename of its folder, so nothing is written
         // to the file itself once it lies under the music folder.
         fs::rename(root_ / "outside", music_ / "outside");
       },
       [&] { return count("came in") == 1 && listed(music_ / "outside"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const auto start = std::chrono::steady_clock::now();
    step.act();
    // EXPECT lets the later steps run after a miss. The two seconds begin once act has returned,
    // while the printed time also counts act itself.
    EXPECT_TRUE(RunUntil(step.seen, 2s)) << "not taken in within two seconds";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("  %s: taken in after %lld ms\n", step.what, static_cast<long long>(took.count()));
  }
  EXPECT_TRUE(notes_.empty());
}

}  // namespace
}  // namespace host::testing
