#include "host/app/player_app.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "host/library/library_schema.h"
#include "host/plugins/plugin_links.h"
#include "platform/dialog.h"
#include "platform/file.h"

namespace host::app {
namespace {

bool IsUrl(const std::string& path) { return path.find("://") != std::string::npos; }

// path made absolute against the current folder and cleaned of "." and ".."
// parts, without resolving links, so the names stay the ones the user gave.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  std::string text = absolute.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string DescriptionOf(const PluginLoader::Plugin& plugin) {
  return plugin.record->description != nullptr ? plugin.record->description : "";
}

}  // namespace

PlayerApp::PlayerApp() : plugins_(&Note) {}

PlayerApp::~PlayerApp() = default;

bool PlayerApp::Start(const Arguments& args) {
  signals_ = std::make_unique<StopSignals>();
  if (!signals_->ok()) {
    Note(std::string("cannot watch the stop signals: ") + std::strerror(errno));
    return false;
  }
  // A client that goes away mid-answer must not end the player.
  signal(SIGPIPE, SIG_IGN);

  MadeOutput output;
  if (!MakeOutput(args.output, loop_, &Note, &output)) return false;
  std::printf("%s: output: %s\n", kProgram, output.description.c_str());

  PlayerOptions options;
  options.output = std::move(output.output);
  options.on_close = [this] { Stop(); };
  options.read_tags_ahead = true;
  options.add_in_background = true;
  player_ = std::make_unique<Player>(loop_, std::move(options));

  std::size_t entries = 0;
  for (const std::string& path : args.paths) {
    if (!IsUrl(path) && !platform::FileOrFolderExists(path.c_str())) {
      Note(path + ": no such file or folder, not added");
      continue;
    }
    // Entries are kept absolute, so they name the same files whatever a
    // plug-in or a web client does with them later.
    entries += player_->AddPath(IsUrl(path) ? path : AbsolutePath(path));
  }
  if (!args.paths.empty()) Note(std::to_string(entries) + " entries in the playlist");
  StartLibrary(args);

  if (!args.headless) {
    std::string why;
    desktop_ = desktop::FrontEnd::Open(loop_, player_->main_window(), &why);
    if (!why.empty()) Note(why + ": running headless");
  }

  StartPlugins(args.plugins);
  signals_->Watch(loop_, [this] { Stop(); });
  return true;
}

// The folders of the command line are library folders; songs and playlist
// files are not. Without a folder, a library file that exists already (or
// one --library names) is opened for the folders it remembers.
void PlayerApp::StartLibrary(const Arguments& args) {
  std::vector<std::string> folders;
  for (const std::string& path : args.paths) {
    if (!IsUrl(path) && platform::StatPath(path.c_str()) == platform::PathKind::kFolder) {
      folders.push_back(AbsolutePath(path));
    }
  }
  const std::string file = args.library_file.empty() ? DefaultLibraryPath()
                                                     : AbsolutePath(args.library_file);
  if (file.empty()) {
    if (!folders.empty()) Note("no library: neither XDG_DATA_HOME nor HOME is set");
    return;
  }
  if (folders.empty() && args.library_file.empty() && !platform::FileOrFolderExists(file.c_str())) {
    return;
  }
  library_ = std::make_unique<Library>(loop_, file, &Note);
  library_->Start(std::move(folders));
}

void PlayerApp::StartPlugins(const PluginPlaces& places) {
  if (places.user_folder.empty()) {
    plugins_.LoadFolder(places.system_folder);
    if (plugins_.plugins().empty()) Note("no plug-ins loaded from " + places.system_folder);
  } else {
    for (const std::string& path : PluginPathsToLoad(places, &Note)) plugins_.Load(path);
    if (plugins_.plugins().empty()) {
      Note("no plug-ins loaded from " + places.system_folder + " or " + places.user_folder);
    }
  }
  plugins_.InitAll(player_->main_window());
  for (const PluginLoader::Plugin& plugin : plugins_.plugins()) {
    if (plugin.init_result == 0) {
      std::printf("%s: started %s (%s)\n", kProgram, plugin.path.c_str(),
                  DescriptionOf(plugin).c_str());
    } else {
      Note("plug-in " + plugin.path + " (" + DescriptionOf(plugin) + ") did not start");
    }
  }
  if (desktop_) {
    std::vector<desktop::PluginMenuEntry> menu;
    for (const PluginLoader::Plugin& plugin : plugins_.plugins()) {
      const std::string description = DescriptionOf(plugin);
      menu.push_back({description.empty() ? plugin.path : description, plugin.record->config});
    }
    desktop_->Show(std::move(menu));
  }
}

// Whatever stops the player (a signal, the window's close, a plug-in's
// WM_CLOSE) ends the outermost run, also from inside a nested one: an open
// dialog is cancelled as by Escape, and the window's menus and boxes close.
void PlayerApp::Stop() {
  stopping_ = true;
  platform::CancelModalDialogs();
  loop_.Quit();
  if (desktop_) desktop_->Stop();
}

void PlayerApp::Run() {
  loop_.RunUntil([this] { return stopping_; });
}

bool PlayerApp::Finish() {
  if (signals_->received() != 0) {
    Note(std::string("stopping on ") + strsignal(signals_->received()));
  }
  signals_.reset();
  plugins_.QuitAll();
  desktop_.reset();
  plugins_.UnloadAll();
  if (library_) library_->Stop();
  // A file can hold a tag worker for minutes (a huge file of no audio): the
  // player does not wait for it.
  return player_->tag_reads_under_way() || (library_ && library_->workers_running());
}

}  // namespace host::app
