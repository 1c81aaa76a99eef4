// draw_icons.cpp -- draws the console's toolbar icons, program icon and splash
// picture with QPainter, so every picture in res/icons is made here.
//
// Usage: draw_icons OUTPUT_FOLDER (run with QT_QPA_PLATFORM=offscreen).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Toolbar icons are drawn on a 16-unit grid, then saved at 16 x 16 pixels.
constexpr int ICON_SIZE = 16;

const QColor INK(40, 40, 48);
const QColor PAPER(252, 252, 246);
const QColor BLUE(46, 98, 176);
const QColor GREEN(38, 140, 64);
const QColor RED(196, 40, 36);
const QColor YELLOW(236, 190, 64);
const QColor GREY(150, 152, 160);

// Outlines a sheet and leaves the INK pen and PAPER brush set on the painter, so a caller that
// goes on drawing must choose its own. For r at (3.5, 1.5) sized 9 by 13 the folded corner is cut
// from (9, 1.5) to (12.5, 5).
void page(QPainter& p, QRectF r, bool folded = true)
{
    QPainterPath path;
    // With a fold of 0 the two corner points coincide and the same path closes as a plain
    // rectangle.
    qreal fold = folded ? 3.5 : 0;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(INK, 1));
    p.setBrush(PAPER);
    p.drawPath(path);
    if (folded)
        p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                                  QPointF(r.right(), r.top() + fold)}));
}

void lines(QPainter& p, QRectF r, int count)
{
    p.setPen(QPen(GREY, 1));
    for (int i = 0; i < count; i++)
        p.drawLine(QPointF(r.left(), r.top() + i * 2), QPointF(r.right(), r.top() + i * 2));
}

void arrow(QPainter& p, QPointF from, QPointF to, QColor colour)
{
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // Runs backwards from the tip, because setLength and setAngle keep a line's first point: both
    // barbs therefore stay attached to the tip.
    QLineF line(to, from);
    QLineF a = line, b = line;
    a.setLength(3.5);
    b.setLength(3.5);
    // The barbs open 40 degrees to either side of the shaft. For an arrow pointing straight down
    // the reversed line has angle 90, so they lie at 130 and 50.
    a.setAngle(line.angle() + 40);
    b.setAngle(line.angle() - 40);
    p.drawLine(a);
    p.drawLine(b);
}

// A row of a table: the entries the Insert, Delete and Edit commands act on.
void table_rows(QPainter& p)
{
    p.setPen(QPen(INK, 1));
    p.setBrush(PAPER);
    // Edges sit on half units: a pen 1 wide centred there fills exactly one pixel row or column,
    // where a whole coordinate would smear over two under antialiasing.
    p.drawRect(QRectF(1.5, 3.5, 10, 9));
    p.setPen(QPen(GREY, 1));
    // The dividers split the 9-unit height into three rows of 3, and stop short of the frame so as
    // not to paint over it.
    p.drawLine(QPointF(2, 6.5), QPointF(11, 6.5));
    p.drawLine(QPointF(2, 9.5), QPointF(11, 9.5));
}

