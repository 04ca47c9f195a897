/*
 * Turns the text of the option into a choice, then the choice into a working output with its
 * banner text. A null choice returns before GStreamer is started, so it works where GStreamer
 * cannot. The other two start GStreamer first, since both the device probe and the WAV sink need
 * it. From there auto ends in silence on the clock when something is lacking, while a WAV choice
 * fails.
 */
#include "host/output/output_choice.h"

#include <gst/gst.h>

#include <utility>

#include "host/output/gst_output.h"
#include "host/output/null_output.h"
#include "host/output/wav_sink.h"

namespace host {
namespace {

constexpr std::string_view kWavPrefix = "wav:";

// Compares the factory's name, which is the element's type; the element's own name carries a
// number, as in "fakesink0".
bool IsFakeSink(GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  return factory != nullptr && std::string_view(GST_OBJECT_NAME(factory)) == "fakesink";
}

MadeOutput Silent(platform::MessageLoop& loop, std::string description) {
  return {std::make_unique<NullOutput>(loop), std::move(description)};
}

}  // namespace

std::optional<OutputChoice> ParseOutputChoice(std::string_view text) {
  if (text == "auto") return OutputChoice{OutputChoice::Kind::kAuto, {}};
  if (text == "null") return OutputChoice{OutputChoice::Kind::kNull, {}};
  // The strict > refuses "wav:" with no file: its 4 characters are not more than the prefix's 4.
  // "wav:x" has 5 and gives the path "x".
  if (text.size() > kWavPrefix.size() && text.substr(0, kWavPrefix.size()) == kWavPrefix) {
    return OutputChoice{OutputChoice::Kind::kWav, std::string(text.substr(kWavPrefix.size()))};
  }
  return std::nullopt;
}

bool HasAudioDevice() {
  GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
  if (sink == nullptr) return false;
  // The factory returns a floating reference; sinking it makes this function the owner, so the
  // unref at the end frees the sink.
  gst_object_ref_sink(sink);
  // The sink picks its device when it opens. Without one it either fails to
  // open or, in newer GStreamer, opens a sink that discards everything.
  bool found = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  // The automatic sink is a bin, and what it picked sits inside as a child. Opening successfully
  // is therefore not enough: a fakesink child, or no child, counts as no device.
  if (found && GST_IS_BIN(sink)) {
    GstIterator* children = gst_bin_iterate_sinks(GST_BIN(sink));
    GValue child = G_VALUE_INIT;
    bool any = false;
    while (gst_iterator_next(children, &child) == GST_ITERATOR_OK) {
      any = true;
      if (IsFakeSink(GST_ELEMENT(g_value_get_object(&child)))) found = false;
      g_value_reset(&child);
    }
    g_value_unset(&child);
    gst_iterator_free(children);
    if (!any) found = false;
  }
  // GStreamer requires an element to be back in the NULL state before its last reference goes;
  // this also releases the device.
  gst_element_set_state(sink, GST_STATE_NULL);
  gst_object_unref(sink);
  return found;
}

bool MakeOutput(const OutputChoice& choice, platform::MessageLoop& loop, const OutputNote& note,
                MadeOutput* made) {
  if (choice.kind == OutputChoice::Kind::kNull) {
    *made = Silent(loop, "null (silent: the clock alone)");
    return true;
  }
  std::string error;
  const bool started = GstOutput::Initialize(&error);
  if (choice.kind == OutputChoice::Kind::kAuto) {
    if (!started) {
      note("GStreamer cannot start (" + error + "): playing silent, as with --output null");
      *made = Silent(loop, "null (silent: GStreamer cannot start)");
      return true;
    }
    if (!HasAudioDevice()) {
      note("no audio device: playing silent, as with --output null");
      *made = Silent(loop, "null (silent: no audio device)");
      return true;
    }
    std::unique_ptr<GstOutput> output = GstOutput::Create(loop, nullptr, note);
    if (!output) {
      *made = Silent(loop, "null (silent: no GStreamer playbin)");
      return true;
    }
    *made = {std::move(output), "system audio (GStreamer)"};
    return true;
  }
  // No silent fallback here: the caller asked for a file, so the reason is noted and *made stays
  // untouched.
  if (!started) {
    note("GStreamer cannot start: " + error);
    return false;
  }
  GstElement* sink = MakeWavSink(choice.wav_path, note, &error);
  if (sink == nullptr) {
    note(error);
    return false;
  }
  std::unique_ptr<GstOutput> output = GstOutput::Create(loop, sink, note);
  if (!output) return false;
  *made = {std::move(output), "WAV file " + choice.wav_path + " (GStreamer, real time)"};
  return true;
}

}  // namespace host
