// A record the checks refuse and every move that could leave it: on the
// periods screen, whose list stands beside the record, a click on another
// row, an arrow key, Page Down, a value in the filter row, a click on a
// column's header and the close question; on the vacations, schemes and rules
// screens, whose list is on the query tab, the same moves on that list and
// the close question, with the list filtered by the very value the edit takes
// away. A move that posts runs the screen's save and its checks (the refusal
// told); a filter or a sort waits for the record to be saved or cancelled.
// Either way nothing is stored and the record stays the current one, in
// editing, shown in the list.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/MntRegra.h"
#include "client/commissions/TelaCadastroComissao.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "client/components/cxDBGridVKR.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "tests/client/commissions/CadastroFixture.h"

namespace {

const QString kSalvar = QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?");
const QString kInvertido = QStringLiteral("Data Final não pode ser menor que a Data do Inicial do Período");

enum class Movimento { Clique, SetaAbaixo, PageDown, Filtro, Ordem, Fechar };

struct CasoMovimento {
    const char* nome;
    Movimento movimento;
    bool posta;  // the move leaves the record, so its save runs and is refused
};

const CasoMovimento kMovimentos[] = {
    {"click on another row", Movimento::Clique, true},
    {"arrow key down", Movimento::SetaAbaixo, true},
    {"Page Down", Movimento::PageDown, true},
    {"a filter-row value that hides the record", Movimento::Filtro, false},
    {"a click on a column's header", Movimento::Ordem, false},
    {"the close question's Sim", Movimento::Fechar, true},
};

// A screen of kind Tela opened from the toolbar, and the moves a user makes
// on its list.
template <class Tela>
class Movimentos : public comissao::NaJanela<Tela> {
protected:
    using comissao::NaJanela<Tela>::tela;
    using comissao::NaJanela<Tela>::dialogos;
    static TDataSetTableModel* modelo(ui::GridWidget* grade)
    {
        return qobject_cast<TDataSetTableModel*>(grade->root()->source);
    }
    // The row of the list other than the current one: the next, or the
    // previous on the last.
    static int outraLinha(ui::GridWidget* grade)
    {
        const int atual = grade->view()->currentIndex().row();
        return atual + 1 < grade->model()->rowCount() ? atual + 1 : atual - 1;
    }
    // The move, as the user makes it on the list `grade`; `filtro` is a text
    // of `campoFiltro` that the record being edited does not hold.
    void move(Movimento m, ui::GridWidget* grade, const QString& campoFiltro, const QString& filtro,
              QPushButton* fechar)
    {
        QTableView* lista = grade->view();
        switch (m) {
        case Movimento::Clique: {
            const QRect linha = lista->visualRect(grade->model()->index(outraLinha(grade), 0));
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, linha.center());
            break;
        }
        case Movimento::SetaAbaixo:
            lista->setFocus();
            QTest::keyClick(lista, outraLinha(grade) > lista->currentIndex().row() ? Qt::Key_Down : Qt::Key_Up);
            break;
        case Movimento::PageDown:
            lista->setFocus();
            QTest::keyClick(lista, outraLinha(grade) > lista->currentIndex().row() ? Qt::Key_PageDown : Qt::Key_PageUp);
            break;
        case Movimento::Filtro: {
            QLineEdit* celula = grade->filterEdit(campoFiltro);
            ASSERT_NE(celula, nullptr);
            QTest::mouseClick(celula, Qt::LeftButton);
            QTest::keyClicks(celula, filtro);
            QTest::keyClick(celula, Qt::Key_Return);
            break;
        }
        case Movimento::Ordem: {
            // Twice: whichever way the column was sorted, one of the two
            // orders moves the record.
            QHeaderView* cabecalho = lista->horizontalHeader();
            const int secao = grade->model()->columnOfField(campoFiltro);
            const QPoint ponto(cabecalho->sectionViewportPosition(secao) + cabecalho->sectionSize(secao) / 2, 6);
            QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, ponto);
            QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, ponto);
            break;
        }
        case Movimento::Fechar:
            QTest::mouseClick(fechar, Qt::LeftButton);
            this->liberaFechadas();
            break;
        }
    }
    // After the move: the record still the dataset's current one, in
    // editing, and the list's current row.
    void continuaNoRegistro(ui::GridWidget* grade, TClientDataSet& ds, const QString& chave, const QVariant& valor)
    {
        ASSERT_FALSE(tela.isNull());
        EXPECT_TRUE(ds.State() == dsEdit) << "state " << int(ds.State());
        EXPECT_EQ(ds.FieldByName(chave).AsVariant(), valor);
        TDataSetTableModel* m = modelo(grade);
        ASSERT_NE(m, nullptr);
        EXPECT_GE(m->CurrentRow(), 0);
        EXPECT_EQ(grade->currentSourceRow(), m->CurrentRow());
    }
    // Back to browsing: ✖, the filter row emptied, the list's order back.
    void desfaz(utils::TDBNavigator* navegador, ui::GridWidget* grade, const QString& campoFiltro)
    {
        QTest::mouseClick(navegador->Button(nbCancel), Qt::LeftButton);
        if (QLineEdit* celula = grade->filterEdit(campoFiltro))
            celula->clear();
        EXPECT_EQ(dialogos.pending(), 0);
    }
};

