// print_view.h -- File > Print, Print Direct and Print Preview of the view.
#pragma once

#include <QString>

// Whether the system has a printer for Print Direct; tests replace it.
extern bool (*g_pfnHasSystemPrinter)();

// Where Print Direct without a printer writes the PDF of a document of that
// title: a new owner-only file in the user's documents folder, named after
// the document, with a number added rather than replacing a file. Empty when
// no file can be made.
QString ReservePrintPdfPath(const QString& title);
