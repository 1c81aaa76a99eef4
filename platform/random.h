// random.h -- the system's strong random source, for keys and salts.
#pragma once

#include <cstddef>

// Fills `length` bytes from the kernel's cryptographic generator. Answers 0
// with errno set when it cannot, and then the bytes must not be used.
int platform_random_bytes(void* out, size_t length);
