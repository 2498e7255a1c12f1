// The calculation screen on the stand-in with the demo database: the period
// picker, the scheme list (marking, the paid scheme drawn green), the saved
// defaults of both groups, a run through the screen with a calculator of the
// test's, its messages and its guard against a second action, clearing, the
// rule opened from the result and the message panel.
#include "client/commissions/CalculoComissao.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntRegra.h"
#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/data/FailureTexts.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Skins.h"
#include "tests/client/commissions/SeletorComissaoFixture.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

namespace {

const QString kEmAndamento = QStringLiteral("Aguarde o término do cálculo em andamento.");

class CalculoComissao : public comissao::TelaComissao {
protected:
    void SetUp() override
    {
        TelaComissao::SetUp();
        commissions::janelaPrincipalCalculo().periodoCalculo = [this](const QString& t) { rotuloPeriodo = t; };
        commissions::janelaPrincipalCalculo().limpaPeriodos = [this] { rotuloPeriodo = QStringLiteral("<limpo>"); };
        form = ui::createForm<TfrmCalculoComissao>(nullptr, &dm);
        form->show();
    }
    void TearDown() override
    {
        QList<QPointer<QWidget>> regras;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmMntRegra*>(w))
                regras << w;
        for (const QPointer<QWidget>& w : regras)
            delete w.data();
        delete form.data();
        commissions::janelaPrincipalCalculo() = {};
        TelaComissao::TearDown();
    }

    int formula(const char* descricao)
    {
        return Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 "
                                    "and DES_COMISSAO = '%1'")
                         .arg(QString::fromLatin1(descricao)));
    }
    // Picks a period through the picker.
    void escolhePeriodo(int periodo)
    {
        comissao::EscolheNoSeletor(dialogos, QStringLiteral("Cod."), {QString::number(periodo)});
        form->btnSelPeriodoClick();
    }
    // Moves to the scheme row of `codigo` on company 1, dealership 1.
    bool vaiParaFormula(int codigo)
    {
        return cdsFormula().Locate(QStringLiteral("EMPRESA;REVENDA;FORMULA"), QVariantList{1, 1, codigo});
    }
    void marca(int codigo)
    {
        ASSERT_TRUE(vaiParaFormula(codigo));
        cdsFormula().Edit();
        cdsFormula().FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("S"));
        cdsFormula().Post();
    }
    TClientDataSet& cdsFormula() { return form->motor().cdsFormula; }

    QPointer<TfrmCalculoComissao> form;
    QString rotuloPeriodo;
};

TEST_F(CalculoComissao, PeriodPickFillsTheDatesTheMainWindowLabelAndTheSchemeList)
{
    EXPECT_FALSE(cdsFormula().Active() && cdsFormula().RecordCount() > 0);
    escolhePeriodo(202503);
    EXPECT_EQ(form->edtPeriodo->text(), u"202503");
    EXPECT_EQ(form->edtDataIni->Text(), u"01/03/2025");
    EXPECT_EQ(form->edtDataFim->Text(), u"31/03/2025");
    EXPECT_EQ(rotuloPeriodo, u"Período Cálculo Comissão : 01/03/2025 a 31/03/2025");
    // The schemes of the administrator's dealerships, none marked, to compute.
    ASSERT_GT(cdsFormula().RecordCount(), 0);
    EXPECT_TRUE(vaiParaFormula(formula("VENDEDORES DE PECAS")));
    EXPECT_EQ(cdsFormula().FieldByName(QStringLiteral("EXECUTA")).AsString(), u"N");
    EXPECT_EQ(cdsFormula().FieldByName(QStringLiteral("DES_TIPO_CALCULO")).AsString(), u"Calcular Período");

    // Cancelling the picker keeps the period.
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [](QDialog*) { return mrCancel; });
    form->btnSelPeriodoClick();
    EXPECT_EQ(form->edtPeriodo->text(), u"202503");
}

