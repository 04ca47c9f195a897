// The pages that answer with songs: the current song, the song at a
// position, a range of the playlist, and the block list or the song queue.
// In HTML a song is a row under a header row naming the fields; in XML a song
// element in a songlist. The fields are those the request's "&info=" chooses.
#pragma once

#include "plugin/render/page_builder.h"

// The two lists the special response page can show.
enum class SpecialListKind { kBlock, kQueue };

// The song at the player's current position.
void BuildCurrentSongPage(PageBuilder& page);
// The song at position, unchecked: a position without a file name gives a
// page without a song.
void BuildIndexedSongPage(PageBuilder& page, int position);
// From offset, at most limit entries, signed: limit 0 means the playlist's
// length; positions below 0 give no song but count toward the limit; a
// negative limit lists nothing.
void BuildPlaylistPage(PageBuilder& page, int offset, int limit);
// kind 0: the block list in its order, each with position -1; kind 1: the
// song queue front to back, positions without a file skipped; other kinds: no
// songs. Neither list changes.
void BuildSpecialResponsePage(PageBuilder& page, SpecialListKind kind);
