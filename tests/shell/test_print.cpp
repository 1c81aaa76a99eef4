// test_print.cpp -- the printed summary: the line renderer and the page layout
// on a surface of fixed metrics, then File > Print, Print Direct and Print
// Preview of the running console into PDF files and images.
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

#include "config/config_ops.h"
#include "platform/user_temp.h"
#include "shell/print_job.h"
#include "shell/print_render.h"
#include "shell/print_view.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/config_builder.h"
#include "tests/uikit/support/modal_script.h"
#include "tests/uikit/support/settings_sandbox.h"

namespace {

// Every character is half as wide as its font is high; what is drawn is noted.
class FixedSurface : public CPrintSurface {
public:
    struct drawn {
        int x, y;
        QString text;
        print_font font;
        bool operator==(const drawn&) const = default;
    };
    void SelectFont(const print_font& f) override { font = f; }
    QSize TextExtent(const QString& text) override
    {
        return text.isEmpty() ? QSize(0, 0) : QSize(static_cast<int>(text.size()) * font.height / 2, font.height);
    }
    int CharHeight() override { return font.height; }
    void TextOut(int x, int y, const QString& text) override { texts.push_back({x, y, text, font}); }
    void Line(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }

    print_font font;
    std::vector<drawn> texts;
    std::vector<QLine> lines;
};

const print_font BODY{200, 400, true};

// The pending text of one line as drawn, piece by piece.
QStringList pieces(const FixedSurface& surface)
{
    QStringList list;
    for (const auto& d : surface.texts)
        list << d.text;
    return list;
}

// A stream holding the text, for a print to read.
FILE* stream_of(const QByteArray& text)
{
    FILE* stream = std::tmpfile();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stream);
    return stream;
}

// An A4-sized page in twips (y downward negative).
constexpr print_rect PAGE{0, 0, 11000, -15000};

// Everything drawn on each page of a print of the text, page by page.
std::vector<std::vector<FixedSurface::drawn>> print_sequentially(const QByteArray& text, int* pages_out)
{
    FixedSurface surface;
    CSummaryPrint print;
    print.PrepareFromStream(stream_of(text));
    print.m_strDate = "Dec 19 10:00 2026";
    print.BeginPrinting(&surface);
    std::vector<std::vector<FixedSurface::drawn>> pages;
    for (int page = 1; print.MorePages() && page < 100; page++) {
        surface.texts.clear();
        print.PrintPage(page, PAGE, "office.VKcfg");
        pages.push_back(surface.texts);
    }
    *pages_out = static_cast<int>(pages.size());
    return pages;
}

}  // namespace

class TestPrint : public QObject {
    Q_OBJECT

private slots:
    void tagsInAnyCaseChangeTheFont()
    {
        FixedSurface surface;
        CPrintRenderer renderer(&surface, BODY);
        QSize size = renderer.RenderHtmlLine(true, "Name: <b>Pat</B><P><br> and<Pre></pre>\n", QPoint(180, -900), 9000);
        QCOMPARE(pieces(surface), QStringList({"Name: ", "Pat", " and"}));
        QCOMPARE(surface.texts[1].font.weight, 700);
        QCOMPARE(surface.texts[2].font.weight, 400);
        // Pieces follow each other along the line, all on its top.
        QCOMPARE(surface.texts[0].x, 180);
        QCOMPARE(surface.texts[1].x, 180 + 6 * 100);
        QCOMPARE(surface.texts[2].x, 180 + 9 * 100);
        for (const auto& d : surface.texts)
            QCOMPARE(d.y, -900);
        QCOMPARE(size.height(), 200);
        QVERIFY(renderer.m_State.fonts.empty());

        // Headings are bold; the FONT sizes set the height, "SIZE=3" 320 twips.
        surface.texts.clear();
        renderer.RenderHtmlLine(true, "<FONT SIZE=3>big</FONT><h2>head</H2><font size=+2><B>group</B></font>\n",
                                QPoint(0, 0), 9000);
        QCOMPARE(pieces(surface), QStringList({"big", "head", "group"}));
        QCOMPARE(surface.texts[0].font, (print_font{320, 400, true}));
        QCOMPARE(surface.texts[1].font, (print_font{200, 700, true}));
        QCOMPARE(surface.texts[2].font, (print_font{280, 700, true}));
        // A font opened on one line stays for the next.
        renderer.RenderHtmlLine(true, "<FONT SIZE=1>small\n", QPoint(0, 0), 9000);
        QCOMPARE(renderer.m_State.fonts.size(), size_t(1));
        surface.texts.clear();
        renderer.RenderHtmlLine(true, "still</FONT>\n", QPoint(0, 0), 9000);
        QCOMPARE(surface.texts[0].font.height, 240);
    }