// The period picked, its dates cannot be read (the table changed while the
// picker was open): the screen says the database refused the query, never the
// engine's text, and the period's code and dates stay as they were.
TEST_F(CalculoComissao, APeriodWhoseDatesCannotBeReadIsSaidInTheUsersWords)
{
    escolhePeriodo(202503);
    comissao::EscolheNoSeletor(dialogos, QStringLiteral("Cod."), {QStringLiteral("202504")}, [this](TClientDataSet&) {
        comissao::ExecutaNoBanco(banco, QStringLiteral("ALTER TABLE MCC_PERIODO RENAME COLUMN DTA_FIM TO DTA_FIM_ANTES"));
    });
    dialogos.expectMessage(QStringLiteral("O banco de dados recusou a consulta."), mrOk);
    QTest::mouseClick(form->btnSelPeriodo, Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_FALSE(data::isEngineText(dialogos.asked().last().text)) << dialogos.asked().last().text.toStdString();
    // The screen stays on the period it had: its code and its dates.
    EXPECT_EQ(form->edtPeriodo->text(), u"202503");
    EXPECT_EQ(form->edtDataIni->Text(), u"01/03/2025");
    EXPECT_EQ(form->edtDataFim->Text(), u"31/03/2025");
}

// The period picker opened by its button: the newest period on top, at the
// picker's stored width (the screen gives none), no column cut; the row
// chosen with the keyboard is the period the screen takes.
TEST_F(CalculoComissao, PeriodPickerShowsTheNewestFirstWholeAndGivesTheRowChosen)
{
    // A period of the next year: its code sorts after 202512.
    comissao::ExecutaNoBanco(banco, QStringLiteral("insert into MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) "
                                                   "values (202601, %1, %2)")
                                        .arg(EncodeDate(2026, 1, 1))
                                        .arg(EncodeDate(2026, 1, 31)));
    int largura = 0;
    QList<comissao::ColunaVista> vistas;
    QStringList cortadas;
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
        d->show();
        largura = d->width();
        vistas = comissao::ColunasVistas(d);
        cortadas = comissao::ColunasCortadas(d);
        QTableView* grade = d->findChild<TfrmFindRegistro*>()->cxgrdbtblvwConsulta->gridWidget()->view();
        QTest::keyClick(grade, Qt::Key_Down);
        QTest::keyClick(grade, Qt::Key_Return);
        // Only the Enter of the grid confirms.
        return mrCancel;
    });
    QTest::mouseClick(form->btnSelPeriodo, Qt::LeftButton);
    EXPECT_EQ(largura, 411);
    ASSERT_EQ(vistas.size(), 3);
    EXPECT_EQ(vistas[0].titulo, u"Cód.");
    EXPECT_EQ(vistas[0].textos.mid(0, 3).join(u' ').toStdString(), "202601 202512 202511");
    EXPECT_EQ(vistas[0].textos.size(), 13);
    EXPECT_EQ(cortadas.join(u'|').toStdString(), "");
    EXPECT_EQ(form->edtPeriodo->text(), u"202512");
    EXPECT_EQ(form->edtDataIni->Text(), u"01/12/2025");
}

// The period picker opens on the period of the screen: Enter keeps it.
TEST_F(CalculoComissao, PeriodPickerOpensOnTheCurrentPeriod)
{
    escolhePeriodo(202503);
    QString aberto, naGrade;
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
        d->show();
        auto* f = d->findChild<TfrmFindRegistro*>();
        aberto = f->cdsConsRegistro->Fields(0).AsString();
        QTableView* grade = f->cxgrdbtblvwConsulta->gridWidget()->view();
        naGrade = grade->currentIndex().siblingAtColumn(0).data().toString();
        QTest::keyClick(grade, Qt::Key_Return);
        return mrCancel;  // only the Enter of the grid confirms
    });
    QTest::mouseClick(form->btnSelPeriodo, Qt::LeftButton);
    EXPECT_EQ(aberto, u"202503");
    EXPECT_EQ(naGrade, u"202503");
    EXPECT_EQ(form->edtPeriodo->text(), u"202503");
    EXPECT_EQ(form->edtDataIni->Text(), u"01/03/2025");
}

