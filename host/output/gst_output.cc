#include "host/output/gst_output.h"

#include <gst/gst.h>
#include <sys/epoll.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace host {
namespace {

// playbin's "flags": audio, with the volume applied to the samples, so that
// a volume change shows in what reaches any sink, a WAV file included.
constexpr int kPlayFlagAudio = 1 << 1;
constexpr int kPlayFlagSoftVolume = 1 << 4;
constexpr double kFullVolume = 255.0;

std::string UriOf(const std::string& path) {
  if (path.find("://") != std::string::npos) return path;
  gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
  if (uri == nullptr) return std::string();
  std::string text = uri;
  g_free(uri);
  return text;
}

}  // namespace

bool GstOutput::Initialize(std::string* error) {
  static std::once_flag once;
  static bool started = false;
  static std::string reason;
  std::call_once(once, [] {
    GError* failure = nullptr;
    started = gst_init_check(nullptr, nullptr, &failure);
    if (!started) reason = failure != nullptr ? failure->message : "GStreamer did not start";
    if (failure != nullptr) g_error_free(failure);
  });
  if (!started && error != nullptr) *error = reason;
  return started;
}

std::unique_ptr<GstOutput> GstOutput::Create(platform::MessageLoop& loop, GstElement* audio_sink,
                                             Note note) {
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  if (playbin == nullptr) {
    if (audio_sink != nullptr) gst_object_unref(gst_object_ref_sink(audio_sink));
    note("GStreamer has no playbin (is gstreamer1.0-plugins-base installed?)");
    return nullptr;
  }
  g_object_set(playbin, "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
  if (audio_sink != nullptr) g_object_set(playbin, "audio-sink", audio_sink, nullptr);
  return std::unique_ptr<GstOutput>(new GstOutput(loop, playbin, std::move(note)));
}

GstOutput::GstOutput(platform::MessageLoop& loop, GstElement* playbin, Note note)
    : loop_(loop), playbin_(playbin), bus_(gst_element_get_bus(playbin)), note_(std::move(note)) {
  GPollFD poll_fd{};
  gst_bus_get_pollfd(bus_, &poll_fd);
  bus_fd_ = poll_fd.fd;
  loop_.WatchFd(bus_fd_, EPOLLIN, [this](std::uint32_t) { OnBusReadable(); });
}

GstOutput::~GstOutput() {
  Reset(GST_STATE_NULL);
  loop_.UnwatchFd(bus_fd_);
  gst_object_unref(bus_);
  gst_object_unref(playbin_);
}

void GstOutput::Reset(int state) {
  // Going down is synchronous: once this returns the pipeline's threads have
  // stopped, so nothing more of the old track reaches the bus.
  gst_element_set_state(playbin_, static_cast<GstState>(state));
  while (GstMessage* message = gst_bus_pop(bus_)) gst_message_unref(message);
  last_position_ms_ = 0;
  pending_seek_ms_ = -1;
}

void GstOutput::Play(const std::string& path, std::int64_t length_ms, EndCallback on_end) {
  // READY, not NULL, between tracks: the audio device stays open.
  Reset(GST_STATE_READY);
  path_ = path;
  given_length_ms_ = length_ms;
  on_end_ = std::move(on_end);
  state_ = State::kPlaying;
  const std::string uri = UriOf(path);
  g_object_set(playbin_, "uri", uri.c_str(), nullptr);
  if (uri.empty() || gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // A failure usually comes with an error message of its own; this one
    // makes sure the track ends even when none does.
    GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ,
                                        "the pipeline would not start");
    gst_bus_post(bus_, gst_message_new_error(GST_OBJECT(playbin_), error, nullptr));
    g_error_free(error);
  }
}

void GstOutput::Pause() {
  if (state_ != State::kPlaying) return;
  gst_element_set_state(playbin_, GST_STATE_PAUSED);
  state_ = State::kPaused;
}

void GstOutput::Resume() {
  if (state_ != State::kPaused) return;
  gst_element_set_state(playbin_, GST_STATE_PLAYING);
  state_ = State::kPlaying;
}

void GstOutput::Stop() {
  Reset(GST_STATE_NULL);
  state_ = State::kStopped;
  on_end_ = nullptr;
}

