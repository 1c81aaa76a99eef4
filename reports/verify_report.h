// verify_report.h -- the verification report: every section's findings under group headings.
#pragma once

#include <cstdio>

#include "config/config_image.h"

// Runs verify_config on the image and writes the report body (HTML inside
// the report page's preformatted block) to out: group headings, one line per
// section and the section's messages, escaped for HTML; unless compact is
// non-zero an empty line follows every section. Answers 1 when everything
// was written, 0 (errno set) when the stream failed.
int verify_report(FILE* out, config_image* image, int compact);
