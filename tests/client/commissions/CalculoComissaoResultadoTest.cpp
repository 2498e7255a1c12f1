// The calculation screen's result as a bookkeeper walks it on the demo
// database (March 2025, every scheme of the administrator computed by the real
// calculators), driven by clicks on the screen: the printed result, the result
// grid (columns, years, captions, no chart), the export and the payment that
// have nothing to do, and the paid period reloaded by a new screen.
#include "client/commissions/CalculoComissao.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/cxDBGridVKR.h"
#include "client/components/dxPrinting.h"
#include "platform/ui/Grid.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/SeletorComissaoFixture.h"
#include "tests/client/commissions/TelaComissaoFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/Mouse.h"

namespace {

const QString kSucesso = QStringLiteral("Execução encerrada com sucesso!");
const QString kConfirma = QStringLiteral("Confirma a execução ?");
const QString kNaoExecutado = QStringLiteral("Cálculo não executado.\rPara continuar execute o cálculo das comissões.");

class ResultadoCalculo : public comissao::TelaComissao {
protected:
    void SetUp() override
    {
        TelaComissao::SetUp();
        resumosDemo = Conta(QStringLiteral("select count(*) from MCC_RESUMO_PERIODO"));
        form = novaTela();
    }
    void TearDown() override
    {
        delete form.data();
        TelaComissao::TearDown();
    }

    QPointer<TfrmCalculoComissao> novaTela()
    {
        QPointer<TfrmCalculoComissao> f = ui::createForm<TfrmCalculoComissao>(nullptr, &dm);
        f->show();
        return f;
    }
    static void clica(QAbstractButton* b)
    {
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
        testsupport::clicaMouse(b);
    }
    // A click on the tab's caption.
    static void aba(TfrmCalculoComissao* f, QWidget* pagina)
    {
        QTabBar* barra = f->pgeCalculo->tabBar();
        testsupport::clicaMouse(barra, barra->tabRect(f->pgeCalculo->indexOf(pagina)).center());
        ASSERT_EQ(f->pgeCalculo->currentWidget(), pagina);
    }
    // March 2025 chosen with the picker, every scheme marked with "&Todos".
    void escolheEMarca(TfrmCalculoComissao* f)
    {
        comissao::EscolheNoSeletor(dialogos, QStringLiteral("Cod."), {QStringLiteral("202503")});
        clica(f->btnSelPeriodo);
        clica(f->btnTodos);
    }
    // ... and "&Calcular": the screen ends on the result tab.
    void calcula(TfrmCalculoComissao* f)
    {
        escolheEMarca(f);
        clica(f->btnExecutar);
        ASSERT_EQ(f->pgeCalculo->currentWidget(), f->tabResultado);
        ASSERT_GT(f->motor().cdsResumo.RecordCount(), 0);
    }
    // The texts of a top-level column as shown, row by row of the summary
    // (scheme, salesperson), and its footer.
    QStringList textos(TfrmCalculoComissao* f, const char* campo)
    {
        ui::GridLevel* l = f->vwResumo->Level();
        TClientDataSet todas;
        todas.CloneCursor(f->motor().cdsResumo, true);
        const ui::GridColumn& col = l->columns[l->columnIndex(QString::fromLatin1(campo))];
        QMap<QString, QString> porChave;
        // Source rows follow the dataset's index: read the key beside the text.
        for (int r = 0; r < l->source->rowCount(); ++r)
            porChave.insert(l->displayText(r, l->columns[l->columnIndex(QStringLiteral("DES_COMISSAO"))]) + u'/' +
                                l->displayText(r, l->columns[l->columnIndex(QStringLiteral("VENDEDOR"))]),
                            l->displayText(r, col));
        QStringList out;
        for (auto it = porChave.cbegin(); it != porChave.cend(); ++it)
            out << it.key() + u'=' + it.value();
        out << QStringLiteral("rodapé=") + f->vwResumo->gridWidget()->model()->footerText(QString::fromLatin1(campo));
        return out;
    }

