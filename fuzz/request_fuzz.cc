// Received requests, end to end: the plug-in's state loaded from a settings
// file in a scratch folder, the hook on a stand-in player's main window, and
// each request served by the real dispatcher, command handlers and pages.
//
// Input: one byte of settings, then up to kMaxSteps steps separated by NUL
// bytes (a request's text ends at its first NUL anyway). A step is a request,
// cut to the receive limit, or the single byte 0x01, which ends the playing
// track so the queue and the block list get their turn.
//
// Settings byte: bit 0 login required, bit 1 the client is logged in, bit 2
// request log on, bit 3 XML pages by default, bit 4 time in seconds, bit 5
// permanent block list, bits 6-7 the playlist length (0, 1, 4 or 8 songs).
//
// Every request must get exactly one answer, a whole HTTP response, which is
// also what the response file holds; in an XML answer every '&' starts an
// entity and every character is one XML allows, and no HTML answer carries
// markup from a tag or the request.
//
// QUELVAR_FUZZ_SHOW=1 in the environment prints every request and its
// answer, to see what an input (a crash, say) does.

#include <arpa/inet.h>
#include <sodium.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_report.h"
#include "fuzz/xml_text.h"
#include "platform/file.h"
#include "platform/message_loop.h"
#include "platform/window.h"
#include "plugin/commands/command_handlers.h"
#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/server/request_dispatcher.h"
#include "plugin/server/server_control.h"
#include "plugin/settings/plugin_state.h"
#include "plugin/shell/track_advance.h"
#include "sdk/player_operations.h"
#include "testing/fake_player.h"
#include "testing/gunzip.h"

