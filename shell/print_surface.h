// print_surface.h -- what the printed summary draws on: fonts, text extents,
// text and lines in twips, on a printer or on anything with fixed metrics.
#pragma once

#include <QSize>
#include <QString>

class QPainter;

// A font as the printout asks for it: cell height in twips, weight (400
// normal, 700 bold) and pitch. The printer's own fonts stand behind it.
struct print_font {
    int height = 200;
    int weight = 400;
    bool fixed_pitch = false;
    bool operator==(const print_font&) const = default;
};

// Coordinates are twips from the page's top left corner with y growing
// upward, so y on the page is 0 or negative. Text is placed by the top left
// corner of its cell.
class CPrintSurface {
public:
    virtual ~CPrintSurface() = default;
    virtual void SelectFont(const print_font& font) = 0;
    // Width and height of a text in the selected font.
    virtual QSize TextExtent(const QString& text) = 0;
    // The selected font's character height.
    virtual int CharHeight() = 0;
    virtual void TextOut(int x, int y, const QString& text) = 0;
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
};

// The surface of a painter on a printer, a PDF or an image of the given
// resolution (dots per inch).
class CPainterSurface : public CPrintSurface {
public:
    CPainterSurface(QPainter* painter, int resolution);
    void SelectFont(const print_font& font) override;
    QSize TextExtent(const QString& text) override;
    int CharHeight() override;
    void TextOut(int x, int y, const QString& text) override;
    void Line(int x1, int y1, int x2, int y2) override;

private:
    double ToDevice(int twips) const { return twips * m_dScale; }
    int ToTwips(double device) const;

    QPainter* m_pPainter;
    double m_dScale;   // device units per twip
};
