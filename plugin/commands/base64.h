// Decoding of an HTTP Basic credentials value (standard Base64 alphabet).
#pragma once

#include <string>
#include <string_view>

// Decodes value in complete groups of four characters from its start; fewer
// than four characters left at the end (the header line's carriage return,
// usually) are ignored. "=" counts as zero wherever it stands; the "=" that
// end the last group are padding and give no byte. False, with out emptied,
// when a complete group holds a character that is neither in the alphabet
// nor "=", or when the bytes hold a zero byte: credentials are compared as
// texts, and a text cut at its NUL would let "user:password\0junk" in.
bool DecodeBase64Credentials(std::string_view value, std::string* out);
