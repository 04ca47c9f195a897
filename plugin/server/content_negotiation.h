// What a request's header lines say about the forms of an answer it takes:
// whether a compressed body is welcome, and which entity tags it already
// holds. Pure functions of the header block, for the dispatch to fill the
// page request with.
#pragma once

#include <string>
#include <string_view>

// True when the "Accept-Encoding" lines of headers (the request as received:
// request line, then header lines; names in any case) allow gzip: a "gzip"
// or "x-gzip" coding, or "*" when gzip is not named, with a quality other
// than 0 ("q=0", "q=0.0", ...). No such line: false, so that a client that
// asks for nothing gets the bytes it always got.
bool AcceptsGzip(std::string_view headers);

// AcceptsGzip's judgement taken one "Accept-Encoding" value at a time, for a
// pass over the header lines that reads other lines too (request_headers.h).
class GzipAcceptance {
 public:
  // One line's value, in the order of the lines.
  void Add(std::string_view value);
  // Whether the values added so far allow gzip (none: false).
  bool accepted() const { return gzip_ >= 0 ? gzip_ == 1 : any_ == 1; }

 private:
  // -1 unsaid, 0 refused, 1 accepted: gzip named, and "*" for when it is not.
  int gzip_ = -1;
  int any_ = -1;
};

// The value of the request's "If-None-Match" line (several lines joined by
// ", "), or empty when there is none.
std::string IfNoneMatchValue(std::string_view headers);
