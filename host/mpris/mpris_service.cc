/*
 * Puts the player on the session bus as an MPRIS media player, so desktop controls can show and
 * steer it. Requests arrive through GDBus on the pumped context, are turned into button presses,
 * seeks and list changes on the player's window, and are answered from its current state. In the
 * other direction, a watch on the player's change notices compares the properties with those last
 * announced and signals the differences, plus a jump in time. Startup connects first, takes a
 * snapshot of the properties next, and installs the watch after that.
 */
#include "host/mpris/mpris_service.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

#include "host/mpris/glib_pump.h"
#include "platform/window.h"
#include "sdk/change_notice.h"
#include "sdk/change_watch.h"
#include "sdk/player_client.h"

namespace host::mpris {
namespace {

constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr const char* kTrackPathPrefix = "/org/quelvar/track/";

// GDBus checks incoming calls against this description before they reach the handlers: argument
// types must match, and a property marked "read" cannot be set. The handlers therefore unpack
// their arguments without testing the types again. A member added here needs its branch in
// Property, SetProperty or Call.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="Fullscreen" type="b" access="read"/>
    <property name="CanSetFullscreen" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="LoopStatus" type="s" access="readwrite"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Shuffle" type="b" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// The player's properties that change, in the order they are announced.
constexpr const char* kAnnounced[] = {"PlaybackStatus", "LoopStatus", "Shuffle",       "Metadata",
                                      "Volume",         "CanGoNext",  "CanGoPrevious", "CanPlay",
                                      "CanPause",       "CanSeek"};

// The session bus's address, without starting one: the variable, or the
// user's bus socket that a desktop session's bus listens on.
std::string SessionBusAddress() {
  // A variable that is set but empty counts as missing and falls through to the socket.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return address;
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    // The path must exist and be a socket, not just any file. With XDG_RUNTIME_DIR at
    // /run/user/1000 the result is "unix:path=/run/user/1000/bus"; with neither variable usable it
    // is empty, which Connect takes as no bus.
    if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return "unix:path=" + socket;
  }
  return "";
}

// Any status other than playing or paused reads as "Stopped", so the result is one of the three
// words MPRIS allows.
const char* StatusText(int status) {
  switch (status) {
    case sdk::kStatusPlaying: return "Playing";
    case sdk::kStatusPaused: return "Paused";
    default: return "Stopped";
  }
}

// The id names a place in the list, not a song: entry 3 is "/org/quelvar/track/3" whatever stands
// there. SetPosition compares against the same text, so both must build it here.
std::string TrackPath(std::size_t entry) { return kTrackPathPrefix + std::to_string(entry); }

// Takes a floating or full reference and owns it.
struct OwnedVariant {
  explicit OwnedVariant(GVariant* value) : value(g_variant_ref_sink(value)) {}
  // A copy shares the value and adds a reference. With assignment deleted, replacing a map entry
  // means erasing it and putting in a new one, as OnChange does.
  OwnedVariant(const OwnedVariant& other) : value(g_variant_ref(other.value)) {}
  OwnedVariant& operator=(const OwnedVariant&) = delete;
  ~OwnedVariant() { g_variant_unref(value); }
  GVariant* value;
};

}  // namespace

// GDBus registrations and the change watch hold this object's raw address, so it must stay where
// it was allocated. It lives behind a unique_ptr, and handing that on does not move it.
struct MprisService::Impl {
  Impl(platform::MessageLoop& loop, HWND player, MprisOptions options)
      : player(player), options(std::move(options)), pump(loop, g_main_context_new()) {
    g_main_context_unref(pump.context());  // the pump holds the context now
  }

