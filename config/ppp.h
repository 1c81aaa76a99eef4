// ppp.h -- default, load and save of the PPP (dial-up link) section.
#pragma once

#include <cstdint>

#include "config/ppp_rec.h"
#include "config/section_list.h"   // SECTION_MODIFIED
#include "store/store.h"

// Section command that sends the PPP record whole.
constexpr uint32_t CMD_PPP = 100;

// Default option word: on demand, CTS/RTS flow control, and Van Jacobson
// compression, Predictor 1, address and control field compression and
// protocol field compression each enabled and accepted (no line quality
// reports).
constexpr uint32_t PPP_DEFAULT_OPTIONS = 0x33F101;

// The defaults of the dial-up link; marks the section modified.
void ppp_default(ppp_rec* ppp);

// Reads "PPP": a stored record of any length up to the full 596 bytes
// replaces the start of the record and leaves the rest as it was; an
// absent record gives the defaults.
int ppp_load(config_store* store, ppp_rec* ppp);

int ppp_save(config_store* store, ppp_rec* ppp, int use_section_commands);
