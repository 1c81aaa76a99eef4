// nic_names.h -- the names of a NIC's media option and duplex bits, shared by the network editor and the summary.
#pragma once

#include <cstdint>

#include "config/netinfo_rec.h"

// The duplex bits of nic_rec.media.
constexpr uint32_t NIC_DUPLEX_MASK = 0x0F000000;
constexpr uint32_t NIC_DUPLEX_FULL = 0x01000000;
constexpr uint32_t NIC_DUPLEX_HALF = 0x02000000;

// One row of a name table: the name shown for a bit of nic_rec.media.
struct nic_name {
    const char* name;
    uint32_t bit;
};

// The media options (tested against media & NIC_MEDIA_CODE_MASK) and the
// duplex settings (media & NIC_DUPLEX_MASK), each in the order it is
// searched; both end with a row whose name is null.
extern const nic_name g_NicMediaNames[];
extern const nic_name g_NicDuplexNames[];