// ---------------------------------------------------------------------------
// Periods: the list beside the record.

class MovimentoPeriodo : public Movimentos<TfrmMntPeriodo> {
protected:
    void SetUp() override
    {
        Movimentos::SetUp();
        abre(nullptr, &dm);
    }
};

// The current period's last day typed as 01/01/2024, before its first day
// (the demo periods are the months of 2025).
TEST_F(MovimentoPeriodo, EveryMoveOfTheListKeepsARefusedPeriodInEditing)
{
    ui::GridWidget* grade = tela->cxGrdMntPadrao;
    const QString invertidos = QStringLiteral("select count(*) from MCC_PERIODO where DTA_FIM < DTA_INICIO");
    for (const auto& c : kMovimentos) {
        SCOPED_TRACE(c.nome);
        ASSERT_EQ(dm.cdsPeriodo.State(), dsBrowse);
        const QVariant codigo = dm.cdsPeriodo.FieldByName(QStringLiteral("COD_PERIODO")).AsVariant();
        digitaData(tela->edtFim, QStringLiteral("01012024"));
        ASSERT_EQ(dm.cdsPeriodo.State(), dsEdit);
        if (c.movimento == Movimento::Fechar)
            dialogos.expectMessage(kSalvar, mrYes);
        if (c.posta)
            dialogos.expectMessage(kInvertido, mrOk);
        // Another period's code, which the current one does not hold.
        const QString outro = codigo.toString() == QStringLiteral("202503") ? QStringLiteral("202504") : QStringLiteral("202503");
        move(c.movimento, grade, QStringLiteral("COD_PERIODO"), outro, tela->btnFechar);
        EXPECT_EQ(dialogos.pending(), 0);
        continuaNoRegistro(grade, dm.cdsPeriodo, QStringLiteral("COD_PERIODO"), codigo);
        EXPECT_EQ(tela->edtFim->Edit()->Text(), QStringLiteral("01/01/2024"));
        EXPECT_EQ(Conta(invertidos), 0);
        desfaz(tela->navCadastro, grade, QStringLiteral("COD_PERIODO"));
    }
}

