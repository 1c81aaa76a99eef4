// print_render.cpp -- the printed summary's HTML lines: tags, entities, fonts,
// centred text and lists.
#include "shell/print_render.h"

#include <algorithm>
#include <cstring>

namespace {

// Height in twips of the font of "<FONT SIZE=n>"; kept positive.
int font_size_height(int n)
{
    // The lower clamp is where the formula reaches its smallest height: -4 gives (-20 + 25) * 8 =
    // 40. A size of 3 gives (15 + 25) * 8 = 320 twips.
    return std::max(40, (5 * std::clamp(n, -4, 100) + 25) * 8);
}

bool tag_at(const QByteArray& line, qsizetype i, const char* tag)
{
    // The match is a prefix test that ignores case. The length check comes first, so a tag cut off
    // by the end of the line does not match.
    const qsizetype length = static_cast<qsizetype>(std::strlen(tag));
    return i + length <= line.size() && qstrnicmp(line.constData() + i, tag, static_cast<size_t>(length)) == 0;
}

// "<H1>" to "<H6>" and their closing tags.
bool heading_at(const QByteArray& line, qsizetype i, bool closing)
{
    // In "<H2>" the digit is 2 bytes after the start, in "</H2>" 3; the byte after it must be ">",
    // which keeps "<HR>" and "<H12>" out.
    const qsizetype digit = i + (closing ? 3 : 2);
    return tag_at(line, i, closing ? "</H" : "<H") && digit + 1 < line.size() && line[digit] >= '1' &&
           line[digit] <= '6' && line[digit + 1] == '>';
}

qsizetype find_nocase(const QByteArray& line, const char* text, qsizetype from)
{
    for (qsizetype i = from; i < line.size(); i++)
        if (tag_at(line, i, text))
            return i;
    return -1;
}

// After the ">" that ends the tag at i (the end of the line without one).
qsizetype after_tag(const QByteArray& line, qsizetype i)
{
    const qsizetype close = line.indexOf('>', i);
    return close < 0 ? line.size() : close + 1;
}

// The entities the summary's escaping writes, non-breaking spaces and
// numeric references; anything else is the ampersand itself.
bool decode_entity(const QByteArray& line, qsizetype& i, QString& out)
{
    // On success i moves past the entity; on false both i and out are untouched, so the caller can
    // still take the ampersand as text.
    static const struct {
        const char* name;
        char16_t c;
    } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", 0xa0}};
    for (const auto& entity : named) {
        if (tag_at(line, i, entity.name)) {
            out += QChar(entity.c);
            i += static_cast<qsizetype>(std::strlen(entity.name));
            return true;
        }
    }
    if (tag_at(line, i, "&#")) {
        const qsizetype semicolon = line.indexOf(';', i);
        // At least one character must stand between "&#" and the semicolon, which also makes
        // digits[0] valid. The semicolon may be at most 10 bytes away, so a distant one in
        // ordinary text is not taken for the end.
        if (semicolon > i + 2 && semicolon - i <= 10) {
            const QByteArray digits = line.mid(i + 2, semicolon - i - 2);
            bool ok = false;
            const uint code = (digits[0] == 'x' || digits[0] == 'X') ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
            // The result has to fit one UTF-16 unit. "&#65;" and "&#x41;" both give "A"; zero,
            // larger codes and unreadable digits leave the ampersand as text.
            if (ok && code > 0 && code <= 0xffff) {
                out += QChar(static_cast<char16_t>(code));
                i = semicolon + 1;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

CPrintRenderer::CPrintRenderer(CPrintSurface* surface, const print_font& body_font)
    : m_pSurface(surface), m_BodyFont(body_font)
{
}

void CPrintRenderer::CutAtCarriageReturn(QByteArray& line)
{
    const qsizetype cr = line.indexOf('\r');
    if (cr >= 0)
        line.truncate(cr);
}

print_font CPrintRenderer::CurrentFont() const
{
    // An empty stack means the body font, so that font need not be pushed and cannot be popped.
    return m_State.fonts.empty() ? m_BodyFont : m_State.fonts.back();
}

QSize CPrintRenderer::Flush(bool draw)
{
    // Pending text is measured and drawn in the font selected now, so it has to be flushed before
    // any font change. The pen moves on even without drawing, which keeps both kinds of pass at
    // the same positions.
    if (m_strPending.isEmpty())
        return QSize(0, 0);
    const QSize extent = m_pSurface->TextExtent(m_strPending);
    if (draw)
        m_pSurface->TextOut(m_Pen.x(), m_Pen.y(), m_strPending);
    // The next piece of the line follows this one.
    m_Pen.rx() += extent.width();
    m_strPending.clear();
    return extent;
}

void CPrintRenderer::PushPrintFont(bool draw, bool bold, int size)
{
    Flush(draw);
    // The new font starts as a copy of the current one, so bold inside sized text keeps the size,
    // and a size inside bold keeps the weight.
    print_font font = CurrentFont();
    if (bold)
        font.weight = 700;
    if (size != PRINT_FONT_SAME_SIZE)
        font.height = font_size_height(size);
    m_State.fonts.push_back(font);
    m_pSurface->SelectFont(font);
}

QSize CPrintRenderer::PopPrintFont(bool draw)
{
    const QSize flushed = Flush(draw);
    // A closing tag without an opening one finds the stack empty and simply selects the body font
    // again.
    if (!m_State.fonts.empty())
        m_State.fonts.pop_back();
    m_pSurface->SelectFont(CurrentFont());
    return flushed;
}

void CPrintRenderer::AppendText(const QByteArray& line, qsizetype& i)
{
    if (line[i] == '&' && decode_entity(line, i, m_strPending))
        return;
    // Without the cast, bytes from 0x80 up could turn negative where char is signed. Either way
    // out of this function i has advanced, so the caller's loop ends.
    m_strPending += QChar(static_cast<uchar>(line[i]));   // Latin-1
    i++;
}

QSize CPrintRenderer::MeasureHtmlLine(const QByteArray& line, QPoint pos, int right)
{
    // The trial run changes lists and fonts as a real one would. Without the restore, a numbered
    // item would count twice, and a line put off to the next page would apply its tags twice.
    const print_state saved = m_State;
    const QSize size = RenderHtmlLine(false, line, pos, right);
    m_State = saved;
    m_pSurface->SelectFont(CurrentFont());
    return size;
}

QSize CPrintRenderer::RenderHtmlLine(bool draw, const QByteArray& line, QPoint pos, int right)
{
    int width = 0, height = 0;
    auto add = [&](QSize s) {
        width += s.width();
        height += s.height();
    };
    auto flush_piece = [&] {
        const QSize s = Flush(draw);
        width += s.width();
        height = std::max(height, s.height());
    };
    auto line_break = [&] {
        flush_piece();
        // A blank line has no text to measure, so the current font's height makes it take up room.
        height = std::max(height, m_pSurface->CharHeight());
    };
    m_strPending.clear();
    m_Pen = pos;
    // The font may have been pushed by an earlier line, and the caller may have selected another
    // one since.
    m_pSurface->SelectFont(CurrentFont());

    qsizetype i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '\n') {
            line_break();
            i++;
            continue;
        }
        if (c != '<') {
            AppendText(line, i);
            continue;
        }
        if (tag_at(line, i, "<P>") || tag_at(line, i, "<BR>") || tag_at(line, i, "</P>") || tag_at(line, i, "<PRE>") ||
            tag_at(line, i, "</PRE>")) {
            // These tags leave no trace in the output; line breaks come from the line feeds.
            i = after_tag(line, i);
        } else if (tag_at(line, i, "<B>") || heading_at(line, i, false)) {
            PushPrintFont(draw, true, PRINT_FONT_SAME_SIZE);
            i = after_tag(line, i);
        } else if (tag_at(line, i, "</B>") || heading_at(line, i, true) || tag_at(line, i, "</FONT>")) {
            add(PopPrintFont(draw));
            i = after_tag(line, i);
        } else if (tag_at(line, i, "<UL>") || tag_at(line, i, "<OL>")) {
            // Slots 0 to 9 hold lists. With twelve open, depth is 9 and overflow 2, so the first
            // two closing tags lower overflow and the third lowers depth to 8.
            if (m_State.depth + 1 < PRINT_LIST_DEPTH) {
                print_list& list = m_State.lists[++m_State.depth];
                // The slot may still hold an earlier list's kind and count, so both are set anew.
                list.flags = tag_at(line, i, "<OL>") ? PRINT_LIST_NUMBERED : 0;
                list.next = 1;
            } else {
                m_State.overflow++;
            }
            i += 4;
        } else if (tag_at(line, i, "</UL>") || tag_at(line, i, "</OL>")) {
            if (m_State.overflow > 0)
                m_State.overflow--;
            else if (m_State.depth >= 0)
                m_State.depth--;
            i += 5;
        } else if (tag_at(line, i, "<LI>")) {
            // Outside a list the tag is dropped without a marker.
            if (m_State.depth >= 0) {
                print_list& list = m_State.lists[m_State.depth];
                m_strPending += (list.flags & PRINT_LIST_NUMBERED) ? QStringLiteral("%1. ").arg(list.next++)
                                                                  : QStringLiteral("- ");
            }
            i += 4;
        } else if (tag_at(line, i, "<FONT") && i + 5 < line.size() &&
                   (line[i + 5] == ' ' || line[i + 5] == '>' || line[i + 5] == '\t')) {
            const qsizetype end = after_tag(line, i);
            // The search stops at the tag's own end, so a "SIZE=" in later text is not read as an
            // attribute.
            for (qsizetype s = find_nocase(line, "SIZE=", i); s >= 0 && s < end; s = find_nocase(line, "SIZE=", s + 5)) {
                qsizetype d = s + 5;
                if (d < end && (line[d] == '"' || line[d] == '\''))
                    d++;
                qsizetype e = d;
                while (e < end && (line[e] == '+' || line[e] == '-' || (line[e] >= '0' && line[e] <= '9')))
                    e++;
                // For SIZE="4" the opening quote is skipped and the digits end at the closing one,
                // giving (20 + 25) * 8 = 360 twips. A value without digits reads as 0, which gives
                // 200.
                PushPrintFont(draw, false, line.mid(d, e - d).toInt());
            }
            i = end;
        } else if (tag_at(line, i, "<CENTER>")) {
            const qsizetype close = find_nocase(line, "</CENTER>", i + 8);
            if (close < 0) {
                i += 8;   // no closing tag: reading simply goes on
                continue;
            }
            // Text before the tag goes out at the pen first. The centred text is placed from pos
            // and right instead, and tags inside it are printed as plain characters.
            flush_piece();
            QString text;
            for (qsizetype k = i + 8; k < close;) {
                if (line[k] == '&' && decode_entity(line, k, text))
                    continue;
                text += QChar(static_cast<uchar>(line[k++]));
            }
            const QSize extent = m_pSurface->TextExtent(text);
            if (draw)
                m_pSurface->TextOut(pos.x() + (right - pos.x() - extent.width()) / 2, pos.y(), text);
            width += extent.width();
            height = std::max(height, extent.height());
            i = close + 9;
        } else {
            AppendText(line, i);   // not a tag of ours: printed as it stands
        }
    }
    // A last line without its line feed (or cut at its carriage return)
    // still ends as a line.
    if (line.isEmpty() || line.back() != '\n')
        line_break();
    return QSize(width, height);
}
