// Test support: a stand-in player behind real windows of the platform layer
// (a main window and a playlist editor), for the tests and the fuzzer that
// must not run the real one. It answers every operation of
// sdk/player_operations.h from plain fields a test sets and reads, and keeps
// three records: every operation asked of the main window (calls), every
// change as a short word (actions: "play", "next", "pos 3", "volume 250",
// "add NAME (BYTES)", "delete 2", "seek 12500", "move 1 4", ...), and the
// number of messages the main window was sent. It checks what it is
// handed, as the player's interface says it must be: a record or argument
// that breaks it is a violation, recorded, or handed to on_violation (the
// fuzzer stops the run there).
//
// Its rules are the few the plug-in relies on, not the real player's: next
// at the end without repeat stops and keeps the position; the end of a track
// moves on as next and plays; a tag a song does not have, or a length it does
// not tell, leaves the asker's buffer as it was. Header only, no test
// framework needed. Thread: the thread whose message loop the windows are on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window.h"
#include "sdk/player_operations.h"

namespace testing_support {

class FakePlayer {
 public:
  struct Song {
    std::string file;
    std::map<std::string, std::string> tags;  // "artist" -> text; missing: buffer untouched
    bool has_length = true;
    int length_seconds = 0;
  };
  // A song of that name, without tags and 0 s long.
  static Song Named(std::string file) {
    Song song;
    song.file = std::move(file);
    return song;
  }
  struct Call {
    LPARAM operation;
    WPARAM argument;     // for file operations: the index; else as sent
    std::string detail;  // file name and metadata of tag and length questions
  };

  // The player's state, as the operations answer and change it.
  std::vector<Song> playlist;
  // Pictures by file name, and the names whose picture is still being read.
  struct Picture {
    std::string mime_type;
    std::string bytes;
    std::uint64_t stamp = 0;
  };
  std::map<std::string, Picture> art;
  std::set<std::string> art_pending;
  int art_copies = 0;
  // Songs outside the playlist whose tags may be asked by name (block-list
  // entries).
  std::vector<Song> library;
  int position = 0;
  LRESULT status = 0;  // IPC_ISPLAYING: 0 stopped, 1 playing, 3 paused
  LRESULT elapsed_ms = 0;
  int volume = 0;
  LRESULT shuffle = 0;  // any non-zero value is on
  LRESULT repeat = 0;
  // IPC_SEEKWITHINTRACK: whether the playing song's stream can seek.
  bool seekable = true;
  // IPC_GETPLAYLISTGENERATION: bumped by every change of the entries.
  std::uint64_t generation = 0;
  // Whether the main window answers IPC_GET_ENTRY_FIELDS, each record filled
  // by the rules of the single questions (an absent tag the empty text, an
  // untold length -1); off, it is a player of the original operations only.
  bool answers_entry_fields = false;
  // Songs added by copy-data stop at this many entries.
  std::size_t max_playlist = std::numeric_limits<std::size_t>::max();

  std::vector<Call> calls;
  std::vector<std::string> actions;
  int messages = 0;
  std::vector<std::string> violations;
  // Called for each violation instead of recording it, when set.
  std::function<void(const char* what, long long value)> on_violation;

  explicit FakePlayer(std::vector<Song> songs = {}) : playlist(std::move(songs)) {
    main_ = platform::CreateWindow(&MainProc, this);
    editor_ = platform::CreateWindow(&EditorProc, this);
  }
  ~FakePlayer() {
    platform::DestroyWindow(editor_);
    platform::DestroyWindow(main_);
  }
  FakePlayer(const FakePlayer&) = delete;
  FakePlayer& operator=(const FakePlayer&) = delete;

  HWND main() const { return main_; }
  HWND editor() const { return editor_; }

  // The playlist as file names, and a playlist of songs with these names.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const Song& song : playlist) files.push_back(song.file);
    return files;
  }
  void SetFiles(const std::vector<std::string>& files) {
    playlist.clear();
    for (const std::string& file : files) playlist.push_back(Named(file));
  }

  int Count(std::string_view action) const {
    int n = 0;
    for (const std::string& a : actions) n += (a == action);
    return n;
  }
  // The calls of one operation, in order.
  std::vector<Call> CallsOf(LPARAM operation) const {
    std::vector<Call> found;
    for (const Call& call : calls) {
      if (call.operation == operation) found.push_back(call);
    }
    return found;
  }