  // Takes things down in the reverse of their use. The watch goes first, so no notice can emit on
  // a closing connection; then the name and the objects are given up, and the flush sends what is
  // still queued before the close. The pump is a member and is destroyed after this body, so its
  // context lasts through all of it. Each step tests its handle, because Connect can fail before
  // any of them exist.
  ~Impl() {
    watch.reset();
    if (owner_id != 0) g_bus_unown_name(owner_id);
    if (connection != nullptr) {
      if (registration_root != 0)
        g_dbus_connection_unregister_object(connection, registration_root);
      if (registration_player != 0) {
        g_dbus_connection_unregister_object(connection, registration_player);
      }
      g_dbus_connection_flush_sync(connection, nullptr, nullptr);
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    if (node != nullptr) g_dbus_node_info_unref(node);
  }

  // The callback is optional; calling an empty std::function would throw.
  void Note(const std::string& text) const {
    if (options.note) options.note(text);
  }

  bool Connect();
  void OwnName(const std::string& name);

  // Properties.
  GVariant* Property(const std::string& name) const;
  GVariant* Metadata(const sdk::PlayerState& state) const;
  bool SetProperty(const std::string& name, GVariant* value, GError** error);

  // Methods.
  void Call(const std::string& interface, const std::string& method, GVariant* parameters,
            GDBusMethodInvocation* invocation);
  void SeekTo(std::int64_t ms);
  void OpenUri(const std::string& uri);

  // Announcements.
  void OnChange();
  void EmitSeeked(std::int64_t ms);

  sdk::PlayerClient Client() const { return sdk::PlayerClient(player); }

  HWND player;
  MprisOptions options;
  GlibPump pump;
  GDBusNodeInfo* node = nullptr;
  GDBusConnection* connection = nullptr;
  guint registration_root = 0;
  guint registration_player = 0;
  guint owner_id = 0;
  // Allows one fallback name only: it is set at the first loss, and the next loss gives up.
  bool tried_instance_name = false;
  // Null until Start has a full snapshot in announced, so no notice is compared with an empty one.
  std::unique_ptr<sdk::ChangeWatch> watch;
  // The value last made known for each name in kAnnounced. OnChange sends only what differs from
  // it.
  std::map<std::string, OwnedVariant> announced;
  // What the last notice found playing, to tell a seek from a track change.
  int last_status = sdk::kStatusStopped;
  std::size_t last_position = 0;
};

namespace {

// These three functions carry GDBus's C callbacks over to the Impl that was given as user data at
// registration.
void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                  const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                  gpointer self) {
  static_cast<MprisService::Impl*>(self)->Call(interface, method, parameters, invocation);
}

GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* name, GError**, gpointer self) {
  return static_cast<MprisService::Impl*>(self)->Property(name);
}

gboolean OnSetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* name, GVariant* value, GError** error, gpointer self) {
  return static_cast<MprisService::Impl*>(self)->SetProperty(name, value, error);
}

// Called when a requested name could not be had or was lost. The first time, the process id makes
// a name of its own: bus_name followed by ".instance4321" for process 4321. The second time only a
// note is left; the objects stay registered on the connection, but no well-known name leads to
// them.
void OnNameLost(GDBusConnection*, const gchar* name, gpointer self) {
  auto* impl = static_cast<MprisService::Impl*>(self);
  if (impl->tried_instance_name) {
    impl->Note(std::string("the session bus name ") + name + " is taken: no MPRIS");
    return;
  }
  impl->tried_instance_name = true;
  const std::string instance = impl->options.bus_name + ".instance" + std::to_string(getpid());
  impl->Note(std::string("the session bus name ") + name + " is taken: using " + instance);
  impl->OwnName(instance);
}

// One table serves both interfaces. Call is told the interface, while the property functions go by
// name alone, which works because the two interfaces share no property name.
const GDBusInterfaceVTable kVtable = {OnMethodCall, OnGetProperty, OnSetProperty, {}};

}  // namespace