// `'%_;--` typed in the code's filter cell, Enter: a column of numbers
// refuses aloud each character that can be no part of a number, and no
// period holds the "--" left. The list, the form and the navigator agree: no
// record, nothing to edit or delete. The text is compared as typed, never
// read as a pattern or a statement.
TEST_F(MovimentoPeriodo, AFilterValueThatMatchesNothingLeavesNoCurrentRecord)
{
    ui::GridWidget* grade = tela->cxGrdMntPadrao;
    const int periodos = Conta(QStringLiteral("select count(*) from MCC_PERIODO"));
    ASSERT_GT(periodos, 1);
    QLineEdit* celula = grade->filterEdit(QStringLiteral("COD_PERIODO"));
    ASSERT_NE(celula, nullptr);
    const auto recusa = [](const QString& texto, QChar c) {
        return QStringLiteral("Valor não aceito: %1. O caractere \"%2\" não é aceito: a coluna \"Código\" aceita só números.")
            .arg(texto, c);
    };
    for (QChar c : QStringLiteral("'%_;"))
        dialogos.expectMessage(recusa(c, c), mrOk);
    QTest::mouseClick(celula, Qt::LeftButton);
    QTest::keyClicks(celula, QStringLiteral("'%_;--"));
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(celula->text(), QStringLiteral("--"));
    QTest::keyClick(celula, Qt::Key_Return);
    EXPECT_EQ(grade->model()->rowCount(), 0);
    EXPECT_TRUE(dm.cdsPeriodo.IsEmpty());
    EXPECT_EQ(tela->edtChave->text(), QString());
    EXPECT_EQ(tela->edtInicio->Edit()->Text().remove(QLatin1Char('/')).trimmed(), QString());
    for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast, nbDelete, nbEdit})
        EXPECT_FALSE(tela->navCadastro->Button(b)->isEnabled()) << int(b);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERIODO")), periodos);

    // "2025" and "2025" with a "%": the first holds every period of 2025;
    // the percent sign is refused, never read as a pattern, and "2025" stays.
    dialogos.expectMessage(recusa(QStringLiteral("2025%"), u'%'), mrOk);
    for (const auto& [texto, linhas] : {std::pair{QStringLiteral("2025"), 12}, std::pair{QStringLiteral("2025%"), 12}}) {
        SCOPED_TRACE(texto.toStdString());
        celula->clear();
        QTest::keyClicks(celula, texto);
        QTest::keyClick(celula, Qt::Key_Return);
        EXPECT_EQ(grade->model()->rowCount(), linhas);
        EXPECT_EQ(dm.cdsPeriodo.RecordCount(), linhas);
        EXPECT_EQ(tela->navCadastro->Button(nbDelete)->isEnabled(), linhas > 0);
    }
    EXPECT_EQ(dialogos.pending(), 0);
}

// ---------------------------------------------------------------------------
// The screens with a query tab: the result list is on that tab, which the
// screen disables while a record is open. It is brought forward here and
// every move made on it as a user would: none reaches the record, which only
// the close question (or ✔, F2) saves, refused.

template <class Tela>
class MovimentoAvancado : public Movimentos<Tela> {
protected:
    void mostraLista()
    {
        this->tela->pgePrincipal->setCurrentWidget(this->tela->tabConsulta);
        this->tela->pgeConsulta->setCurrentWidget(this->tela->tabResultado);
    }
    void mostraRegistro() { this->tela->pgePrincipal->setCurrentWidget(this->tela->tabManutencao); }

    // Each move on the list with the current record edited by `edita` and
    // refused with `recusa`; `gravados` counts what a stored refusal leaves.
    void percorre(TClientDataSet& ds, const QString& chave, const QString& campoFiltro, const QString& filtro,
                  const std::function<void()>& edita, const QString& recusa, const QString& gravados)
    {
        ui::GridWidget* grade = this->tela->vwResultado->gridWidget();
        ASSERT_GE(grade->model()->rowCount(), 2);
        for (const auto& c : kMovimentos) {
            SCOPED_TRACE(c.nome);
            ASSERT_EQ(ds.State(), dsBrowse);
            const QVariant valor = ds.FieldByName(chave).AsVariant();
            // The list filtered by the record's own value, which the edit
            // takes away: the list must not move off the record as it is typed.
            mostraLista();
            grade->filterEdit(campoFiltro)->setText(ds.FieldByName(campoFiltro).DisplayText());
            ASSERT_EQ(ds.FieldByName(chave).AsVariant(), valor);
            mostraRegistro();
            edita();
            ASSERT_EQ(ds.State(), dsEdit);
            if (c.movimento == Movimento::Fechar) {
                // The window's ✕ (Fechar is off while a record is open).
                this->dialogos.expectMessage(kSalvar, mrYes);
                this->dialogos.expectMessage(recusa, mrOk);
                this->tela->subWindow()->close();
                this->liberaFechadas();
            } else {
                mostraLista();
                EXPECT_FALSE(grade->view()->isEnabled());
                this->move(c.movimento, grade, campoFiltro, filtro, nullptr);
            }
            EXPECT_EQ(this->dialogos.pending(), 0);
            this->continuaNoRegistro(grade, ds, chave, valor);
            EXPECT_EQ(this->Conta(gravados), 0);
            mostraRegistro();
            this->desfaz(this->tela->navManutencao, grade, campoFiltro);
        }
    }
};

// Vacations: the salesperson's two absences listed; the current one's last
// day typed before its first.
class MovimentoFerias : public MovimentoAvancado<TfrmMntFerias> {
protected:
    void SetUp() override
    {
        MovimentoAvancado::SetUp();
        vendedor = VendedorComDuasAusencias();
        abre(nullptr, &dm);
        tela->edtVendedorCon->setText(QString::number(vendedor));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        tela->grdResultadoDblClick();
    }
    int vendedor = 0;
};

