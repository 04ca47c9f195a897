// The player with a large playlist: how long filling it takes, how fast it
// answers file-name and tag questions once the tags are cached (by the text
// the player gave, as song pages ask, and by a copy of it), and how much
// resident memory each entry costs. A plain program that prints numbers:
//
//   player_bench [entries]      (default 100000)
//
// Every entry is its own file name (a symbolic link to one small tagged WAV
// file), so the tag cache holds one record per entry, as with a real
// library.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <taglib/id3v2tag.h>
#include <taglib/tstring.h>
#include <taglib/wavfile.h>

#include "host/player/player.h"
#include "platform/file.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "sdk/player_operations.h"
#include "testing/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

void PutLe(std::string& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One second of 8 kHz mono silence, tagged like a typical song.
bool MakeTaggedWav(const std::string& path) {
  const unsigned data_size = 16000;
  std::string wav = "RIFF";
  PutLe(wav, 36 + data_size, 4);
  wav += "WAVEfmt ";
  PutLe(wav, 16, 4);
  PutLe(wav, 1, 2);
  PutLe(wav, 1, 2);
  PutLe(wav, 8000, 4);
  PutLe(wav, 16000, 4);
  PutLe(wav, 2, 2);
  PutLe(wav, 16, 2);
  wav += "data";
  PutLe(wav, data_size, 4);
  wav.append(data_size, '\0');
  if (!platform::WriteWholeFile(path.c_str(), wav)) return false;
  TagLib::RIFF::WAV::File file(path.c_str());
  TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
  tag->setArtist("The Benchmark Ensemble");
  tag->setTitle("A Song Title of Usual Length");
  tag->setAlbum("Collected Measurements, Volume Two");
  tag->setComment("recorded live");
  tag->setGenre("Chamber Pop");
  tag->setTrack(7);
  tag->setYear(2006);
  return file.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripOthers);
}

LRESULT Op(HWND player, LPARAM operation, WPARAM argument = 0) {
  return platform::SendMessage(player, WM_USER, argument, operation);
}

}  // namespace

