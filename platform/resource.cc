#include "platform/resource.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace platform {

struct BitmapObject {
  BitmapData data;
};

namespace {

struct Registry {
  std::mutex mutex;
  // Table pointers are borrowed, never freed here; a module has at most one.
  std::map<const link_map*, const ModuleResources*> tables;
};

Registry& Resources() {
  static Registry* registry = new Registry;  // never destroyed: modules unregister late
  return *registry;
}

std::atomic<int> g_live_bitmaps{0};

// The loader's record of the module holding address; null if none holds it.
const link_map* ModuleOfAddress(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  // Zero means no loaded module contains the address, as with heap memory. The flag asks for the
  // link_map as well as info, which goes unused.
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return nullptr;
  return map;
}

// The loader's record of a module handle; null names the main program.
const link_map* ModuleOfHandle(const void* module) {
  void* handle = const_cast<void*>(module);
  if (handle == nullptr) {
    // dlinfo needs a real handle, so null is first exchanged for the main program's.
    handle = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    dlclose(handle);  // the main program stays loaded whatever its count says
  }
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

const ModuleResources* TableOf(const void* module) {
  const link_map* map = ModuleOfHandle(module);
  if (map == nullptr) return nullptr;
  Registry& registry = Resources();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto it = registry.tables.find(map);
  return it == registry.tables.end() ? nullptr : it->second;
}

}  // namespace

bool RegisterModuleResources(const ModuleResources* resources) {
  const link_map* map = ModuleOfAddress(resources);
  if (map == nullptr) return false;
  Registry& registry = Resources();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.tables[map] = resources;
  return true;
}

void UnregisterModuleResources(const ModuleResources* resources) {
  Registry& registry = Resources();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // Matches by table, not by module: if a module registered A and then B, unregistering A removes
  // nothing and B stays.
  std::erase_if(registry.tables, [&](const auto& entry) { return entry.second == resources; });
}

const DialogTemplate* FindDialogTemplate(const void* module, int id) {
  const ModuleResources* table = TableOf(module);
  if (table == nullptr) return nullptr;
  const auto it = table->dialogs.find(id);
  return it == table->dialogs.end() ? nullptr : &it->second;
}

HBITMAP LoadBitmap(const void* module, int id) {
  const ModuleResources* table = TableOf(module);
  if (table == nullptr) return nullptr;
  const auto it = table->bitmaps.find(id);
  if (it == table->bitmaps.end()) return nullptr;
  ++g_live_bitmaps;
  // The copy owns its pixels, so it outlives the table it came from.
  return new BitmapObject{it->second};
}

bool DeleteObject(HBITMAP bitmap) {
  if (bitmap == nullptr) return false;
  delete bitmap;
  --g_live_bitmaps;
  return true;
}

const BitmapData* BitmapPixels(HBITMAP bitmap) {
  return bitmap == nullptr ? nullptr : &bitmap->data;
}

int LiveBitmapCount() { return g_live_bitmaps.load(); }

int LoadString(const void* module, int id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Emptied before the lookup, so a missing module or string still leaves a terminated buffer.
  buffer[0] = '\0';
  const ModuleResources* table = TableOf(module);
  if (table == nullptr) return 0;
  const auto it = table->strings.find(id);
  if (it == table->strings.end()) return 0;
  // size is at least 1 here, so size - 1 cannot wrap. With 17 bytes and size 5, n is 4 and the
  // terminator lands in buffer[4].
  const std::size_t n = std::min(it->second.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace platform
