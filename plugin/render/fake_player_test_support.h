// Test-only: a stand-in player window that answers the operations the pages
// send (state, playlist, file names, tags, lengths) from plain tables, and
// records every operation it was asked, in order.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sdk/player_operations.h"
#include "platform/window.h"

class FakePlayer {
 public:
  struct Song {
    std::string file;
    std::map<std::string, std::string> tags;  // "artist" -> text; missing: untouched
    bool has_length = true;
    int length_seconds = 0;
  };

  // Player state, as the diagnostics block asks it.
  LRESULT playing = 0;  // 1 playing, 3 paused
  LRESULT elapsed_ms = 0;
  LRESULT shuffle = 0;
  LRESULT repeat = 0;
  int current = 0;
  std::vector<Song> playlist;
  // Songs that are not in the playlist but whose tags may be asked by name
  // (block-list entries).
  std::vector<Song> library;

  struct Call {
    LPARAM operation;
    WPARAM argument;  // for file operations: the index; else as sent
    std::string detail;  // file name and metadata of tag and length queries
  };
  std::vector<Call> calls;

  FakePlayer() : hwnd_(platform::CreateWindow(&FakePlayer::Proc, this)) {}
  ~FakePlayer() { platform::DestroyWindow(hwnd_); }
  FakePlayer(const FakePlayer&) = delete;
  FakePlayer& operator=(const FakePlayer&) = delete;

  HWND hwnd() const { return hwnd_; }

  // Calls of one operation, in order.
  std::vector<Call> CallsOf(LPARAM operation) const {
    std::vector<Call> found;
    for (const Call& call : calls) {
      if (call.operation == operation) found.push_back(call);
    }
    return found;
  }

 private:
  const Song* Find(const char* file) const {
    for (const std::vector<Song>* songs : {&playlist, &library}) {
      for (const Song& song : *songs) {
        if (song.file == file) return &song;
      }
    }
    return nullptr;
  }

  LRESULT Answer(WPARAM wparam, LPARAM operation) {
    switch (operation) {
      case IPC_ISPLAYING:
        calls.push_back({operation, wparam, ""});
        return playing;
      case IPC_GETOUTPUTTIME:
        calls.push_back({operation, wparam, ""});
        return elapsed_ms;
      case IPC_GET_SHUFFLE:
        calls.push_back({operation, wparam, ""});
        return shuffle;
      case IPC_GET_REPEAT:
        calls.push_back({operation, wparam, ""});
        return repeat;
      case IPC_GETLISTLENGTH:
        calls.push_back({operation, wparam, ""});
        return static_cast<LRESULT>(playlist.size());
      case IPC_GETLISTPOS:
        calls.push_back({operation, wparam, ""});
        return current;
      case IPC_GETPLAYLISTFILE: {
        calls.push_back({operation, wparam, ""});
        auto index = static_cast<std::intptr_t>(wparam);
        if (index < 0 || index >= static_cast<std::intptr_t>(playlist.size())) return 0;
        return reinterpret_cast<LRESULT>(playlist[static_cast<std::size_t>(index)].file.c_str());
      }
      case IPC_GET_EXTENDED_FILE_INFO: {
        auto* info = reinterpret_cast<extendedFileInfoStruct*>(wparam);
        calls.push_back({operation, 0, std::string(info->filename) + "|" + info->metadata});
        const Song* song = Find(info->filename);
        if (song == nullptr) return 0;
        auto tag = song->tags.find(info->metadata);
        if (tag == song->tags.end()) return 0;  // leaves the buffer untouched
        std::size_t n = std::min(tag->second.size(), info->retlen - 1);
        std::memcpy(info->ret, tag->second.data(), n);
        info->ret[n] = '\0';
        return 1;
      }
      case IPC_GET_BASIC_FILE_INFO: {
        auto* info = reinterpret_cast<basicFileInfoStruct*>(wparam);
        calls.push_back({operation, 0, info->filename});
        const Song* song = Find(info->filename);
        if (song != nullptr && song->has_length) info->length = song->length_seconds;
        return 0;
      }
      default:
        calls.push_back({operation, wparam, "unexpected"});
        return 0;
    }
  }

  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* self = static_cast<FakePlayer*>(platform::GetWindowUserData(hwnd));
    if (self == nullptr || msg != WM_USER) return 0;
    return self->Answer(wparam, lparam);
  }

  HWND hwnd_;
};