// Blocks the calling thread while it connects and authenticates. False means no bus, no connection
// or an object that could not be registered; whatever was set up by then is left for the
// destructor. Losing the name does not count as failure, as that is only learned later, in
// OnNameLost.
bool MprisService::Impl::Connect() {
  const std::string address = SessionBusAddress();
  if (address.empty()) {
    Note("no session bus: no MPRIS");
    return false;
  }
  GError* error = nullptr;
  // A private connection, not GLib's shared one, so the destructor can close it without cutting
  // off other users of the bus in this process.
  connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection == nullptr) {
    Note(std::string("cannot reach the session bus (") + error->message + "): no MPRIS");
    g_error_free(error);
    return false;
  }
  // The bus going away must not end the player.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  // The interface descriptions looked up below belong to this node, which is therefore kept until
  // the destructor.
  node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // Method calls and name callbacks come on the context that is the thread's
  // default when they are set up: the pumped one.
  g_main_context_push_thread_default(pump.context());
  registration_root = g_dbus_connection_register_object(
      connection, kObjectPath, g_dbus_node_info_lookup_interface(node, kRootInterface), &kVtable,
      this, nullptr, nullptr);
  registration_player = g_dbus_connection_register_object(
      connection, kObjectPath, g_dbus_node_info_lookup_interface(node, kPlayerInterface), &kVtable,
      this, nullptr, nullptr);
  // The name is requested after both objects are registered, so a client that sees the name appear
  // finds them in place.
  OwnName(options.bus_name);
  g_main_context_pop_thread_default(pump.context());
  // The calls above may have attached sources since the pump last asked the context; this round
  // makes it dispatch and ask again.
  pump.DispatchReady();
  return registration_root != 0 && registration_player != 0;
}

// Pushes the pumped context itself, although Connect has done so too, because OnNameLost calls
// this from a dispatch, where that push is long undone. Without it the name callbacks would go to
// the default context, which the pump does not run.
void MprisService::Impl::OwnName(const std::string& name) {
  g_main_context_push_thread_default(pump.context());
  // Only one id is kept, so the earlier request is given up before its id is overwritten.
  if (owner_id != 0) g_bus_unown_name(owner_id);
  // Without queueing, a name that another player holds is refused at once instead of being waited
  // for, and the refusal arrives as OnNameLost.
  owner_id = g_bus_own_name_on_connection(connection, name.c_str(),
                                          G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, &OnNameLost,
                                          this, nullptr);
  g_main_context_pop_thread_default(pump.context());
}

// Builds the map for the current list entry and returns it as a floating reference for the caller
// to sink or hand to GDBus. An empty list gives nothing but the "no track" id. Keys whose value is
// unknown or empty are left out, except the title, which is there for every entry.
GVariant* MprisService::Impl::Metadata(const sdk::PlayerState& state) const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  if (state.length == 0) {
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(kNoTrack));
    return g_variant_builder_end(&builder);
  }
  const sdk::PlayerClient client = Client();
  const sdk::EntryText entry = client.Entry(state.position);
  g_variant_builder_add(&builder, "{sv}", "mpris:trackid",
                        g_variant_new_object_path(TrackPath(state.position).c_str()));
  // The length the player reports for its track wins; a negative one falls back to the entry's
  // own. If that is negative too, the key is omitted. MPRIS counts in microseconds, so 2500 ms
  // goes out as 2500000.
  const std::int64_t length_ms = state.track_ms >= 0 ? state.track_ms : entry.length_ms;
  if (length_ms >= 0) {
    g_variant_builder_add(&builder, "{sv}", "mpris:length", g_variant_new_int64(length_ms * 1000));
  }
  g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(entry.title.c_str()));
  if (!entry.artist.empty()) {
    // MPRIS defines the artist as a list of strings, so the single name is sent as a list of one.
    const gchar* artists[] = {entry.artist.c_str(), nullptr};
    g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
  }
  if (!entry.album.empty()) {
    g_variant_builder_add(&builder, "{sv}", "xesam:album",
                          g_variant_new_string(entry.album.c_str()));
  }
  if (const char* file = client.FileName(static_cast<int>(state.position)); file != nullptr) {
    const std::string name = file;
    gchar* uri = name.find("://") != std::string::npos
                     ? g_strdup(name.c_str())
                     : g_filename_to_uri(name.c_str(), nullptr, nullptr);
    // A variant string must be valid UTF-8, and a copied URL may hold any bytes.
    if (uri != nullptr && g_utf8_validate(uri, -1, nullptr)) {
      g_variant_builder_add(&builder, "{sv}", "xesam:url", g_variant_new_string(uri));
    }
    g_free(uri);
  }
  if (options.art_url) {
    const std::string art = options.art_url(state.position);
    if (!art.empty()) {
      g_variant_builder_add(&builder, "{sv}", "mpris:artUrl", g_variant_new_string(art.c_str()));
    }
  }
  return g_variant_builder_end(&builder);
}

