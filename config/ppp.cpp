// ppp.cpp -- the PPP section, record "PPP".
#include "config/ppp.h"

#include <cerrno>
#include <cstring>
#include <string.h>   // explicit_bzero

#include "config/bytes.h"
#include "config/section_io.h"

namespace {

// The chat scripts as the appliance's dialer reads them: "\d", "\r" and
// "\s" are a backslash and a letter, ${...} the dialer's own variables.
const char PPP_DEFAULT_LOGIN_SCRIPT[] = "TIMEOUT 5 gin:-\\r-gin: ${USERNAME} word: ${PASSWORD}";
const char PPP_DEFAULT_ABORT_KEYWORDS[] = "BUSY NO\\sCARRIER NO\\sDIALTONE";
const char PPP_DEFAULT_DIAL_SCRIPT[] = "TIMEOUT 5 \"\" ATE1V1Q0 OK-AT-OK \\dATDT${NUM} TIMEOUT 60 CONNECT";

}  // namespace

void ppp_default(ppp_rec* ppp)
{
    std::memset(ppp, 0, sizeof *ppp);
    ppp->options = PPP_DEFAULT_OPTIONS;
    ppp->port = 1;
    ppp->retries = 3;
    ppp->retry_wait = 10;
    ppp->timeout = 600;
    ppp->speed = 57600;
    set_text(ppp->login_script, PPP_DEFAULT_LOGIN_SCRIPT);
    set_text(ppp->abort_keywords, PPP_DEFAULT_ABORT_KEYWORDS);
    set_text(ppp->dial_script, PPP_DEFAULT_DIAL_SCRIPT);
    ppp->flags |= SECTION_MODIFIED;
}

int ppp_load(config_store* store, ppp_rec* ppp)
{
    // Read aside first: a failing read must not leave stray bytes behind,
    // and the scratch copy holds passwords, so it is wiped.
    uint8_t stored[sizeof(ppp_rec)] = {};
    size_t n = store_read_record(store, "PPP", stored, sizeof stored);
    int ok = 1;
    if (n != 0) {
        // Shorter records come from older appliances; what they lack keeps
        // the values the record already had.
        std::memcpy(ppp, stored, n);
    } else if (errno == ENOENT) {
        ppp_default(ppp);
    } else {
        std::memset(ppp, 0, sizeof *ppp);
        ok = 0;
    }
    explicit_bzero(stored, sizeof stored);
    ppp->flags &= ~SECTION_MODIFIED;
    return ok;
}

int ppp_save(config_store* store, ppp_rec* ppp, int use_section_commands)
{
    return fixed_save(store, ppp, sizeof *ppp, "PPP", CMD_PPP, use_section_commands);
}