    // Every user gets a registration number of the field's full ten digits,
    // "0001" and the user code, as the payroll system writes them.
    void matriculasLongas()
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(QStringLiteral("UPDATE GER_USUARIO SET CODIGO_FUNCIONAL = '0001' || substr('000000' || USUARIO, -6);"));
    }
    QStringList matriculas(TfrmCalculoComissao* f)
    {
        QStringList out;
        TClientDataSet todas;
        todas.CloneCursor(f->motor().cdsResumo, true);
        for (todas.First(); !todas.Eof(); todas.Next())
            out << todas.FieldByName(QStringLiteral("COD_FUNCIONAL")).AsString();
        return out;
    }

    QPointer<TfrmCalculoComissao> form;
    int resumosDemo = 0;  // summary rows the demo database has paid
};

// "Imprimir grade" prints the whole result on landscape pages: every column
// of the summary (the commission columns up to "Valor DSR") and of the
// document rows (up to "Val. Pagto.") stands inside the page, the title names
// every scheme computed.
TEST_F(ResultadoCalculo, ThePrintedResultCarriesEveryColumnOnLandscapePages)
{
    calcula(form);
    const QString pdf = dir.file(QStringLiteral("resultado.pdf"));
    int paginas = 0;
    dialogos.expectForm(QStringLiteral("dxPrintPreview"), [&](QDialog*) {
        TdxGridReportLink* link = form->pnlComissao->LinkImpressao();
        EXPECT_EQ(link->Options.orientation, ui::PrintOrientation::Landscape);
        EXPECT_TRUE(link->Options.fitToWidth);
        EXPECT_TRUE(link->Options.shrinkToWidth);
        EXPECT_FALSE(link->Options.bandHeaders);
        EXPECT_FALSE(link->OptionsViewCaption);
        EXPECT_FALSE(link->OptionsViewFilterBar);
        const QString titulo = link->Options.headerCenter.value(2);
        TClientDataSet todas;
        todas.CloneCursor(form->motor().cdsResumo, true);
        for (todas.First(); !todas.Eof(); todas.Next())
            EXPECT_TRUE(titulo.contains(todas.FieldByName(QStringLiteral("DES_COMISSAO")).AsString())) << titulo.toStdString();
        EXPECT_TRUE(titulo.endsWith(QStringLiteral(" - 01/03/2025 a 31/03/2025"))) << titulo.toStdString();
        paginas = link->ExportPdf(pdf);
        return mrClose;
    });
    clica(form->pnlComissao->btnImprimir);
    ASSERT_GE(paginas, 1);
    if (!pdfTextAvailable())
        GTEST_SKIP() << "pdftotext not installed";
    const QList<PdfPage> pages = readPdfWords(pdf);
    ASSERT_EQ(pages.size(), paginas);
    const double margem = 10.0 / 25.4 * 72;  // the 10 mm side margins, in points
    QSet<QString> palavras;
    for (const PdfPage& p : pages) {
        EXPECT_GT(p.width, p.height);
        for (const PdfWord& w : p.words) {
            EXPECT_LE(w.xMax, p.width - margem + 1) << w.text.toStdString();
            palavras << w.text;
        }
    }
    // The last captions of the summary's commission columns and of the vehicle
    // documents, and the summary's bands left out.
    for (const char* palavra : {"Direta", "Normal", "Compra", "Total", "DSR", "Pagto.", "Desconto"})
        EXPECT_TRUE(palavras.contains(QString::fromUtf8(palavra))) << palavra;
    EXPECT_FALSE(palavras.contains(QStringLiteral("Usados")));  // "Comissão Veículos Usados", a band
}