// The period picker takes the row its find leaves shown: typed into
// "Localizar", the find hides the period the picker opened on (the newest,
// then the period of the screen), and OK takes the row shown, also while the find still waits for its
// delay. A find that leaves no row makes OK choose nothing.
TEST_F(CalculoComissao, PeriodPickerTakesTheRowItsFindShows)
{
    comissao::ExecutaNoBanco(banco, QStringLiteral("insert into MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) "
                                                   "values (202601, %1, %2)")
                                        .arg(EncodeDate(2026, 1, 1))
                                        .arg(EncodeDate(2026, 1, 31)));
    struct Caso {
        const char* nome;
        const char* busca;
        bool aplicada;  // the find's delay ran out before OK
        const char* periodo;
        const char* inicio;
        const char* aberto;  // the row the picker opens on: the period of the screen, else the newest
    };
    const Caso casos[] = {
        {"the find applied, then OK", "202512", true, "202512", "01/12/2025", "202601"},
        {"OK while the find waits for its delay", "202511", false, "202511", "01/11/2025", "202512"},
        {"a find that shows no row: the period stays", "209912", false, "202511", "01/11/2025", "202511"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString aberto;
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
            d->show();
            auto* f = d->findChild<TfrmFindRegistro*>();
            aberto = f->cdsConsRegistro->Fields(0).AsString();
            ui::GridWidget* grade = f->cxgrdbtblvwConsulta->gridWidget();
            QTest::keyClicks(grade->findEdit(), QString::fromLatin1(c.busca));
            if (c.aplicada)
                grade->applyPendingFind();
            QTest::mouseClick(f->btnOk, Qt::LeftButton);
            return mrCancel;  // only the click on OK confirms
        });
        QTest::mouseClick(form->btnSelPeriodo, Qt::LeftButton);
        EXPECT_EQ(aberto, QString::fromLatin1(c.aberto));
        EXPECT_EQ(form->edtPeriodo->text(), QString::fromLatin1(c.periodo));
        EXPECT_EQ(form->edtDataIni->Text(), QString::fromLatin1(c.inicio));
    }
}

// Return in the period picker's "Localizar" finds at once and chooses the
// row the find shows, as Return in its list does; a find that shows no row
// keeps the picker open on the text, and the text mended, Return chooses.
TEST_F(CalculoComissao, ReturnInThePeriodPickersFindChoosesTheRowItShows)
{
    bool abertaSemLinha = false;
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
        d->show();
        auto* f = d->findChild<TfrmFindRegistro*>();
        QLineEdit* localizar = f->cxgrdbtblvwConsulta->gridWidget()->findEdit();
        localizar->setFocus();
        QTest::keyClicks(localizar, QStringLiteral("209912"));
        QTest::keyClick(localizar, Qt::Key_Return);
        abertaSemLinha = f->modalResult() == mrNone;
        localizar->selectAll();
        QTest::keyClicks(localizar, QStringLiteral("202510"));
        QTest::keyClick(localizar, Qt::Key_Return);
        return mrCancel;  // only the Return confirms
    });
    QTest::mouseClick(form->btnSelPeriodo, Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_TRUE(abertaSemLinha);
    EXPECT_EQ(form->edtPeriodo->text(), u"202510");
    EXPECT_EQ(form->edtDataIni->Text(), u"01/10/2025");
}

