// stream_format.h -- internal: the record header of configuration stream files.
#pragma once

#include <cstddef>
#include <cstdint>

// Every record is a 36-byte header and its data: the magic with its NUL
// (8 bytes), the name NUL-padded in 20 bytes (byte 19 always NUL), the data
// length little-endian and a reserved zero word. A record named "-theEnd-"
// with no data closes the stream.
constexpr size_t STREAM_HEADER_SIZE = 36;
constexpr const char* STREAM_MAGIC = "VKSV300";
constexpr size_t STREAM_MAGIC_FIELD = 8;
constexpr size_t STREAM_NAME_OFFSET = 8;
constexpr size_t STREAM_NAME_FIELD = 20;
constexpr size_t STREAM_LENGTH_OFFSET = 28;
constexpr const char* STREAM_END_NAME = "-theEnd-";

void stream_make_header(uint8_t header[STREAM_HEADER_SIZE], const char* name, uint32_t length);