 private:
  static FakePlayer& Of(HWND hwnd) {
    return *static_cast<FakePlayer*>(platform::GetWindowUserData(hwnd));
  }

  void Violation(const char* what, long long value) {
    if (on_violation) {
      on_violation(what, value);
    } else {
      violations.push_back(std::string(what) + " (" + std::to_string(value) + ")");
    }
  }

  bool InPlaylist(std::intptr_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < playlist.size();
  }

  const Song* Find(const char* file) const {
    for (const std::vector<Song>* songs : {&playlist, &library}) {
      for (const Song& song : *songs) {
        if (song.file == file) return &song;
      }
    }
    return nullptr;
  }

  // What Next would reach steps + 1 times from now; -1 where it would stop.
  LRESULT EntryAfter(std::size_t steps) const {
    const std::size_t n = playlist.size();
    const std::size_t ahead = static_cast<std::size_t>(position) + steps + 1;
    if (n == 0 || (ahead >= n && !repeat)) return -1;
    return static_cast<LRESULT>(ahead % n);
  }

  void Next() {
    if (position + 1 < static_cast<int>(playlist.size())) {
      ++position;
    } else if (repeat) {
      position = 0;
    } else {
      status = 0;
    }
  }

  LRESULT Tag(extendedFileInfoStruct* info) {
    if (info == nullptr || info->filename == nullptr || info->metadata == nullptr ||
        info->ret == nullptr || info->retlen == 0) {
      Violation("tag request record incomplete", 0);
      return 0;
    }
    calls.push_back(
        {IPC_GET_EXTENDED_FILE_INFO, 0, std::string(info->filename) + "|" + info->metadata});
    static constexpr const char* kNames[] = {"artist", "title",   "album", "track",
                                             "year",   "comment", "genre"};
    bool known = false;
    for (const char* name : kNames) known = known || std::strcmp(name, info->metadata) == 0;
    if (!known) Violation("unknown metadata name", 0);
    // The whole buffer the asker claims must be there: touch its last byte.
    volatile char last = info->ret[info->retlen - 1];
    (void)last;
    const Song* song = Find(info->filename);
    if (song == nullptr) return 0;
    auto tag = song->tags.find(info->metadata);
    if (tag == song->tags.end()) return 0;
    const std::size_t n = std::min(tag->second.size(), info->retlen - 1);
    std::memcpy(info->ret, tag->second.data(), n);
    info->ret[n] = '\0';
    return 1;
  }

  LRESULT Length(basicFileInfoStruct* info) {
    if (info == nullptr || info->filename == nullptr) {
      Violation("length request record", 0);
      return 0;
    }
    calls.push_back({IPC_GET_BASIC_FILE_INFO, 0, info->filename});
    if (info->title != nullptr && info->titlelen <= 0) {
      Violation("title buffer length", info->titlelen);
    }
    const Song* song = Find(info->filename);
    if (song != nullptr && song->has_length) info->length = song->length_seconds;
    return 1;
  }

  LRESULT EntryFields(entryFieldsBlock* block) {
    if (block == nullptr || block->records == nullptr) {
      Violation("entry fields block incomplete", 0);
      return 0;
    }
    static constexpr const char* kNames[ENTRY_TEXT_COUNT] = {"artist", "title",   "album", "track",
                                                             "year",   "comment", "genre"};
    block->filled = 0;
    for (int i = 0; i < block->count && InPlaylist(block->first + i); ++i) {
      const Song& song = playlist[static_cast<std::size_t>(block->first + i)];
      entryFieldsRecord& record = block->records[i];
      record.filename = song.file.c_str();
      for (unsigned text = 0; text < ENTRY_TEXT_COUNT; ++text) {
        if ((block->fields & (1u << text)) == 0) continue;
        auto tag = song.tags.find(kNames[text]);
        const std::string_view value = tag == song.tags.end() ? std::string_view() : tag->second;
        const std::size_t n = std::min(value.size(), kEntryTextCapacity - 1);
        // An empty view may have no storage to copy from.
        if (n > 0) std::memcpy(record.text[text], value.data(), n);
        record.text[text][n] = '\0';
      }
      if ((block->fields & ENTRY_FIELD_LENGTH) != 0)
        record.length = song.has_length ? song.length_seconds : -1;
      block->filled = i + 1;
    }
    return 1;
  }

