// The loaded module (shared library or executable) that holds an address.
#pragma once

#include <string>

namespace platform {

// Full path of the module containing address, or empty.
std::string ModulePath(const void* address);

// The module's folder with its trailing '/', or empty when unknown.
std::string ModuleFolder(const void* address);

}  // namespace platform