// The printed page fits each column to its widest text, header included, and
// shrinks to the landscape page: the ten-digit registration numbers and the
// captions "Comissão Vendas" and "Total Descontos" print whole, and no text
// on any page ends cut with an ellipsis.
TEST_F(ResultadoCalculo, ThePrintedResultShowsWholeValuesAndCaptions)
{
    matriculasLongas();
    calcula(form);
    const QStringList numeros = matriculas(form);
    ASSERT_FALSE(numeros.isEmpty());
    for (const QString& n : numeros)
        ASSERT_EQ(n.size(), 10) << n.toStdString();
    const QString pdf = dir.file(QStringLiteral("inteiro.pdf"));
    dialogos.expectForm(QStringLiteral("dxPrintPreview"), [&](QDialog*) {
        form->pnlComissao->LinkImpressao()->ExportPdf(pdf);
        return mrClose;
    });
    clica(form->pnlComissao->btnImprimir);
    if (!pdfTextAvailable())
        GTEST_SKIP() << "pdftotext not installed";
    const QList<PdfPage> pages = readPdfWords(pdf);
    ASSERT_FALSE(pages.isEmpty());
    QStringList palavras;
    for (const PdfPage& p : pages)
        for (const PdfWord& w : p.words) {
            palavras << w.text;
            EXPECT_FALSE(w.text.contains(QChar(0x2026))) << w.text.toStdString();
        }
    for (const QString& n : numeros)
        EXPECT_TRUE(palavras.contains(n)) << n.toStdString();
    // Captions of two words: each word whole, the second right after the first.
    for (const auto& [primeira, segunda] : {std::pair{"Comissão", "Vendas"}, {"Total", "Descontos"}}) {
        bool inteira = false;
        for (qsizetype i = 0; i + 1 < palavras.size() && !inteira; ++i)
            inteira = palavras[i] == QString::fromUtf8(primeira) && palavras[i + 1] == QString::fromUtf8(segunda);
        EXPECT_TRUE(inteira) << primeira << " " << segunda;
    }
}

// Every column of the result grid, on each level shown, is as wide as its
// widest value (the registration numbers, the totals of the footers): the
// text the grid paints is the whole value, not an elided one.
TEST_F(ResultadoCalculo, TheResultGridColumnsAreAsWideAsTheirValues)
{
    matriculasLongas();
    calcula(form);
    QApplication::processEvents();
    ui::GridWidget* grade = form->vwResumo->gridWidget();
    ui::GridModel* m = grade->model();
    const QFontMetrics fm(grade->view()->font());
    QFont negrito = grade->view()->font();
    negrito.setBold(true);
    const QFontMetrics fmNegrito(negrito);
    const ui::GridLevel* topo = form->vwResumo->Level();
    // What a cell of `largura` pixels shows of a text: its own margins (6
    // pixels; the first column of the top level also holds the expand sign).
    const auto mostra = [](const QFontMetrics& f, const QString& texto, int largura) {
        return f.elidedText(texto, Qt::ElideRight, largura - 6);
    };
    int medidas = 0;
    bool matricula = false;
    for (int linha = 0; linha < m->displayRowCount(); ++linha) {
        const ui::GridDisplayRow& r = m->displayRowAt(linha);
        if (r.kind != ui::GridRowKind::Data || !r.level)
            continue;
        const QList<int> visiveis = r.level->visibleColumns();
        for (int k = 0; k < visiveis.size(); ++k) {
            const ui::GridColumn& col = r.level->columns[visiveis[k]];
            const QString texto = r.level->displayText(r.sourceRow, col);
            const int largura = col.width - (r.level == topo && k == 0 ? ui::GridDelegate::kExpandWidth : 0);
            EXPECT_EQ(mostra(fm, texto, largura).toStdString(), texto.toStdString())
                << r.level->name.toStdString() << " " << col.fieldName.toStdString();
            ++medidas;
            matricula = matricula || (col.fieldName == u"COD_FUNCIONAL" && texto.size() == 10);
        }
    }
    EXPECT_GT(medidas, 0);
    EXPECT_TRUE(matricula);
    for (int c : topo->visibleColumns()) {
        const ui::GridColumn& col = topo->columns[c];
        const QString total = m->footerText(col.fieldName);
        EXPECT_EQ(mostra(fmNegrito, total, col.width - 2).toStdString(), total.toStdString()) << col.fieldName.toStdString();
    }
}

