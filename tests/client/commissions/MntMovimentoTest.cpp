// The extra movements screen on the demo's movements: the search by each
// filter and kind in the session's dialect, the result grid's footer, a
// single row opened on the record page, the checks before a post and the
// typed codes that never reach SQL or the table unchecked.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "client/commissions/MntMovimento.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridVKR.h"
#include "client/utils/uFormularios.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/StdControls.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

using comissao::TelaComissao;

namespace {

// Fixture that opens the movements screen on demand and drives its search through the same widgets
// the user fills. The base class brings the data module, the scripted dialogs and the SQL helpers
// that the expected values are read with. A test calls `abre` first, since `procura` and the
// direct widget accesses go through `tela`, which is null until then.
class MntMovimento : public TelaComissao {
protected:
    TfrmMntMovimento* abre()
    {
        tela = ui::createForm<TfrmMntMovimento>();
        tela->show();
        return tela;
    }
    void TearDown() override
    {
        // A test that stops on a failed ASSERT can leave a row in insert or edit, so it is
        // cancelled while the screen and the data module both still exist.
        if (tela && dm.cdsMovimento.State() != dsBrowse)
            dm.cdsMovimento.Cancel();
        // The pointer clears itself when the form is destroyed, so this does nothing if the form
        // is already gone or was never opened. The base teardown follows, after the screen is
        // gone.
        delete tela.data();
        TelaComissao::TearDown();
    }
    // Runs a search with the filter fields as given; the kind by its index.
    void procura(const QString& revendas, const QString& vendedores, const QString& periodo, int tipo)
    {
        // All the filters are overwritten on each call, so an empty argument clears what an
        // earlier search left in the field.
        tela->edtRevendaCon->setText(revendas);
        tela->edtVendedor->setText(vendedores);
        tela->edtPeriodoCon->setText(periodo);
        // An index of -1 leaves no kind selected, and the search then takes every kind.
        tela->rgMovVendedor->setItemIndex(tipo);
        // The handler is called directly, so the search runs whether or not the button is enabled
        // at that moment.
        tela->btnProcurarClick();
    }
    QPointer<TfrmMntMovimento> tela;
};

TEST_F(MntMovimento, StartsOnNoMovementWithTheFirstKindSelected)
{
    abre();
    EXPECT_TRUE(dm.cdsMovimento.Active());
    EXPECT_TRUE(dm.cdsMovimento.IsEmpty());
    EXPECT_EQ(tela->rgMovVendedor->itemIndex(), 0);
    EXPECT_EQ(tela->grdResultado->NomeFormPai, QStringLiteral("FRMMNTMOVIMENTO"));
    // Moved off the first kind beforehand, so that the index 0 read below can only come from the
    // clear.
    tela->rgMovVendedor->setItemIndex(3);
    tela->btnLimparClick();
    EXPECT_EQ(tela->rgMovVendedor->itemIndex(), 0);
}

// The expected count comes from a plain SQL condition written beside each set of filters,
// independent of the statement the screen builds.
TEST_F(MntMovimento, EachFilterAndKindNarrowsTheSearch)
{
    abre();
    // `min` skips nulls, so movements without a salesperson do not supply the code.
    const int vendedor = Conta(QStringLiteral("select min(USUARIO) from MCC_MOVIMENTO_EXTRA where EMPRESA = 1 and REVENDA = 1"));
    // A kind this salesperson really has, so that the two filters together find at least one row.
    const QString tipoDoVendedor = Texto(QStringLiteral("select min(TIPO_OPERACAO) from MCC_MOVIMENTO_EXTRA where USUARIO = %1").arg(vendedor));
    // In the order of the radio group's items: CSI stands at 1, the index the cases below pass for
    // it.
    const char* tipos[] = {"SMD", "CSI", "OBJ", "BON", "REP"};
    // Distance from the start of the array, which is the item index: "OBJ" gives 2. A kind missing
    // from the array would give 5, one past the last item.
    const int indiceDoVendedor = int(std::find_if(std::begin(tipos), std::end(tipos), [&](const char* t) { return tipoDoVendedor == QLatin1String(t); }) - std::begin(tipos));
    struct Caso {
        const char* nome;
        QString revendas, vendedores, periodo;
        int tipo;
        // The where clause that means the same as the filters: "1.1,1.2" is company 1 with
        // dealerships 1 and 2.
        QString condicao;
    } casos[] = {
        {"kind only", {}, {}, {}, 1, "TIPO_OPERACAO = 'CSI'"},
        {"no kind", {}, {}, {}, -1, "1 = 1"},
        {"dealership", "1.1", {}, {}, 1, "EMPRESA = 1 and REVENDA = 1 and TIPO_OPERACAO = 'CSI'"},
        {"two dealerships", "1.1,1.2", {}, {}, -1, "EMPRESA = 1 and REVENDA in (1, 2)"},
        {"period", {}, {}, "202502", -1, "COD_PERIODO = 202502"},
        {"salesperson", {}, QString::number(vendedor), {}, indiceDoVendedor,
         QStringLiteral("USUARIO = %1 and TIPO_OPERACAO = '%2'").arg(vendedor).arg(tipoDoVendedor)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int esperadas = Conta(QStringLiteral("select count(*) from MCC_MOVIMENTO_EXTRA where ") + c.condicao);
        // With no row expected, the comparison would prove nothing about the filter, so an empty
        // case stops the test.
        ASSERT_GT(esperadas, 0);
        procura(c.revendas, c.vendedores, c.periodo, c.tipo);
        EXPECT_EQ(dm.cdsAplicacao.RecordCount(), esperadas);
        EXPECT_EQ(tela->pgeConsulta->currentWidget(), tela->tabResultado);
    }
}

TEST_F(MntMovimento, TheResultShowsThePeriodDaysTheLoginAndTheFooter)
{
    abre();
    procura(QStringLiteral("1.1"), {}, QStringLiteral("202501"), 1);
    TClientDataSet& r = dm.cdsAplicacao;
    ASSERT_EQ(r.RecordCount(), 1);
    // The after-sales score of the dealership: no salesperson.
    EXPECT_EQ(r.FieldByName(QStringLiteral("DES_PERIODO")).AsString(), QStringLiteral("01/01/2025 a 31/01/2025"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("DES_TIPO_OPERACAO")).AsString(), QStringLiteral("Nota CSI Pós Venda"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("NOME_USUARIO")).AsString(), QString());

    // The same dealership and period without a kind, so the footer has more than the one score to
    // add up.
    procura(QStringLiteral("1.1"), {}, QStringLiteral("202501"), -1);
    double soma = 0;
    for (r.First(); !r.Eof(); r.Next()) {
        soma += r.FieldByName(QStringLiteral("VAL_COMISSAO")).AsFloat();
        // A movement without a salesperson reads as 0 here and has no login to compare.
        if (r.FieldByName(QStringLiteral("USUARIO")).AsInteger() > 0) {
            const QString login = Texto(QStringLiteral("select LOGIN from GER_USUARIO where USUARIO = %1")
                                            .arg(r.FieldByName(QStringLiteral("USUARIO")).AsInteger()));
            EXPECT_EQ(r.FieldByName(QStringLiteral("NOME_USUARIO")).AsString(), login);
        }
    }
    ui::GridModel* grade = tela->vwResultado->gridWidget()->model();
    EXPECT_EQ(grade->footerText(QStringLiteral("DES_TIPO_OPERACAO")), QStringLiteral("Total: %1").arg(r.RecordCount()));
    // The footer must equal the sum of the rows just walked, with thousands grouped and two
    // decimals.
    EXPECT_EQ(grade->footerText(QStringLiteral("VAL_COMISSAO")), FormatFloat(QStringLiteral(",0.00"), soma));
}

TEST_F(MntMovimento, ThePeriodPickersShowThePeriodsDays)
{
    abre();
    // The search page and the record page each have their own period edit, button and pair of
    // dates; both must behave alike.
    struct Caso {
        QLineEdit* edit;
        QPushButton* botao;
        TDatePicker* inicio;
        TDatePicker* fim;
        const char* periodo;
        TDateTime de, ate;
    } casos[] = {
        {tela->edtPeriodoCon, tela->btnSelPeriodoCon, tela->edtDataIniCon, tela->edtDataFimCon, "202501",
         EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31)},
        {tela->edtPeriodo, tela->btnSelPeriodo, tela->edtDataIni, tela->edtDataFim, "202501", EncodeDate(2025, 1, 1),
         EncodeDate(2025, 1, 31)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.periodo);
        // Confirmed on the row it opened on, the first period.
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [](QDialog*) { return mrOk; });
        c.botao->click();
        // Nothing left pending proves that the click really opened the lookup.
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(c.edit->text(), QLatin1String(c.periodo));
        EXPECT_EQ(c.inicio->Date(), c.de);
        EXPECT_EQ(c.fim->Date(), c.ate);
    }
}

