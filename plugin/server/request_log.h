// The request log: one record per request that reaches the dispatcher.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

// "Date: <date>\nUser: <w.x.y.z>\nRequest: <action>\n\n", the action cut at its
// first line break, every "&password=" value left out, and each other
// control byte but tab written as "\xNN" (two upper-case hex digits): the
// C0 controls, DEL, and the C1 controls, as UTF-8 or as a byte 0x80..0x9F
// outside any UTF-8 character.
std::string FormatLogRecord(const platform::SystemTime& when, std::uint32_t peer_address,
                            std::string_view action);

// Appends the record to the file at path (open, append, close). A file that
// cannot be written loses only this record. With a confining folder (a path
// set over the web), the record goes only to a regular file of one link whose
// name, links resolved at the open, lies inside that folder and ends in
// ".log" or ".txt"; so a link put in the path's place later (symbolic or
// hard) leads nowhere.
void AppendLogRecord(const char* path, std::string_view confined_to,
                     const platform::SystemTime& when, std::uint32_t peer_address,
                     std::string_view action);
