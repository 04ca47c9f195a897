// End-to-end rig for the web commands and the track advance: the real player
// (host::Player over a null output on a manual clock) with tagged audio files
// made by sox, the plug-in started the way the player starts it (PluginInit:
// settings file, listener on a free port, hook over the main window), and a
// client thread that speaks HTTP to it over 127.0.0.1 while the test thread
// runs the loop. Time moves only when a test moves the clock, so a track ends
// exactly when the test says.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/player/player.h"
#include "platform/clock.h"
#include "platform/message_loop.h"
#include "platform/profile.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/lifecycle.h"
#include "sdk/player_operations.h"
#include "testing/command_fixture.h"
#include "testing/logged_output.h"
#include "testing/loopback_server.h"
#include "testing/sound_check.h"

namespace e2e {

// The tags a test song carries (Vorbis comments of a FLAC file).
struct Song {
  std::string file;  // name inside the music folder
  std::string artist;
  std::string title;
  std::string album;
  std::string comment;
};

using testing_support::RunProgram;

// A FLAC file of the given length with the song's tags.
inline bool MakeSong(const std::string& path, int length_ms, const Song& song) {
  return RunProgram({"sox",
                     "-q",
                     "-n",
                     "-r",
                     "8000",
                     "-c",
                     "1",
                     "--comment",
                     "",
                     "--add-comment",
                     "ARTIST=" + song.artist,
                     "--add-comment",
                     "TITLE=" + song.title,
                     "--add-comment",
                     "ALBUM=" + song.album,
                     "--add-comment",
                     "COMMENT=" + song.comment,
                     path,
                     "synth",
                     std::to_string(length_ms / 1000.0),
                     "sine",
                     "440"});
}

// Ten ordinary songs "song00.flac" .. "song09.flac", tagged "Artist N" ...
inline std::vector<Song> TenSongs() {
  std::vector<Song> songs;
  for (int i = 0; i < 10; ++i) {
    std::string n = std::to_string(i);
    songs.push_back({"song0" + n + ".flac", "Artist " + n, "Title " + n, "Album " + n, ""});
  }
  return songs;
}

// What reaches the player's own procedure: a procedure installed over the
// player's main window before the plug-in, like another plug-in loaded
// first, so the plug-in's hook sits above it.
class PlayerTap {
 public:
  void Install(HWND main) {
    Current() = this;
    player_proc_ = platform::SetWindowProc(main, &PlayerTap::Proc);
  }
  void Clear() { seen.clear(); }
  int Count(std::string_view what) const {
    return static_cast<int>(std::count(seen.begin(), seen.end(), what));
  }

  std::vector<std::string> seen;  // "play", "next", "eof", "pos N"

 private:
  static PlayerTap*& Current() {
    static PlayerTap* tap = nullptr;
    return tap;
  }
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    PlayerTap& tap = *Current();
    if (msg == WM_COMMAND && LowWord(wparam) == WINAMP_BUTTON2) tap.seen.push_back("play");
    if (msg == WM_COMMAND && LowWord(wparam) == WINAMP_BUTTON5) tap.seen.push_back("next");
    if (msg == WM_WA_MPEG_EOF) tap.seen.push_back("eof");
    if (msg == WM_USER && lparam == IPC_SETPLAYLISTPOS) {
      tap.seen.push_back("pos " + std::to_string(wparam));
    }
    return platform::CallWindowProc(tap.player_proc_, hwnd, msg, wparam, lparam);
  }
  WNDPROC player_proc_ = nullptr;
};

class PlayerServer {
 public:
  static constexpr int kSongMs = 2000;
  static constexpr std::int64_t kExchangeLimitMs = 20000;

  // output_log: when given, the null output writes every call it gets there
  // (testing/logged_output.h).
  explicit PlayerServer(const std::vector<Song>& songs = TenSongs(),
                        std::vector<std::string>* output_log = nullptr) {
    music = folder.path() + "music/";
    std::filesystem::create_directory(music);
    for (const Song& song : songs) {
      if (!MakeSong(music + song.file, kSongMs, song)) {
        ADD_FAILURE() << "sox could not make " << song.file;
      }
    }
    host::PlayerOptions options;
    options.shuffle_seed = 1;
    if (output_log != nullptr) {
      options.output = std::make_unique<testing_support::LoggedOutput>(loop, output_log);
    }
    player = std::make_unique<host::Player>(loop, std::move(options));
    for (const Song& song : songs) player->AddPath(music + song.file);
    tap.Install(player->main_window());

    // Enabled, on a port the system picks.
    const std::string settings = folder.path() + PluginState::kSettingsFileName;
    platform::WritePrivateProfileString(IniStore::kSection, "ENABLED", "1", settings.c_str());
    platform::WritePrivateProfileString(IniStore::kSection, "PORT_NUMBER", "0", settings.c_str());
    started = PluginInit(state, player->main_window(), nullptr, folder.path()) == 0;
    EXPECT_TRUE(started) << "the plug-in did not start";
    port = platform::LocalPort(ServerControl::Global()->server().sockListen);
  }