    void listsNumberAndBullet()
    {
        FixedSurface surface;
        CPrintRenderer renderer(&surface, BODY);
        for (const char* line : {"</UL>\n", "<OL>\n", "<LI>one\n", "<li>two\n", "<ul><LI>dot</ul>\n", "<LI>three\n",
                                 "</OL>\n", "<LI>no list\n"})
            renderer.RenderHtmlLine(true, line, QPoint(0, 0), 9000);
        QCOMPARE(pieces(surface), QStringList({"1. one", "2. two", "- dot", "3. three", "no list"}));
        QCOMPARE(renderer.m_State.depth, -1);

        // Lists deeper than the stack count as the innermost one and close in step.
        surface.texts.clear();
        QByteArray deep;
        for (int i = 0; i < PRINT_LIST_DEPTH + 3; i++)
            deep += i == 0 ? "<OL>" : "<UL>";
        renderer.RenderHtmlLine(true, deep + "<LI>deep\n", QPoint(0, 0), 9000);
        QCOMPARE(renderer.m_State.depth, PRINT_LIST_DEPTH - 1);
        QCOMPARE(renderer.m_State.overflow, 3);
        QByteArray close;
        for (int i = 0; i < PRINT_LIST_DEPTH + 2; i++)
            close += "</UL>";
        renderer.RenderHtmlLine(true, close + "<LI>first again\n", QPoint(0, 0), 9000);
        QCOMPARE(pieces(surface), QStringList({"- deep", "1. first again"}));
    }

    void centredTextOfAnyLengthAndEntities()
    {
        FixedSurface surface;
        CPrintRenderer renderer(&surface, BODY);
        QSize size = renderer.RenderHtmlLine(true, "<CENTER>Title &amp; more</center>\n", QPoint(1000, -500), 9000);
        QCOMPARE(pieces(surface), QStringList({"Title & more"}));
        QCOMPARE(surface.texts[0].x, 1000 + (9000 - 1000 - 12 * 100) / 2);
        QCOMPARE(size, QSize(1200, 200));

        const QByteArray wide(400, 'w');
        surface.texts.clear();
        renderer.RenderHtmlLine(true, "<center>" + wide + "</CENTER>\n", QPoint(0, 0), 9000);
        QCOMPARE(surface.texts[0].text.size(), 400);
        QCOMPARE(surface.texts[0].x, (9000 - 400 * 100) / 2);

        // Without its closing tag the text simply goes on.
        surface.texts.clear();
        renderer.RenderHtmlLine(true, "<CENTER>open\n", QPoint(0, 0), 9000);
        QCOMPARE(pieces(surface), QStringList({"open"}));

        // What the summary's escaping writes reads back as the configuration's text.
        surface.texts.clear();
        renderer.RenderHtmlLine(true, "a &lt;b&gt; &amp;amp; &quot;q&quot;&nbsp;&#65;&#x42; &bogus; & \xe9\n",
                                QPoint(0, 0), 9000);
        QCOMPARE(surface.texts[0].text, QString::fromUtf8("a <b> &amp; \"q\"\u00a0AB &bogus; & \u00e9"));

        // Lines of any length; a carriage return ends a line.
        surface.texts.clear();
        const QByteArray text(3000, 'x');
        renderer.RenderHtmlLine(true, text + "\n", QPoint(0, 0), 9000);
        QCOMPARE(surface.texts[0].text.size(), 3000);
        QByteArray line = "ends here\r and not here\n";
        CPrintRenderer::CutAtCarriageReturn(line);
        QCOMPARE(line, QByteArray("ends here"));
        surface.texts.clear();
        QCOMPARE(renderer.RenderHtmlLine(true, "", QPoint(0, 0), 9000).height(), 200);   // still a line
    }

