// The pages that answer with the player's music library: a page of tracks
// (a search, an album), of artists or of albums, each with the total the
// whole answer has. A track carries its library_id first, then the fields
// the request's "&info=" chooses, written from the library's own record
// (no question to the player per field, and the file is never read): a
// track is in no playlist, so its playlist_id is -1, as a block-list song's
// is, and the library keeps no comment.
//
//   HTML  the song pages' frame; "<p id=\"total\">N</p>" after <body>, then
//         a table (song_table, artist_table or album_table) whose header row
//         names the columns
//   XML   "<total>N</total>" after <response>, then a songlist of song
//         elements, an artistlist of artist elements (name, tracks) or an
//         albumlist of album elements (name, year, tracks)
#pragma once

#include "plugin/render/page_builder.h"
#include "sdk/player_client.h"

enum class LibraryPageKind { kSearch, kTracks, kArtists, kAlbums };

// Rows of another kind than the page's are left out.
void BuildLibraryPage(PageBuilder& page, LibraryPageKind kind, const sdk::LibraryPage& rows);