  LRESULT Operation(WPARAM arg, LPARAM op) {
    if (op == IPC_GET_EXTENDED_FILE_INFO) {
      return Tag(reinterpret_cast<extendedFileInfoStruct*>(arg));
    }
    if (op == IPC_GET_BASIC_FILE_INFO) return Length(reinterpret_cast<basicFileInfoStruct*>(arg));
    if (op == IPC_GET_ART) return Art(reinterpret_cast<artInfoStruct*>(arg));
    calls.push_back({op, arg, ""});
    switch (op) {
      case IPC_DELETE:
        playlist.clear();
        position = 0;
        ++generation;
        actions.push_back("clear");
        return 0;
      case IPC_ISPLAYING: return status;
      case IPC_GETOUTPUTTIME: {
        // 0: the elapsed time; 1 and 2: the current song's length in s and ms.
        if (arg == 0) return elapsed_ms;
        if (!InPlaylist(position) || !playlist[static_cast<std::size_t>(position)].has_length) {
          return -1;
        }
        const LRESULT seconds = playlist[static_cast<std::size_t>(position)].length_seconds;
        return arg == 1 ? seconds : seconds * 1000;
      }
      case IPC_SETPLAYLISTPOS:
        if (!InPlaylist(static_cast<std::intptr_t>(arg))) {
          Violation("position selected outside the playlist", static_cast<std::intptr_t>(arg));
        }
        position = static_cast<int>(arg);
        actions.push_back("pos " + std::to_string(position));
        return 0;
      case IPC_SETVOLUME: {
        const auto v = static_cast<int>(static_cast<LPARAM>(arg));
        if (v == IPC_SETVOLUME_QUERY) return volume;
        if (v < 0 || v > 255) Violation("volume outside 0..255", v);
        volume = v < 0 ? 0 : (v > 255 ? 255 : v);
        actions.push_back("volume " + std::to_string(v));
        return 0;
      }
      case IPC_GETLISTLENGTH: return static_cast<LRESULT>(playlist.size());
      case IPC_GETLISTPOS: return position;
      case IPC_GETPLAYLISTFILE: {
        const auto i = static_cast<std::intptr_t>(arg);
        if (!InPlaylist(i)) return 0;
        return reinterpret_cast<LRESULT>(playlist[static_cast<std::size_t>(i)].file.c_str());
      }
      case IPC_GET_SHUFFLE: return shuffle;
      case IPC_GET_REPEAT: return repeat;
      case IPC_SEEKWITHINTRACK: return SeekWithin(static_cast<LPARAM>(arg));
      case IPC_GETPLAYLISTGENERATION: return static_cast<LRESULT>(generation);
      case IPC_MOVEPLAYLISTENTRY: return Move(reinterpret_cast<const playlistMoveStruct*>(arg));
      case IPC_GET_NEXT_ENTRY: return EntryAfter(static_cast<std::size_t>(arg));
      case IPC_GETWND: return arg == IPC_GETWND_PE ? reinterpret_cast<LRESULT>(editor_) : 0;
      case IPC_GET_ENTRY_FIELDS:
        return answers_entry_fields ? EntryFields(reinterpret_cast<entryFieldsBlock*>(arg)) : 0;
      default: return 0;
    }
  }

  // Refuses as the player does, from the current song's length.
  LRESULT SeekWithin(LPARAM ms) {
    if (status != 1 && status != 3) return IPC_SEEK_STOPPED;
    if (!seekable) return IPC_SEEK_NOT_SEEKABLE;
    const Song* song = InPlaylist(position) ? &playlist[static_cast<std::size_t>(position)]
                                            : nullptr;
    const bool known = song != nullptr && song->has_length;
    if (ms < 0 || (known && ms >= static_cast<LPARAM>(song->length_seconds) * 1000)) {
      return IPC_SEEK_OUTSIDE_TRACK;
    }
    elapsed_ms = ms;
    actions.push_back("seek " + std::to_string(ms));
    return IPC_SEEK_DONE;
  }

