// verify_result.h -- one verification result slot of the configuration image.
#pragma once

#include <cstdint>

// A slot holds what the verification found in one section: flags (bit 0 a
// warning, bit 1 an error), the heap text of its messages and its length.
// Slots live in memory only and are never stored.
struct verify_result {
    uint32_t flags;
    char* text;
    uint32_t length;
};

constexpr uint32_t VERIFY_WARNING = 1;
constexpr uint32_t VERIFY_ERROR = 2;
constexpr int VERIFY_SLOTS = 28;
