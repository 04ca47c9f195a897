// Fuzzing only: a stand-in player behind a real window of the platform layer.
// It answers every operation the plug-in sends from a small playlist of songs
// chosen to be awkward (markup characters in names and tags, a name longer
// than the plug-in's value buffer, a tag longer than any buffer, a song of
// unknown length), and it checks what the plug-in hands it: a record or
// argument that breaks the player's control interface stops the run with a
// message, so the fuzzer reports it as a finding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/player_operations.h"
#include "platform/window.h"

namespace fuzz {

// Keeps a small playback model (playlist, position, volume, status, shuffle, repeat) and changes
// it only through window messages once it is built. Both windows carry the object's address as
// user data, so the static window procedures work on the same members. MainProc splits messages
// into operations, button commands, playlist additions and end of track, while EditorProc handles
// deletion of single entries. Operation passes request records on to TagInto and LengthInto, which
// look songs up by file name, not by position. Checks that fail end in Violation, which aborts and
// so never returns to the caller.
class FakePlayer {
 public:
  struct Song {
    std::string file;
    std::map<std::string, std::string> tags;  // missing: the buffer is left untouched
    // Handed out as it stands; -1 is also what LengthInto answers for a file that is not in the
    // playlist.
    int length_seconds;
  };

  // Songs the playlist is filled from, in this order.
  static std::vector<Song> Library() {
    const std::string long_tag(400, 'T');
    const std::string long_name = "/music/" + std::string(300, 'n') + ".ogg";
    return {
        {"/music/Rock & Roll <Live>.mp3",
         {{"artist", "Rock & Roll <Live>"}, {"title", "\"Quoted\" 'title'"}, {"album", "A&B"}},
         185},
        {"/music/plain.flac", {{"artist", "Plain"}, {"title", "Plain"}, {"year", "1999"}}, 0},
        {long_name, {{"comment", long_tag}, {"genre", "<genre>"}}, -1},
        {"/music/\xC3\xA9t\xC3\xA9 \"quote\".ogg", {}, 600},
        {"/music/a%20b+c.mp3", {{"track", "7"}, {"album", ""}}, 2147483647},
        {"relative name", {{"title", "</p><script>x</script>"}}, 59},
        {"/music/plain.flac", {{"artist", "Same file again"}}, 1},
        {"/music/last.ogg", {{"artist", "]]>&amp;"}}, 3600},
    };
  }

  static constexpr std::size_t kMaxPlaylist = 64;  // songs added by "load" stop here

  // A count above the library's size just gives the whole library.
  explicit FakePlayer(std::size_t songs) {
    std::vector<Song> library = Library();
    for (std::size_t i = 0; i < songs && i < library.size(); ++i) playlist_.push_back(library[i]);
    main_ = platform::CreateWindow(&MainProc, this);
    editor_ = platform::CreateWindow(&EditorProc, this);
  }
  ~FakePlayer() {
    platform::DestroyWindow(editor_);
    platform::DestroyWindow(main_);
  }
  // The windows hold this object's address and the destructor destroys them, so a copy would
  // destroy the same handles a second time.
  FakePlayer(const FakePlayer&) = delete;
  FakePlayer& operator=(const FakePlayer&) = delete;

  HWND main() const { return main_; }
  std::size_t size() const { return playlist_.size(); }

 private:
  [[noreturn]] static void Violation(const char* what, long long value) {
    std::fprintf(stderr, "player interface violated: %s (%lld)\n", what, value);
    std::abort();
  }

  static FakePlayer& Of(HWND hwnd) {
    return *static_cast<FakePlayer*>(platform::GetWindowUserData(hwnd));
  }

  // The first match wins. The library holds /music/plain.flac twice, so while the earlier one is
  // in the playlist the later one also reads as title "Plain" with length 0, not as "Same file
  // again" with length 1.
  const Song* Find(const char* file) const {
    for (const Song& song : playlist_) {
      if (song.file == file) return &song;
    }
    return nullptr;
  }

  // The index stays signed until the negative test is done; cast first, -1 would become a huge
  // number. In an empty playlist even 0 is outside.
  bool InPlaylist(std::intptr_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < playlist_.size();
  }

  // As the player does: at the end without repeat, playback stops and the
  // position stays.
  void Next() {
    if (position_ + 1 < static_cast<int>(playlist_.size())) {
      ++position_;
    } else if (repeat_) {
      position_ = 0;
    } else {
      status_ = 0;
    }
  }

  void TagInto(extendedFileInfoStruct* info) const {
    if (info == nullptr || info->filename == nullptr || info->metadata == nullptr ||
        info->ret == nullptr || info->retlen == 0) {
      Violation("tag request record incomplete", 0);
    }
    static constexpr const char* kNames[] = {"artist", "title", "album", "track",
                                             "year",   "comment", "genre"};
    bool known = false;
    for (const char* name : kNames) known = known || std::strcmp(name, info->metadata) == 0;
    if (!known) Violation("unknown metadata name", 0);
    // The whole buffer the plug-in claims must be there: touch its last byte.
    volatile char last = info->ret[info->retlen - 1];
    (void)last;
    const Song* song = Find(info->filename);
    // An unknown file, like a missing tag, leaves the caller's buffer as it was, yet Operation
    // still answers 1; the caller has to prepare the buffer beforehand.
    if (song == nullptr) return;
    auto tag = song->tags.find(info->metadata);
    if (tag == song->tags.end()) return;
    // Cut to leave room for the terminator: a 400-byte tag in a 256-byte buffer gives 255 bytes
    // and a NUL. The check above rules out a retlen of 0, so the subtraction cannot wrap.
    std::size_t n = tag->second.size() < info->retlen - 1 ? tag->second.size() : info->retlen - 1;
    std::memcpy(info->ret, tag->second.data(), n);
    info->ret[n] = '\0';
  }