  // The entry at from put at to; the current position follows its song.
  LRESULT Move(const playlistMoveStruct* move) {
    if (move == nullptr) {
      Violation("move record missing", 0);
      return 0;
    }
    if (!InPlaylist(move->from) || !InPlaylist(move->to)) {
      Violation("moved index outside the playlist", InPlaylist(move->from) ? move->to : move->from);
      return 0;
    }
    const auto from = static_cast<std::size_t>(move->from);
    const auto to = static_cast<std::size_t>(move->to);
    Song song = std::move(playlist[from]);
    playlist.erase(playlist.begin() + move->from);
    playlist.insert(playlist.begin() + move->to, std::move(song));
    const auto current = static_cast<std::size_t>(position);
    if (current == from) {
      position = move->to;
    } else if (from < to && current > from && current <= to) {
      --position;
    } else if (to < from && current >= to && current < from) {
      ++position;
    }
    if (from != to) ++generation;
    actions.push_back("move " + std::to_string(from) + " " + std::to_string(to));
    return 1;
  }

  // IPC_GET_ART from art (by file name) and art_pending; counts the copies.
  LRESULT Art(artInfoStruct* info) {
    if (info == nullptr || !InPlaylist(info->index)) return kArtBadIndex;
    const std::string& file = playlist[static_cast<std::size_t>(info->index)].file;
    if (art_pending.count(file) != 0) return kArtPending;
    const auto found = art.find(file);
    if (found == art.end()) return kArtNone;
    const Picture& picture = found->second;
    info->size = picture.bytes.size();
    info->stamp = picture.stamp;
    std::snprintf(info->mimeType, sizeof info->mimeType, "%s", picture.mime_type.c_str());
    if (info->data != nullptr && info->capacity >= picture.bytes.size()) {
      std::memcpy(info->data, picture.bytes.data(), picture.bytes.size());
      ++art_copies;
    }
    return kArtReady;
  }

  LRESULT Button(unsigned command) {
    switch (command) {
      case WINAMP_BUTTON1:
        if (position > 0) --position;
        actions.push_back("prev");
        break;
      case WINAMP_BUTTON2:
        status = 1;
        actions.push_back("play");
        break;
      case WINAMP_BUTTON3:
        status = status == 1 ? 3 : 1;
        actions.push_back("pause");
        break;
      case WINAMP_BUTTON4:
        status = 0;
        actions.push_back("stop");
        break;
      case WINAMP_BUTTON5:
        Next();
        actions.push_back("next");
        break;
      case WINAMP_FILE_REPEAT:
        repeat = !repeat;
        actions.push_back("repeat");
        break;
      case WINAMP_FILE_SHUFFLE:
        shuffle = !shuffle;
        actions.push_back("shuffle");
        break;
      default: actions.push_back("command " + std::to_string(command)); break;
    }
    return 0;
  }

  LRESULT CopyData(const COPYDATASTRUCT* copy) {
    if (copy == nullptr || copy->dwData != IPC_PLAYFILE || copy->lpData == nullptr ||
        copy->cbData == 0) {
      Violation("copy-data record", 0);
      return 0;
    }
    const auto* name = static_cast<const char*>(copy->lpData);
    if (name[copy->cbData - 1] != '\0' || std::strlen(name) + 1 != copy->cbData) {
      Violation("copy-data length does not match its terminated text", copy->cbData);
      return 0;
    }
    actions.push_back("add " + std::string(name) + " (" + std::to_string(copy->cbData) + ")");
    if (playlist.size() < max_playlist) {
      playlist.push_back(Named(name));
      ++generation;
    }
    return 1;
  }

  static LRESULT MainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    FakePlayer& p = Of(hwnd);
    ++p.messages;
    switch (msg) {
      case WM_USER: return p.Operation(w, l);
      case WM_COMMAND: return p.Button(LowWord(w));
      case WM_WA_MPEG_EOF:
        // The player's own advance at the end of a track.
        p.actions.push_back("eof");
        p.Next();
        p.status = 1;
        return 0;
      case WM_COPYDATA: return p.CopyData(reinterpret_cast<const COPYDATASTRUCT*>(l));
      default: return 0;
    }
  }

  static LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    FakePlayer& p = Of(hwnd);
    if (msg != WM_USER || w != IPC_PE_DELETEINDEX) return 0;
    if (!p.InPlaylist(l)) {
      p.Violation("deleted index outside the playlist", l);
      return 0;
    }
    p.playlist.erase(p.playlist.begin() + l);
    ++p.generation;
    if (p.position >= static_cast<int>(p.playlist.size()) && p.position > 0) --p.position;
    p.actions.push_back("delete " + std::to_string(l));
    return 1;
  }

  HWND main_;
  HWND editor_;
};

}  // namespace testing_support