TEST_F(CalculoComissao, AllAndNoneMarkEverySchemeAndAPaidSchemeIsDrawnGreenWithItsIcon)
{
    const int pecas = formula("VENDEDORES DE PECAS");
    comissao::ExecutaNoBanco(banco, QStringLiteral("insert into MCC_COMISSAO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, "
                                                   "COD_COMISSAO, DES_COMISSAO) values (202504, 1, 1, %1, 'PAGA')")
                                        .arg(pecas));
    escolhePeriodo(202504);
    const auto marcadas = [&] {
        int n = 0;
        for (cdsFormula().First(); !cdsFormula().Eof(); cdsFormula().Next())
            n += cdsFormula().FieldByName(QStringLiteral("EXECUTA")).AsString() == u"S";
        return n;
    };
    form->btnTodosClick();
    EXPECT_EQ(marcadas(), cdsFormula().RecordCount());
    form->btnDesmarcaClick();
    EXPECT_EQ(marcadas(), 0);

    ASSERT_TRUE(vaiParaFormula(pecas));
    EXPECT_EQ(cdsFormula().FieldByName(QStringLiteral("TIPO_CALCULO")).AsString(), u"R");
    EXPECT_EQ(cdsFormula().FieldByName(QStringLiteral("DES_TIPO_CALCULO")).AsString(), u"Comissão Paga");
    const int paga = cdsFormula().RecNo() - 1;
    ASSERT_TRUE(vaiParaFormula(formula("OFICINA")));
    const int calcular = cdsFormula().RecNo() - 1;

    // Each cell drawn on its own: the paid row's text is green, the other
    // row's cells are left to the grid; the type cell always carries an icon.
    ui::GridLevel* nivel = form->vwFormulas->Level();
    const auto desenha = [&](int linha, const QString& campo, QImage& img) {
        img = QImage(200, 20, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        ui::GridCustomDraw d;
        d.painter = &p;
        d.rect = img.rect();
        d.sourceRow = linha;
        d.column = &nivel->columns[nivel->columnIndex(campo)];
        d.text = QStringLiteral("XXXXXXXX");
        return campo == u"DES_TIPO_CALCULO" ? form->vwFormulasDES_TIPO_CALCULOCustomDrawCell(d)
                                             : form->vwFormulasCustomDrawCell(d);
    };
    const auto temCor = [](const QImage& img, const QRect& area, auto teste) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (teste(img.pixelColor(x, y)))
                    return true;
        return false;
    };
    const auto verdeTexto = [](const QColor& c) { return c == QColor(0x00, 0x80, 0x00); };
    QImage img;
    ASSERT_TRUE(desenha(paga, QStringLiteral("DESCRICAO"), img));
    EXPECT_TRUE(temCor(img, img.rect(), verdeTexto));
    EXPECT_FALSE(desenha(calcular, QStringLiteral("DESCRICAO"), img));
    // Icon in the first 16 pixels, text from 16 + 3 on.
    const QRect icone(0, 0, 17, 20), texto(20, 0, 180, 20);
    ASSERT_TRUE(desenha(paga, QStringLiteral("DES_TIPO_CALCULO"), img));
    EXPECT_TRUE(temCor(img, icone, [](const QColor& c) { return c.green() > 120 && c.red() < 80 && c.blue() < 100; }));
    EXPECT_TRUE(temCor(img, texto, verdeTexto));
    ASSERT_TRUE(desenha(calcular, QStringLiteral("DES_TIPO_CALCULO"), img));
    EXPECT_TRUE(temCor(img, icone, [](const QColor& c) { return c.blue() > 150 && c.red() < 100; }));
    EXPECT_FALSE(temCor(img, texto, verdeTexto));
}

// On the dark skin of the program's skin library the list keeps its own
// light background and dark text: "Calcular Período" on a row that is not
// selected reads dark on light, as the other cells of the row do.
TEST_F(CalculoComissao, OnTheDarkSkinTheCalculationTypeOfAnUnselectedRowIsReadable)
{
    comissao::SkinEscura skin;
    ASSERT_FALSE(qApp->styleSheet().isEmpty());
    escolhePeriodo(202503);
    ASSERT_GE(cdsFormula().RecordCount(), 2);
    ASSERT_TRUE(vaiParaFormula(formula("OFICINA")));
    ASSERT_EQ(cdsFormula().FieldByName(QStringLiteral("TIPO_CALCULO")).AsString(), u"C");
    const int calcular = cdsFormula().RecNo() - 1;

    ui::GridWidget* grade = form->vwFormulas->gridWidget();
    QTableView* lista = grade->view();
    // Another row is the current one.
    grade->setCurrentSourceRow(calcular == 0 ? 1 : 0);
    QApplication::processEvents();
    const int linha = grade->model()->displayRowOfSource(calcular);
    const int coluna = grade->model()->columnOfField(QStringLiteral("DES_TIPO_CALCULO"));
    ASSERT_GE(linha, 0);
    ASSERT_GE(coluna, 0);
    ASSERT_FALSE(lista->selectionModel()->isRowSelected(linha, QModelIndex()));
    lista->scrollTo(grade->model()->index(linha, coluna));
    const QRect celula = lista->visualRect(grade->model()->index(linha, coluna));
    const QImage img = lista->viewport()->grab(celula).toImage();
    // The darkest text pixel against the cell's background (its last pixel
    // column, right of any text): dark on light needs a wide gap.
    const auto luz = [](const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
    const double fundo = luz(img.pixelColor(img.width() - 3, img.height() / 2));
    double diferenca = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 20; x < img.width() - 3; ++x)
            diferenca = std::max(diferenca, std::abs(luz(img.pixelColor(x, y)) - fundo));
    EXPECT_GT(fundo, 128) << "the list's background is light";
    EXPECT_GT(diferenca, 100) << "the text hardly differs from its background";
}

