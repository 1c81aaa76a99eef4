// print_job.h -- one printout of the configuration summary: its private file,
// the three fonts, and the pages laid out from the file one after the other.
#pragma once

#include <QString>

#include <cstdio>
#include <memory>
#include <optional>

#include "config/config_image.h"
#include "shell/print_render.h"

class QPrinter;

// The page in twips with y growing upward (top 0, bottom negative).
struct print_rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What the view's print steps pass each other, as the framework's print
// information did.
struct CPrintInfo {
    bool m_bDirect = false;     // no print dialog
    bool m_bPreview = false;
    bool m_bContinuePrinting = true;
    int m_nFromPage = 1;
    int m_nToPage = 0xffff;
    int m_nCurPage = 1;
    print_rect m_rectDraw;
    QPrinter* m_pPrinter = nullptr;
    QString m_strPdfPath;       // Print Direct without a printer: the PDF written
};

// Margin inside the printable area, and the gaps under the header and title.
constexpr int PRINT_MARGIN = 180;
constexpr int PRINT_TITLE_GAP = 360;
constexpr int PRINT_HEADER_GAP = 180;
constexpr int PRINT_RULE_OFFSET = 36;

class CSummaryPrint {
public:
    CSummaryPrint() = default;
    ~CSummaryPrint();
    CSummaryPrint(const CSummaryPrint&) = delete;
    CSummaryPrint& operator=(const CSummaryPrint&) = delete;

    // Writes the summary of the configuration into a private file of the
    // user's temporary folder (created exclusively, owner-only and removed
    // at once, so it lives only as long as the print) and stamps the date.
    // false when the file cannot be made.
    bool Prepare(const config_image& config);
    // Or takes the lines of an open stream (the print owns it from now on).
    void PrepareFromStream(FILE* stream);

    // Starts a pass over the pages from the top of the file (a preview may
    // ask for several).
    void BeginPrinting(CPrintSurface* surface);
    // Lays out page N on the rectangle given, and draws it; a page that does
    // not follow the one printed last is found by laying out the pages
    // before it from the start of the file.
    void PrintPage(int page, const print_rect& rect, const QString& title);
    void EndPrinting();

    bool MorePages() const { return m_bMorePages; }
    int PrintedPage() const { return m_nPrintedPage; }
    QString m_strDate;

    print_font m_HeaderFont{200, 200, false};
    print_font m_TitleFont{400, 700, false};
    print_font m_BodyFont{200, 400, true};

private:
    // One page from the current file position; false at the end of the file.
    bool LayOutPage(int page, const print_rect& rect, const QString& title, bool draw);
    bool ReadLine(QByteArray& line);

    FILE* m_pFile = nullptr;
    int m_nPrintedPage = 0;
    bool m_bMorePages = true;
    CPrintSurface* m_pSurface = nullptr;
    std::unique_ptr<CPrintRenderer> m_pRenderer;
};