// Answers GDBus's reads and supplies OnChange and Start with the values to compare. The fixed
// answers come first, before the player is asked for its state. The result is a new floating
// reference. Every property in kIntrospection has a branch here, and every name in kAnnounced must
// keep one, since OwnedVariant cannot hold null.
GVariant* MprisService::Impl::Property(const std::string& name) const {
  static const gchar* const kSchemes[] = {"file", "http", "https", nullptr};
  static const gchar* const kMimeTypes[] = {"audio/mpeg",  "audio/flac",      "audio/ogg",
                                            "audio/x-wav", "audio/x-mpegurl", nullptr};
  if (name == "CanQuit") return g_variant_new_boolean(TRUE);
  if (name == "CanRaise") return g_variant_new_boolean(static_cast<bool>(options.raise));
  if (name == "Fullscreen" || name == "CanSetFullscreen" || name == "HasTrackList") {
    return g_variant_new_boolean(FALSE);
  }
  if (name == "Identity") return g_variant_new_string("Quelvar Player");
  if (name == "DesktopEntry") return g_variant_new_string("quelvar-player");
  // The count of -1 makes GLib read up to the closing null pointer, so both arrays must end with
  // one.
  if (name == "SupportedUriSchemes") return g_variant_new_strv(kSchemes, -1);
  if (name == "SupportedMimeTypes") return g_variant_new_strv(kMimeTypes, -1);
  if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate") {
    return g_variant_new_double(1.0);
  }
  if (name == "CanControl") return g_variant_new_boolean(TRUE);

  const sdk::PlayerState state = Client().State();
  const bool has_entries = state.length > 0;
  if (name == "PlaybackStatus") return g_variant_new_string(StatusText(state.status));
  if (name == "LoopStatus") return g_variant_new_string(state.repeat ? "Playlist" : "None");
  if (name == "Shuffle") return g_variant_new_boolean(state.shuffle);
  if (name == "Metadata") return Metadata(state);
  // The player's volume runs from 0 to 255 and MPRIS's from 0.0 to 1.0: 255 reads as 1.0 and 51 as
  // 0.2.
  if (name == "Volume") return g_variant_new_double(state.volume / 255.0);
  // Not among the announced properties, as it changes all the time during play. Clients count on
  // from the last value and learn of jumps through Seeked.
  if (name == "Position") return g_variant_new_int64(state.elapsed_ms * 1000);
  if (name == "CanGoNext" || name == "CanGoPrevious" || name == "CanPlay") {
    return g_variant_new_boolean(has_entries);
  }
  if (name == "CanPause") return g_variant_new_boolean(has_entries);
  if (name == "CanSeek") {
    // Seeking needs a running or paused track of known length; a stream without one reports false.
    return g_variant_new_boolean(state.status != sdk::kStatusStopped && state.track_ms > 0);
  }
  return nullptr;
}

// Only passes the wish to the player; the announcement is left to OnChange, which reads back what
// the player made of it. False comes with error set, and GDBus returns that to the caller.
bool MprisService::Impl::SetProperty(const std::string& name, GVariant* value, GError** error) {
  const sdk::PlayerClient client = Client();
  if (name == "Volume") {
    // Values outside the range are pulled in, so 1.5 becomes 1.0 and sets 255. Rounding makes 0.5,
    // or 127.5, into 128, which then reads back as about 0.502.
    const double volume = std::clamp(g_variant_get_double(value), 0.0, 1.0);
    client.SetVolume(static_cast<int>(std::lround(volume * 255)));
    return true;
  }
  if (name == "Shuffle") {
    // The button toggles, so it is pressed only when the wanted state differs from the present
    // one; a repeated request for the same state does nothing. LoopStatus below works the same
    // way.
    if (static_cast<bool>(g_variant_get_boolean(value)) != client.Shuffle()) {
      client.Press(sdk::kButtonShuffle);
    }
    return true;
  }
  if (name == "LoopStatus") {
    const std::string loop = g_variant_get_string(value, nullptr);
    // The player repeats the playlist or nothing; it has no repeat of one track.
    if (loop != "None" && loop != "Playlist") {
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_NOT_SUPPORTED, "LoopStatus %s is not supported",
                  loop.c_str());
      return false;
    }
    if ((loop == "Playlist") != client.Repeat()) client.Press(sdk::kButtonRepeat);
    return true;
  }
  if (name == "Rate") return true;  // only 1.0 is offered (MinimumRate = MaximumRate)
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s is read-only",
              name.c_str());
  return false;
}