namespace {

constexpr int kMaxSteps = 8;
constexpr char kEndOfTrackStep = '\x01';
constexpr const char* kUserName = "admin";
constexpr const char* kPassword = "fuzz";
constexpr std::uint32_t kPeerAddress = 0x0500A8C0;  // 192.168.0.5 in network order
constexpr std::size_t kPlaylistLengths[] = {0, 1, 4, 8};
constexpr std::size_t kMaxPlaylist = 64;  // songs added by "load" stop here
constexpr LRESULT kElapsedMs = 61234;

// The songs a playlist is filled from, in this order, chosen to be awkward:
// markup characters in names and tags, a name longer than the plug-in's value
// buffer, a tag longer than any buffer, a song of unknown length.
std::vector<testing_support::FakePlayer::Song> AwkwardSongs() {
  const std::string long_tag(400, 'T');
  const std::string long_name = "/music/" + std::string(300, 'n') + ".ogg";
  return {
      {"/music/Rock & Roll <Live>.mp3",
       {{"artist", "Rock & Roll <Live>"}, {"title", "\"Quoted\" 'title'"}, {"album", "A&B"}},
       true,
       185},
      {"/music/plain.flac", {{"artist", "Plain"}, {"title", "Plain"}, {"year", "1999"}}, true, 0},
      {long_name, {{"comment", long_tag}, {"genre", "<genre>"}}, true, -1},
      {"/music/\xC3\xA9t\xC3\xA9 \"quote\".ogg", {}, true, 600},
      {"/music/a%20b+c.mp3", {{"track", "7"}, {"album", ""}}, true, 2147483647},
      {"relative name", {{"title", "</p><script>x</script>"}}, true, 59},
      {"/music/plain.flac", {{"artist", "Same file again"}}, true, 1},
      {"/music/last.ogg", {{"artist", "]]>&amp;"}}, true, 3600},
  };
}

// A record or argument that breaks the player's interface stops the run, so
// the fuzzer reports it as a finding.
[[noreturn]] void Violation(const char* what, long long value) {
  std::fprintf(stderr, "player interface violated: %s (%lld)\n", what, value);
  std::abort();
}

struct Globals {
  platform::MessageLoop* loop = nullptr;  // windows and the connection table want one
  std::string folder;                     // ends with '/'
  std::string settings;                   // the settings file every input starts from
  std::string stylesheet;
  bool show = false;  // QUELVAR_FUZZ_SHOW
};
Globals g;

void RemoveFolder() {
  std::error_code ignored;
  if (!g.folder.empty()) std::filesystem::remove_all(g.folder, ignored);
}

// The web app, the answer to the bare root: a page of its own with its own
// script, which no request text gets into (its tests check it). Known by
// its title, which no other page has.
bool IsWebAppPage(const std::string& answer) {
  return answer.find("\n<title>Quelvar</title>\n") != std::string::npos;
}

[[noreturn]] void Fail(const char* what, std::string_view request, const std::string& answer) {
  constexpr std::size_t kShown = 4000;  // of the answer, which can be long
  std::fprintf(stderr,
               "request fuzz: %s\n  request (%zu bytes): \"%s\"\n--- answer (%zu bytes) ---\n",
               what, request.size(), fuzz::Printable(request).c_str(), answer.size());
  std::fwrite(answer.data(), 1, answer.size() < kShown ? answer.size() : kShown, stderr);
  std::fprintf(stderr, "\n");
  std::abort();
}

// A scratch folder in memory when the machine has one: every request writes
// the response file there.
std::string MakeFolder() {
  std::string base = "/dev/shm";
  if (!std::filesystem::is_directory(base)) base = std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/quelvar-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern + "/";
}

// The password stored as the plug-in stores it, but hashed at libsodium's
// lowest cost, so that a login check does not dominate the run. The plug-in
// reads any valid hash string and verifies with the limits it names.
std::string CheapPasswordHash() {
  char out[crypto_pwhash_STRBYTES];
  if (sodium_init() < 0 ||
      crypto_pwhash_str_alg(out, kPassword, std::strlen(kPassword), crypto_pwhash_OPSLIMIT_MIN,
                            crypto_pwhash_MEMLIMIT_MIN, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    std::fprintf(stderr, "request fuzz: cannot hash the password\n");
    std::exit(1);
  }
  return out;
}

// Back to the state every input starts from: the settings file and the
// stylesheet, nothing else.
void ResetFolder() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(g.folder, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  std::filesystem::create_directories(g.folder + "Quelvar_HTML", ignored);
  platform::WriteWholeFile((g.folder + PluginState::kSettingsFileName).c_str(), g.settings);
  platform::WriteWholeFile((g.folder + "Quelvar_HTML/stylesheet.css").c_str(), g.stylesheet);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void CheckXmlEntities(std::string_view request, const std::string& answer) {
  static constexpr std::string_view kEntities[] = {"&amp;",  "&lt;",   "&gt;",
                                                   "&quot;", "&apos;", "&#"};
  for (std::size_t at = answer.find('&'); at != std::string::npos; at = answer.find('&', at + 1)) {
    bool entity = false;
    for (std::string_view e : kEntities) entity = entity || answer.compare(at, e.size(), e) == 0;
    if (!entity) Fail("an XML answer holds a bare '&'", request, answer);
  }
  if (!IsXmlCharacterText(answer))
    Fail("an XML answer holds what XML does not allow", request, answer);
}

// True while the page's stylesheet is the file the input started with. A
// request may point the stylesheet at any file of the folder (the request
// log, say), and that is copied into pages as it is.
bool StylesheetIsOurs(const PluginState& state) {
  const std::string path = g.folder + "Quelvar_HTML/stylesheet.css";
  std::string contents;
  return state.response.szStylesheet == path && platform::ReadWholeFile(path.c_str(), &contents) &&
         contents == g.stylesheet;
}

class CaptureSink : public ResponseSink {
 public:
  void Deliver(std::string bytes) override {
    answer = std::move(bytes);
    ++deliveries;
  }
  std::string answer;
  int deliveries = 0;
};

void Serve(PluginState& state, ServerControl& control, std::string_view raw) {
  HttpRequest request;
  request.szRaw.assign(raw.substr(0, HttpRequest::kMaxRequestBytes));
  request.nPeerAddr = kPeerAddress;
  CaptureSink sink;
  request.sink = &sink;
  ServeRequest(state, control.server(), request, &MakeCommandHandler);

  if (g.show) {
    std::fprintf(stderr, "=== request (%zu bytes)\n%s\n=== answer (%zu bytes)\n%s\n",
                 request.szRaw.size(), request.szRaw.c_str(), sink.answer.size(),
                 sink.answer.c_str());
  }
  // A login attempt that must wait (a guesser's) is held, to be answered by
  // the connection table once its wait is over; here nothing answers it.
  if (request.holdMs > 0) {
    if (sink.deliveries != 0) Fail("a held request was answered", raw, sink.answer);
    return;
  }
  if (sink.deliveries != 1) Fail("a request did not get exactly one answer", raw, sink.answer);
  const std::string& answer = sink.answer;
  if (!StartsWith(answer, "HTTP/1.1 "))
    Fail("the answer does not start with a status line", raw, answer);
  const std::size_t body = answer.find("\n\n");
  if (body == std::string::npos) Fail("the answer has no end of headers", raw, answer);
  std::string file;
  platform::ReadWholeFile((state.file.Directory() + ResponseWriter::kResponseFileName).c_str(),
                          &file);
  const std::string headers = answer.substr(0, body + 1);
  if (headers.find("\nContent-Encoding: gzip\n") != std::string::npos) {
    // The file keeps the answer as a client that takes no gzip gets it.
    const std::size_t file_body = file.find("\n\n");
    if (file_body == std::string::npos || testing_support::Gunzip(std::string_view(answer).substr(
                                              body + 2)) != file.substr(file_body + 2)) {
      Fail("the response file is not the compressed answer's plain form", raw, answer);
    }
  } else if (file != answer) {
    Fail("the response file differs from the answer sent", raw, answer);
  }
  if (headers.find("\nContent-Type: text/xml\n") != std::string::npos) {
    CheckXmlEntities(raw, answer);
  } else if (StylesheetIsOurs(state) && !IsWebAppPage(answer)) {
    // Song tags, names and texts from the request are escaped in a page, so
    // no markup of theirs gets through (the page itself has no script).
    std::string lower = answer;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.find("<script") != std::string::npos)
      Fail("markup got into an HTML page", raw, answer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g.loop = new platform::MessageLoop();
  const char* show = std::getenv("QUELVAR_FUZZ_SHOW");
  g.show = show != nullptr && *show != '\0' && std::strcmp(show, "0") != 0;
  g.folder = MakeFolder();
  std::atexit(RemoveFolder);
  g.settings = std::string("[Winamp Quelvar]\nENABLED=1\nUSERNAME=") + kUserName +
               "\nPASSWORD=" + CheapPasswordHash() + "\nQUEUE_LEN=0\n";
  g.stylesheet = "body { font-family: sans-serif; }\np#messageBody { color: red; }\n";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  ResetFolder();
  std::vector<testing_support::FakePlayer::Song> songs = AwkwardSongs();
  songs.resize(kPlaylistLengths[flags >> 6]);
  testing_support::FakePlayer player(std::move(songs));
  player.max_playlist = kMaxPlaylist;
  player.elapsed_ms = kElapsedMs;
  player.volume = 200;
  player.on_violation = &Violation;
  PluginState state;
  state.hwndWinamp = player.main();
  state.file.SetDirectory(g.folder);
  state.LoadAll();
  state.access.bRequireLogin = (flags & 0x01) != 0;
  if (flags & 0x02) state.lists.loginList.Add(kPeerAddress);
  state.response.bLogEnabled = (flags & 0x04) != 0;
  state.response.nResponseFormat = (flags & 0x08) ? FORMAT_XML : FORMAT_HTML;
  state.response.nTimeFormat = (flags & 0x10) ? 1 : 0;
  state.lists.bPermBlock = (flags & 0x20) != 0;

  // Started the way init starts it, but with the plug-in switched off for
  // the start, so no listener is opened: only the hook is installed.
  state.access.bIsPluginEnabled = false;
  ServerControl control(state,
                        {.commands = &MakeCommandHandler, .track_advance = &TakeTrackAdvance});
  ServerControl::SetGlobal(&control);
  if (!control.Start()) std::abort();
  state.access.bIsPluginEnabled = true;

  for (int step = 0; step < kMaxSteps && !rest.empty(); ++step) {
    const std::size_t end = rest.find('\0');
    std::string_view piece = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (piece.size() == 1 && piece[0] == kEndOfTrackStep) {
      if (g.show) std::fprintf(stderr, "=== end of track\n");
      platform::SendMessage(state.hwndWinamp, WM_WA_MPEG_EOF, 0, 0);
    } else {
      Serve(state, control, piece);
    }
  }

  control.RestoreWindowProc();
  return 0;
}