// The result grid: no chart button, years as written, every caption whole and
// the vehicle documents' last column, "Val. Pagto.", within reach of the
// horizontal scroll bar.
TEST_F(ResultadoCalculo, TheResultGridShowsEveryDocumentColumnYearsAndWholeCaptions)
{
    calcula(form);
    EXPECT_FALSE(form->pnlComissao->btnGrafico->isVisible());
    EXPECT_TRUE(form->pnlComissao->btnImprimir->isVisible());

    // Years: 2025, not 2.025.
    ui::GridLevel* veiculos = form->vwAnaliticoVeiculo;
    TClientDataSet& docs = form->motor().cdsAnaliticoVeiculo;
    ASSERT_GT(docs.RecordCount(), 0);
    int anos = 0;
    for (const char* campo : {"ANO_FABRICACAO", "ANO_MODELO"}) {
        const ui::GridColumn& col = veiculos->columns[veiculos->columnIndex(QString::fromLatin1(campo))];
        const int fonte = veiculos->sourceColumn(QString::fromLatin1(campo));
        for (int r = 0; r < veiculos->source->rowCount(); ++r) {
            const int ano = veiculos->source->index(r, fonte).data(Qt::EditRole).toInt();
            if (ano == 0)
                continue;
            ++anos;
            EXPECT_EQ(veiculos->displayText(r, col), QString::number(ano)) << campo;
        }
    }
    EXPECT_GT(anos, 0);

    // Every caption fits its column: the top level's in the header, the
    // detail levels' in their bold header rows.
    ui::GridWidget* grade = form->vwResumo->gridWidget();
    const QFontMetrics cabecalho(grade->header()->font());
    QFont negrito = grade->view()->font();
    negrito.setBold(true);
    const QFontMetrics detalhe(negrito);
    const int margemCabecalho = 2 * grade->header()->style()->pixelMetric(QStyle::PM_HeaderMargin);
    std::function<void(const ui::GridLevel*, bool)> confere = [&](const ui::GridLevel* l, bool topo) {
        for (const ui::GridColumn& c : l->columns) {
            if (!c.visible)
                continue;
            const QString visto = topo ? cabecalho.elidedText(c.caption, Qt::ElideRight, c.width - margemCabecalho)
                                       : detalhe.elidedText(c.caption, Qt::ElideRight, c.width - 6);
            EXPECT_EQ(visto, c.caption) << l->name.toStdString() << " " << c.fieldName.toStdString();
        }
        for (const auto& d : l->details())
            confere(d.get(), false);
    };
    confere(form->vwResumo->Level(), true);
    const ui::GridLevel* topo = form->vwResumo->Level();
    for (int b = 0; b < topo->bands.size(); ++b) {
        int largura = 0;
        for (const ui::GridColumn& c : topo->columns)
            largura += c.band == b && c.visible ? c.width : 0;
        if (largura > 0) {
            EXPECT_EQ(cabecalho.elidedText(topo->bands[b].caption, Qt::ElideRight, largura - margemCabecalho),
                      topo->bands[b].caption);
        }
    }

    // Dragged to its end, the horizontal scroll bar brings the vehicle
    // documents' last column into the view.
    QTableView* visao = grade->view();
    ui::GridModel* m = grade->model();
    int linha = -1;
    for (int r = 0; r < m->displayRowCount() && linha < 0; ++r)
        if (m->displayRowAt(r).level == veiculos && m->displayRowAt(r).kind == ui::GridRowKind::Data)
            linha = r;
    ASSERT_GE(linha, 0) << "no vehicle document shown";
    QApplication::processEvents();  // the window laid out as the user sees it
    QScrollBar* barra = visao->horizontalScrollBar();
    barra->setValue(barra->maximum());
    QApplication::processEvents();
    int direita = visao->columnViewportPosition(0) + m->displayRowAt(linha).depth * ui::GridDelegate::kDetailIndent;
    for (int c : veiculos->visibleColumns())
        direita += veiculos->columns[c].width;
    EXPECT_EQ(veiculos->columns[veiculos->visibleColumns().last()].fieldName, u"VAL_PAGAMENTO");
    EXPECT_LE(direita, visao->viewport()->width());
    EXPECT_GT(direita - veiculos->columns[veiculos->visibleColumns().last()].width, 0);
}