    void aShortSummaryFitsOnePage()
    {
        int pages = 0;
        auto drawn = print_sequentially("<FONT SIZE=+2><B>BASIC CONFIGURATION</B></FONT>\n  line\n", &pages);
        QCOMPARE(pages, 1);
        QStringList texts;
        for (const auto& d : drawn[0])
            texts << d.text;
        QCOMPARE(texts, QStringList({"Page 1", "office.VKcfg", "Dec 19 10:00 2026",
                                     "Velk Box Software Configuration Summary", "BASIC CONFIGURATION", "  line"}));
        // Header in the 200-weight font at the top margin; the date ends at the right margin.
        QCOMPARE(drawn[0][0], (FixedSurface::drawn{180, -180, "Page 1", {200, 200, false}}));
        QCOMPARE(drawn[0][2].x, 11000 - 180 - 17 * 100);
        // The title under the header block, then the lines under the title block.
        const int after_header = -180 - (180 + 200 + 180);
        QCOMPARE(drawn[0][3].y, after_header);
        QCOMPARE(drawn[0][3].font, (print_font{400, 700, false}));
        const int after_title = after_header - (180 + 400 + 360);
        QCOMPARE(drawn[0][4].y, after_title);
        QCOMPARE(drawn[0][5].y, after_title - 280);
    }

    void aLineThatDoesNotFitMovesWholeAndPagesCanBeLaidOutDirectly()
    {
        // Enough lines for four pages, with a tall line where page 1 ends.
        QByteArray text;
        for (int i = 1; i <= 250; i++)
            text += i == 66 ? QByteArray("<FONT SIZE=7>tall</FONT>\n") : "line " + QByteArray::number(i) + "\n";
        int pages = 0;
        auto sequential = print_sequentially(text, &pages);
        QCOMPARE(pages, 4);
        // Page 1 ends before the tall line, which begins page 2 whole.
        QCOMPARE(sequential[0].back().text, QString("line 65"));
        QCOMPARE(sequential[1][3].text, QString("tall"));
        QCOMPARE(sequential[1][3].font.height, 480);
        // The body lines of every page stay above the bottom margin.
        for (const auto& page : sequential)
            QVERIFY(page.back().y - page.back().font.height >= PAGE.bottom + 180);

        // Page 3 alone, as a preview jumping to it, and page 2 after it.
        for (int page : {3, 2, 4}) {
            FixedSurface surface;
            CSummaryPrint print;
            print.PrepareFromStream(stream_of(text));
            print.m_strDate = "Dec 19 10:00 2026";
            print.BeginPrinting(&surface);
            print.PrintPage(page, PAGE, "office.VKcfg");
            QVERIFY2(surface.texts == sequential[static_cast<size_t>(page - 1)], qPrintable(QString::number(page)));
            QCOMPARE(print.MorePages(), page < 4);
        }
    }

    void aLineTallerThanAPagePrintsAlone()
    {
        int pages = 0;
        // Each closing tag adds its piece's height: four giant pieces make one line taller than a page.
        QByteArray giant;
        for (int i = 1; i <= 4; i++)
            giant += "<FONT SIZE=100>g" + QByteArray::number(i) + "</FONT>";
        auto drawn = print_sequentially("before\n" + giant + "\nafter\n", &pages);
        QCOMPARE(pages, 3);
        QCOMPARE(drawn[0].back().text, QString("before"));
        QCOMPARE(drawn[1].back().text, QString("g4"));
        QCOMPARE(drawn[2].back().text, QString("after"));
    }

