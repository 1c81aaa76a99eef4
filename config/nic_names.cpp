// nic_names.cpp -- the NIC media option and duplex name tables.
#include "config/nic_names.h"

// clang-format off
const nic_name g_NicMediaNames[] = {
    {"MANUAL",       NIC_MEDIA_MANUAL},
    {"AUTO",         NIC_MEDIA_AUTO},
    {"AUTO_TR",      NIC_MEDIA_AUTO_TR},
    {"AUI_10MB",     NIC_MEDIA_AUI_10MB},
    {"BNC_10MB",     NIC_MEDIA_BNC_10MB},
    {"UTP_10MB",     NIC_MEDIA_UTP_10MB},
    {"TX_100MB",     NIC_MEDIA_TX_100MB},
    {"FX_100MB",     NIC_MEDIA_FX_100MB},
    {"T4_100MB",     NIC_MEDIA_T4_100MB},
    {"FDDI_SMF",     NIC_MEDIA_FDDI_SMF},
    {"FDDI_MMF",     NIC_MEDIA_FDDI_MMF},
    {"FDDI_UTP",     NIC_MEDIA_FDDI_UTP},
    {"4MB_TR",       NIC_MEDIA_4MB_TR},
    {"16MB_TR",      NIC_MEDIA_16MB_TR},
    {"100VG-AnyLAN", NIC_MEDIA_100VG_ANYLAN},
    {"100BaseT2",    NIC_MEDIA_100BASET2},
    {"1000BaseFX",   NIC_MEDIA_1000BASEFX},
    {"10baseSTP",    NIC_MEDIA_10BASESTP},
    {"10baseFL",     NIC_MEDIA_10BASEFL},
    {"1000baseSX",   NIC_MEDIA_1000BASESX},
    {"1000baseLX",   NIC_MEDIA_1000BASELX},
    {"1000baseCX",   NIC_MEDIA_1000BASECX},
    {"1000baseTX",   NIC_MEDIA_1000BASETX},
    {nullptr,        0},
};

// Both rows lie inside NIC_DUPLEX_MASK, bits 24 to 27, clear of the media codes in bits 0 to 23,
// so one media word can match a row in each table: 0x01000100 gives TX_100MB from g_NicMediaNames
// and full_duplex from here. The null name must stay last, because the header declares the array
// without a size and a search has nothing else to stop it.
const nic_name g_NicDuplexNames[] = {
    {"full_duplex", NIC_DUPLEX_FULL},
    {"half_duplex", NIC_DUPLEX_HALF},
    {nullptr,       0},
};
// clang-format on
