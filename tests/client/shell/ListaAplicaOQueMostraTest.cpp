// What a maintenance screen's list applies is what it shows, and a key acts
// only where the user stands. A filter saved with the list's layout comes
// back into its filter row, where it is seen and cleared; every number cell
// of the filter row reads what it is given the same way (typed, pasted,
// pasted by the middle button) whether or not any row is listed, and shows
// what filters the list; Return in the filter row filters and stays there,
// Return on a focused picker button opens that picker, Esc in a cost-formula
// line drops only that line; the delete question names the record alike
// under every layout.
#include <QClipboard>
#include <QGuiApplication>

#include "client/commissions/ConsultaLogSistema.h"
#include "client/commissions/MntMovimento.h"
#include "client/commissions/MntRegra.h"
#include "client/components/MntPadraoAvaCxGrid.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "platform/data/Field.h"
#include "tests/client/shell/TelasCadastroFixture.h"
#include "tests/support/Mouse.h"

using namespace telascadastro;

namespace {

class ListaAplicaOQueMostra : public CadastroFiltrado, public ::testing::WithParamInterface<Tela> {};

bool guardaLayout(const Tela& t)
{
    const QByteArray nome(t.nome);
    return nome == "Ferias" || nome == "Regras" || nome == "Formulas" || nome == "Extras" || nome == "Log";
}

// The screens whose list keeps a saved layout beside the maintenance screens
// of the common table: the extra movements, listed by a search of the kind
// the filter opens on, and the log of March 2025.
const QList<Tela>& telasDeLista()
{
    static const QList<Tela> lista = {
        {"Extras", "btnExtras",
         QStringLiteral("delete from MCC_MOVIMENTO_EXTRA;") +
             insere(QStringLiteral("MCC_MOVIMENTO_EXTRA (NRO_OPERACAO, EMPRESA, REVENDA, COD_PERIODO, TIPO_OPERACAO, "
                                   "DESCRICAO, VAL_COMISSAO)"),
                    {QStringLiteral("9001, 1, 1, 202502, 'SMD', 'ESCONDIDO UM', 10"),
                     QStringLiteral("9002, 1, 1, 202502, 'SMD', 'EXTRA FILTRADO A', 20"),
                     QStringLiteral("9003, 1, 1, 202502, 'SMD', 'ESCONDIDO DOIS', 30"),
                     QStringLiteral("9004, 1, 1, 202502, 'SMD', 'EXTRA FILTRADO B', 40"),
                     QStringLiteral("9005, 1, 1, 202502, 'SMD', 'ESCONDIDO TRES', 50")}),
         QStringLiteral("DESCRICAO"), QStringLiteral("FILTRADO"), QStringLiteral("NRO_OPERACAO"),
         {9001, 9002, 9003, 9004, 9005}, QStringLiteral("MCC_MOVIMENTO_EXTRA"),
         [](QWidget* w) -> TelaAberta {
             auto* t = qobject_cast<TfrmMntMovimento*>(w);
             if (!t)
                 return {};
             return {t, t->vwResultado->gridWidget(), t->dtsConsulta, t->navManutencao, nullptr};
         },
         QStringLiteral("EXTRA FILTRADO A"), [](TfrmMenu& m) { m.btnExtrasClick(); },
         [](QWidget* w) { QTest::mouseClick(qobject_cast<TfrmMntMovimento*>(w)->btnProcurar, Qt::LeftButton); }},
        {"Log", "btnLog",
         QStringLiteral("delete from GER_LOG_SISTEMA; delete from GER_LOG_CHAVE_NUMBER;") +
             insere(QStringLiteral("GER_LOG_SISTEMA (LOG_NUM, TABELA, DATA_HORA, TIPO, PROGRAMA, USUARIO_TARVEK)"),
                    {QStringLiteral("9001, 'MCC_COMISSAO', %1, 'A', 'ESCONDIDO UM', 1"),
                     QStringLiteral("9002, 'MCC_COMISSAO', %1 + 1, 'A', 'PROGRAMA FILTRADO A', 1"),
                     QStringLiteral("9003, 'MCC_COMISSAO', %1 + 2, 'A', 'ESCONDIDO DOIS', 1"),
                     QStringLiteral("9004, 'MCC_COMISSAO', %1 + 3, 'A', 'PROGRAMA FILTRADO B', 1"),
                     QStringLiteral("9005, 'MCC_COMISSAO', %1 + 4, 'A', 'ESCONDIDO TRES', 1")})
                 .arg(dia(2025, 3, 10)) +
             insere(QStringLiteral("GER_LOG_CHAVE_NUMBER (LOG_NUM, CAMPO, VALOR)"),
                    {QStringLiteral("9001, 'COD_COMISSAO', 1"), QStringLiteral("9002, 'COD_COMISSAO', 2"),
                     QStringLiteral("9003, 'COD_COMISSAO', 3"), QStringLiteral("9004, 'COD_COMISSAO', 4"),
                     QStringLiteral("9005, 'COD_COMISSAO', 5")}),
         QStringLiteral("PROGRAMA"), QStringLiteral("FILTRADO"), QStringLiteral("LOG_NUM"),
         {9001, 9002, 9003, 9004, 9005}, QStringLiteral("GER_LOG_SISTEMA"),
         [](QWidget* w) -> TelaAberta {
             auto* t = qobject_cast<TfrmConsultaLogSistema*>(w);
             if (!t)
                 return {};
             return {t, t->vwResultado->gridWidget(), t->dtsCadastro, t->navManutencao, nullptr};
         },
         QStringLiteral("PROGRAMA FILTRADO A"), [](TfrmMenu& m) { m.btnLogClick(); },
         [](QWidget* w) {
             auto* t = qobject_cast<TfrmConsultaLogSistema*>(w);
             t->edtDataConsulta->SetDate(EncodeDate(2025, 3, 1));
             t->edtDataConsultaFim->SetDate(EncodeDate(2025, 3, 31));
             QTest::mouseClick(t->btnProcurar, Qt::LeftButton);
         }},
    };
    return lista;
}

// The list's columns of numbers: a visible column over a number field of the
// record's dataset that shows the number itself (not a name in its place).
QList<ui::GridColumn> colunasDeNumeros(const TelaAberta& a)
{
    QList<ui::GridColumn> colunas;
    const TClientDataSet* ds = a.fonte->DataSet();
    for (const ui::GridColumn& c : a.lista->root()->columns) {
        const TField* f = ds ? ds->FindField(c.fieldName) : nullptr;
        if (c.visible && f && data::isNumericType(f->DataType()) && c.lookupItems.isEmpty() &&
            c.editor != ui::GridEditor::Lookup)
            colunas << c;
    }
    return colunas;
}

// A filter typed into the list's filter row and saved as the user's default
// layout: opened again and searched, the list is filtered and its filter
// row shows the text; clearing that cell lists every record again.
TEST_P(ListaAplicaOQueMostra, AFilterSavedWithTheLayoutShowsInTheFilterRowAndIsClearedThere)
{
    const Tela& t = GetParam();
    if (!guardaLayout(t))
        GTEST_SKIP() << "the classic list keeps no saved layout";
    Sql(t.dados);
    TfrmMenu& m = abre();
    TelaAberta a = abreComTodos(t, &m);
    ASSERT_TRUE(a.tela);
    const int todos = linhasMostradas(a.lista);
    ASSERT_GE(todos, 5);
    QLineEdit* celula = a.lista->filterEdit(t.colunaFiltro);
    ASSERT_TRUE(celula);
    QTest::mouseClick(celula, Qt::LeftButton);
    QTest::keyClicks(celula, t.textoFiltro);
    QCoreApplication::processEvents();
    ASSERT_EQ(linhasMostradas(a.lista), 2);
    auto* base = qobject_cast<TfrmMntPadraoAvaCxGrid*>(a.tela);
    ASSERT_TRUE(base);
    QTest::mouseClick(base->pnlResultado->btnSalvar, Qt::LeftButton);
    ASSERT_EQ(dialogos.pending(), 0);
    a.tela->close();
    liberaFechadas();

    a = abreComTodos(t, &m);
    ASSERT_TRUE(a.tela);
    celula = a.lista->filterEdit(t.colunaFiltro);
    ASSERT_TRUE(celula);
    EXPECT_EQ(linhasMostradas(a.lista), 2);
    EXPECT_EQ(a.fonte->DataSet()->RecordCount(), 2);
    EXPECT_EQ(celula->text(), t.textoFiltro);

    QTest::mouseClick(celula, Qt::LeftButton);
    celula->selectAll();
    QTest::keyClick(celula, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(linhasMostradas(a.lista), todos);
    EXPECT_EQ(a.fonte->DataSet()->RecordCount(), todos);
    EXPECT_TRUE(a.lista->root()->columnFilters.isEmpty());
    EXPECT_EQ(dialogos.pending(), 0);
}

// Each number cell of the filter row, given " 12 " and "12abc" typed, pasted
// and pasted by the middle button, with every record listed and with the
// list emptied by another cell: the same refusals in the same words, the
// blanks around a number dropped, and the cell shows what filters the list.
TEST_P(ListaAplicaOQueMostra, EveryNumberCellOfTheFilterRowReadsAlikeWithRowsListedOrNone)
{
    const Tela& t = GetParam();
    Sql(t.dados);
    const TelaAberta a = abreComTodos(t);
    ASSERT_TRUE(a.tela);
    const QList<ui::GridColumn> numeros = colunasDeNumeros(a);
    if (numeros.isEmpty())
        GTEST_SKIP() << "no column of numbers in the list";
    QLineEdit* outra = a.lista->filterEdit(t.colunaFiltro);
    ASSERT_TRUE(outra);

    struct Entrada {
        const char* nome;
        std::function<void(QLineEdit*, const QString&)> da;
    };
    const QList<Entrada> entradas = {
        {"typed", [](QLineEdit* e, const QString& texto) { QTest::keyClicks(e, texto); }},
        {"pasted",
         [](QLineEdit* e, const QString& texto) {
             QGuiApplication::clipboard()->setText(texto);
             testsupport::colaPeloMenu(e);
         }},
        {"middle button", [](QLineEdit* e, const QString& texto) { testsupport::colaPeloMeio(e, texto); }},
    };
    const auto recusa = [](const QString& texto, QChar c, const QString& coluna) {
        return QStringLiteral("Valor não aceito: %1. O caractere \"%2\" não é aceito: a coluna \"%3\" aceita só números.")
            .arg(texto, c, coluna);
    };
    for (const ui::GridColumn& coluna : numeros) {
        QLineEdit* celula = a.lista->filterEdit(coluna.fieldName);
        ASSERT_TRUE(celula) << coluna.fieldName.toStdString();
        for (const char* estado : {"every record listed", "the list emptied by another cell"}) {
            outra->setText(QByteArray(estado).startsWith("every") ? QString() : QStringLiteral("ZZZ NENHUM"));
            QCoreApplication::processEvents();
            ASSERT_EQ(linhasMostradas(a.lista) == 0, !outra->text().isEmpty());
            for (const Entrada& e : entradas) {
                const bool digitado = QByteArray(e.nome) == "typed";
                const QList<std::pair<QString, QList<std::pair<QString, QChar>>>> casos = {
                    {QStringLiteral(" 12 "), {}},
                    {QStringLiteral("12abc"),
                     digitado ? QList<std::pair<QString, QChar>>{{QStringLiteral("12a"), u'a'},
                                                                 {QStringLiteral("12b"), u'b'},
                                                                 {QStringLiteral("12c"), u'c'}}
                              : QList<std::pair<QString, QChar>>{{QStringLiteral("12abc"), u'a'}}},
                };
                for (const auto& [texto, recusas] : casos) {
                    SCOPED_TRACE(QStringLiteral("%1, %2, %3, \"%4\"")
                                     .arg(coluna.fieldName, QString::fromLatin1(estado), QString::fromLatin1(e.nome), texto)
                                     .toStdString());
                    celula->clear();
                    QTest::mouseClick(celula, Qt::LeftButton);
                    for (const auto& [recusado, c] : recusas)
                        dialogos.expectMessage(recusa(recusado, c, coluna.caption), mrOk);
                    e.da(celula, texto);
                    QCoreApplication::processEvents();
                    EXPECT_EQ(dialogos.pending(), 0);
                    const QString esperado = recusas.isEmpty() ? texto : digitado ? QStringLiteral("12") : QString();
                    EXPECT_EQ(celula->text(), esperado);
                    // The cell shows what filters the list.
                    EXPECT_EQ(a.lista->root()->columnFilters.value(coluna.fieldName), esperado.trimmed());
                }
            }
            celula->clear();
        }
        // A number that matched nothing, then letters pasted over it: taken
        // back to that number, which still filters the list.
        QTest::mouseClick(celula, Qt::LeftButton);
        QTest::keyClicks(celula, QStringLiteral("999999"));
        EXPECT_EQ(linhasMostradas(a.lista), 0);
        dialogos.expectMessage(recusa(QStringLiteral("12abc"), u'a', coluna.caption), mrOk);
        celula->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("12abc"));
        testsupport::colaPeloMenu(celula);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(celula->text(), QStringLiteral("999999"));
        EXPECT_EQ(a.lista->root()->columnFilters.value(coluna.fieldName), QStringLiteral("999999"));
        celula->clear();
    }
    outra->clear();
}

// Return in a cell of the filter row applies its text and leaves the user
// there: the record page does not open (nor, on an empty list, an empty
// one). Return in the list itself still opens the record.
TEST_P(ListaAplicaOQueMostra, ReturnInTheFilterRowFiltersAndStaysThere)
{
    const Tela& t = GetParam();
    Sql(t.dados);
    const TelaAberta a = abreComTodos(t);
    ASSERT_TRUE(a.tela);
    auto* base = qobject_cast<TfrmMntPadraoAvaCxGrid*>(a.tela);
    QLineEdit* celula = a.lista->filterEdit(t.colunaFiltro);
    ASSERT_TRUE(celula);
    for (const QString& texto : {t.textoFiltro, QStringLiteral("ZZZ NENHUM")}) {
        SCOPED_TRACE(texto.toStdString());
        celula->clear();
        QTest::mouseClick(celula, Qt::LeftButton);
        QTest::keyClicks(celula, texto);
        QTest::keyClick(celula, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), celula);
        EXPECT_EQ(celula->text(), texto);
        if (base) {
            EXPECT_EQ(base->pgePrincipal->currentWidget(), base->tabConsulta);
        }
    }
    EXPECT_EQ(dialogos.pending(), 0);
    if (!base)
        return;
    celula->clear();
    celula->setText(t.textoFiltro);
    QTableView* vista = a.lista->view();
    vista->setFocus();
    QTest::keyClick(vista, Qt::Key_Return);
    EXPECT_EQ(base->pgePrincipal->currentWidget(), base->tabManutencao);
}

