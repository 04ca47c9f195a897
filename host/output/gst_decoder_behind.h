// Which track's decoding a message on a playbin's bus comes from: while one
// track plays and the next is already being read, an error may be either's.
//
// Thread: any; the message and the playbin are only read.
#pragma once

#include <string>

struct _GstMessage;
struct _GstElement;

namespace host {

// The uridecodebin (or urisourcebin) whose decoding posted message, named,
// with the URI it reads; both empty when the message came from elsewhere
// (the sinks, which every track shares). found_in_bin is false when the
// chain of parents ended before the playbin: the playbin has already taken
// the element's group out.
struct Decoder {
  std::string name;
  std::string uri;
  bool found_in_bin = true;
};

// REQUIRES: playbin is the playbin whose bus message came from.
Decoder DecoderBehind(_GstMessage* message, _GstElement* playbin);

}  // namespace host