TEST_F(MntMovimento, TheSearchIsWrittenInTheSessionsDialect)
{
    abre();
    // Only the dialect the session reports changes, so the statement is compared as text and not
    // run.
    apl.SetBancoDados(QStringLiteral("SQLSERVER"));
    // In SQL Server's FORMAT the month is "MM", as "mm" means minutes, and strings are joined with
    // "+" where Oracle uses "||".
    EXPECT_TRUE(tela->SqlConsulta(QString()).contains(QStringLiteral("FORMAT(MPE.DTA_INICIO, 'dd/MM/yyyy')+' a '+")));
    apl.SetBancoDados(QStringLiteral("ORACLE"));
    EXPECT_TRUE(tela->SqlConsulta(QString()).contains(
        QStringLiteral("to_char(MPE.DTA_INICIO,'dd/mm/yyyy')||' a '||to_char(MPE.DTA_FIM,'dd/mm/yyyy')")));
}

TEST_F(MntMovimento, NothingFoundIsSaidAndOneRowOpensTheMovement)
{
    abre();
    dialogos.expectMessage(QStringLiteral("Nenhum registro foi encontrado para as opções informadas."), mrOk);
    procura(QStringLiteral("2.9"), {}, {}, -1);
    EXPECT_EQ(dialogos.pending(), 0);

    procura(QStringLiteral("1.1"), {}, QStringLiteral("202502"), 1);
    ASSERT_EQ(dm.cdsAplicacao.RecordCount(), 1);
    // A single row found skips the list and goes straight to the record page.
    EXPECT_EQ(tela->pgePrincipal->currentWidget(), tela->tabManutencao);
    EXPECT_EQ(dm.cdsMovimento.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger(),
              dm.cdsAplicacao.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger());
    EXPECT_EQ(tela->edtPeriodo->text(), QStringLiteral("202502"));
    EXPECT_EQ(tela->edtDataIni->Date(), EncodeDate(2025, 2, 1));
    // 2025 is not a leap year, so February ends on the 28th.
    EXPECT_EQ(tela->edtDataFim->Date(), EncodeDate(2025, 2, 28));
    EXPECT_EQ(tela->rgpTipoOperacao->itemIndex(), 1);
}

