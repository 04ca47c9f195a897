# Assembles the web app page and writes it as C++ bytes.
#
#   cmake -DSOURCE_DIR=DIR -DOUT_HTML=FILE -DOUT_CC=FILE -P embed_webapp.cmake
#
# index.html holds lines of the form
#   <!-- include app.css -->
# each replaced by the named file of SOURCE_DIR, whole (a script without its
# comment lines). A named file that is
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
  # A script's comment lines are for its readers here, not for the phone
  # that downloads the page: they are left out.
  if(name MATCHES "[.]js$")
    string(REGEX REPLACE "\n[ ]*//[^\n]*" "" part "\n${part}")
    # So is their indentation (no script writes a template text over several
    # lines, whose spaces would be part of the text).
    string(REGEX REPLACE "\n[ ]+" "\n" part "${part}")
  endif()
  string(REPLACE "${marker}" "${part}" page "${page}")
endforeach()
file(WRITE ${OUT_HTML} "${page}")

# The base64 form of a SHA-256 digest given in hexadecimal, as a content
# security policy names a hash.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  set(result "")
  string(LENGTH "${hex}" length)
  set(at 0)
  while(at LESS length)
    math(EXPR left "${length} - ${at}")
    if(left GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${left})
    endif()
    string(SUBSTRING "${hex}" ${at} ${take} chunk)
    # A short last group is filled with zero bits and padded with "=".
    math(EXPR bytes "${take} / 2")
    if(bytes EQUAL 1)
      string(APPEND chunk "0000")
    elseif(bytes EQUAL 2)
      string(APPEND chunk "00")
    endif()
    math(EXPR bits "0x${chunk}")
    math(EXPR chars "${bytes} + 1")
    foreach(i RANGE 0 3)
      if(i LESS chars)
        math(EXPR index "(${bits} >> (18 - 6 * ${i})) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 char)
        string(APPEND result "${char}")
      else()
        string(APPEND result "=")
      endif()
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The hash of the text of the page's one element of a kind (<style> or
# <script>), between its tags, byte for byte, as the browser hashes it.
function(inline_hash page_var tag out)
  set(page "${${page_var}}")
  string(REGEX MATCHALL "<${tag}>" opens "${page}")
  list(LENGTH opens count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the web app page has ${count} <${tag}> elements; its policy allows one")
  endif()
  string(FIND "${page}" "<${tag}>" open)
  string(FIND "${page}" "</${tag}>" close)
  string(LENGTH "<${tag}>" open_length)
  math(EXPR start "${open} + ${open_length}")
  math(EXPR length "${close} - ${start}")
  string(SUBSTRING "${page}" ${start} ${length} text)
  string(SHA256 hex "${text}")
  hex_to_base64(${hex} base64)
  set(${out} "sha256-${base64}" PARENT_SCOPE)
endfunction()

# The page's inline script and style run because their hashes are named; no
# other script or style, and nothing from anywhere but the page's own origin,
# but for images written into the page itself (its empty data: icon, which
# spares a request for /favicon.ico, and its icons) and its web manifest,
# which the page writes as a data: address too.
inline_hash(page script script_hash)
inline_hash(page style style_hash)
set(policy "default-src 'self'; script-src '${script_hash}'; style-src '${style_hash}'")
string(APPEND policy "; img-src 'self' data:; manifest-src data:; frame-ancestors 'none'")

# As hexadecimal bytes rather than a string literal: no escaping rules to get
# right, and any byte of the sources comes through unchanged.
function(file_as_bytes path out_bytes out_size)
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  set(${out_bytes} "${bytes}" PARENT_SCOPE)
  set(${out_size} ${size} PARENT_SCOPE)
endfunction()
file_as_bytes(${OUT_HTML} bytes size)

# The page compressed once here, at the best level, so that a phone on a slow
# link gets about a quarter of the bytes and the player's thread compresses
# nothing for it. The gzip header's time (bytes 4 to 7) is set to zero, so
# that the same sources make the same bytes.
file(ARCHIVE_CREATE OUTPUT ${OUT_HTML}.gz PATHS ${OUT_HTML} FORMAT raw COMPRESSION GZip
     COMPRESSION_LEVEL 9)
file(READ ${OUT_HTML}.gz gzip_hex HEX)
string(SUBSTRING "${gzip_hex}" 0 8 gzip_start)
string(SUBSTRING "${gzip_hex}" 16 -1 gzip_rest)
string(LENGTH "${gzip_hex}" gzip_hex_length)
math(EXPR gzip_size "${gzip_hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," gzip_bytes "${gzip_start}00000000${gzip_rest}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" gzip_bytes "${gzip_bytes}")

# The entity tag names this build's page: the first 16 digits of its
# SHA-256, with "-gzip" for the compressed form, which is another set of
# bytes and so another tag.
file(SHA256 ${OUT_HTML} page_digest)
string(SUBSTRING "${page_digest}" 0 16 page_tag)
file(WRITE ${OUT_CC}.tmp
"// Generated from plugin/webapp/ by embed_webapp.cmake; do not edit.
#include \"plugin/webapp/webapp_page.h\"

namespace {
const unsigned char kPage[${size}] = {
${bytes}
};
const unsigned char kPageGzip[${gzip_size}] = {
${gzip_bytes}
};
}  // namespace

std::string_view WebAppPage() {
  return std::string_view(reinterpret_cast<const char*>(kPage), sizeof kPage);
}

std::string_view WebAppPageGzip() {
  return std::string_view(reinterpret_cast<const char*>(kPageGzip), sizeof kPageGzip);
}

std::string_view WebAppEntityTag(bool gzip) {
  return gzip ? \"\\\"${page_tag}-gzip\\\"\" : \"\\\"${page_tag}\\\"\";
}

std::string_view WebAppContentPolicy() { return \"${policy}\"; }
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT_CC}.tmp ${OUT_CC})
file(REMOVE ${OUT_CC}.tmp)