// The delete question of the record the list shows first, asked under the
// list's design, with the key column hidden, and with the columns moved
// into the opposite order: the same question, naming the key.
TEST_P(ListaAplicaOQueMostra, TheDeleteQuestionNamesTheRecordAlikeUnderEveryLayout)
{
    const Tela& t = GetParam();
    Sql(t.dados);
    const TelaAberta a = abreFiltrada(t);
    ASSERT_TRUE(a.tela);
    ui::GridLevel* nivel = a.lista->root();
    ui::GridModel& grade = *a.lista->model();
    // The key's column; a list that names the record by another column (a
    // user by name) hides its first one.
    const int chave = std::max(nivel->columnIndex(t.campoChave), 0);
    const QString textoDaChave = nivel->displayText(a.lista->currentSourceRow(), nivel->columns[chave]);
    ASSERT_FALSE(textoDaChave.isEmpty());
    auto pergunta = [&]() -> QString {
        const int antes = int(dialogos.asked().size());
        if (a.campo) {
            dialogos.expectMessage(QStringLiteral("Excluir este registro?\n"), mrNo);
            QTest::keyClick(a.campo, Qt::Key_Delete, Qt::ControlModifier);
        } else {
            dialogos.expectMessage(QStringLiteral("Excluir registro?\n"), mrCancel);
            QTest::mouseClick(a.navegador->Button(nbDelete), Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogos.pending(), 0);
        return int(dialogos.asked().size()) > antes ? dialogos.asked().last().text : QString();
    };
    const QString desenho = pergunta();
    EXPECT_TRUE(desenho.contains(textoDaChave)) << desenho.toStdString();
    EXPECT_TRUE(desenho.contains(t.noRegistro)) << desenho.toStdString();

    grade.setColumnVisible(nivel, nivel->columns[chave].fieldName, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(pergunta(), desenho) << "key column hidden";
    grade.setColumnVisible(nivel, nivel->columns[chave].fieldName, true);
    const int n = int(nivel->columns.size());
    for (int i = 0; i < n; ++i)
        grade.moveLevelColumn(nivel, n - 1, i);
    QCoreApplication::processEvents();
    EXPECT_EQ(pergunta(), desenho) << "columns in the opposite order";
    for (int i : {0, 1, 2, 3, 4})
        EXPECT_EQ(guardados(t, t.chaves[i]), 1);
}

INSTANTIATE_TEST_SUITE_P(Telas, ListaAplicaOQueMostra, ::testing::ValuesIn(telas()),
                         [](const ::testing::TestParamInfo<Tela>& i) { return std::string(i.param.nome); });
INSTANTIATE_TEST_SUITE_P(Listas, ListaAplicaOQueMostra, ::testing::ValuesIn(telasDeLista()),
                         [](const ::testing::TestParamInfo<Tela>& i) { return std::string(i.param.nome); });

class TeclaOndeEsta : public CadastroFiltrado {};

// Return on a focused picker button of the filter tab opens its picker, and
// nothing else runs (no search).
TEST_F(TeclaOndeEsta, ReturnOnAFocusedPickerButtonOpensItsPicker)
{
    TfrmMenu& m = abre();
    QApplication::setActiveWindow(&m);
    QTest::mouseClick(m.findChild<QToolButton*>(QStringLiteral("btnFormulas")), Qt::LeftButton);
    auto* tela = qobject_cast<TfrmMntPadraoAvaCxGrid*>(m.tela("btnFormulas"));
    ASSERT_NE(tela, nullptr);
    auto* botao = tela->findChild<QPushButton*>(QStringLiteral("SpeedButton16"));
    ASSERT_NE(botao, nullptr);
    ASSERT_EQ(botao->text(), QStringLiteral("..."));
    botao->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), botao);
    int abertos = 0;
    dialogos.expectForm(QString(), [&](QDialog*) {
        ++abertos;
        return mrCancel;
    });
    QTest::keyClick(botao, Qt::Key_Return);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(abertos, 1);
    EXPECT_EQ(tela->pgeConsulta->currentWidget(), tela->tabFiltro);
}

