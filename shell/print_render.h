// print_render.h -- the small HTML renderer of the printed summary: one line of
// the summary file at a time, with bold and sized text, centred text and lists.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>

#include <climits>
#include <cstdint>
#include <vector>

#include "shell/print_surface.h"

// Lists open at once; deeper lists count as the innermost one.
constexpr int PRINT_LIST_DEPTH = 10;
constexpr uint32_t PRINT_LIST_NUMBERED = 1;
// PushPrintFont without a size keeps the current height.
constexpr int PRINT_FONT_SAME_SIZE = INT_MIN;

struct print_list {
    uint32_t flags = 0;
    uint32_t next = 1;
};

// What a line leaves for the next: open lists and pushed fonts.
struct print_state {
    print_list lists[PRINT_LIST_DEPTH];
    int depth = -1;      // index of the innermost list, -1 for none
    int overflow = 0;    // lists opened beyond the stack, not yet closed
    std::vector<print_font> fonts;
};

class CPrintRenderer {
public:
    CPrintRenderer(CPrintSurface* surface, const print_font& body_font);

    // Lays out one line (Latin-1 bytes, its line feed included) at pos, the
    // right edge given for centred text, and draws it when draw is set. The
    // line's tags change the state for the lines after it. Returns the
    // line's width and height.
    QSize RenderHtmlLine(bool draw, const QByteArray& line, QPoint pos, int right);
    // The size RenderHtmlLine would give, leaving the state as it was.
    QSize MeasureHtmlLine(const QByteArray& line, QPoint pos, int right);

    // Flush the pending text, then push the current font made bold or of
    // the size of a "<FONT SIZE=n>" (or pop back to the font before).
    void PushPrintFont(bool draw, bool bold, int size);
    QSize PopPrintFont(bool draw);

    // Ends the line at its first carriage return.
    static void CutAtCarriageReturn(QByteArray& line);

    void ResetState() { m_State = print_state(); }
    print_state m_State;

private:
    print_font CurrentFont() const;
    QSize Flush(bool draw);
    void AppendText(const QByteArray& line, qsizetype& i);

    CPrintSurface* m_pSurface;
    print_font m_BodyFont;
    QString m_strPending;
    QPoint m_Pen;   // where the pending text goes
};