TEST_F(CalculoComissao, TheFooterTextAndTheOptionsComeBackOnTheNextShowing)
{
    // A defaults store in memory, as the main window keeps it: one text per
    // form, replaced by every store; what the close saves, the show restores.
    QHash<QString, QVariant> guardado;
    components::ServicosTela& s = components::servicosTela();
    s.gravaDefault = [&](QObject* f, QObject* container, bool compor) {
        if (compor)
            return;  // composed only, nothing stored
        guardado.clear();
        ui::walkControls(f, qobject_cast<QWidget*>(container), [&](QObject* o) { guardado[o->objectName()] = ui::getValue(o); });
    };
    s.restauraDefault = [&](QObject* f, QObject* container) {
        ui::walkControls(f, qobject_cast<QWidget*>(container), [&](QObject* o) {
            if (guardado.contains(o->objectName()))
                ui::setValue(o, guardado[o->objectName()]);
        });
    };
    form->memTxtRodape->setPlainText(QStringLiteral("Conferido pelo gerente"));
    form->chkMostrarZerados->setChecked(false);
    form->chkConsiderarOSsemFormaPagamento->setChecked(true);
    form->close();
    liberaFechadas();
    ASSERT_TRUE(form.isNull());
    EXPECT_EQ(guardado.value(QStringLiteral("memTxtRodape")).toString(), u"Conferido pelo gerente");

    form = ui::createForm<TfrmCalculoComissao>(nullptr, &dm);
    form->show();
    EXPECT_EQ(form->memTxtRodape->toPlainText(), u"Conferido pelo gerente");
    EXPECT_FALSE(form->chkMostrarZerados->isChecked());
    EXPECT_TRUE(form->chkSoAtivas->isChecked());
    EXPECT_TRUE(form->chkMostrarRegrasZeradas->isChecked());
    EXPECT_TRUE(form->chkConsiderarOSsemFormaPagamento->isChecked());
    // Shown on the calculation tab, the other two tabs hidden.
    EXPECT_EQ(form->pgeCalculo->currentWidget(), form->tabCalculo);
    EXPECT_FALSE(form->pgeCalculo->isTabVisible(form->pgeCalculo->indexOf(form->tabResultado)));
    EXPECT_FALSE(form->pgeCalculo->isTabVisible(form->pgeCalculo->indexOf(form->tabLegenda)));
}

// A parts calculator of the test: one document of 1,000.00 per salesperson of
// the scheme, commission 5%; while it runs it looks at the screen.
struct CalculadoraTeste {
    std::function<void()> durante;
    int chamadas = 0;
    void operator()(commissions::CalculationEngine& e, int)
    {
        ++chamadas;
        if (durante)
            durante();
        const QStringList vendedores = e.ctx.sPvVendedores.split(u',', Qt::SkipEmptyParts);
        e.iniciaProgresso(QStringLiteral("Vendas de peças"), int(vendedores.size()));
        for (const QString& v : vendedores) {
            TClientDataSet& doc = e.IniciaAnalitico(QStringLiteral("P"), v.toInt(), v.toInt(), QStringLiteral("VENDEDOR"),
                                                    QStringLiteral("VP"), QStringLiteral("VENDA PEÇAS"));
            doc.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("CLIENTE ") + v);
            doc.FieldByName(QStringLiteral("VAL_VENDA")).SetAsFloat(1000);
            doc.FieldByName(QStringLiteral("VAL_COMISSAO")).SetAsFloat(50);
            doc.Post();
            e.GravaRegraComissao(QStringLiteral("VP"), v.toInt(), 1000, 0, 0, 0, 1, 0, 1000, 0, 50);
            e.passoProgresso();
        }
        e.FechaRegra([](TClientDataSet&) {});
    }
};

