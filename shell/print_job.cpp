// print_job.cpp -- the pages of the printed summary: header, title of page 1,
// then the summary file's lines until a line no longer fits.
#include "shell/print_job.h"

#include <QDateTime>
#include <QLocale>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/user_temp.h"
#include "reports/summary.h"
#include "uikit/res_strings.h"

namespace {

const char PRINT_TITLE[] = "Velk Box";
const char PRINT_TITLE_REST[] = " Software Configuration Summary";

// A private file with no name: nobody else can open it, and it goes with
// the stream.
FILE* private_temp_stream()
{
    std::string dir;
    if (!user_temp_dir(dir))
        return nullptr;
    std::string path = dir + "/vkrpt-XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);   // exclusive, owner-only
    if (fd < 0)
        return nullptr;
    unlink(path.c_str());
    FILE* stream = fdopen(fd, "w+");
    if (!stream)
        close(fd);
    return stream;
}

}  // namespace

CSummaryPrint::~CSummaryPrint()
{
    EndPrinting();
}

bool CSummaryPrint::Prepare(const config_image& config)
{
    FILE* stream = private_temp_stream();
    if (!stream)
        return false;
    summary_print(stream, &config);
    PrepareFromStream(stream);
    return true;
}

void CSummaryPrint::PrepareFromStream(FILE* stream)
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = stream;
    std::rewind(m_pFile);
    m_nPrintedPage = 0;
    m_bMorePages = true;
    // "%b %d %H:%M %Y" with the month's English abbreviation.
    m_strDate = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("MMM dd HH:mm yyyy"));
}

void CSummaryPrint::BeginPrinting(CPrintSurface* surface)
{
    m_pSurface = surface;
    m_pRenderer = std::make_unique<CPrintRenderer>(surface, m_BodyFont);
    if (m_pFile)
        std::rewind(m_pFile);
    m_nPrintedPage = 0;
    m_bMorePages = true;
}

void CSummaryPrint::EndPrinting()
{
    m_pRenderer.reset();
    m_pSurface = nullptr;
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

bool CSummaryPrint::ReadLine(QByteArray& line)
{
    // Lines of any length, their line feed kept.
    line.clear();
    int c;
    while ((c = std::fgetc(m_pFile)) != EOF) {
        line.append(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !line.isEmpty();
}

void CSummaryPrint::PrintPage(int page, const print_rect& rect, const QString& title)
{
    if (!m_pFile || !m_pRenderer)
        return;
    m_nPrintedPage++;
    if (m_nPrintedPage != page) {
        // A page skipped or a preview jumping: the pages before this one are
        // laid out again from the start without drawing.
        std::rewind(m_pFile);
        m_pRenderer->ResetState();
        m_bMorePages = true;
        for (int p = 1; p < page && LayOutPage(p, rect, title, false); p++) {
        }
        m_nPrintedPage = page;
    }
    LayOutPage(page, rect, title, true);
}

bool CSummaryPrint::LayOutPage(int page, const print_rect& page_rect, const QString& title, bool draw)
{
    CPrintSurface* surface = m_pSurface;
    const int left = page_rect.left + PRINT_MARGIN;
    const int right = page_rect.right - PRINT_MARGIN;
    const int bottom = page_rect.bottom + PRINT_MARGIN;
    int top = page_rect.top - PRINT_MARGIN;

    surface->SelectFont(m_TitleFont);
    const int title_block = std::abs(top) + surface->CharHeight() + PRINT_TITLE_GAP;
    surface->SelectFont(m_HeaderFont);
    const int header_height = surface->CharHeight();
    const int header_block = std::abs(top) + header_height + PRINT_HEADER_GAP;

    if (draw) {
        surface->TextOut(left, top, LoadResString(IDS_PAGE_NUMBER).replace(QStringLiteral("%d"), QString::number(page)));
        const int title_width = surface->TextExtent(title).width();
        surface->TextOut(left + (right - left - title_width) / 2, top, title);
        surface->TextOut(right - surface->TextExtent(m_strDate).width(), top, m_strDate);
        const int rule = -PRINT_RULE_OFFSET - header_height - std::abs(top);
        surface->Line(left, rule, right, rule);
    }
    top -= header_block;
    if (page == 1) {
        surface->SelectFont(m_TitleFont);
        const QString heading = QString::fromLatin1(PRINT_TITLE) + QString::fromLatin1(PRINT_TITLE_REST);
        if (draw)
            surface->TextOut(left + (right - left - surface->TextExtent(heading).width()) / 2, top, heading);
        top -= title_block;
    }

    surface->SelectFont(m_BodyFont);
    bool first_line = true;
    QByteArray line;
    for (;;) {
        const long position = std::ftell(m_pFile);
        if (!ReadLine(line)) {
            m_bMorePages = false;
            return false;
        }
        CPrintRenderer::CutAtCarriageReturn(line);
        const QSize size = m_pRenderer->MeasureHtmlLine(line, QPoint(left, top), right);
        // A line taller than a whole page still prints, alone on its page,
        // rather than being put off for ever.
        if (top - size.height() < bottom && !first_line) {
            std::fseek(m_pFile, position, SEEK_SET);
            m_bMorePages = true;
            return true;
        }
        m_pRenderer->RenderHtmlLine(draw, line, QPoint(left, top), right);
        top -= size.height();
        first_line = false;
    }
}
