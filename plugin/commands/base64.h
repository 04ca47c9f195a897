// Decoding of an HTTP Basic credentials value (standard Base64 alphabet).
#pragma once

#include <string>
#include <string_view>

// Decodes value in complete groups of four characters from its start; fewer
// than four characters left at the end (the header line's carriage return,
// usually) are ignored. "=" counts as zero wherever it stands. The text ends
// at the first zero byte produced. False, with out emptied, when a complete
// group holds a character that is neither in the alphabet nor "=".
bool DecodeBase64Credentials(std::string_view value, std::string* out);