// A click on a caption of the per-rule level ("Valor Venda") and of the
// document level (the vehicles' "Valor Venda", the schedules' "Data") sorts that level's rows under
// their master by value, ascending and then descending, as the summary level
// sorts: the caption then carries the sort arrow.
TEST_F(ResultadoCalculo, TheRuleAndDocumentLevelsSortByValueBothWaysOnACaptionClick)
{
    calcula(form);
    ui::GridWidget* grade = form->vwResumo->gridWidget();
    ui::GridModel* m = grade->model();
    QTableView* visao = grade->view();
    // The caption row of `nivel` under its master row `mestre`.
    const auto cabecalho = [m](const ui::GridLevel* nivel, int mestre) {
        for (int i = 0; i < m->displayRowCount(); ++i) {
            const ui::GridDisplayRow& r = m->displayRowAt(i);
            if (r.kind == ui::GridRowKind::ColumnHeader && r.level == nivel && r.sourceRow == mestre)
                return i;
        }
        return -1;
    };
    // The values of `campo` on the level's rows shown under that caption, in
    // display order, as numbers (dates as their day number), read as the
    // column's kind gives them.
    const auto valores = [m](const ui::GridLevel* nivel, int linhaCabecalho, const QString& campo) {
        QList<double> out;
        const int profundidade = m->displayRowAt(linhaCabecalho).depth;
        for (int i = linhaCabecalho + 1; i < m->displayRowCount(); ++i) {
            const ui::GridDisplayRow& r = m->displayRowAt(i);
            if (r.depth < profundidade || (r.depth == profundidade && r.kind != ui::GridRowKind::Data))
                break;
            if (r.depth > profundidade)
                continue;
            const QVariant v = nivel->sortValue(r.sourceRow, nivel->columns[nivel->columnIndex(campo)]);
            out << (v.typeId() == QMetaType::QDate       ? double(v.toDate().toJulianDay())
                    : v.typeId() == QMetaType::QDateTime ? double(v.toDateTime().date().toJulianDay())
                                                         : v.toDouble());
        }
        return out;
    };
    // The caption's cell on the screen, scrolled into sight.
    const auto celula = [m, visao](const ui::GridLevel* nivel, int linha, const QString& campo) {
        visao->scrollTo(m->index(linha, 0));
        int x = m->displayRowAt(linha).depth * ui::GridDelegate::kDetailIndent;
        for (int c : nivel->visibleColumns()) {
            const int largura = nivel->columns[c].width;
            if (nivel->columns[c].fieldName == campo) {
                QScrollBar* barra = visao->horizontalScrollBar();
                barra->setValue(qMax(0, x + largura - visao->viewport()->width() / 2));
                QApplication::processEvents();
                return QRect(visao->columnViewportPosition(0) + x, visao->rowViewportPosition(linha), largura,
                             visao->rowHeight(linha));
            }
            x += largura;
        }
        return QRect();
    };
    // The document levels, one per rule kind: the demo's March has different
    // amounts and dates under some masters of some kinds only.
    const QList<ui::GridLevel*> documentos = {form->vwAnaliticoVeiculo, form->vwAnaliticoPecas, form->vwAnaliticoOficina,
                                              form->vwAnaliticoBoqueta, form->vwAnaliticoAgendamento};
    const struct {
        QList<ui::GridLevel*> niveis;
        const char* campo;
    } casos[] = {
        {{form->vwRegraComissao}, "TOTAL_VENDAS"},
        {documentos, "VAL_VENDA"},
        {documentos, "DTA_VENDA"},
    };
    for (const auto& caso : casos) {
        const QString campo = QString::fromLatin1(caso.campo);
        SCOPED_TRACE(caso.campo);
        // A master whose rows hold at least two different values.
        ui::GridLevel* nivel = nullptr;
        int mestre = -1;
        QList<double> antes;
        for (int i = 0; i < m->displayRowCount() && mestre < 0; ++i) {
            const ui::GridDisplayRow& r = m->displayRowAt(i);
            if (r.kind != ui::GridRowKind::ColumnHeader || !caso.niveis.contains(r.level))
                continue;
            antes = valores(r.level, i, campo);
            if (std::adjacent_find(antes.begin(), antes.end(), std::not_equal_to<double>()) != antes.end()) {
                mestre = r.sourceRow;
                nivel = r.level;
            }
        }
        ASSERT_GE(mestre, 0) << "no master with different values";
        QList<double> crescente = antes;
        std::sort(crescente.begin(), crescente.end());
        QList<double> decrescente = crescente;
        std::reverse(decrescente.begin(), decrescente.end());

        QRect area = celula(nivel, cabecalho(nivel, mestre), campo);
        ASSERT_TRUE(area.isValid());
        QApplication::processEvents();
        const QImage semSeta = visao->viewport()->grab(area).toImage();
        testsupport::clicaMouse(visao->viewport(), area.center());
        QApplication::processEvents();
        EXPECT_EQ(valores(nivel, cabecalho(nivel, mestre), campo), crescente);
        area = celula(nivel, cabecalho(nivel, mestre), campo);
        const QImage subindo = visao->viewport()->grab(area).toImage();
        EXPECT_NE(subindo, semSeta) << "no sort arrow";

        testsupport::clicaMouse(visao->viewport(), area.center());
        QApplication::processEvents();
        EXPECT_EQ(valores(nivel, cabecalho(nivel, mestre), campo), decrescente);
        area = celula(nivel, cabecalho(nivel, mestre), campo);
        EXPECT_NE(visao->viewport()->grab(area).toImage(), subindo) << "the arrow does not turn";
    }
}

