// A WAV file of 16-bit PCM that grows as sound is appended, and is a whole,
// readable file after every append: its header always counts the samples
// written so far, so a reader (or a player killed mid-track) never sees a
// torn file.
//
// Thread: any one thread at a time; the caller serialises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

class WavWriter {
 public:
  // A WAV data chunk counts its bytes in 32 bits; the RIFF size, 8 bytes
  // below it, must fit too. At 44.1 kHz stereo this is over six hours.
  static constexpr std::uint32_t kMaxDataBytes = 0xFFFFFFFFu - 36u - 8u;

  // max_data_bytes: the most sample bytes the file takes (at most
  // kMaxDataBytes); what would pass it is left out.
  explicit WavWriter(std::uint32_t max_data_bytes = kMaxDataBytes);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates path (emptied if it exists) as a WAV file of no samples, in the
  // given format. False with errno when it cannot be created or written.
  // REQUIRES: not open; rate > 0; 0 < channels <= 8.
  bool Open(const std::string& path, std::uint32_t rate, std::uint16_t channels);
  // Appends interleaved little-endian 16-bit samples and counts them in the
  // header. Whole frames only: a partial frame at the end is left out, and
  // so is whatever would pass the most the file takes. False when the file
  // could not be written (or is not open); what was written before stays
  // readable.
  bool Append(const void* samples, std::size_t bytes);
  // Closes the file; nothing when not open.
  void Close();

  bool is_open() const { return fd_ >= 0; }
  std::uint32_t data_bytes() const { return data_bytes_; }
  std::uint32_t frame_bytes() const { return 2u * channels_; }

 private:
  bool WriteSizes();

  std::uint32_t max_data_bytes_;
  int fd_ = -1;
  std::uint16_t channels_ = 0;
  std::uint32_t data_bytes_ = 0;
};

}  // namespace host
