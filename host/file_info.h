// Answers to the two file-information operations, from the tag cache.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/tag_cache.h"
#include "platform/messages.h"

namespace host {

// IPC_GET_EXTENDED_FILE_INFO: writes the field info->metadata names
// ("artist", "title", "album", "track", "year", "comment", "genre"; ASCII
// case ignored) of info->filename into info->ret: at most info->retlen - 1
// bytes, cut before a broken UTF-8 sequence, and always a terminator. An
// unknown field, a missing tag or an unreadable file writes the empty text.
// Nothing is written when ret is null or retlen is 0. Returns 1 for a known
// field name, else 0.
LRESULT AnswerExtendedFileInfo(TagCache& tags, const extendedFileInfoStruct& info);

// IPC_GET_BASIC_FILE_INFO: sets info->length to the length in seconds (-1
// when unknown, and for a null file name) and, when info->title is given with
// a positive titlelen, writes "artist - title" (or the title alone, or the
// file's name without its folder when untitled) within titlelen. Returns 1.
LRESULT AnswerBasicFileInfo(TagCache& tags, basicFileInfoStruct& info);

// Copies text into buffer[capacity] (capacity > 0): at most capacity - 1
// bytes, never ending inside a UTF-8 sequence, then a terminator.
void CopyTerminated(char* buffer, std::size_t capacity, std::string_view text);

}  // namespace host
