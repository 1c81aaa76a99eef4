// The summary's and the verification's dotted address texts: both headers
// in one program (each type has one definition) and the same text for the
// same address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <string>

#include "reports/html_out.h"
#include "reports/verify_checks.h"

TEST(ReportAddressTexts, SummaryAndVerificationWriteAddressesAlike)
{
    for (const char* text : {"0.0.0.0", "10.0.0.1", "192.168.1.254", "255.255.255.255"}) {
        SCOPED_TRACE(text);
        in_addr address{};
        ASSERT_EQ(inet_pton(AF_INET, text, &address), 1);
        EXPECT_EQ(std::string(ip_text(address.s_addr).text), text);
        EXPECT_EQ(std::string(dotted(address.s_addr).c_str()), text);
    }
}