    void printDirectWithoutAPrinterWritesAPdfToTheDocuments()
    {
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        ViewFixture f;
        QVERIFY(f.started);
        auto previous = g_pfnHasSystemPrinter;
        g_pfnHasSystemPrinter = [] { return false; };
        config_free(&f.doc()->m_Config);
        build_sample_config(&f.doc()->m_Config);
        QVERIFY(f.enabled(ID_FILE_PRINT));
        QVERIFY(f.enabled(ID_FILE_PRINT_PREVIEW));

        QStringList written;
        for (int i = 0; i < 2; i++) {
            f.sink.Clear();
            QVERIFY(f.run(ID_FILE_PRINT_DIRECT));
            QCOMPARE(f.sink.Texts().size(), 1);
            const QString text = f.sink.Texts()[0];
            QVERIFY2(text.startsWith("No printer is set up: the configuration summary was printed to \""), qPrintable(text));
            written << text.section('"', 1, 1);
        }
        g_pfnHasSystemPrinter = previous;
        // The summary's own file went with the print: nothing is left in the temporary folder.
        std::string temp;
        QVERIFY(user_temp_dir(temp));
        QVERIFY(QDir(QString::fromStdString(temp)).entryList({"vkrpt*"}, QDir::Files | QDir::Hidden).isEmpty());
        const QString documents = QDir(home.path()).filePath("Documents");
        const QString title = f.doc()->GetTitle();
        QCOMPARE(written, QStringList({documents + "/" + title + ".pdf", documents + "/" + title + " (2).pdf"}));
        for (const QString& path : written) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, 0600u);
            QFile pdf(path);
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            const QByteArray bytes = pdf.readAll();
            QVERIFY(bytes.startsWith("%PDF"));
            QVERIFY(bytes.count("/Type /Page") - bytes.count("/Type /Pages") >= 2);
        }
    }

    void printAndPreviewRunTheirDialogs()
    {
        QTemporaryDir out;
        ViewFixture f;
        QVERIFY(f.started);
        config_free(&f.doc()->m_Config);
        build_sample_config(&f.doc()->m_Config);
        CScriptedModalRunner modal;
        const QString pdf = out.filePath("printed.pdf");
        modal.Expect("printDialog", [&](QDialog& dialog) {
            auto& print = dynamic_cast<QPrintDialog&>(dialog);
            print.printer()->setOutputFormat(QPrinter::PdfFormat);
            print.printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        int preview_pages = 0;
        modal.Expect("printPreview", [&](QDialog& dialog) {
            auto* widget = dialog.findChild<QPrintPreviewWidget*>();
            widget->updatePreview();
            preview_pages = widget->pageCount();
            return int(QDialog::Rejected);
        });
        modal.Expect("printDialog", [](QDialog&) { return int(QDialog::Rejected); });
        QVERIFY(f.run(ID_FILE_PRINT));
        QVERIFY(f.run(ID_FILE_PRINT_PREVIEW));
        QVERIFY(f.run(ID_FILE_PRINT));   // cancelled: nothing printed, nothing said
        QCOMPARE(modal.Pending(), 0);
        QVERIFY(modal.Unscripted().isEmpty());
        QVERIFY(f.sink.Texts().isEmpty());
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QVERIFY(preview_pages >= 2);
        QVERIFY(!f.view()->m_pPrint);
    }

    void pagesOfARealConfigurationAsImages()
    {
        // The same pages as a printer gets, drawn on images at 100 dpi.
        config_image image{};
        build_sample_config(&image);
        CSummaryPrint print;
        QVERIFY(print.Prepare(image));
        config_free(&image);
        const int dpi = 100;
        QImage page(827, 1169, QImage::Format_RGB32);   // A4
        const print_rect rect{0, 0, page.width() * 1440 / dpi, -page.height() * 1440 / dpi};
        for (int n = 1; n <= 2; n++) {
            page.fill(Qt::white);
            QPainter painter(&page);
            CPainterSurface surface(&painter, dpi);
            print.BeginPrinting(&surface);
            print.PrintPage(n, rect, "office.VKcfg");
            painter.end();
            page.save(ArtifactPath(QStringLiteral("print_page%1.png").arg(n)));
            // Ink in the header row, in the body, and nothing past the margins.
            auto inked = [&](int top, int bottom, int left, int right) {
                for (int y = top; y < bottom; y++)
                    for (int x = left; x < right; x++)
                        if (qGray(page.pixel(x, y)) < 128)
                            return true;
                return false;
            };
            QVERIFY(inked(12, 30, 12, 200));
            QVERIFY(inked(200, 1100, 12, 800));
            QVERIFY(!inked(0, page.height(), page.width() - 10, page.width()));
        }
    }
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"