int main(int argc, char** argv) {
  const long entries = argc > 1 ? std::atol(argv[1]) : 100000;
  if (entries <= 0) {
    std::fprintf(stderr, "usage: %s [entries]\n", argv[0]);
    return 2;
  }

  const testing_support::TempFolder temp("quelvar-player-bench");  // removed at every return
  if (!temp.ok()) {
    std::fprintf(stderr, "player_bench: cannot make a temporary folder\n");
    return 1;
  }
  const std::string folder = temp.path_without_slash();
  const std::string song = folder + "/song.wav";
  if (!MakeTaggedWav(song)) {
    std::fprintf(stderr, "cannot write %s\n", song.c_str());
    return 1;
  }
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(entries));
  for (long i = 0; i < entries; ++i) {
    names.push_back(folder + "/Artist " + std::to_string(i % 500) + " - Album " +
                    std::to_string(i % 37) + " - " + std::to_string(i) + ".wav");
    if (symlink(song.c_str(), names.back().c_str()) != 0) {
      std::perror("symlink");
      return 1;
    }
  }

  long checksum = 0;  // keeps the answers from being optimised away
  {
    platform::MessageLoop loop;
    const long before = ResidentBytes();
    host::Player player(loop);
    HWND hwnd = player.main_window();

    // Filling: one WM_COPYDATA per song, as the plug-in adds songs.
    Clock::time_point start = Clock::now();
    for (const std::string& name : names) {
      COPYDATASTRUCT data{IPC_PLAYFILE, static_cast<std::uint32_t>(name.size() + 1), name.c_str()};
      platform::SendMessage(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    const double add_s = SecondsSince(start);
    const long after_fill = ResidentBytes();
    if (Op(hwnd, IPC_GETLISTLENGTH) != entries) {
      std::fprintf(stderr, "playlist has %ld entries, expected %ld\n",
                   static_cast<long>(Op(hwnd, IPC_GETLISTLENGTH)), entries);
      return 1;
    }

    const char* const fields[] = {"artist", "title", "album", "track", "year", "comment", "genre"};
    char buffer[256];
    // One pass over the playlist as a song page asks: the file name, then
    // every field and the length by that name.
    auto page = [&] {
      for (long i = 0; i < entries; ++i) {
        const char* name =
            reinterpret_cast<const char*>(Op(hwnd, IPC_GETPLAYLISTFILE, static_cast<WPARAM>(i)));
        for (const char* field : fields) {
          extendedFileInfoStruct info{name, field, buffer, sizeof buffer};
          Op(hwnd, IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
          checksum += buffer[0];
        }
        basicFileInfoStruct basic{name, 0, 0, nullptr, 0};
        Op(hwnd, IPC_GET_BASIC_FILE_INFO, reinterpret_cast<WPARAM>(&basic));
        checksum += basic.length;
      }
    };

    start = Clock::now();
    page();
    const double first_page_s = SecondsSince(start);
    const long after_tags = ResidentBytes();

    start = Clock::now();
    for (long i = 0; i < entries; ++i) {
      const char* name =
          reinterpret_cast<const char*>(Op(hwnd, IPC_GETPLAYLISTFILE, static_cast<WPARAM>(i)));
      checksum += name[0];
    }
    const double names_s = SecondsSince(start);

    start = Clock::now();
    for (long i = 0; i < entries; ++i) {
      const char* name =
          reinterpret_cast<const char*>(Op(hwnd, IPC_GETPLAYLISTFILE, static_cast<WPARAM>(i)));
      extendedFileInfoStruct info{name, "title", buffer, sizeof buffer};
      Op(hwnd, IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
      checksum += buffer[0];
    }
    const double titles_s = SecondsSince(start);

    // What a playlist page with the basic fields asks per song: the file
    // name, then artist, title and album by the text the player gave, or by
    // another copy of the name (as pages of the plug-in's own lists ask).
    const char* const basic_fields[] = {"artist", "title", "album"};
    auto basic_page = [&](bool by_copy) {
      for (long i = 0; i < entries; ++i) {
        const char* name =
            reinterpret_cast<const char*>(Op(hwnd, IPC_GETPLAYLISTFILE, static_cast<WPARAM>(i)));
        if (by_copy) name = names[static_cast<std::size_t>(i)].c_str();
        for (const char* field : basic_fields) {
          extendedFileInfoStruct info{name, field, buffer, sizeof buffer};
          Op(hwnd, IPC_GET_EXTENDED_FILE_INFO, reinterpret_cast<WPARAM>(&info));
          checksum += buffer[0];
        }
      }
    };
    start = Clock::now();
    basic_page(false);
    const double basic_page_s = SecondsSince(start);
    start = Clock::now();
    basic_page(true);
    const double basic_copy_s = SecondsSince(start);

    start = Clock::now();
    page();
    const double cached_page_s = SecondsSince(start);

    const double n = static_cast<double>(entries);
    std::printf("player_bench: %ld entries (each its own file name)\n", entries);
    std::printf("  add by WM_COPYDATA         %9.3f s   %8.0f ns/entry\n", add_s, add_s / n * 1e9);
    std::printf("  first page (TagLib reads)  %9.3f s   %8.0f ns/entry (7 fields + length)\n",
                first_page_s, first_page_s / n * 1e9);
    std::printf("  file-name queries          %9.3f s   %8.0f ns/query\n", names_s,
                names_s / n * 1e9);
    std::printf("  name + title, cached       %9.3f s   %8.0f ns/query\n", titles_s,
                titles_s / n * 1e9);
    std::printf(
        "  basic page, cached         %9.3f s   %8.0f ns/entry (name + artist, title, album)\n",
        basic_page_s, basic_page_s / n * 1e9);
    std::printf("  the same by a name's copy  %9.3f s   %8.0f ns/entry\n", basic_copy_s,
                basic_copy_s / n * 1e9);
    std::printf("  page again, cached         %9.3f s   %8.0f ns/entry (7 fields + length)\n",
                cached_page_s, cached_page_s / n * 1e9);
    std::printf("  first page / cached page   %9.1f x\n", first_page_s / cached_page_s);
    std::printf("  resident memory: playlist  %9.0f bytes/entry\n", (after_fill - before) / n);
    std::printf("  resident memory: + tags    %9.0f bytes/entry\n", (after_tags - before) / n);
  }

  return checksum == 42 ? 3 : 0;
}
