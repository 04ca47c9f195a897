#include "host/output/wav_sink.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "host/output/wav_writer.h"

namespace host {
namespace {

// Lives as long as the appsink: its callbacks' user data, freed with it.
struct WavTarget {
  std::mutex mutex;  // the pipeline's threads may change between tracks
  WavWriter writer;
  std::string path;
  std::function<void(const std::string&)> note;
  bool failed = false;
};

GstFlowReturn OnSample(GstAppSink* sink, gpointer data) {
  auto* target = static_cast<WavTarget*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (sample == nullptr) return GST_FLOW_OK;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    int failure = 0;
    {
      std::lock_guard<std::mutex> lock(target->mutex);
      if (!target->writer.Append(map.data, map.size) && !target->failed) {
        target->failed = true;
        failure = errno;
      }
    }
    // Told outside the lock: the note is someone else's code.
    if (failure != 0)
      target->note(target->path + ": cannot write the sound: " + std::strerror(failure));
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  // The track goes on even when the file is full or failed: the player's
  // time must not stop with it.
  return GST_FLOW_OK;
}

void FreeTarget(gpointer data) { delete static_cast<WavTarget*>(data); }

}  // namespace

GstElement* MakeWavSink(const std::string& path, std::function<void(const std::string&)> note,
                        std::string* error) {
  auto target = std::make_unique<WavTarget>();
  target->path = path;
  target->note = std::move(note);
  if (!target->writer.Open(path, kWavSinkRate, kWavSinkChannels)) {
    *error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  GstElement* bin = gst_bin_new("wav-sink");
  GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement* resample = gst_element_factory_make("audioresample", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (convert == nullptr || resample == nullptr || sink == nullptr) {
    for (GstElement* element : {bin, convert, resample, sink}) {
      if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
    }
    *error = "GStreamer lacks audioconvert, audioresample or appsink (gstreamer1.0-plugins-base)";
    return nullptr;
  }
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                                      G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT,
                                      static_cast<int>(kWavSinkRate), "channels", G_TYPE_INT,
                                      static_cast<int>(kWavSinkChannels), nullptr);
  // sync: samples are taken when the clock reaches them, which makes the
  // writing real time; the default of an appsink.
  g_object_set(sink, "caps", caps, "sync", TRUE, nullptr);
  gst_caps_unref(caps);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = OnSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, target.release(), FreeTarget);

  gst_bin_add_many(GST_BIN(bin), convert, resample, sink, nullptr);
  gst_element_link_many(convert, resample, sink, nullptr);
  GstPad* pad = gst_element_get_static_pad(convert, "sink");
  gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
  gst_object_unref(pad);
  return bin;
}

}  // namespace host
