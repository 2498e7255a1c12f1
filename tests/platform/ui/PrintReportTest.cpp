// The print report: pages, header fields, groups per page, PDF and preview.
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/ui/PlatformTexts.h"
#include "platform/ui/PrintReport.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestSupport.h"
#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTranslator>
#include <memory>
#include <gtest/gtest.h>

using namespace ui;

namespace {

GridSheet Rows(int groups, int perGroup)
{
    GridSheet s;
    s.columnWidths = {200, 120, 100};
    GridSheetRow head{GridRowKind::ColumnHeader, 0, 0, 0, {}};
    for (const char* c : {"Nome", "Data", "Valor"}) {
        GridSheetCell cell;
        cell.text = QString::fromUtf8(c);
        head.cells << cell;
    }
    s.rows << head;
    for (int g = 0; g < groups; ++g) {
        GridSheetCell gc;
        gc.text = QStringLiteral("Fórmula : %1").arg(g);
        gc.span = 3;
        s.rows << GridSheetRow{GridRowKind::GroupHeader, 0, 0, 0, {gc}};
        for (int i = 0; i < perGroup; ++i) {
            GridSheetRow r{GridRowKind::Data, 0, 0, 1, {}};
            for (int c = 0; c < 3; ++c) {
                GridSheetCell cell;
                cell.text = QStringLiteral("v%1.%2.%3").arg(g).arg(i).arg(c);
                r.cells << cell;
            }
            s.rows << r;
        }
    }
    return s;
}

int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(f.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

PrintReportOptions Header()
{
    PrintReportOptions o;
    o.headerLeft = {"Empresa: Zelt", "Revenda: Centro"};
    o.headerCenter = {"", "", "Comissões - 01/03/2026 a 31/03/2026"};
    o.headerRight = {"Página: [Página #] de [Páginas]", "  Data: [Data]"};
    o.footerRight = {"Maria"};
    o.footNotes = QStringLiteral("Valores sujeitos a conferência.");
    return o;
}

TEST(PrintReport, PdfPagesGrowWithRowsAndGroupsPerPage)
{
    testsupport::TempDir dir;
    const struct {
        int groups, perGroup;
        bool groupPerPage;
        PrintOrientation orientation;
        int minPages, maxPages;
    } cases[] = {
        {1, 5, false, PrintOrientation::Portrait, 1, 1},
        {2, 5, true, PrintOrientation::Portrait, 2, 2},          // one group per page
        {4, 100, false, PrintOrientation::Portrait, 5, 12},      // 404 rows at 8 pt on A4
        {4, 100, false, PrintOrientation::Landscape, 7, 18},     // shorter pages, more of them
    };
    int portraitPages = 0;
    for (const auto& c : cases) {
        PrintReportOptions o = Header();
        o.oneGroupPerPage = c.groupPerPage;
        o.orientation = c.orientation;
        const QString path = dir.file(QStringLiteral("r%1.pdf").arg(c.groups * 1000 + c.perGroup));
        const int pages = PrintReport(Rows(c.groups, c.perGroup), o).exportPdf(path);
        EXPECT_GE(pages, c.minPages) << c.groups << "x" << c.perGroup;
        EXPECT_LE(pages, c.maxPages) << c.groups << "x" << c.perGroup;
        EXPECT_EQ(PdfPages(path), pages);
        if (c.groups == 4 && c.orientation == PrintOrientation::Portrait) {
            portraitPages = pages;
        } else if (c.groups == 4) {
            EXPECT_GT(pages, portraitPages);
        }
    }
}

// A cell with line breaks makes its row as tall as its lines, so nothing is
// clipped: three-line rows take about three times the pages of one-line rows.
TEST(PrintReport, RowGrowsToItsLineBreaks)
{
    testsupport::TempDir dir;
    GridSheet oneLine = Rows(1, 200), threeLines = Rows(1, 200);
    for (GridSheetRow& r : threeLines.rows)
        if (r.kind == GridRowKind::Data)
            r.cells[1].text = QStringLiteral("Rua A, 10\nCentro\nCuritiba");
    const int single = PrintReport(oneLine, Header()).exportPdf(dir.file(QStringLiteral("um.pdf")));
    const int triple = PrintReport(threeLines, Header()).exportPdf(dir.file(QStringLiteral("tres.pdf")));
    EXPECT_GE(triple, 2 * single);
}

TEST(PrintReport, MarginsAndFitToWidth)
{
    testsupport::TempDir dir;
    GridSheet wide = Rows(1, 3);
    wide.columnWidths = {900, 900, 900};  // wider than the page
    PrintReportOptions o = Header();
    o.marginLeft = o.marginRight = 25000;  // 25 mm
    o.shrinkToWidth = true;
    EXPECT_EQ(PrintReport(wide, o).exportPdf(dir.file("fit.pdf")), 1);
    EXPECT_THROW(PrintReport(wide, o).exportPdf(QStringLiteral("/nonexistent-dir/r.pdf")), Exception);
}

// Detail rows lie on their own, wider columns: shrunk to the page, the widest
// of them decides the scale, so its last column ("Fim") still stands on the
// landscape page; without the details taken into account it ran off the edge.
TEST(PrintReport, ShrinkingKeepsWideDetailRowsOnThePage)
{
    if (!pdfTextAvailable())
        GTEST_SKIP() << "pdftotext not installed";
    testsupport::TempDir dir;
    GridSheet s;
    s.columnWidths = {300, 300};  // the top level: 600 pixels
    GridSheetRow head{GridRowKind::ColumnHeader, 0, 0, 0, {}};
    for (const char* c : {"Vendedor", "Total"})
        head.cells << GridSheetCell{{}, QString::fromLatin1(c)};
    s.rows << head;
    GridSheetRow top{GridRowKind::Data, 0, 0, 0, {}};
    top.cells << GridSheetCell{{}, QStringLiteral("Ana")} << GridSheetCell{{}, QStringLiteral("10,00")};
    s.rows << top;
    // A detail level indented by one column, of 24 columns of 120 pixels:
    // 300 + 2,880 pixels, five times the top level.
    GridSheetRow dh{GridRowKind::ColumnHeader, 1, 1, 0, {}};
    GridSheetRow dd{GridRowKind::Data, 1, 1, 0, {}};
    for (int c = 0; c < 24; ++c) {
        dh.cells << GridSheetCell{{}, c == 23 ? QStringLiteral("Fim") : QStringLiteral("C%1").arg(c)};
        dd.cells << GridSheetCell{{}, QStringLiteral("v%1").arg(c)};
        dh.widths << 120;
        dd.widths << 120;
    }
    s.rows << dh << dd;
    PrintReportOptions o = Header();
    o.orientation = PrintOrientation::Landscape;
    o.fitToWidth = o.shrinkToWidth = true;
    const QString path = dir.file(QStringLiteral("detalhe.pdf"));
    ASSERT_EQ(PrintReport(s, o).exportPdf(path), 1);
    const QList<PdfPage> pages = readPdfWords(path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_GT(pages[0].width, pages[0].height);  // landscape
    const double margem = 10.0 / 25.4 * 72;      // the 10 mm margins in points
    bool fim = false;
    for (const PdfWord& w : pages[0].words) {
        EXPECT_LE(w.xMax, pages[0].width - margem + 1) << w.text.toStdString();
        fim = fim || w.text == u"Fim";
    }
    EXPECT_TRUE(fim);
}

// Each printed column is as wide as its widest text, header included, on the
// top level and on a detail level's own columns, whatever widths the grid
// gave (here far too narrow) and whether the page is fitted, shrunk or
// neither: every value and caption prints whole, nothing ends in an ellipsis.
TEST(PrintReport, ColumnsFitTheirWidestTextHeaderIncluded)
{
    if (!pdfTextAvailable())
        GTEST_SKIP() << "pdftotext not installed";
    testsupport::TempDir dir;
    GridSheet s;
    s.columnWidths = {30, 30, 30};
    const auto row = [](GridRowKind kind, int depth, QStringList texts, QList<int> widths = {}) {
        GridSheetRow r{kind, depth, depth, 0, {}, widths};
        for (const QString& t : texts)
            r.cells << GridSheetCell{{}, t};
        return r;
    };
    s.rows << row(GridRowKind::ColumnHeader, 0, {"Matricula", "Comissão Vendas", "Nome"})
           << row(GridRowKind::Data, 0, {"0001000010", "1.234.567,89", "JOANA D'ARC"})
           << row(GridRowKind::ColumnHeader, 1, {"Total Descontos", "Regra"}, {20, 20})
           << row(GridRowKind::Data, 1, {"9.876.543,21", "13"}, {20, 20})
           << row(GridRowKind::Footer, 0, {"", "1.234.567,89", "TOTAL GERAL"});
    const struct {
        bool fit, shrink;
    } cases[] = {{false, false}, {true, true}, {false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fit " << c.fit << " shrink " << c.shrink);
        PrintReportOptions o = Header();
        o.fitToWidth = c.fit;
        o.shrinkToWidth = c.shrink;
        const QString path = dir.file(QStringLiteral("fit%1%2.pdf").arg(c.fit).arg(c.shrink));
        ASSERT_EQ(PrintReport(s, o).exportPdf(path), 1);
        const QList<PdfPage> pages = readPdfWords(path);
        ASSERT_EQ(pages.size(), 1);
        QStringList words;
        for (const PdfWord& w : pages[0].words) {
            words << w.text;
            EXPECT_FALSE(w.text.contains(QChar(0x2026))) << w.text.toStdString();
        }
        for (const char* whole : {"Matricula", "Comissão", "Vendas", "0001000010", "1.234.567,89", "D'ARC", "Total",
                                  "Descontos", "9.876.543,21", "GERAL"})
            EXPECT_TRUE(words.contains(QString::fromUtf8(whole))) << whole;
    }
}

TEST(PrintReport, PreviewRendersOnRequest)
{
    testsupport::TempDir dir;
    PrintReport report(Rows(3, 2), Header());
    QPrintPreviewDialog* dlg = report.createPreview(nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file("preview.pdf"));
    emit dlg->paintRequested(&printer);
    EXPECT_EQ(PdfPages(dir.file("preview.pdf")), 1);
    delete dlg;
}

// Qt's own dialogs speak Portuguese once the translations are installed, and
// the preview takes the program's texts where its table names one (Qt's own
// translation elsewhere).
TEST(PrintReport, PreviewAndQtsDialogsSpeakPortuguese)
{
    QTranslator* traducao = ui::useQtPortugueseTranslations();
    ASSERT_NE(traducao, nullptr) << "Qt's translations (qt6-translations-l10n) are missing";
    const auto limpa = qScopeGuard([traducao] {
        QCoreApplication::removeTranslator(traducao);
        delete traducao;
        ui::resetPlatformTexts();
    });
    EXPECT_EQ(ui::useQtPortugueseTranslations(), traducao);  // once per process
    for (ui::PlatformTextGroup g : {ui::PlatformTextGroup::PrintDialogs, ui::PlatformTextGroup::PrintUnits,
                                    ui::PlatformTextGroup::PrintProgress, ui::PlatformTextGroup::Preview,
                                    ui::PlatformTextGroup::PageSetup})
        ui::usePortugueseTexts(g);

    PrintReport report(Rows(3, 2), Header());
    std::unique_ptr<QPrintPreviewDialog> previa(report.createPreview(nullptr));
    EXPECT_EQ(previa->windowTitle(), QStringLiteral("Visualização de Impressão"));
    QStringList textos;
    for (QAction* a : previa->findChildren<QAction*>())
        if (!a->text().isEmpty())
            textos << a->text();
    for (const char* esperado : {"Primeira página", "Página anterior", "Próxima página", "Última página", "Ajustar à página",
                                 "Página inteira", "Imprimir", "Configurar Página", "Retrato", "Paisagem", "Ampliar", "Reduzir"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado << " in " << textos.join(QStringLiteral(" | ")).toStdString();

    QFileDialog arquivo;
    arquivo.setOption(QFileDialog::DontUseNativeDialog);
    arquivo.setAcceptMode(QFileDialog::AcceptSave);
    auto* botoes = arquivo.findChild<QDialogButtonBox*>();
    ASSERT_NE(botoes, nullptr);
    EXPECT_EQ(botoes->button(QDialogButtonBox::Save)->text(), QStringLiteral("&Salvar"));
    EXPECT_EQ(botoes->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(arquivo.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Procurar em:"));
}

}  // namespace

// Neither fitted nor shrunk, the columns keep their widths: those that do not
// fit beside the first ones continue on a page of their own, right after the
// page of the same rows, and every caption and value prints whole inside the
// paper. A column wider than the page (a description of 99 characters and
// more) is narrowed to the room beside the columns before it and wraps its
// text: every word of it prints, none cut. A wide description gives up the
// room a short column after it lacks, wrapping, rather than send that
// column to a page of its own.
TEST(PrintReport, ColumnsPastThePageEdgeContinueOnTheNextPage)
{
    if (!pdfTextAvailable())
        GTEST_SKIP() << "pdftotext not installed";
    testsupport::TempDir dir;
    const auto row = [](GridRowKind kind, QStringList texts) {
        GridSheetRow r{kind, 0, 0, 0, {}};
        for (const QString& t : texts)
            r.cells << GridSheetCell{{}, t};
        return r;
    };
    const QString palavra = QStringLiteral("DESCRICAO");  // nine letters and a blank a word
    const struct {
        int words;        // words of the description, ten characters each
        int pagesAcross;  // pages the width takes
    } cases[] = {{1, 1}, {9, 1}, {10, 1}, {11, 1}, {40, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        QString descricao;
        for (int i = 0; i < c.words; ++i)
            descricao += (i ? QStringLiteral(" ") : QString()) + palavra;
        GridSheet s;
        s.columnWidths = {70, 400, 150};
        s.rows << row(GridRowKind::ColumnHeader, {"Regra", "Descrição", "Tipo"})
               << row(GridRowKind::Data, {"1", descricao, "Veículos"}) << row(GridRowKind::Data, {"2", "CURTA", "Peças"});
        PrintReportOptions o = Header();
        const QString path = dir.file(QStringLiteral("largura%1.pdf").arg(c.words));
        const int pages = PrintReport(s, o).exportPdf(path);
        EXPECT_EQ(pages, c.pagesAcross);
        const QList<PdfPage> read = readPdfWords(path);
        ASSERT_EQ(read.size(), pages);
        const double margem = 10.0 / 25.4 * 72;  // the 10 mm margins in points
        QStringList words;
        for (const PdfPage& p : read)
            for (const PdfWord& w : p.words) {
                words << w.text;
                EXPECT_FALSE(w.text.contains(QChar(0x2026))) << w.text.toStdString();
                EXPECT_GE(w.xMin, margem - 1) << w.text.toStdString();
                EXPECT_LE(w.xMax, p.width - margem + 1) << w.text.toStdString();
            }
        for (const char* whole : {"Regra", "Descrição", "Tipo", "Veículos", "Peças", "CURTA"})
            EXPECT_TRUE(words.contains(QString::fromUtf8(whole))) << whole;
        EXPECT_EQ(words.count(palavra), c.words);
        // The last page carries the type and the footer; the page numbers count every page.
        QStringList last;
        for (const PdfWord& w : read.last().words)
            last << w.text;
        EXPECT_TRUE(last.contains(QStringLiteral("Tipo")));
        EXPECT_TRUE(last.contains(QStringLiteral("Maria")));
        EXPECT_TRUE(last.contains(QString::number(pages)));
    }

    // Twelve columns of ten-character values, none wider than the page: the
    // ones that do not fit go on whole to the next page, none narrowed.
    GridSheet s;
    GridSheetRow head{GridRowKind::ColumnHeader, 0, 0, 0, {}}, data{GridRowKind::Data, 0, 0, 0, {}};
    for (int c = 1; c <= 12; ++c) {
        s.columnWidths << 80;
        head.cells << GridSheetCell{{}, QStringLiteral("Coluna%1").arg(c, 2, 10, QLatin1Char('0'))};
        data.cells << GridSheetCell{{}, QStringLiteral("VALOR-%1").arg(c, 4, 10, QLatin1Char('0'))};
    }
    s.rows << head << data;
    const QString path = dir.file(QStringLiteral("colunas.pdf"));
    const int pages = PrintReport(s, Header()).exportPdf(path);
    EXPECT_EQ(pages, 2);
    QStringList words;
    for (const PdfPage& p : readPdfWords(path))
        for (const PdfWord& w : p.words) {
            words << w.text;
            EXPECT_LE(w.xMax, p.width - 10.0 / 25.4 * 72 + 1) << w.text.toStdString();
        }
    for (int c = 1; c <= 12; ++c) {
        EXPECT_TRUE(words.contains(QStringLiteral("Coluna%1").arg(c, 2, 10, QLatin1Char('0')))) << c;
        EXPECT_TRUE(words.contains(QStringLiteral("VALOR-%1").arg(c, 4, 10, QLatin1Char('0')))) << c;
    }
}
