// The built plug-in and player that the end-to-end tests load or start.
// CMake names them for the test binary (tests/CMakeLists.txt); a build that
// forgets one stops here rather than at a test that cannot find its file.
#pragma once

#ifndef QUELVAR_PLUGIN_LIBRARY
#error "QUELVAR_PLUGIN_LIBRARY must name the built gen_quelvar.so"
#endif
#ifndef QUELVAR_PLAYER_BINARY
#error "QUELVAR_PLAYER_BINARY must name the built quelvar-player"
#endif