  void LengthInto(basicFileInfoStruct* info) const {
    if (info == nullptr || info->filename == nullptr) Violation("length request record", 0);
    if (info->title != nullptr && info->titlelen <= 0) Violation("title buffer length", 0);
    const Song* song = Find(info->filename);
    info->length = song != nullptr ? song->length_seconds : -1;
  }

  // The operation code comes in LPARAM and its argument in WPARAM, so the switch is on the second
  // parameter.
  LRESULT Operation(WPARAM arg, LPARAM op) {
    switch (op) {
      case IPC_DELETE:
        playlist_.clear();
        position_ = 0;
        return 0;
      case IPC_ISPLAYING: return status_;
      case IPC_GETOUTPUTTIME: return status_ == 0 ? 0 : 61234;
      case IPC_SETPLAYLISTPOS:
        if (!InPlaylist(static_cast<std::intptr_t>(arg))) {
          Violation("position selected outside the playlist", static_cast<std::intptr_t>(arg));
        }
        position_ = static_cast<int>(arg);
        return 0;
      case IPC_SETVOLUME: {
        const auto v = static_cast<int>(static_cast<LPARAM>(arg));
        // Tested before the range, so a query is neither judged as a volume nor stored.
        if (v == IPC_SETVOLUME_QUERY) return volume_;
        if (v < 0 || v > 255) Violation("volume outside 0..255", v);
        volume_ = v;
        return 0;
      }
      case IPC_GETLISTLENGTH: return static_cast<LRESULT>(playlist_.size());
      case IPC_GETLISTPOS: return position_;
      case IPC_GETPLAYLISTFILE: {
        const auto i = static_cast<std::intptr_t>(arg);
        // The pointer leads into the playlist's own string, so it is good only until the playlist
        // next changes.
        return InPlaylist(i)
                   ? reinterpret_cast<LRESULT>(playlist_[static_cast<std::size_t>(i)].file.c_str())
                   : 0;
      }
      case IPC_GET_SHUFFLE: return shuffle_;
      case IPC_GET_REPEAT: return repeat_;
      case IPC_GETWND: return arg == IPC_GETWND_PE ? reinterpret_cast<LRESULT>(editor_) : 0;
      case IPC_GET_EXTENDED_FILE_INFO:
        TagInto(reinterpret_cast<extendedFileInfoStruct*>(arg));
        return 1;
      case IPC_GET_BASIC_FILE_INFO:
        LengthInto(reinterpret_cast<basicFileInfoStruct*>(arg));
        return 1;
      default: return 0;
    }
  }

  LRESULT Button(unsigned command) {
    switch (command) {
      case WINAMP_BUTTON1: if (position_ > 0) --position_; break;
      case WINAMP_BUTTON2: status_ = 1; break;
      // Pausing toggles between 1 and 3; from stopped (0) it starts playing.
      case WINAMP_BUTTON3: status_ = status_ == 1 ? 3 : 1; break;
      case WINAMP_BUTTON4: status_ = 0; break;
      case WINAMP_BUTTON5: Next(); break;
      case WINAMP_FILE_REPEAT: repeat_ = !repeat_; break;
      case WINAMP_FILE_SHUFFLE: shuffle_ = !shuffle_; break;
      default: break;
    }
    return 0;
  }

  LRESULT CopyData(const COPYDATASTRUCT* copy) {
    if (copy == nullptr || copy->dwData != IPC_PLAYFILE || copy->lpData == nullptr ||
        copy->cbData == 0) {
      Violation("copy-data record", 0);
    }
    const auto* name = static_cast<const char*>(copy->lpData);
    // The last byte is tested first, so strlen is sure to stop inside the data. The length must
    // count the terminator: "a.mp3" needs cbData 6, and an earlier NUL fails the second test.
    if (name[copy->cbData - 1] != '\0' || std::strlen(name) + 1 != copy->cbData) {
      Violation("copy-data length does not match its terminated text", copy->cbData);
    }
    // Once the playlist is full the song is dropped, but the answer is still 1.
    if (playlist_.size() < kMaxPlaylist) playlist_.push_back({name, {}, 42});
    return 1;
  }

  static LRESULT MainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    FakePlayer& p = Of(hwnd);
    switch (msg) {
      case WM_USER: return p.Operation(w, l);
      case WM_COMMAND: return p.Button(LowWord(w));
      case WM_WA_MPEG_EOF:
        p.Next();
        // Set after Next, so the end of a track leaves the player playing even where Next has just
        // stopped it at the last song.
        p.status_ = 1;
        return 0;
      case WM_COPYDATA: return p.CopyData(reinterpret_cast<const COPYDATASTRUCT*>(l));
      default: return 0;
    }
  }

  static LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    FakePlayer& p = Of(hwnd);
    if (msg == WM_USER && w == IPC_PE_DELETEINDEX) {
      if (!p.InPlaylist(l)) Violation("deleted index outside the playlist", l);
      p.playlist_.erase(p.playlist_.begin() + l);
      // Keeps the position inside the shortened playlist: with 4 songs and position 3, a deletion
      // leaves 3 songs and position 2. Otherwise the number stays, even when an earlier song was
      // removed and it now means the following one.
      if (p.position_ >= static_cast<int>(p.playlist_.size()) && p.position_ > 0) --p.position_;
    }
    return 0;
  }

  std::vector<Song> playlist_;
  // Always below the playlist's size, or 0 when the playlist is empty.
  int position_ = 0;
  int volume_ = 200;
  LRESULT status_ = 0;  // 0 stopped, 1 playing, 3 paused
  LRESULT shuffle_ = 0;
  LRESULT repeat_ = 0;
  HWND main_;
  HWND editor_;
};

}  // namespace fuzz
