// rmc_call.cpp -- requests that answer a result word.
#include "rmc/rmc_call.h"

#include <cerrno>

#include "config/bytes.h"
#include "rmc/rmc_message.h"

uint32_t rmc_result_word(const store_reply& reply)
{
    return reply.body1.size() >= 4 ? get_be32(reply.body1.data()) : 0;
}

uint32_t rmc_call(config_store* store, uint32_t command, size_t length1, const void* body1,
                  size_t length2, const void* body2)
{
    store_reply reply;
    if (!store_request(store, command, body1, length1, body2, length2, &reply) || errno != 0)
        return 0;
    if (reply.body1.size() < 4) {
        errno = EPROTO;
        rmc_set_error_text("The reply of the appliance carried no result.");
        return 0;
    }
    // A word of 0 refuses the request with code 0: the failure still needs
    // words of its own, or the console would report "Success".
    const uint32_t word = rmc_result_word(reply);
    if (word == 0)
        rmc_set_error_text(RMC_TEXT_REFUSED);
    return word;
}
