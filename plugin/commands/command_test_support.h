// Test support for the command handlers and the track advance: a small fake
// player behind a real window of the platform layer, a sink that captures the
// answer, and a fixture that runs one request through one handler the way the
// dispatcher does. Header only: it is included by *_test.cc files alone.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_loop.h"
#include "sdk/player_operations.h"
#include "platform/window.h"
#include "plugin/commands/command_handlers.h"
#include "plugin/commands/playback_commands.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/server/server_state.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/track_advance.h"
#include "testing/temp_folder.h"

namespace command_test {

// A player with a playlist of file names, answering the operations the
// plug-in sends. Every operation that changes something is written to
// actions() as a short word ("play", "next", "pos 3", "volume 250", ...), in
// the order the player received it; questions are not recorded.
class FakePlayer {
 public:
  explicit FakePlayer(std::vector<std::string> files = {}) : files(std::move(files)) {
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

  std::vector<std::string> files;
  int position = 0;
  int volume = 0;
  int status = 0;  // 0 stopped, 1 playing, 3 paused
  bool shuffle = false;
  bool repeat = false;
  std::vector<std::string> actions;

  int Count(std::string_view action) const {
    int n = 0;
    for (const std::string& a : actions) n += (a == action);
    return n;
  }

 private:
  static FakePlayer& Of(HWND hwnd) {
    return *static_cast<FakePlayer*>(platform::GetWindowUserData(hwnd));
  }

  // As the player does: at the end without repeat, playback stops and the
  // position stays.
  void Next() {
    if (position + 1 < static_cast<int>(files.size())) {
      ++position;
    } else if (repeat) {
      position = 0;
    } else {
      status = 0;
    }
  }

  LRESULT Operation(WPARAM arg, LPARAM op) {
    switch (op) {
      case IPC_DELETE: files.clear(); position = 0; actions.push_back("clear"); return 0;
      case IPC_ISPLAYING: return status;
      case IPC_GETOUTPUTTIME: return 0;
      case IPC_SETPLAYLISTPOS:
        position = static_cast<int>(arg);
        actions.push_back("pos " + std::to_string(position));
        return 0;
      case IPC_SETVOLUME: {
        int v = static_cast<int>(static_cast<LPARAM>(arg));
        if (v == IPC_SETVOLUME_QUERY) return volume;
        volume = v < 0 ? 0 : (v > 255 ? 255 : v);
        actions.push_back("volume " + std::to_string(v));
        return 0;
      }
      case IPC_GETLISTLENGTH: return static_cast<LRESULT>(files.size());
      case IPC_GETLISTPOS: return position;
      case IPC_GETPLAYLISTFILE: {
        auto i = static_cast<std::size_t>(arg);
        return i < files.size() ? reinterpret_cast<LRESULT>(files[i].c_str()) : 0;
      }
      case IPC_GET_SHUFFLE: return shuffle;
      case IPC_GET_REPEAT: return repeat;
      case IPC_GETWND: return arg == IPC_GETWND_PE ? reinterpret_cast<LRESULT>(editor_) : 0;
      case IPC_GET_EXTENDED_FILE_INFO: {
        // Songs without tags: every field is empty.
        auto* info = reinterpret_cast<extendedFileInfoStruct*>(arg);
        if (info->retlen > 0) info->ret[0] = '\0';
        return 1;
      }
      case IPC_GET_BASIC_FILE_INFO:
        reinterpret_cast<basicFileInfoStruct*>(arg)->length = 185;
        return 1;
      default: return 0;
    }
  }

  LRESULT Button(WPARAM command) {
    switch (command) {
      case WINAMP_BUTTON1: if (position > 0) --position; actions.push_back("prev"); break;
      case WINAMP_BUTTON2: status = 1; actions.push_back("play"); break;
      case WINAMP_BUTTON3: status = status == 1 ? 3 : 1; actions.push_back("pause"); break;
      case WINAMP_BUTTON4: status = 0; actions.push_back("stop"); break;
      case WINAMP_BUTTON5: Next(); actions.push_back("next"); break;
      case WINAMP_FILE_REPEAT: repeat = !repeat; actions.push_back("repeat"); break;
      case WINAMP_FILE_SHUFFLE: shuffle = !shuffle; actions.push_back("shuffle"); break;
      default: actions.push_back("command " + std::to_string(command)); break;
    }
    return 0;
  }

  static LRESULT MainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    FakePlayer& p = Of(hwnd);
    switch (msg) {
      case WM_USER: return p.Operation(w, l);
      case WM_COMMAND: return p.Button(LowWord(w));
      case WM_WA_MPEG_EOF:
        // The player's own advance at the end of a track.
        p.actions.push_back("eof");
        p.Next();
        p.status = 1;
        return 0;
      case WM_COPYDATA: {
        auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(l);
        if (copy->dwData == IPC_PLAYFILE) {
          std::string name(static_cast<const char*>(copy->lpData));
          p.actions.push_back("add " + name + " (" + std::to_string(copy->cbData) + ")");
          p.files.push_back(name);
        }
        return 1;
      }
      default: return 0;
    }
  }

  static LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    FakePlayer& p = Of(hwnd);
    if (msg == WM_USER && w == IPC_PE_DELETEINDEX && l >= 0 &&
        static_cast<std::size_t>(l) < p.files.size()) {
      p.files.erase(p.files.begin() + l);
      p.actions.push_back("delete " + std::to_string(l));
    }
    return 0;
  }

  HWND main_;
  HWND editor_;
};

// Keeps every answer delivered to it.
class CaptureSink : public ResponseSink {
 public:
  void Deliver(std::string bytes) override { answers.push_back(std::move(bytes)); }
  std::vector<std::string> answers;
};