  ~PlayerServer() {
    PluginQuit(state);
    player.reset();
  }
  PlayerServer(const PlayerServer&) = delete;
  PlayerServer& operator=(const PlayerServer&) = delete;

  HWND main() const { return player->main_window(); }
  std::string Entry(int index) const {
    const char* name = reinterpret_cast<const char*>(platform::SendMessage(
        player->main_window(), WM_USER, static_cast<WPARAM>(index), IPC_GETPLAYLISTFILE));
    return name ? name : "";
  }
  int Position() const {
    return static_cast<int>(platform::SendMessage(main(), WM_USER, 0, IPC_GETLISTPOS));
  }
  int Length() const {
    return static_cast<int>(platform::SendMessage(main(), WM_USER, 0, IPC_GETLISTLENGTH));
  }
  int Status() const {
    return static_cast<int>(platform::SendMessage(main(), WM_USER, 0, IPC_ISPLAYING));
  }
  int Volume() const {
    return static_cast<int>(platform::SendMessage(
        main(), WM_USER, static_cast<WPARAM>(static_cast<LPARAM>(IPC_SETVOLUME_QUERY)),
        IPC_SETVOLUME));
  }

  // One request on a new connection: "GET /?action=<query> HTTP/1.1", a Host
  // header and the extra header lines (each ending in "\r\n"). The loop
  // serves it on this thread while a client thread talks. The whole answer.
  std::string Get(std::string_view query, std::string_view headers = "") {
    std::string request = "GET /?action=" + std::string(query) +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
                          std::string(headers) + "\r\n";
    testing_support::Reply reply;
    std::atomic<bool> done{false};
    std::thread client([&] {
      reply = testing_support::Exchange(port, request);
      done = true;
      loop.Wake();
    });
    // The manual clock stands still, so bound the wait in real time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExchangeLimitMs);
    while (!done && std::chrono::steady_clock::now() < deadline) loop.RunOnce(50);
    client.join();
    EXPECT_TRUE(reply.closed) << query << ": the answer did not end cleanly";
    // Anything the answer left to do (closing the connection, posted notices).
    RunPending();
    return reply.bytes;
  }

  command_test::Page GetPage(std::string_view query, std::string_view headers = "") {
    last_answer = Get(query, headers);
    return command_test::ParsePage(last_answer);
  }

  // Moves the clock on and handles what falls due: track ends and the
  // notices the player posts for them.
  void AdvanceClock(std::int64_t ms) {
    clock.Advance(ms);
    RunPending();
  }

  void RunPending() {
    for (int i = 0; i < 1000 && loop.RunOnce(0) > 0; ++i) {
    }
  }

  platform::ManualClock clock{1000};
  platform::MessageLoop loop{&clock};                 // before every window and socket
  testing_support::TempFolder folder{"quelvar-e2e"};  // the plug-in's folder
  std::string music;                                  // the songs' folder, ending with '/'
  std::unique_ptr<host::Player> player;
  PlayerTap tap;
  PluginState state;
  bool started = false;
  int port = 0;
  std::string last_answer;
};

// A settings edit as the form sends it: the plug-in on or off, the port 0,
// HTML answers, every command enabled, and the extended format given
// form-encoded. Fields not named take their defaults.
inline std::string SettingsEdit(const std::string& extended_format, bool enabled = true) {
  std::string query = std::string("settings&bIsPluginEnabled=") + (enabled ? "yes" : "no") +
                      "&nPortNum=0&nResponseFormat=0";
  for (int id = 0; id < CommandTable::kCommandCount; ++id) {
    query += "&nCmd" + std::to_string(id) + "=enabled";
  }
  return query + "&szExtendedFormat=" + extended_format + "&nTimeFormat=0&edit=Edit";
}

}  // namespace e2e
