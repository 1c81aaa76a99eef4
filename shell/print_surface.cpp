// print_surface.cpp -- the printed summary on a painter: twips to device units,
// the three kinds of font the printout uses.
#include "shell/print_surface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Draws through a QPainter for callers that think in twips. The constructor turns the resolution
// into one scale, which multiplies coordinates and font heights on the way to the painter and
// divides measured sizes on the way back. The painter's current font is shared state: SelectFont
// sets it, and measuring and TextOut read it, so select a font first.
constexpr double TWIPS_PER_INCH = 1440.0;

}  // namespace

CPainterSurface::CPainterSurface(QPainter* painter, int resolution)
    : m_pPainter(painter), m_dScale(resolution / TWIPS_PER_INCH)
{
    m_pPainter->setPen(Qt::black);
    m_pPainter->setBackgroundMode(Qt::TransparentMode);
}

int CPainterSurface::ToTwips(double device) const
{
    return static_cast<int>(std::lround(device / m_dScale));
}

void CPainterSurface::SelectFont(const print_font& font)
{
    QFont qfont(font.fixed_pitch ? QStringLiteral("Monospace") : QStringLiteral("Sans Serif"));
    qfont.setStyleHint(font.fixed_pitch ? QFont::TypeWriter : QFont::SansSerif, QFont::PreferQuality);
    qfont.setFixedPitch(font.fixed_pitch);
    // A pixel size must be above zero, hence the floor of 1. A height of 200 twips at 600 dpi
    // gives 83.3, so 83 pixels.
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(ToDevice(font.height)))));
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 100, 900)));
    m_pPainter->setFont(qfont);
}

QSize CPainterSurface::TextExtent(const QString& text)
{
    if (text.isEmpty())
        return QSize(0, 0);
    QFontMetricsF metrics(m_pPainter->font(), m_pPainter->device());
    return QSize(ToTwips(metrics.horizontalAdvance(text)), ToTwips(metrics.height()));
}

int CPainterSurface::CharHeight()
{
    return ToTwips(QFontMetricsF(m_pPainter->font(), m_pPainter->device()).height());
}

void CPainterSurface::TextOut(int x, int y, const QString& text)
{
    QFontMetricsF metrics(m_pPainter->font(), m_pPainter->device());
    // drawText wants the baseline, so the ascent is added to the cell's top; y is negated because
    // device y grows downward.
    m_pPainter->drawText(QPointF(ToDevice(x), ToDevice(-y) + metrics.ascent()), text);
}

void CPainterSurface::Line(int x1, int y1, int x2, int y2)
{
    m_pPainter->drawLine(QPointF(ToDevice(x1), ToDevice(-y1)), QPointF(ToDevice(x2), ToDevice(-y2)));
}