// What a test needs to know of an answer.
struct Page {
  int status = 0;
  std::string kind;     // message, auth, current, indexed, playlist, special, settings, xml
  std::string message;  // the message text of message and 401 pages
  std::vector<std::string> ids;  // playlist_id of every song row, in order
};

inline std::string Between(std::string_view text, std::string_view start, std::string_view end,
                           std::size_t from = 0) {
  std::size_t s = text.find(start, from);
  if (s == std::string_view::npos) return "";
  s += start.size();
  std::size_t e = text.find(end, s);
  return std::string(text.substr(s, e == std::string_view::npos ? text.npos : e - s));
}

inline Page ParsePage(std::string_view bytes) {
  Page page;
  if (bytes.substr(0, 9) == "HTTP/1.1 ") page.status = std::atoi(std::string(bytes.substr(9, 3)).c_str());
  std::string title = Between(bytes, "<title>", "</title>");
  static const std::map<std::string, std::string> kinds = {
      {"Quelvar: Message", "message"},
      {"Quelvar: Authentication", "auth"},
      {"Quelvar: Current Song in Winamp", "current"},
      {"Quelvar: Indexed Song", "indexed"},
      {"Quelvar: Playlist", "playlist"},
      {"Quelvar: Special Response", "special"},
      {"Quelvar: Settings", "settings"}};
  auto kind = kinds.find(title);
  if (kind != kinds.end()) {
    page.kind = kind->second;
  } else if (bytes.find("<?xml") != std::string_view::npos) {
    page.kind = "xml";
  }
  if (page.kind == "xml") {
    page.message = Between(bytes, "<info>", "</info>");
    const std::string_view open = "<playlist_id>";
    for (std::size_t at = bytes.find(open); at != std::string_view::npos;
         at = bytes.find(open, at + 1)) {
      page.ids.push_back(Between(bytes, open, "</playlist_id>", at));
    }
  } else {
    page.message = Between(bytes, "<p id=\"messageBody\">", "</p>");
    const std::string_view open = "<p id=\"playlist_id\">";
    for (std::size_t at = bytes.find(open); at != std::string_view::npos;
         at = bytes.find(open, at + 1)) {
      std::string id = Between(bytes, open, "</p>", at);
      if (id != "playlist_id") page.ids.push_back(id);  // skip the header row
    }
  }
  return page;
}

constexpr std::uint32_t kPeer = 0x0100007F;  // 127.0.0.1 in network order

// Runs one request through one handler, as the dispatcher would after its
// access decision: a fresh plug-in state (defaults loaded from a missing
// settings file in a temporary folder, plug-in enabled) over a fake player.
class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    EXPECT_TRUE(folder.ok()) << "no temporary folder for the settings";
    state.file.SetDirectory(folder.path());
    state.LoadAll();
    state.access.bIsPluginEnabled = true;
    state.hwndWinamp = player.main();
    RememberedVolume() = VolumeCommand::kNoRememberedVolume;  // no mute of an earlier test
  }

  void SetPlaylist(int count) {
    player.files.clear();
    for (int i = 0; i < count; ++i) player.files.push_back("/music/song" + std::to_string(i) + ".mp3");
  }

  // query: what follows "?action=" in the request line; headers: extra header
  // lines, each ending in "\r\n". Returns the one answer, parsed.
  Page Run(std::string_view query, std::string_view headers = "") {
    last_answer = Send(query, headers);
    return ParsePage(last_answer);
  }

  std::string Send(std::string_view query, std::string_view headers = "") {
    HttpRequest request;
    request.szRaw = "GET /?action=" + std::string(query) + " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n" +
                    std::string(headers) + "\r\n";
    request.nPeerAddr = kPeer;
    request.server = &server_state;
    request.szAction = ExtractBetween(request.szRaw, "?action=", " HTTP");
    request.szOutput = ExtractBetween(request.szAction, "&output=", "&");
    request.szInfo = ExtractBetween(request.szAction, "&info=", "&");
    CaptureSink sink;
    request.sink = &sink;
    ResponseWriter writer(state, server_state.renderCache, request);
    int id = state.commands.FindCommand(ExtractBetween(request.szAction, "", "&"));
    std::unique_ptr<CommandHandler> handler = MakeCommandHandler(id, request, writer);
    if (handler == nullptr) {
      ADD_FAILURE() << "no handler for " << query;
      return "";
    }
    handler->Execute(state);
    EXPECT_EQ(sink.answers.size(), 1u) << query << " must answer exactly once";
    return sink.answers.empty() ? "" : sink.answers.back();
  }

  platform::MessageLoop loop;
  testing_support::TempFolder folder{"quelvar-cmd"};
  PluginState state;
  ServerState server_state;  // what a server would keep between requests
  FakePlayer player;
  std::string last_answer;
};

// The hook that the server puts over the player's main window, reduced to
// the track advance: advance messages go to RunTrackAdvance, the rest to the
// player.
inline PluginState*& HookedState() {
  static PluginState* state = nullptr;
  return state;
}
inline WNDPROC& HookedPlayerProc() {
  static WNDPROC proc = nullptr;
  return proc;
}

inline LRESULT AdvanceHook(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  PluginState& state = *HookedState();
  if (TakeTrackAdvance(state, HookedPlayerProc(), msg, wparam, lparam)) return 0;
  return platform::CallWindowProc(HookedPlayerProc(), hwnd, msg, wparam, lparam);
}

inline void InstallAdvanceHook(PluginState& state) {
  HookedState() = &state;
  HookedPlayerProc() = platform::SetWindowProc(state.hwndWinamp, &AdvanceHook);
}

}  // namespace command_test
