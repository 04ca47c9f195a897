// Compression of an answer's body for a client that takes gzip. The player's
// thread pays for it, so it is done only where it gains: small bodies go as
// they are (a few hundred bytes save less than the header lines cost).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Bodies shorter than this are sent as they are even to a client that takes
// gzip: under about a kilobyte, what compression saves is a few hundred
// bytes of one packet, less than the two header lines it needs and the
// thread's time.
inline constexpr std::size_t kGzipMinBodyBytes = 1024;

// zlib's level: the fastest. The answers are XML and HTML of the same few
// tags over and over, which the fastest level already shrinks to a few
// percent; the higher levels gain nothing on them for two or three times the
// thread's time (bench/pages_bench.cc, BM_GzipPlaylistBody, prints both).
inline constexpr int kGzipLevel = 1;

// Appends to out the gzip stream (RFC 1952, no name, time 0) of body at the
// given zlib level. False (out as it was) when zlib fails, which it does
// only when out of memory: the caller then sends the body as it is.
bool AppendGzip(std::string_view body, std::string& out, int level = kGzipLevel);