TEST_F(CalculoComissao, ARunShowsItsProgressRefusesEverySecondActionAndEndsOnTheResultTab)
{
    auto calculadora = std::make_shared<CalculadoraTeste>();
    form->motor().calculators().add(QStringLiteral("P"), [calculadora](commissions::CalculationEngine& e, int r) { (*calculadora)(e, r); });
    escolhePeriodo(202503);
    marca(formula("VENDEDORES DE PECAS"));

    QStringList painel;
    calculadora->durante = [&] {
        painel << QString::number(form->pnlProgressao->isVisible()) << form->Label3->text() << form->Label19->text();
        // Each guarded action answers with the same warning and does nothing.
        for (int i = 0; i < 6; ++i)
            dialogos.expectMessage(kEmAndamento, mrOk);
        form->btnExecutarClick();
        form->btnLimparClick();
        form->btnExportarTodosClick();
        form->btnGravarClick();
        form->btnReabrirClick();
        form->btnFecharClick();
        dialogos.expectMessage(kEmAndamento, mrOk);
        EXPECT_FALSE(form->close());
        EXPECT_EQ(form->edtPeriodo->text(), u"202503");
    };
    form->btnExecutarClick();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(calculadora->chamadas, 2);  // the scheme's two parts rules
    ASSERT_GE(painel.size(), 3);
    EXPECT_EQ(painel[0], u"1");
    EXPECT_EQ(painel[1], u"Fórmula => VENDEDORES DE PECAS");
    EXPECT_TRUE(painel[2].startsWith(u"Regra   => "));

    EXPECT_FALSE(form->pnlProgressao->isVisible());
    EXPECT_TRUE(form->btnExportarTodos->isEnabled());
    EXPECT_TRUE(form->pgeCalculo->isTabVisible(form->pgeCalculo->indexOf(form->tabResultado)));
    EXPECT_EQ(form->pgeCalculo->currentWidget(), form->tabResultado);
    EXPECT_GT(form->motor().cdsResumo.RecordCount(), 0);
    // Numbers show as the run formats them: two rules of 50.00 a salesperson,
    // 1,000.00 of sales a rule.
    const auto texto = [](ui::GridLevel* l, const char* campo) {
        return l->displayText(0, l->columns[l->columnIndex(QString::fromLatin1(campo))]);
    };
    EXPECT_EQ(texto(form->vwResumo->Level(), "TOTAL_COMISSAO"), u"100,00");
    EXPECT_EQ(texto(form->vwRegraComissao, "TOTAL_VENDAS"), u"1.000,00");
    EXPECT_EQ(texto(form->vwAnaliticoPecas, "VAL_VENDA"), u"1.000,00");
    // The summary and the document views are totalled; the print panel is
    // titled by the scheme and the period and carries the footer text.
    EXPECT_FALSE(form->vwResumo->Level()->footerSummaries.isEmpty());
    EXPECT_EQ(form->pnlComissao->TituloRelatorio, u"VENDEDORES DE PECAS - 01/03/2025 a 31/03/2025");
    const auto& rodape = form->vwAnaliticoPecas->footerSummaries;
    ASSERT_FALSE(rodape.isEmpty());
    EXPECT_EQ(rodape[0].fieldName, u"CLIENTE");
    EXPECT_EQ(rodape[0].kind, ui::GridSummaryKind::Count);
    EXPECT_EQ(rodape[0].format, u"TOTAL GERAL");

    // Once the run is over the screen closes as usual.
    form->close();
    liberaFechadas();
    EXPECT_TRUE(form.isNull());
}

