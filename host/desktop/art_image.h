// The current song's picture as the window shows it: the player's bytes
// (sdk IPC_GET_ART) decoded by FLTK and scaled to fit a square box.
//
// Thread: the player's (the window's).
#pragma once

#include <memory>
#include <string>
#include <string_view>

class Fl_Image;

// The picture of bytes (of type mime_type, as the player tells it), scaled
// to size x size keeping its shape; null for a type the toolkit cannot read
// from memory (FLTK 1.3 reads PNG and JPEG) or bytes it cannot decode.
std::unique_ptr<Fl_Image> DecodeArt(std::string_view mime_type, const std::string& bytes, int size);