TEST_F(MntMovimento, TypedListsEnterTheSqlOnlyAsWholeNumbers)
{
    abre();
    // The list is split at the commas: "12" passes, and the message quotes only the item that is
    // no whole number.
    dialogos.expectMessage(QStringLiteral("Usuário inválido na lista: '0) or (1=1'."), mrOk);
    tela->edtVendedor->setText(QStringLiteral("12,0) or (1=1"));
    // A disabled button ignores `click`, so it is enabled first to take the user's road to the
    // search.
    tela->btnProcurar->setEnabled(true);
    tela->btnProcurar->click();
    EXPECT_EQ(dialogos.pending(), 0);
    // The refusal comes before the result dataset is opened.
    EXPECT_FALSE(dm.cdsAplicacao.Active());

    // The dealership lookup of a company typed as text reads no dealership.
    tela->edtEmpresaVen->SetText(QStringLiteral("1 or 1=1"));
    // The event is fired by hand, since it writes the lookup's statement from the company typed at
    // that moment.
    tela->edtRevendaVen->OnBeforeFind(tela->edtRevendaVen);
    EXPECT_TRUE(tela->edtRevendaVen->CommandText().endsWith(QStringLiteral(" where EMPRESA = -1")));
    // A valid company afterwards replaces the condition, with nothing kept from the refused text.
    tela->edtEmpresaVen->SetText(QStringLiteral("2"));
    tela->edtRevendaVen->OnBeforeFind(tela->edtRevendaVen);
    EXPECT_TRUE(tela->edtRevendaVen->CommandText().endsWith(QStringLiteral(" where EMPRESA = 2")));
}