// Right after paying, the marks are gone: "Exportar" to a text file says there
// is nothing to export and asks no file name, so no empty file is written.
// "Pagar Comissão" with nothing to pay (no period, no scheme marked, marked
// schemes nobody computed) says so in the screen's words before asking
// anything, and stores nothing.
TEST_F(ResultadoCalculo, NothingToExportOrToPayIsSaidAndNothingIsWritten)
{
    const QString pagas = QStringLiteral("select count(*) from MCC_COMISSAO_PERIODO where COD_PERIODO = 202503");
    struct Caso {
        const char* descricao;
        std::function<void()> prepara;
        QString aviso;
    };
    const Caso casos[] = {
        {"no period", [] {}, QStringLiteral("O campo período  deve ser preenchido.")},
        {"no scheme marked", [this] {
             comissao::EscolheNoSeletor(dialogos, QStringLiteral("Cod."), {QStringLiteral("202503")});
             clica(form->btnSelPeriodo);
         },
         QStringLiteral("O campo código da fórmula  deve ser preenchido.")},
        {"marked, not computed", [this] { clica(form->btnTodos); }, kNaoExecutado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        c.prepara();
        const int perguntas = int(dialogos.asked().size());
        dialogos.expectMessage(c.aviso, mrOk);
        clica(form->btnGravar);
        ASSERT_EQ(int(dialogos.asked().size()), perguntas + 1);
        EXPECT_EQ(dialogos.asked().last().text, c.aviso);
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_RESUMO_PERIODO")), resumosDemo);
    }
    EXPECT_EQ(Conta(pagas), 0);

    clica(form->btnExecutar);
    aba(form, form->tabCalculo);
    dialogos.expectMessage(kConfirma, mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    clica(form->btnGravar);
    EXPECT_GT(Conta(pagas), 0);

    // The paid schemes stay marked (their paid figures can be exported at
    // once); with none marked that is said before any target is asked.
    clica(form->btnDesmarca);
    dialogos.expectMessage(QStringLiteral("O campo código da fórmula  deve ser preenchido."), mrOk);
    clica(form->btnExportarTodos);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MET_COMISSAO")), 0);
}

// A paid period reloaded by a new screen (as after a restart) shows what the
// computed one showed where the paid tables keep it: the commission, the pay,
// the commission by kind, the rest worked out from them, the rules' profit
// percentage from their stored totals, and the same footers.
TEST_F(ResultadoCalculo, APaidPeriodReloadedShowsTheComputedValues)
{
    calcula(form);
    const char* const campos[] = {"TOTAL_PECAS",         "TOTAL_COMISSAO",     "TOTAL_SALARIO",  "TOTAL_DSR",
                                  "TOTAL_VENDA_NORMAL",  "TOTAL_VENDA_DIRETA", "TOTAL_USADOS",   "TOTAL_COMPRA_USADOS",
                                  "TOTAL_PECAS_OFICINA", "TOTAL_SERVICOS",     "TOTAL_BOQUETA",  "TOTAL_AGENDAMENTO"};
    QMap<QString, QStringList> calculados;
    for (const char* c : campos)
        calculados[QString::fromLatin1(c)] = textos(form, c);
    QStringList lucros;
    ui::GridLevel* regras = form->vwRegraComissao;
    const auto lucrosDe = [](ui::GridLevel* l) {
        QStringList out;
        const ui::GridColumn& col = l->columns[l->columnIndex(QStringLiteral("PER_LUCRO"))];
        const auto chave = [l](int r, const char* campo) {
            return l->source->index(r, l->sourceColumn(QString::fromLatin1(campo))).data(Qt::EditRole).toString();
        };
        for (int r = 0; r < l->source->rowCount(); ++r)
            out << chave(r, "COD_COMISSAO") + u'/' + chave(r, "VENDEDOR") + u'/' + chave(r, "COD_REGRA") + u'=' +
                       l->displayText(r, col);
        out.sort();
        return out;
    };
    lucros = lucrosDe(regras);
    EXPECT_TRUE(calculados[QStringLiteral("TOTAL_DSR")].last() != u"rodapé=0,00") << "the demo pays no rest";

    aba(form, form->tabCalculo);
    dialogos.expectMessage(kConfirma, mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    clica(form->btnGravar);
    delete form.data();

    QPointer<TfrmCalculoComissao> nova = novaTela();
    calcula(nova);
    for (const char* c : campos)
        EXPECT_EQ(textos(nova, c), calculados[QString::fromLatin1(c)]) << c;
    EXPECT_EQ(lucrosDe(nova->vwRegraComissao), lucros);
    delete nova.data();
}

// Another period chosen after a run drops the run's result, as a new run
// would: March's rows leave the grid, the result tab hides and "Exportar" goes
// off until January is computed; the export, reached even so, and the
// payment say there is nothing computed, and nothing of March is written or
// stored under January.
TEST_F(ResultadoCalculo, AnotherPeriodDropsTheResultUntilTheNextRun)
{
    calcula(form);
    aba(form, form->tabCalculo);
    comissao::EscolheNoSeletor(dialogos, QStringLiteral("Cod."), {QStringLiteral("202501")});
    clica(form->btnSelPeriodo);
    ASSERT_EQ(form->edtPeriodo->text(), QStringLiteral("202501"));

    QTabWidget* abas = form->pgeCalculo;
    EXPECT_FALSE(abas->isTabVisible(abas->indexOf(form->tabResultado)));
    EXPECT_EQ(abas->currentWidget(), form->tabCalculo);
    EXPECT_EQ(form->vwResumo->Level()->source->rowCount(), 0);
    EXPECT_EQ(form->vwRegraComissao->source->rowCount(), 0);
    EXPECT_FALSE(form->btnExportarTodos->isEnabled());
    clica(form->btnTodos);
    dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaTexto"));
    dialogos.expectMessage(kNaoExecutado, mrOk);
    form->btnExportarTodosClick();  // no file name is asked: nothing is written

    dialogos.expectMessage(kNaoExecutado, mrOk);
    clica(form->btnGravar);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_RESUMO_PERIODO")), resumosDemo);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO_PERIODO where COD_PERIODO in (202501, 202503)")), 0);

    // January computed: only January's rows, and the tab back.
    clica(form->btnExecutar);
    EXPECT_EQ(abas->currentWidget(), form->tabResultado);
    EXPECT_TRUE(form->btnExportarTodos->isEnabled());
    TClientDataSet todas;
    todas.CloneCursor(form->motor().cdsResumo, true);
    ASSERT_GT(todas.RecordCount(), 0);
    for (todas.First(); !todas.Eof(); todas.Next())
        EXPECT_EQ(todas.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(), 202501);
}

}  // namespace
