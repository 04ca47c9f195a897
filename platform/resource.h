// Resources: the dialog templates, bitmaps and strings a module carries,
// found by number in the module that holds them.
//
// A module makes its resources known once (RegisterModuleResources with a
// table that lives in the module itself); from then on any handle that names
// the module finds them: the handle dlopen gave for it, or null for the main
// program. Thread: any; the table is read, never changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog_template.h"

namespace platform {

// A bitmap of up to 256 colours: one palette index per pixel, rows from the
// top, each colour 0xRRGGBB.
struct BitmapData {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> pixels;  // width * height indices into palette
};

struct ModuleResources {
  std::map<int, DialogTemplate> dialogs;
  std::map<int, BitmapData> bitmaps;
  std::map<int, std::string> strings;
};

// A loaded bitmap, owned by whoever loaded it until DeleteObject.
struct BitmapObject;
using HBITMAP = BitmapObject*;

// Makes *resources the resources of the module whose code or data holds that
// object (REQUIRES: it lives in the module, in static storage). False when
// the address lies in no module. A module registered again gets the new table.
bool RegisterModuleResources(const ModuleResources* resources);
// Forgets the table (a module does this before it is unloaded).
void UnregisterModuleResources(const ModuleResources* resources);

// The template numbered id in module, or null. Valid while the module's table
// is registered.
const DialogTemplate* FindDialogTemplate(const void* module, int id);

// A new copy of bitmap id of module, or null when it has none.
HBITMAP LoadBitmap(const void* module, int id);
// Frees a loaded bitmap; false for null.
bool DeleteObject(HBITMAP bitmap);
// The pixels of a loaded bitmap (null for null).
const BitmapData* BitmapPixels(HBITMAP bitmap);
// Bitmaps loaded and not deleted yet, so a leak shows in a test.
int LiveBitmapCount();

// Copies string id of module into buffer: at most size - 1 bytes and a
// terminator. Returns the bytes copied; 0 (buffer emptied when size > 0) when
// the module has no such string.
int LoadString(const void* module, int id, char* buffer, int size);

}  // namespace platform