// Negative targets become the start of the track: at 2000 ms, a Seek by -5000000 microseconds asks
// for -3000 ms and lands on 0.
void MprisService::Impl::SeekTo(std::int64_t ms) {
  const sdk::PlayerClient client = Client();
  // Seeked goes out with the change notice the seek brings.
  client.Seek(std::max<std::int64_t>(ms, 0));
}

void MprisService::Impl::OpenUri(const std::string& uri) {
  const sdk::PlayerClient client = Client();
  std::string path = uri;
  if (uri.rfind("file://", 0) == 0) {
    gchar* name = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (name == nullptr) return;
    path = name;
    g_free(name);
  }
  // The old length is the index of the first new entry: with 5 entries, 0 to 4, the addition sits
  // at 5. If the list did not grow, nothing was added and what plays is left alone.
  const int before = client.ListLength();
  client.Add(path);
  if (client.ListLength() > before) client.PlayEntry(static_cast<std::size_t>(before));
}

// Carries out one method call. Unsuitable requests are ignored rather than refused, and every
// branch runs down to the single reply at the end. That reply also uses up the invocation, so a
// branch that returned early would leave the caller waiting and the invocation unreleased.
void MprisService::Impl::Call(const std::string& interface, const std::string& method,
                              GVariant* parameters, GDBusMethodInvocation* invocation) {
  const sdk::PlayerClient client = Client();
  const int status = client.PlayStatus();
  if (interface == kRootInterface) {
    if (method == "Quit") {
      // Posted, so the answer goes out before the player stops.
      platform::PostMessage(player, WM_CLOSE, 0, 0);
    } else if (method == "Raise" && options.raise) {
      options.raise();
    }
  } else if (method == "Next") {
    client.Press(sdk::kButtonNext);
  } else if (method == "Previous") {
    client.Press(sdk::kButtonPrevious);
  } else if (method == "Play") {
    // The play button starts a playing track again; Play leaves it be.
    if (status != sdk::kStatusPlaying) client.Press(sdk::kButtonPlay);
  } else if (method == "Pause") {
    // A player that is paused or stopped is left as it is.
    if (status == sdk::kStatusPlaying) client.Press(sdk::kButtonPause);
  } else if (method == "PlayPause") {
    client.Press(status == sdk::kStatusPlaying ? sdk::kButtonPause : sdk::kButtonPlay);
  } else if (method == "Stop") {
    client.Press(sdk::kButtonStop);
  } else if (method == "Seek") {
    gint64 offset_us = 0;
    g_variant_get(parameters, "(x)", &offset_us);
    if (status != sdk::kStatusStopped) {
      // The offset is relative and in microseconds: at 60000 ms, 5000000 more gives 65000 ms. On a
      // track of 64000 ms that is past the end and presses Next. A negative length means unknown,
      // and then the seek is tried as it stands.
      const std::int64_t target = client.ElapsedMs() + offset_us / 1000;
      const std::int64_t length = client.TrackMs();
      // Past the end is the next track, as a person seeking forward expects.
      if (length >= 0 && target >= length) {
        client.Press(sdk::kButtonNext);
      } else {
        SeekTo(target);
      }
    }
  } else if (method == "SetPosition") {
    const gchar* track = nullptr;
    gint64 position_us = 0;
    // The "&" borrows the string from parameters, so it is not freed here and is valid only as
    // long as they are. The same goes for the address in OpenUri.
    g_variant_get(parameters, "(&ox)", &track, &position_us);
    const std::int64_t length = client.TrackMs();
    // A position for another track, or outside this one, is ignored.
    if (status != sdk::kStatusStopped && client.ListLength() > 0 &&
        track == TrackPath(static_cast<std::size_t>(client.ListPosition())) && position_us >= 0 &&
        (length < 0 || position_us / 1000 <= length)) {
      SeekTo(position_us / 1000);
    }
  } else if (method == "OpenUri") {
    const gchar* uri = nullptr;
    g_variant_get(parameters, "(&s)", &uri);
    OpenUri(uri);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Without a destination the signal goes to everyone listening. The time is given in milliseconds
// and sent in microseconds.
void MprisService::Impl::EmitSeeked(std::int64_t ms) {
  g_dbus_connection_emit_signal(connection, nullptr, kObjectPath, kPlayerInterface, "Seeked",
                                g_variant_new("(x)", static_cast<gint64>(ms * 1000)), nullptr);
}

// Reads every announced property afresh, whatever the notice's mask says, and sends the changed
// ones in a single signal. A notice that altered none of them sends nothing.
void MprisService::Impl::OnChange() {
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
  bool any = false;
  for (const char* name : kAnnounced) {
    OwnedVariant now(Property(name));
    auto it = announced.find(name);
    if (it != announced.end() && g_variant_equal(it->second.value, now.value)) continue;
    g_variant_builder_add(&changed, "{sv}", name, now.value);
    // Remembers the value just queued. The erase is needed because emplace leaves an existing
    // entry untouched, and the old value would then be announced again at every notice.
    announced.erase(name);
    announced.emplace(name, now);
    any = true;
  }
  const sdk::PlayerClient client = Client();
  const int status = client.PlayStatus();
  const std::size_t position = static_cast<std::size_t>(client.ListPosition());
  // Building the message consumes the builder, and the null after it stands for an empty list of
  // invalidated names. When nothing changed, the builder must be cleared by hand to release it.
  if (any) {
    g_dbus_connection_emit_signal(
        connection, nullptr, kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
        g_variant_new("(sa{sv}as)", kPlayerInterface, &changed, nullptr), nullptr);
  } else {
    g_variant_builder_clear(&changed);
  }
  // Kept for the next notice, whose seek test in Start compares against them.
  last_status = status;
  last_position = position;
}

MprisService::MprisService(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MprisService::~MprisService() = default;

// Returns null when the service cannot be set up; the reason for a missing bus or a failed
// connection has then gone to the note callback.
std::unique_ptr<MprisService> MprisService::Start(platform::MessageLoop& loop, HWND player,
                                                  MprisOptions options) {
  auto impl = std::make_unique<Impl>(loop, player, std::move(options));
  if (!impl->Connect()) return nullptr;
  Impl* self = impl.get();
  // Records the starting values without a signal, so the first notice announces only what has
  // changed since.
  for (const char* name : kAnnounced)
    self->announced.emplace(name, OwnedVariant(self->Property(name)));
  self->last_status = sdk::PlayerClient(player).PlayStatus();
  // The seek test has to run before OnChange, which overwrites the remembered status and position
  // it compares with. Going from entry 2 to entry 3 changes the position and is no seek; a
  // transport change with both still the same is one. Seeked follows the property signal and
  // carries the time read at that moment.
  self->watch = std::make_unique<sdk::ChangeWatch>(player, [self](WPARAM changes) {
    const sdk::PlayerClient client = self->Client();
    // A transport change that neither moved nor stopped the track moved its time.
    const bool seek = (changes & sdk::kChangedTransport) != 0 &&
                      client.PlayStatus() == self->last_status &&
                      self->last_status != sdk::kStatusStopped &&
                      static_cast<std::size_t>(client.ListPosition()) == self->last_position;
    self->OnChange();
    if (seek) self->EmitSeeked(client.ElapsedMs());
  });
  self->last_position = static_cast<std::size_t>(sdk::PlayerClient(player).ListPosition());
  return std::unique_ptr<MprisService>(new MprisService(std::move(impl)));
}

}  // namespace host::mpris
