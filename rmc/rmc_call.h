// rmc_call.h -- section commands and other requests that answer a result word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/store.h"

// Sends one request with two bodies (copied: the caller keeps them) over the
// store's appliance connection and answers the reply's result word (the
// first 32-bit word of body 1, big-endian). Answers 0 when the exchange
// fails, when the appliance refuses the request with a code (errno = the
// code, the last-error text its message), and when a reply with code 0
// carries no word (EPROTO): a missing answer is never a success.
uint32_t rmc_call(config_store* store, uint32_t command, size_t length1, const void* body1,
                  size_t length2, const void* body2);

// The result word of a reply body, 0 when it is shorter than a word.
uint32_t rmc_result_word(const store_reply& reply);
