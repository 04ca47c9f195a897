// The request log: one record per request that reaches the dispatcher.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

// "Date: <date>\nUser: <w.x.y.z>\nRequest: <action>\n\n", the action cut at its
// first line break and every "&password=" value left out.
std::string FormatLogRecord(const platform::SystemTime& when, std::uint32_t peer_address,
                            std::string_view action);

// Appends the record to the file at path (open, append, close). A file that
// cannot be written loses only this record.
void AppendLogRecord(const char* path, const platform::SystemTime& when,
                     std::uint32_t peer_address, std::string_view action);
