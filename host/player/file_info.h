// Answers to the two file-information operations, from a file's TrackInfo
// (the player finds it in its tag cache).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "host/library/tag_reader.h"
#include "sdk/player_operations.h"

namespace host {

// The fields IPC_GET_EXTENDED_FILE_INFO can ask for.
enum class TagField { kUnknown, kArtist, kTitle, kAlbum, kTrack, kYear, kComment, kGenre };

// The same as ParseTagField below for any case; kUnknown for null.
TagField ParseTagFieldInAnyCase(const char* metadata);

namespace file_info_detail {

// True when text is exactly name. Reads text only while it matches, so never
// past its terminator; the name's length is known at compile time, so the
// comparison unrolls.
template <std::size_t N>
inline bool Is(const char* text, const char (&name)[N]) {
  for (std::size_t i = 0; i < N; ++i) {  // the name's terminator included
    if (text[i] != name[i]) return false;
  }
  return true;
}

}  // namespace file_info_detail

// The field a metadata name asks for: "artist", "title", "album", "track",
// "year", "comment" or "genre", ASCII case ignored; kUnknown for any other
// name and for null. The lower-case names, as plug-ins send them, are matched
// first and cheapest, here inline: a playlist page asks three times a song.
inline TagField ParseTagField(const char* m) {
  using file_info_detail::Is;
  if (m != nullptr) {
    switch (m[0]) {
      case 'a':
        if (Is(m, "artist")) return TagField::kArtist;
        if (Is(m, "album")) return TagField::kAlbum;
        break;
      case 't':
        if (Is(m, "title")) return TagField::kTitle;
        if (Is(m, "track")) return TagField::kTrack;
        break;
      case 'y':
        if (Is(m, "year")) return TagField::kYear;
        break;
      case 'c':
        if (Is(m, "comment")) return TagField::kComment;
        break;
      case 'g':
        if (Is(m, "genre")) return TagField::kGenre;
        break;
      default: break;
    }
  }
  return ParseTagFieldInAnyCase(m);
}

// Writes field of track into ret[retlen] by CopyTerminated: numbers in
// decimal, an absent tag or number as the empty text.
// REQUIRES: ret is not null, retlen > 0, field is not kUnknown.
inline void WriteTagField(const TrackInfo& track, TagField field, char* ret, std::size_t retlen);
// The same for the number fields (track, year), out of line.
void WriteNumberField(const TrackInfo& track, TagField field, char* ret, std::size_t retlen);

// IPC_GET_EXTENDED_FILE_INFO: writes the field info->metadata names (see
// ParseTagField) of info->filename into info->ret: at most info->retlen - 1
// bytes, cut before a broken UTF-8 sequence, and always a terminator. An
// unknown field, a missing tag or an unreadable file writes the empty text.
// Nothing is written when ret is null or retlen is 0. Returns 1 for a known
// field name, else 0. lookup(filename) gives the file's information and is
// called only when a known field of a named file is asked for, so questions
// that need no tags read no file.
template <class Lookup>
LRESULT AnswerExtendedFileInfo(const extendedFileInfoStruct& info, Lookup&& lookup) {
  if (info.ret == nullptr || info.retlen == 0) return 0;
  const TagField field = ParseTagField(info.metadata);
  if (field == TagField::kUnknown || info.filename == nullptr) {
    info.ret[0] = '\0';
    return field == TagField::kUnknown ? 0 : 1;
  }
  const TrackInfo& track = lookup(info.filename);
  WriteTagField(track, field, info.ret, info.retlen);
  return 1;
}

// IPC_GET_BASIC_FILE_INFO for a named file, track being its information:
// sets info->length to the length in seconds (-1 when unknown) and, when
// info->title is given with a positive titlelen, writes "artist - title" (or
// the title alone, or the file's name without its folder when untitled)
// within titlelen, cut like CopyTerminated. Returns 1.
// REQUIRES: info.filename is not null.
LRESULT AnswerBasicFileInfo(const TrackInfo& track, basicFileInfoStruct& info);

// The same for any file name: a null name gets length -1 and an empty title,
// and asks lookup nothing.
template <class Lookup>
LRESULT AnswerBasicFileInfo(basicFileInfoStruct& info, Lookup&& lookup) {
  if (info.filename == nullptr) {
    info.length = -1;
    if (info.title != nullptr && info.titlelen > 0) info.title[0] = '\0';
    return 1;
  }
  const TrackInfo& track = lookup(info.filename);
  return AnswerBasicFileInfo(track, info);
}

// Copies text into buffer[capacity] (capacity > 0): at most capacity - 1
// bytes, never ending inside a UTF-8 sequence, then a terminator.
inline void CopyTerminated(char* buffer, std::size_t capacity, std::string_view text) {
  std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  if (n < text.size()) {
    // Step back over continuation bytes so the cut falls between characters.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  if (n > 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Inline: a playlist page asks for three text fields a song.
inline void WriteTagField(const TrackInfo& track, TagField field, char* ret, std::size_t retlen) {
  switch (field) {
    case TagField::kArtist: return CopyTerminated(ret, retlen, track.artist);
    case TagField::kTitle: return CopyTerminated(ret, retlen, track.title);
    case TagField::kAlbum: return CopyTerminated(ret, retlen, track.album);
    case TagField::kComment: return CopyTerminated(ret, retlen, track.comment);
    case TagField::kGenre: return CopyTerminated(ret, retlen, track.genre);
    default: return WriteNumberField(track, field, ret, retlen);
  }
}

}  // namespace host
