// rmc_call.cpp -- requests that answer a result word.
#include "rmc/rmc_call.h"

#include "config/bytes.h"

uint32_t rmc_result_word(const store_reply& reply)
{
    return reply.body1.size() >= 4 ? get_be32(reply.body1.data()) : 0;
}

uint32_t rmc_call(config_store* store, uint32_t command, size_t length1, const void* body1,
                  size_t length2, const void* body2)
{
    store_reply reply;
    if (!store_request(store, command, body1, length1, body2, length2, &reply))
        return 0;
    return rmc_result_word(reply);
}