TEST_F(MntMovimento, ANewMovementIsCheckedBeforeItIsPosted)
{
    abre();
    TClientDataSet& ds = dm.cdsMovimento;
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    tela->navManutencao->BtnClick(nbInsert);
    // The field writes below need a row being inserted, so the test stops here without one.
    ASSERT_EQ(ds.State(), dsInsert);
    // No company and no dealership, whatever the session's.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("EMPRESA")).IsNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("REVENDA")).IsNull());
    EXPECT_GT(ds.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger(), 0);

    // The cases share one new row: a refusal leaves it in insert, and the next case overwrites
    // every field it sets. The last case is the one posted.
    struct Caso {
        const char* nome;
        const char* periodo;
        const char* tipo;  // "" none
        int empresa, revenda, usuario;  // 0 empty
        const char* mensagem;           // "" posted
    } casos[] = {
        {"no period", "", "BON", 1, 1, 0, "Campo requerido não informado. [Período Referência]"},
        {"a period typed that does not exist", "209901", "BON", 1, 1, 0, "Registro não encontrado!"},
        {"a period typed as text", "202501 or 1=1", "BON", 1, 1, 0, "Registro não encontrado!"},
        {"no kind", "202503", "", 1, 1, 0, "Campo requerido não informado. [Tipo Operação]"},
        {"no company", "202503", "BON", 0, 1, 0, "Campo requerido não informado. [Empresa]"},
        {"no dealership", "202503", "BON", 1, 0, 0, "Campo requerido não informado. [Revenda]"},
        {"mechanics' objective without salesperson", "202503", "OBJ", 1, 1, 0, "Campo requerido não informado. [Vendedor]"},
        {"after-sales score without salesperson", "202503", "CSI", 1, 1, 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new row is needed only after a case that posted, which leaves the dataset browsing.
        if (ds.State() == dsBrowse)
            tela->navManutencao->BtnClick(nbInsert);
        tela->edtPeriodo->setText(QString::fromLatin1(c.periodo));
        auto valor = [&](const char* campo, int v) {
            // Zero clears the field, so the required-field check meets a null and not a stored 0.
            if (v)
                ds.FieldByName(QLatin1String(campo)).SetAsInteger(v);
            else
                ds.FieldByName(QLatin1String(campo)).Clear();
        };
        valor("EMPRESA", c.empresa);
        valor("REVENDA", c.revenda);
        valor("USUARIO", c.usuario);
        if (*c.tipo)
            ds.FieldByName(QStringLiteral("TIPO_OPERACAO")).SetAsString(QLatin1String(c.tipo));
        else
            ds.FieldByName(QStringLiteral("TIPO_OPERACAO")).Clear();
        if (*c.mensagem)
            dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        tela->navManutencao->BtnClick(nbPost);
        EXPECT_EQ(dialogos.pending(), 0);
        // A refused post keeps the row in insert with nothing lost; an accepted one returns to
        // browsing.
        EXPECT_EQ(ds.State(), *c.mensagem ? dsInsert : dsBrowse);
    }
    const int operacao = ds.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger();
    // A null salesperson would make the whole concatenation null, so it is read as 0: kind CSI,
    // period 202503, dealership 1.1, no salesperson.
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_OPERACAO || '/' || COD_PERIODO || '/' || EMPRESA || '.' || REVENDA || '/' || "
                                   "coalesce(USUARIO, 0) from MCC_MOVIMENTO_EXTRA where NRO_OPERACAO = %1")
                        .arg(operacao)),
              QStringLiteral("CSI/202503/1.1/0"));
}

}  // namespace