TEST_F(CalculoComissao, TheRunsRefusalsAreShownAsTheyComeAndTheResultStaysHidden)
{
    struct Caso {
        const char* nome;
        bool periodo, marca, falha;
        const char* mensagem;
        TMsgDlgType tipo;
    };
    const Caso casos[] = {
        {"no scheme marked", true, false, false, "O campo código da fórmula  deve ser preenchido.", mtWarning},
        {"a calculator fails", true, true, true, "Erro ao executar fórmula: falha de teste", mtError},
    };
    form->motor().calculators().add(QStringLiteral("P"), [](commissions::CalculationEngine&, int) {
        throw Exception(QStringLiteral("falha de teste"));
    });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escolhePeriodo(202503);
        if (c.marca)
            marca(formula("VENDEDORES DE PECAS"));
        const int antes = int(dialogos.asked().size());
        dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        form->btnExecutarClick();
        ASSERT_EQ(int(dialogos.asked().size()), antes + 1);
        EXPECT_EQ(dialogos.asked().last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(dialogos.asked().last().type, c.tipo);
        EXPECT_FALSE(form->pnlProgressao->isVisible());
        EXPECT_FALSE(form->pgeCalculo->isTabVisible(form->pgeCalculo->indexOf(form->tabResultado)));
        EXPECT_FALSE(form->btnExportarTodos->isEnabled());
    }
}

TEST_F(CalculoComissao, ClearingEmptiesThePeriodTheOptionsTheListAndTheMainWindowLabels)
{
    escolhePeriodo(202503);
    form->memTxtRodape->setPlainText(QStringLiteral("texto"));
    form->btnLimparClick();
    EXPECT_TRUE(form->edtPeriodo->text().isEmpty());
    EXPECT_TRUE(form->edtDataIni->Text().isEmpty());
    EXPECT_TRUE(form->edtDataFim->Text().isEmpty());
    EXPECT_TRUE(form->memTxtRodape->toPlainText().isEmpty());
    for (QCheckBox* c : {form->chkMostrarZerados, form->chkSoAtivas, form->chkMostrarRegrasZeradas,
                         form->chkConsiderarOSsemFormaPagamento})
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(cdsFormula().RecordCount(), 0);
    EXPECT_EQ(rotuloPeriodo, u"<limpo>");

    // The next run reads the options as cleared.
    escolhePeriodo(202503);
    dialogos.expectMessage(QStringLiteral("O campo código da fórmula  deve ser preenchido."), mrOk);
    form->btnExecutarClick();
    EXPECT_FALSE(form->motor().inputs.chkSoAtivas);
    EXPECT_FALSE(form->motor().inputs.chkMostrarZerados);
    EXPECT_FALSE(form->motor().inputs.chkMostrarRegrasZeradas);
}

TEST_F(CalculoComissao, ADoubleClickOnTheRuleColumnOpensTheRuleForConsultation)
{
    auto calculadora = std::make_shared<CalculadoraTeste>();
    form->motor().calculators().add(QStringLiteral("P"), [calculadora](commissions::CalculationEngine& e, int r) { (*calculadora)(e, r); });
    escolhePeriodo(202503);
    marca(formula("VENDEDORES DE PECAS"));
    form->btnExecutarClick();
    TClientDataSet& regras = form->motor().cdsRegraComissao;
    ASSERT_GT(regras.RecordCount(), 0);
    const auto telaRegra = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TfrmMntRegra*>(w))
                return t;
        return static_cast<TfrmMntRegra*>(nullptr);
    };
    // Another column opens nothing.
    form->vwRegraComissaoCellDblClick(0, QStringLiteral("DES_REGRA"));
    EXPECT_EQ(telaRegra(), nullptr);
    // A double-click on the "Regra" cell of the first per-rule row shown (the
    // run leaves every level expanded).
    ui::GridWidget* grade = form->vwResumo->gridWidget();
    ui::GridModel* modelo = grade->model();
    int linha = -1;
    for (int i = 0; i < modelo->displayRowCount() && linha < 0; ++i)
        if (modelo->displayRowAt(i).level == form->vwRegraComissao && modelo->displayRowAt(i).kind == ui::GridRowKind::Data)
            linha = i;
    ASSERT_GE(linha, 0);
    const int fonte = modelo->displayRowAt(linha).sourceRow;
    QTableView* visao = grade->view();
    visao->scrollTo(modelo->index(linha, 0));
    const QPoint ponto(visao->columnViewportPosition(0) + modelo->displayRowAt(linha).depth * ui::GridDelegate::kDetailIndent + 5,
                       visao->rowViewportPosition(linha) + 3);
    QMouseEvent duplo(QEvent::MouseButtonDblClick, ponto, visao->viewport()->mapToGlobal(ponto), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(visao->viewport(), &duplo);
    TfrmMntRegra* tela = telaRegra();
    ASSERT_NE(tela, nullptr);
    regras.First();
    regras.MoveBy(fonte);
    const QString codigo = regras.FieldByName(QStringLiteral("COD_REGRA")).AsString();
    EXPECT_TRUE(tela->bPbSoConsulta);
    EXPECT_EQ(tela->windowTitle(), u"Consulta Regras de Comissões");
    EXPECT_EQ(tela->edtRegra->text(), codigo);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsString(), codigo);
}

