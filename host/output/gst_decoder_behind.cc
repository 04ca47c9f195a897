/*
 * Climbs from the message's source through its parents towards the playbin, noting the first
 * decoding bin met and whether the climb arrived.
 */
#include "host/output/gst_decoder_behind.h"

#include <gst/gst.h>

#include <string_view>

namespace host {

Decoder DecoderBehind(GstMessage* message, GstElement* playbin) {
  Decoder decoder;
  GstObject* source = GST_MESSAGE_SRC(message);
  GstObject* object = source != nullptr ? GST_OBJECT(gst_object_ref(source)) : nullptr;
  while (object != nullptr && object != GST_OBJECT(playbin)) {
    // The innermost match stays: from inside a urisourcebin within a uridecodebin, the
    // urisourcebin is reported.
    if (decoder.name.empty() && GST_IS_ELEMENT(object)) {
      GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(object));
      const std::string_view kind = factory != nullptr ? GST_OBJECT_NAME(factory) : "";
      if (kind == "uridecodebin" || kind == "urisourcebin") {
        gchar* uri = nullptr;
        g_object_get(object, "uri", &uri, nullptr);
        decoder.uri = uri != nullptr ? uri : "";
        g_free(uri);
        decoder.name = GST_OBJECT_NAME(object);
      }
    }
    // Fetched with its own reference before the unref, which may free object.
    GstObject* parent = gst_object_get_parent(object);
    gst_object_unref(object);
    object = parent;
  }
  // A message without a source gives false too.
  decoder.found_in_bin = object != nullptr;
  if (object != nullptr) gst_object_unref(object);
  return decoder;
}

}  // namespace host