void GstOutput::Seek(std::int64_t position_ms) {
  if (state_ != State::kPlaying && state_ != State::kPaused) return;
  position_ms = std::max<std::int64_t>(0, position_ms);
  const std::int64_t length_ms = LengthMs();
  if (length_ms >= 0 && position_ms >= length_ms) {
    // Ends as a track that played there: held, and the end told from the
    // loop like any end of a stream.
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
    last_position_ms_ = length_ms;
    gst_bus_post(bus_, gst_message_new_eos(GST_OBJECT(playbin_)));
    return;
  }
  last_position_ms_ = position_ms;
  if (!SeekNow(position_ms)) pending_seek_ms_ = position_ms;
}

bool GstOutput::SeekNow(std::int64_t position_ms) {
  return gst_element_seek_simple(playbin_, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 position_ms * GST_MSECOND);
}

bool GstOutput::CanSeek() const {
  if (state_ != State::kPlaying && state_ != State::kPaused) return false;
  GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
  gboolean seekable = TRUE;
  if (gst_element_query(playbin_, query)) {
    gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
  }
  gst_query_unref(query);
  return seekable != FALSE;
}

std::int64_t GstOutput::LengthMs() const {
  gint64 duration = 0;
  if (gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration) && duration >= 0) {
    return duration / GST_MSECOND;
  }
  return given_length_ms_;
}

std::int64_t GstOutput::PositionMs() const {
  if (state_ == State::kStopped) return 0;
  if (state_ == State::kEnded) return last_position_ms_;
  gint64 position = 0;
  if (gst_element_query_position(playbin_, GST_FORMAT_TIME, &position) && position >= 0) {
    last_position_ms_ = position / GST_MSECOND;
  }
  // Before the stream has started, and while it seeks, the pipeline cannot
  // tell: the last position it told stands.
  return last_position_ms_;
}

void GstOutput::SetVolume(int volume) {
  g_object_set(playbin_, "volume", std::clamp(volume, 0, 255) / kFullVolume, nullptr);
}

GstOutput::EndCallback GstOutput::EndTrack(TrackEnd how) {
  // Not the length of a track that failed: the player takes a track that
  // tells a time for one that played, and would go round a playlist of
  // files it cannot decode for ever.
  const std::int64_t length_ms = how == TrackEnd::kPlayed ? LengthMs() : -1;
  if (length_ms >= 0) {
    last_position_ms_ = length_ms;
  } else {
    PositionMs();
  }
  state_ = State::kEnded;
  return std::move(on_end_);
}

void GstOutput::OnBusReadable() {
  // One message a round: on_end may start the next track, which empties the
  // bus, so nothing is read after it. The watch is level-triggered, so what
  // is left is read in the next round.
  GstMessage* message = gst_bus_pop(bus_);
  if (message == nullptr) return;
  EndCallback on_end;
  TrackEnd how = TrackEnd::kPlayed;
  const bool playing = state_ == State::kPlaying || state_ == State::kPaused;
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      if (playing) on_end = EndTrack(TrackEnd::kPlayed);
      break;
    case GST_MESSAGE_ERROR:
      if (playing) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        note_(path_ + ": cannot be played (" + (error != nullptr ? error->message : "unknown error") +
              "), skipped");
        if (error != nullptr) g_error_free(error);
        how = TrackEnd::kFailed;
        on_end = EndTrack(how);
        // A pipeline that failed is taken all the way down: from READY the
        // next track would find what is left of this one's stream.
        gst_element_set_state(playbin_, GST_STATE_NULL);
      }
      break;
    case GST_MESSAGE_ASYNC_DONE:
      // The stream has started (or finished a seek): a seek asked too early
      // can be made now.
      if (playing && pending_seek_ms_ >= 0 && GST_MESSAGE_SRC(message) == GST_OBJECT(playbin_)) {
        const std::int64_t position_ms = pending_seek_ms_;
        pending_seek_ms_ = -1;
        SeekNow(position_ms);
      }
      break;
    default:
      break;
  }
  gst_message_unref(message);
  if (on_end) on_end(how);
}

}  // namespace host
