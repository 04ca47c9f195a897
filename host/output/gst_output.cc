#include "host/output/gst_output.h"

#include <gst/gst.h>
#include <sys/epoll.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "host/output/gst_decoder_behind.h"

namespace host {
namespace {

// playbin's "flags": audio, with the volume applied to the samples, so that
// a volume change shows in what reaches any sink, a WAV file included.
constexpr int kPlayFlagAudio = 1 << 1;
constexpr int kPlayFlagSoftVolume = 1 << 4;
constexpr double kFullVolume = 255.0;
// How far a track can be in when its stream start is read on the loop, and
// how long the pipeline may go on telling the last track's time after it.
constexpr std::int64_t kFreshStartMs = 100;
constexpr std::int64_t kStaleForMs = 1000;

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
  g_signal_connect(playbin_, "about-to-finish", G_CALLBACK(&GstOutput::OnAboutToFinish), this);
}

GstOutput::~GstOutput() {
  Reset(GST_STATE_NULL);
  g_signal_handlers_disconnect_by_data(playbin_, this);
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
  ++generation_;
  started_ = false;
  stale_position_ms_ = -1;
  dropped_decoder_.clear();
  next_.reset();
  length_at_drop_ms_ = -1;
  std::lock_guard<std::mutex> lock(handover_mutex_);
  handover_uri_.clear();
  handed_over_uri_.clear();
}

void GstOutput::OnAboutToFinish(GstElement* playbin, void* self) {
  // A streaming thread: the URI taken and set under the lock, nothing else.
  auto* output = static_cast<GstOutput*>(self);
  std::lock_guard<std::mutex> lock(output->handover_mutex_);
  if (output->handover_uri_.empty()) return;
  g_object_set(playbin, "uri", output->handover_uri_.c_str(), nullptr);
  output->handed_over_uri_ = std::move(output->handover_uri_);
  output->handover_uri_.clear();
}

void GstOutput::PrepareNext(const std::string& path, std::int64_t length_ms, EndCallback on_end,
                            StartCallback on_started) {
  if (state_ != State::kPlaying && state_ != State::kPaused) return;
  // Once a URI is handed over it plays; this one would come after it, which
  // is not what was asked. Both are dropped and the track ends as ever.
  if (DropNext()) return;
  next_ = Prepared{path, length_ms, std::move(on_end), std::move(on_started)};
  std::string uri = UriOf(path);
  std::lock_guard<std::mutex> lock(handover_mutex_);
  handover_uri_ = std::move(uri);
}

void GstOutput::CancelNext() { DropNext(); }

bool GstOutput::DropNext() {
  next_.reset();
  bool handed_over = false;
  {
    std::lock_guard<std::mutex> lock(handover_mutex_);
    handover_uri_.clear();
    handed_over = !handed_over_uri_.empty();
  }
  // Until the next stream starts the pipeline still tells this track's
  // length; the track is taken to end there.
  if (handed_over) length_at_drop_ms_ = LengthMs();
  return handed_over;
}

GstOutput::Outcome GstOutput::TakeNext() {
  Outcome outcome;
  path_ = std::move(next_->path);
  given_length_ms_ = next_->length_ms;
  on_end_ = std::move(next_->on_end);
  outcome.on_started = std::move(next_->on_started);
  next_.reset();
  // At its stream start the pipeline may still tell the last track's time
  // for a moment, until the new track's first segment reaches the sink; a
  // time the new track cannot have reached yet is that, for a second at most.
  gint64 position = 0;
  const bool told = gst_element_query_position(playbin_, GST_FORMAT_TIME, &position);
  stale_position_ms_ = told && position / GST_MSECOND > kFreshStartMs ? position / GST_MSECOND : -1;
  stale_until_ms_ = loop_.NowMs() + kStaleForMs;
  last_position_ms_ = 0;
  pending_seek_ms_ = -1;
  return outcome;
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
  if (uri.empty() ||
      gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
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
  DropNext();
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
  // The playbin has been given the next URI and would go on with it after
  // the seek; the track is opened anew instead, and seeks once started.
  if (DropNext()) Reopen(GST_STATE_READY, 0);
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
  return gst_element_seek_simple(
      playbin_, GST_FORMAT_TIME,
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
    const std::int64_t position_ms = position / GST_MSECOND;
    if (stale_position_ms_ >= 0 && position_ms >= stale_position_ms_ &&
        loop_.NowMs() < stale_until_ms_) {
      return 0;
    }
    stale_position_ms_ = -1;
    last_position_ms_ = position_ms;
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

GstOutput::Outcome GstOutput::OnStreamStart(GstMessage* message) {
  // The playbin may take the next URI before the playing track's own start
  // is read here, so a start tells a handover only by a group of streams
  // other than the playing track's.
  guint group = 0;
  const bool grouped = gst_message_parse_group_id(message, &group);
  if (!started_) {
    started_ = true;
    group_ = grouped ? group : 0;
    return {};
  }
  if (grouped && group == group_) return {};
  group_ = grouped ? group : 0;
  std::string handed_over;
  {
    std::lock_guard<std::mutex> lock(handover_mutex_);
    handed_over.swap(handed_over_uri_);
  }
  if (handed_over.empty()) return {};
  if (next_) return TakeNext();
  // Dropped after the handover: the track that was playing ends here, and
  // the one the playbin went on with is held at once.
  Outcome outcome;
  outcome.on_end = EndTrack(TrackEnd::kPlayed);
  if (length_at_drop_ms_ >= 0) last_position_ms_ = length_at_drop_ms_;
  gst_element_set_state(playbin_, GST_STATE_READY);
  return outcome;
}

GstOutput::Outcome GstOutput::OnError(GstMessage* message) {
  const Decoder decoder = DecoderBehind(message, playbin_);
  // The decoder of a handed-over track that failed may say so again until
  // the next track starts.
  if (!decoder.name.empty() && decoder.name == dropped_decoder_) return {};
  bool next_failed = false;
  {
    std::lock_guard<std::mutex> lock(handover_mutex_);
    // Only the group handed over is taken out while the playing one goes on.
    next_failed = !handed_over_uri_.empty() &&
                  (decoder.uri == handed_over_uri_ || !decoder.found_in_bin);
  }
  if (next_failed) {
    // The track handed over cannot be played, and the playbin stops with
    // it. The playing track ends here, as ever, without what the playbin had
    // read ahead of it; the player's Play of the other one then fails and
    // says so.
    dropped_decoder_ = decoder.name;
    DropNext();
    Outcome outcome;
    outcome.on_end = EndTrack(TrackEnd::kPlayed);
    if (length_at_drop_ms_ >= 0) last_position_ms_ = length_at_drop_ms_;
    gst_element_set_state(playbin_, GST_STATE_NULL);
    std::lock_guard<std::mutex> lock(handover_mutex_);
    handed_over_uri_.clear();
    return outcome;
  }
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  note_(path_ + ": cannot be played (" + (error != nullptr ? error->message : "unknown error") +
        "), skipped");
  if (error != nullptr) g_error_free(error);
  Outcome outcome;
  outcome.how = TrackEnd::kFailed;
  outcome.on_end = EndTrack(TrackEnd::kFailed);
  // A pipeline that failed is taken all the way down: from READY the next
  // track would find what is left of this one's stream.
  gst_element_set_state(playbin_, GST_STATE_NULL);
  DropNext();
  std::lock_guard<std::mutex> lock(handover_mutex_);
  handed_over_uri_.clear();
  return outcome;
}

void GstOutput::Reopen(int down_to, std::int64_t position_ms) {
  const std::int64_t length_ms = LengthMs();
  Reset(down_to);
  if (length_ms >= 0) given_length_ms_ = length_ms;
  g_object_set(playbin_, "uri", UriOf(path_).c_str(), nullptr);
  gst_element_set_state(playbin_, state_ == State::kPaused ? GST_STATE_PAUSED : GST_STATE_PLAYING);
  last_position_ms_ = position_ms;
  if (position_ms > 0) pending_seek_ms_ = position_ms;
}

void GstOutput::OnBusReadable() {
  // One message a round: a callback may start the next track, which empties
  // the bus, so nothing is read after it. The watch is level-triggered, so
  // what is left is read in the next round.
  GstMessage* message = gst_bus_pop(bus_);
  if (message == nullptr) return;
  Outcome outcome;
  const bool playing = state_ == State::kPlaying || state_ == State::kPaused;
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      if (playing) {
        DropNext();
        outcome.on_end = EndTrack(TrackEnd::kPlayed);
      }
      break;
    case GST_MESSAGE_ERROR:
      if (playing) outcome = OnError(message);
      break;
    case GST_MESSAGE_STREAM_START:
      if (playing) outcome = OnStreamStart(message);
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
    default: break;
  }
  gst_message_unref(message);
  // A track started in on_started has an end of its own: the one that
  // failed is not told after it.
  const std::uint64_t generation = generation_;
  if (outcome.on_started) outcome.on_started();
  if (outcome.on_end && generation == generation_) outcome.on_end(outcome.how);
}

}  // namespace host
