#include "plugin/render/gzip_body.h"

#include <zlib.h>

#include <climits>

bool AppendGzip(std::string_view body, std::string& out, int level) {
  z_stream stream{};
  // 15 bits of window, plus 16: a gzip header and trailer around the stream.
  if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  const std::size_t start = out.size();
  // The bound is what the stream can take at worst, so one call finishes it
  // (a body of several gigabytes, which no page is, is fed in pieces).
  const std::size_t bound = deflateBound(&stream, static_cast<uLong>(body.size()));
  out.resize(start + bound);
  stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
  stream.avail_out = static_cast<uInt>(bound < UINT_MAX ? bound : UINT_MAX);
  std::size_t fed = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    const std::size_t piece = body.size() - fed < UINT_MAX ? body.size() - fed : UINT_MAX;
    // zlib reads the input without changing it; its type has no const.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + fed));
    stream.avail_in = static_cast<uInt>(piece);
    fed += piece;
    result = deflate(&stream, fed == body.size() ? Z_FINISH : Z_NO_FLUSH);
    if (stream.avail_out == 0 && result != Z_STREAM_END) break;
  }
  const bool done = result == Z_STREAM_END;
  out.resize(done ? start + stream.total_out : start);
  deflateEnd(&stream);
  return done;
}