class LinhaDeCusteio : public CadastroFiltrado {};

// Esc in a cost-formula line being inserted or changed drops that line's
// typing, and only it: the lines are as stored, the edit shows the line
// current again, and the screen stays open on its rule.
TEST_F(LinhaDeCusteio, EscInALineBeingTypedDropsThatLineAndStaysOnTheRule)
{
    Sql(QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA) values (9002, 'COM LINHAS', 'V', 'S'); "
                       "insert into MCC_REGRA_VEICULO (COD_REGRA) values (9002); "
                       "insert into MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, "
                       "TIPO, PER_COMISSAO) values (9002, 1, 1, 'F1', 1, 'P', 3), (9002, 2, 1, 'F1', 2, 'P', 12.5);"));
    TfrmMenu& m = abre();
    auto* tela = abreNaRegra(m, 9002);
    ASSERT_NE(tela, nullptr);
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    tela->pgcSubTipo[commissions::pgVeiculos]->setCurrentWidget(tela->tstFormulaCusteio);
    QCoreApplication::processEvents();
    TClientDataSet& linhas = *tela->dtsFormulaCusteio->DataSet();
    ASSERT_EQ(linhas.RecordCount(), 2);
    ASSERT_EQ(tela->edtPerComissaoFormula->text(), QStringLiteral("3,00"));
    // The rule's lines change while the rule is being changed.
    QTest::mouseClick(tela->navManutencao->Button(nbEdit), Qt::LeftButton);
    ASSERT_EQ(tela->dtsCadastro->State(), dsEdit);
    for (const TNavigateBtn botao : {nbInsert, nbEdit}) {
        SCOPED_TRACE(botao == nbInsert ? "a line inserted" : "a line changed");
        QTest::mouseClick(tela->dbNavFormulaCusteio->Button(botao), Qt::LeftButton);
        ASSERT_NE(linhas.State(), dsBrowse);
        QTest::mouseClick(tela->edtPerComissaoFormula, Qt::LeftButton);
        tela->edtPerComissaoFormula->selectAll();
        QTest::keyClicks(tela->edtPerComissaoFormula, QStringLiteral("77"));
        QTest::keyClick(tela->edtPerComissaoFormula, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(linhas.State(), dsBrowse);
        EXPECT_EQ(linhas.RecordCount(), 2);
        EXPECT_EQ(tela->vwFormulaCusteio->gridWidget()->model()->filteredRowCount(), 2);
        EXPECT_EQ(linhas.FieldByName(QStringLiteral("PER_COMISSAO")).AsFloat(), 3.0);
        EXPECT_FALSE(tela->edtPerComissaoFormula->text().contains(QStringLiteral("77")))
            << tela->edtPerComissaoFormula->text().toStdString();
        ASSERT_EQ(m.tela("btnRegras"), tela);
        EXPECT_EQ(tela->dtsCadastro->State(), dsEdit);
        EXPECT_EQ(tela->dtsCadastro->DataSet()->FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), 9002);
    }
    // A second Esc, no line being typed, is the rule's own cancel.
    QTest::keyClick(tela->edtPerComissaoFormula, Qt::Key_Escape);
    EXPECT_EQ(tela->dtsCadastro->State(), dsBrowse);
    EXPECT_EQ(m.tela("btnRegras"), tela);
    EXPECT_EQ(dialogos.pending(), 0);
}

}  // namespace
