# Sourced by the scripts that start a built player. Sets player_bin,
# plugin_lib and platform_lib for the build folder given, platform_lib empty
# when the platform library is in neither place a build puts it.
# shellcheck shell=bash disable=SC2034  # the variables are for the caller

find_build_files() {
  local build=$1 candidate
  player_bin="$build/quelvar-player"
  plugin_lib="$build/Plugins/gen_quelvar.so"
  platform_lib=""
  for candidate in "$build/libquelvar-platform.so" "$build/platform/libquelvar-platform.so"; do
    if [[ -f "$candidate" ]]; then platform_lib=$candidate; break; fi
  done
}
