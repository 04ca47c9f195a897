/*
 * Keeps a WAV file readable while it grows. Open writes a 44-byte header that counts no samples;
 * each Append puts whole frames after the data so far, then rewrites the two size fields in place.
 * All writes go to explicit offsets, so the order of writes, not a file position, decides what a
 * reader sees.
 */
#include "host/output/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host {
namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr off_t kRiffSizeAt = 4;
constexpr off_t kDataSizeAt = 40;
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kBitsPerSample = 16;

// Lowest byte first whatever the machine's order: 44100 (0xAC44) in 4 bytes gives 44 AC 00 00.
void PutLe(unsigned char* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Writes all of data at offset, retrying short writes and interruptions.
bool WriteAllAt(int fd, const unsigned char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

WavWriter::WavWriter(std::uint32_t max_data_bytes)
    : max_data_bytes_(std::min(max_data_bytes, kMaxDataBytes)) {}

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, std::uint32_t rate, std::uint16_t channels) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  // Set before the header is built, because frame_bytes() reads it: stereo gives 4, and 44100 * 4
  // = 176400 bytes a second.
  channels_ = channels;
  data_bytes_ = 0;
  unsigned char header[kHeaderBytes];
  std::copy_n("RIFF", 4, header);
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36 with no samples.
  PutLe(header + 4, 36, 4);
  std::copy_n("WAVEfmt ", 8, header + 8);
  PutLe(header + 16, 16, 4);
  PutLe(header + 20, kPcm, 2);
  PutLe(header + 22, channels, 2);
  PutLe(header + 24, rate, 4);
  PutLe(header + 28, rate * frame_bytes(), 4);
  PutLe(header + 32, frame_bytes(), 2);
  PutLe(header + 34, kBitsPerSample, 2);
  std::copy_n("data", 4, header + 36);
  PutLe(header + 40, 0, 4);
  if (!WriteAllAt(fd_, header, sizeof header, 0)) {
    // Closing may change errno, which the caller reads for the reason.
    const int error = errno;
    Close();
    errno = error;
    return false;
  }
  return true;
}

bool WavWriter::Append(const void* samples, std::size_t bytes) {
  // Also guards the remainder below: before Open, frame_bytes() is 0.
  if (fd_ < 0) return false;
  // data_bytes_ never passes the limit, so the subtraction cannot wrap.
  std::size_t take = std::min<std::size_t>(bytes, max_data_bytes_ - data_bytes_);
  take -= take % frame_bytes();
  if (take == 0) return true;
  // The samples go in before the header counts them, so the header never
  // promises bytes that are not there.
  if (!WriteAllAt(fd_, static_cast<const unsigned char*>(samples), take,
                  static_cast<off_t>(kHeaderBytes + data_bytes_))) {
    return false;
  }
  // Counted only after a full write; after a failed one the next Append starts at the same offset
  // again.
  data_bytes_ += static_cast<std::uint32_t>(take);
  return WriteSizes();
}

bool WavWriter::WriteSizes() {
  unsigned char size[4];
  PutLe(size, data_bytes_, 4);
  if (!WriteAllAt(fd_, size, 4, kDataSizeAt)) return false;
  PutLe(size, 36 + data_bytes_, 4);
  return WriteAllAt(fd_, size, 4, kRiffSizeAt);
}

void WavWriter::Close() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

}  // namespace host
