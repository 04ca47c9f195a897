# Assembles the web app page and writes it as C++ bytes.
#
#   cmake -DSOURCE_DIR=DIR -DOUT_HTML=FILE -DOUT_CC=FILE -P embed_webapp.cmake
#
# index.html holds lines of the form
#   <!-- include app.css -->
# each replaced by the named file of SOURCE_DIR, whole. A named file that is
# missing stops the build, so a page is never shipped with a hole in it.
cmake_minimum_required(VERSION 3.20)

file(READ ${SOURCE_DIR}/index.html page)
string(REGEX MATCHALL "<!-- include [^ ]+ -->" markers "${page}")
foreach(marker ${markers})
  string(REGEX REPLACE "<!-- include ([^ ]+) -->" "\\1" name "${marker}")
  if(NOT EXISTS ${SOURCE_DIR}/${name})
    message(FATAL_ERROR "index.html includes ${name}, which is not in ${SOURCE_DIR}")
  endif()
  file(READ ${SOURCE_DIR}/${name} part)
  string(REPLACE "${marker}" "${part}" page "${page}")
endforeach()
file(WRITE ${OUT_HTML} "${page}")

# As hexadecimal bytes rather than a string literal: no escaping rules to get
# right, and any byte of the sources comes through unchanged.
file(READ ${OUT_HTML} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT_CC}.tmp
"// Generated from plugin/webapp/ by embed_webapp.cmake; do not edit.
#include \"plugin/webapp/webapp_page.h\"

namespace {
const unsigned char kPage[${size}] = {
${bytes}
};
}  // namespace

std::string_view WebAppPage() {
  return std::string_view(reinterpret_cast<const char*>(kPage), sizeof kPage);
}
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT_CC}.tmp ${OUT_CC})
file(REMOVE ${OUT_CC}.tmp)