TEST_F(CalculoComissao, TheDocumentViewFollowsTheRuleKindAndItsGroupsAreCaptionedTotal)
{
    const std::pair<const char*, ui::GridLevel*> casos[] = {
        {"V", form->vwAnaliticoVeiculo}, {"P", form->vwAnaliticoPecas},     {"O", form->vwAnaliticoOficina},
        {"B", form->vwAnaliticoBoqueta}, {"A", form->vwAnaliticoAgendamento}, {"D", nullptr}, {"", nullptr},
    };
    for (const auto& [tipo, visao] : casos)
        EXPECT_EQ(form->lvlAnaliticoGetGridView(QString::fromLatin1(tipo)), visao) << tipo;

    form->TotalizaAnalitico(form->vwAnaliticoVeiculo);
    EXPECT_EQ(form->MyAfterSummary(form->vwAnaliticoVeiculo, 0, QStringLiteral("VENDA NORMAL"), QStringLiteral("3")),
              u"TOTAL VENDA NORMAL");
    // Only the first item of a group, and only on the document views.
    EXPECT_EQ(form->MyAfterSummary(form->vwAnaliticoVeiculo, 1, QStringLiteral("VENDA NORMAL"), QStringLiteral("10,00")),
              u"10,00");
    EXPECT_EQ(form->MyAfterSummary(form->vwRegraComissao, 0, QStringLiteral("X"), QStringLiteral("3")), u"3");
    QStringList somas;
    for (const ui::GridSummaryItem& i : form->vwAnaliticoVeiculo->footerSummaries)
        if (i.kind == ui::GridSummaryKind::Sum)
            somas << i.fieldName;
    EXPECT_EQ(somas, (QStringList{QStringLiteral("VAL_VENDA"), QStringLiteral("VAL_LUCRO"), QStringLiteral("VAL_COMISSAO"),
                                  QStringLiteral("VAL_COMISSAO_CUSTEIO"), QStringLiteral("VAL_PAGAMENTO")}));
}

TEST_F(CalculoComissao, TheMessagePanelIsLentToAModalDialogAndComesBackHidden)
{
    QWidget* pai = form->pnlMensagem->parentWidget();
    dialogos.expectForm(QStringLiteral("frmMensagemPainel"), [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u"Problemas encontrados na integração.");
        EXPECT_EQ(d->size(), QSize(500, 220));
        EXPECT_EQ(form->pnlMensagem->parentWidget(), d);
        EXPECT_EQ(form->memMensagem->toPlainText(), u"CPF inválido\nVerba ausente");
        EXPECT_TRUE(form->memMensagem->isReadOnly());
        return mrOk;
    });
    form->ExibeMensagemPainel(QStringLiteral("Problemas encontrados na integração."), QStringLiteral("CPF inválido\nVerba ausente"),
                              500, 220);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(form->pnlMensagem->parentWidget(), pai);
    EXPECT_TRUE(form->pnlMensagem->isHidden());
}

}  // namespace