// The appliance: a small box with lights.
void appliance(QPainter& p, QRectF r)
{
    p.setPen(QPen(INK, 1));
    p.setBrush(GREY);
    p.drawRoundedRect(r, 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(GREEN);
    // The lights are placed from the left edge and the vertical centre, so they follow the box.
    // They reach 6 units in, so r must be wider than that.
    p.drawRect(QRectF(r.left() + 2, r.center().y() - 0.5, 1.5, 1.5));
    p.setBrush(YELLOW);
    p.drawRect(QRectF(r.left() + 4.5, r.center().y() - 0.5, 1.5, 1.5));
}

const struct {
    // Also the file name: main appends ".png" to it, so names must be unique or one picture
    // overwrites another.
    const char* name;
    // Gets a new painter for its own image, with antialiasing on; no pen or brush carries over
    // from the entry before.
    std::function<void(QPainter&)> draw;
} g_icons[] = {
    {"new", [](QPainter& p) { page(p, QRectF(3.5, 1.5, 9, 13)); }},
    {"open",
     [](QPainter& p) {
         p.setPen(QPen(INK, 1));
         p.setBrush(YELLOW.darker(115));
         p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(13.5, 5),
                                  QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
         // The front flap is painted after the darker back and covers its lower part.
         p.setBrush(YELLOW);
         p.drawPolygon(QPolygonF({QPointF(1.5, 13.5), QPointF(4, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5)}));
     }},
    {"save",
     [](QPainter& p) {
         p.setPen(QPen(INK, 1));
         p.setBrush(BLUE);
         p.drawRect(QRectF(1.5, 1.5, 13, 13));
         p.setBrush(PAPER);
         p.drawRect(QRectF(4.5, 1.5, 7, 5));
         p.setBrush(GREY.lighter(130));
         p.drawRect(QRectF(3.5, 9.5, 9, 5));
     }},
    {"cut",
     [](QPainter& p) {
         p.setPen(QPen(INK, 1.3));
         p.drawLine(QPointF(5, 1), QPointF(10, 10));
         p.drawLine(QPointF(11, 1), QPointF(6, 10));
         p.setBrush(Qt::NoBrush);
         p.setPen(QPen(RED, 1.5));
         p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
         p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
     }},
    {"copy",
     [](QPainter& p) {
         page(p, QRectF(1.5, 1.5, 8, 10), false);
         lines(p, QRectF(3, 4, 5, 0), 3);
         // Drawn second so that it hides the corner of the first sheet.
         page(p, QRectF(6.5, 4.5, 8, 10), false);
         lines(p, QRectF(8, 7, 5, 0), 3);
     }},
    {"paste",
     [](QPainter& p) {
         p.setPen(QPen(INK, 1));
         p.setBrush(QColor(168, 120, 64));
         p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
         p.setBrush(GREY);
         p.drawRect(QRectF(4.5, 1.5, 4, 2));
         page(p, QRectF(6.5, 6.5, 8, 8), false);
         lines(p, QRectF(8, 9, 5, 0), 3);
     }},
    {"print",
     [](QPainter& p) {
         page(p, QRectF(4.5, 1.5, 7, 6), false);
         p.setPen(QPen(INK, 1));
         // The body covers the lower edge of the sheet above it, and the sheet drawn next covers
         // the body's lower edge, so the paper seems to pass through.
         p.setBrush(GREY);
         p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
         page(p, QRectF(4.5, 10.5, 7, 4), false);
         p.setPen(Qt::NoPen);
         p.setBrush(GREEN);
         p.drawRect(QRectF(12, 8, 1.5, 1.5));
     }},
    {"about",
     [](QPainter& p) {
         p.setPen(QPen(BLUE.darker(130), 1));
         p.setBrush(BLUE);
         p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         p.drawEllipse(QRectF(7, 3.5, 2, 2));
         p.drawRect(QRectF(7, 6.5, 2, 6));
     }},
    {"insert",
     [](QPainter& p) {
         table_rows(p);
         p.setPen(QPen(GREEN, 2.2));
         p.drawLine(QPointF(12, 8), QPointF(12, 15));
         p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
     }},
    {"delete",
     [](QPainter& p) {
         table_rows(p);
         p.setPen(QPen(RED, 2.2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(9, 8.5), QPointF(14.5, 14));
         p.drawLine(QPointF(14.5, 8.5), QPointF(9, 14));
     }},
    {"edit",
     [](QPainter& p) {
         table_rows(p);
         p.setPen(QPen(INK, 1));
         p.setBrush(YELLOW);
         p.drawPolygon(QPolygonF({QPointF(7, 13), QPointF(13.5, 6.5), QPointF(15.5, 8.5), QPointF(9, 15),
                                  QPointF(6.5, 15.5)}));
     }},
    {"default",
     [](QPainter& p) {
         page(p, QRectF(1.5, 1.5, 10, 13));
         p.setPen(QPen(GREEN, 2, Qt::SolidLine, Qt::RoundCap));
         p.setBrush(Qt::NoBrush);
         // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Starting at
         // 90 and sweeping 270 leaves the upper right quarter open; the arc begins at (11, 7),
         // where the two strokes of the arrowhead meet.
         p.drawArc(QRectF(7, 7, 8, 8), 90 * 16, 270 * 16);
         p.drawLine(QPointF(11, 7), QPointF(13.5, 5.5));
         p.drawLine(QPointF(11, 7), QPointF(13, 9.5));
     }},
    {"reload",
     [](QPainter& p) {
         appliance(p, QRectF(1.5, 1.5, 13, 5));
         page(p, QRectF(6.5, 9.5, 8, 5), false);
         arrow(p, QPointF(4, 7.5), QPointF(4, 14), BLUE);
     }},
    {"sectsave",
     [](QPainter& p) {
         appliance(p, QRectF(1.5, 1.5, 13, 5));
         page(p, QRectF(6.5, 9.5, 8, 5), false);
         // The same picture as "reload" with the arrow turned round, so a change to the box or
         // sheet belongs in both.
         arrow(p, QPointF(4, 14.5), QPointF(4, 8), GREEN);
     }},
    {"logoff",
     [](QPainter& p) {
         appliance(p, QRectF(1.5, 5.5, 8, 6));
         p.setPen(QPen(INK, 1.4));
         p.drawLine(QPointF(9.5, 8.5), QPointF(11, 8.5));
         arrow(p, QPointF(11, 8.5), QPointF(15.5, 8.5), RED);
     }},
};

bool save(const QImage& image, const QString& path)
{
    // QImage takes the format from the file name's suffix. It does not create folders, so the
    // output folder must exist.
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage draw_icon(const std::function<void(QPainter&)>& draw)
{
    QImage image(ICON_SIZE, ICON_SIZE, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill, leftovers would show wherever the icon
    // paints nothing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// A brick wall, the appliance's trade: used by the program icon and splash.
void wall(QPainter& p, QRectF r, int rows, int bricks)
{
    qreal h = r.height() / rows;
    qreal w = r.width() / bricks;
    // The joint is a tenth of a row's height but at least 1: rows of 17.5 give 1.75, rows of 7.3
    // give 1.
    p.setPen(QPen(QColor(90, 40, 30), qMax<qreal>(1, h / 10)));
    for (int row = 0; row < rows; row++) {
        // Odd rows move right by half a brick to make the bond.
        qreal offset = (row % 2) ? w / 2 : 0;
        // Starting at -1 fills the gap this shift leaves on the left. With bricks 46 wide, brick
        // -1 of an odd row spans -23 to 23 from the left edge and is cut to its right half; on
        // even rows it falls wholly outside and is skipped.
        for (int b = -1; b <= bricks; b++) {
            QRectF brick(r.left() + b * w + offset, r.top() + row * h, w, h);
            brick = brick.intersected(r);
            if (brick.isEmpty())
                continue;
            // The shade depends on row and brick number alone, so each run draws the same wall.
            // For brick -1 the remainder can be negative, which merely darkens it a little.
            p.setBrush(QColor(178 + (row * 7 + b * 13) % 30, 70 + (b * 5) % 20, 48));
            p.drawRect(brick);
        }
    }
}

QImage draw_program_icon()
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(2, 2, 44, 44), 6, 6);
    p.setClipPath(clip);
    wall(p, QRectF(2, 2, 44, 44), 6, 3);
    // The outline follows the clip path itself; with clipping still on, the outer half of its
    // stroke would be cut away.
    p.setClipping(false);
    p.setPen(QPen(INK, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
    QFont font(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, not points, so the letters fit the image whatever the screen resolution.
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 44, 44), Qt::AlignCenter, QStringLiteral("VK"));
    return image;
}

QImage draw_splash()
{
    const QSize size(420, 240);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(24, 44, 88));
    sky.setColorAt(1, QColor(60, 100, 160));
    // Covers the whole image, which has no alpha channel and starts with undefined pixels.
    p.fillRect(image.rect(), sky);
    wall(p, QRectF(0, size.height() - 70, size.width(), 70), 4, 9);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 40, size.width(), 60), Qt::AlignCenter, QStringLiteral("VKAdmin"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(16);
    p.setFont(line);
    p.setPen(QColor(220, 228, 240));
    p.drawText(QRectF(0, 104, size.width(), 30), Qt::AlignCenter,
               QStringLiteral("Administration console of the Velk Box"));
    p.setPen(QPen(QColor(220, 228, 240), 1));
    p.setBrush(Qt::NoBrush);
    // Inset by half a pixel so that the frame falls on the outermost pixels instead of half
    // outside the image.
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before any text is drawn, as fonts depend on it. It also removes Qt's own options
    // from argc and argv, so the arguments are counted afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons OUTPUT_FOLDER\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    // save stands to the left of && so that it runs even after a failure: one unwritable file does
    // not stop the rest, yet ok stays false.
    for (const auto& icon : g_icons)
        ok = save(draw_icon(icon.draw), out.filePath(QString::fromLatin1(icon.name) + QStringLiteral(".png"))) && ok;
    ok = save(draw_program_icon(), out.filePath(QStringLiteral("vkadmin.png"))) && ok;
    ok = save(draw_splash(), out.filePath(QStringLiteral("splash.png"))) && ok;
    // A failed write gives 1, told apart from the 2 for wrong usage.
    return ok ? 0 : 1;
}
