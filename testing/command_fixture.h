// Test support for the command handlers and the track advance: the fake
// player, a sink that captures the answer, and a fixture that runs one
// request through one handler the way the dispatcher does. Header only: it
// is included by *_test.cc files alone.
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
#include "platform/window.h"
#include "plugin/commands/command_handlers.h"
#include "plugin/commands/playback_commands.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/content_negotiation.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_params.h"
#include "plugin/server/server_state.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/track_advance.h"
#include "sdk/player_operations.h"
#include "testing/fake_player.h"
#include "testing/temp_folder.h"

namespace command_test {

// The one fake player of the tests (testing/fake_player.h): it records
// every change it is asked for as a short word in actions().
using testing_support::FakePlayer;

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
  if (bytes.substr(0, 9) == "HTTP/1.1 ")
    page.status = std::atoi(std::string(bytes.substr(9, 3)).c_str());
  std::string title = Between(bytes, "<title>", "</title>");
  static const std::map<std::string, std::string> kinds = {
      {"Quelvar: Message", "message"},
      {"Quelvar: Authentication", "auth"},
      {"Quelvar: Current Song in Winamp", "current"},
      {"Quelvar: Indexed Song", "indexed"},
      {"Quelvar: Playlist", "playlist"},
      {"Quelvar: Special Response", "special"},
      {"Quelvar: Settings", "settings"},
      {"Quelvar: Status", "status"}};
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
  ~CommandTest() override {
    EXPECT_TRUE(player.violations.empty()) << "the player was handed " << player.violations.front();
  }

  void SetPlaylist(int count) {
    player.playlist.clear();
    for (int i = 0; i < count; ++i) {
      player.playlist.push_back(FakePlayer::Named("/music/song" + std::to_string(i) + ".mp3"));
    }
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
    request.acceptsGzip = AcceptsGzip(request.szRaw);
    request.ifNoneMatch = IfNoneMatchValue(request.szRaw);
    request.heldForMs = held_for_ms;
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
    last_hold_ms = request.holdMs;
    last_streams = request.streams;
    // A request held for later answers nothing now.
    EXPECT_EQ(sink.answers.size(), request.holdMs > 0 ? 0u : 1u)
        << query << " must answer exactly once";
    return sink.answers.empty() ? "" : sink.answers.back();
  }

  platform::MessageLoop loop;
  testing_support::TempFolder folder{"quelvar-cmd"};
  PluginState state;
  ServerState server_state;  // what a server would keep between requests
  FakePlayer player;
  std::string last_answer;
  // How long the next request has been held already, and what the last one
  // asked of its connection.
  std::int64_t held_for_ms = 0;
  std::int64_t last_hold_ms = 0;
  bool last_streams = false;
};

// The hook that the server puts over the player's main window, reduced to
// the track advance: advance messages go to RunTrackAdvance, the question of
// what comes next to its answer, the rest to the player.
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
  LRESULT answer = 0;
  if (msg == WM_USER && AnswerWhatComesNext(state, HookedPlayerProc(), wparam, lparam, &answer)) {
    return answer;
  }
  return platform::CallWindowProc(HookedPlayerProc(), hwnd, msg, wparam, lparam);
}

inline void InstallAdvanceHook(PluginState& state) {
  HookedState() = &state;
  HookedPlayerProc() = platform::SetWindowProc(state.hwndWinamp, &AdvanceHook);
}

}  // namespace command_test
