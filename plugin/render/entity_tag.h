// Entity tags: what an answer that a client may keep is named by, so that
// the client can ask whether its copy still holds (If-None-Match) and be
// answered 304 Not Modified without the bytes again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True when the If-None-Match value (PageRequest::ifNoneMatch) names
// entity_tag (given with its quotes, e.g. "\"abc\""), weakly ("W/") or not,
// or is "*". The comparison is the weak one, as a conditional GET asks. An
// empty entity_tag matches nothing.
bool IfNoneMatchHas(std::string_view if_none_match, std::string_view entity_tag);

// The quoted entity tag of bytes: 16 hexadecimal digits of their 64-bit
// FNV-1a hash, with their size. Not a cryptographic digest: it only tells
// one version of a file from the next.
std::string EntityTagOf(std::string_view bytes);