TEST_F(MovimentoFerias, EveryMoveOfTheListKeepsARefusedAbsenceInEditing)
{
    percorre(dm.cdsFerias, QStringLiteral("DTA_FERIAS_INI"), QStringLiteral("DTA_FERIAS_INI"), QStringLiteral("31/12"),
             [this] { digitaData(tela->edtFim, QStringLiteral("01012020")); }, kInvertido,
             QStringLiteral("select count(*) from MCC_FERIAS where DTA_FERIAS_FIM < DTA_FERIAS_INI"));
}

// Schemes: every scheme of dealership 1.1 listed; the current one's
// description emptied.
class MovimentoFormula : public MovimentoAvancado<TfrmMntFormulaComissao> {
protected:
    void SetUp() override
    {
        MovimentoAvancado::SetUp();
        abre(&dm);
        tela->edtEmpresaRevendaCon->setText(QStringLiteral("1.1"));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        tela->grdResultadoDblClick();
    }
};

TEST_F(MovimentoFormula, EveryMoveOfTheListKeepsARefusedSchemeInEditing)
{
    percorre(dm.cdsComissao, QStringLiteral("COD_COMISSAO"), QStringLiteral("DES_COMISSAO"), QStringLiteral("#nenhuma#"),
             [this] { apagaTexto(tela->edtDescricao); }, commissions::kObrigatorio + QStringLiteral("Descrição"),
             QStringLiteral("select count(*) from MCC_COMISSAO where DES_COMISSAO is null or DES_COMISSAO = ''"));
}

// Rules: every rule listed ("Todos"); the current one's description emptied.
class MovimentoRegra : public MovimentoAvancado<TfrmMntRegra> {
protected:
    void SetUp() override
    {
        MovimentoAvancado::SetUp();
        abre();
        QTest::mouseClick(tela->ckbTodos, Qt::LeftButton, {}, QPoint(6, tela->ckbTodos->height() / 2));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    }
    // A double-click on the rule's row: the record tab on that rule.
    void abreRegra(int codigo)
    {
        comissao::abrePelaLinha(*tela, codigo);
    }
    QString descricao(int codigo) { return Texto(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(codigo)); }
};

TEST_F(MovimentoRegra, EveryMoveOfTheListKeepsARefusedRuleInEditing)
{
    tela->grdResultadoDblClick();
    percorre(dm.cdsRegra, QStringLiteral("COD_REGRA"), QStringLiteral("DES_REGRA"), QStringLiteral("#nenhuma#"),
             [this] { apagaTexto(tela->edtDescricao); }, commissions::kObrigatorio + QStringLiteral("Descrição"),
             QStringLiteral("select count(*) from MCC_REGRA where DES_REGRA is null or DES_REGRA = ''"));
}

// "BOQ" in the list's description filter, a rule it shows opened and its
// description typed over: the description no longer holds "BOQ", yet the
// rule stays listed and current while it is typed, nothing is stored before
// ✔, and every letter lands in it; ✔ stores it whole.
TEST_F(MovimentoRegra, TypingUnderAFilterThatNoLongerMatchesStaysOnTheRule)
{
    ui::GridWidget* grade = tela->vwResultado->gridWidget();
    QLineEdit* celula = grade->filterEdit(QStringLiteral("DES_REGRA"));
    ASSERT_NE(celula, nullptr);
    QTest::keyClicks(celula, QStringLiteral("BOQ"));
    QTest::keyClick(celula, Qt::Key_Return);
    ASSERT_GE(grade->model()->rowCount(), 2);
    const int codigo = grade->model()->index(0, 0).data().toInt();
    const QString antes = descricao(codigo);
    abreRegra(codigo);
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("XYZ SEM FILTRO"));
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dm.cdsRegra.State(), dsEdit);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), codigo);
    EXPECT_EQ(tela->edtDescricao->text(), QStringLiteral("XYZ SEM FILTRO"));
    EXPECT_EQ(descricao(codigo), antes);
    EXPECT_EQ(grade->currentSourceRow(), modelo(grade)->CurrentRow());
    EXPECT_GE(grade->model()->displayRowOfSource(modelo(grade)->CurrentRow()), 0);

    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(descricao(codigo), QStringLiteral("XYZ SEM FILTRO"));
}

}  // namespace
