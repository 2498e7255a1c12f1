// The rule screen on the stand-in with the demo database: the post check, the
// search, the kind pages, the parts bands, the payment-condition pickers, the
// rule copy and the rule delete.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntRegra.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "tests/client/commissions/SeletorComissaoFixture.h"

namespace {

using namespace commissions;

// Start of the message a failed copy shows. The refused-copy test appends a line break and the
// server's own reason to it, so the two halves are checked as one exact text.
const QString kErro2459 = QStringLiteral("[Erro 2459] Erro durante a geração das referências.");

// Fixture for the rule screen: a fresh screen is opened for each test over the base's data module,
// and the tests compare three views of a rule: the widgets, the client datasets and the rows in
// the database. Dialogs are answered from a queue in `dialogos`, so an expectation has to be
// registered before the click that brings the dialog up.
class Regras : public comissao::Comissao {
protected:
    // Built from the base's `cliente`, so it exists before SetUp creates the screen, and as a
    // member it outlives the delete in TearDown.
    comissao::Globais globais{cliente};
    // Owned by the fixture. A test that lets the screen be destroyed some other way has to set
    // this back to null, or TearDown would delete it a second time.
    TfrmMntRegra* tela = nullptr;

    void SetUp() override
    {
        tela = ui::createForm<TfrmMntRegra>(&dm);
        tela->show();
    }
    void TearDown() override { delete tela; }

    // Finds a demo rule by its description, so the tests don't depend on fixed codes. QuotedStr is
    // needed for descriptions such as PECAS D'OFICINA, whose apostrophe would otherwise end the
    // SQL text; `min` settles on one code should several rules share a description.
    int Regra(const char* descricao)
    {
        return Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = ") + QuotedStr(QString::fromUtf8(descricao)));
    }
    // Reads one value straight from the database as text. The tests use it to see what was really
    // stored, which the client dataset alone can't show while a row is still being edited.
    QString Valor(const QString& sql) { return conexao.ExecutaSQLString(sql); }
    // Searches for the rules of `codigos`.
    void Procura(const QString& codigos)
    {
        // Limpar goes first so that kinds or the active-only tick left by an earlier search don't
        // narrow this one.
        tela->btnLimparClick();
        tela->edtRegra->setText(codigos);
        tela->btnProcurarClick();
    }
    // A search for a single existing code finds one row, and the screen then turns to the record
    // tab with that rule as the current record.
    void Abre(int codigo) { Procura(QString::number(codigo)); }
    // A rule schemes use is not deleted: the tests that delete one take it out of them first.
    void DesvinculaDasFormulas(int codigo)
    {
        // ASSERT_TRUE returns from this helper alone: on a failure the calling test is marked as
        // failed but still runs on.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("delete from MCC_COMISSAO_REGRA where COD_REGRA = %1").arg(codigo)));
    }
    TField& Campo(TClientDataSet& ds, const char* nome) { return ds.FieldByName(QString::fromLatin1(nome)); }
    // Counts the kind tabs that show, so a test can tell that one page is open and the other
    // kinds' pages are hidden, or that a kind has no page.
    int PaginasVisiveis()
    {
        int n = 0;
        for (int p = 0; p < kPaginasTipo; ++p)
            n += tela->pgcTipoRegra->isTabVisible(p) ? 1 : 0;
        return n;
    }
};

// ---- Post check -------------------------------------------------------------------

TEST_F(Regras, ConferenciaAntesDeGravarListaOQueFalta)
{
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    tela->navManutencao->BtnClick(nbInsert);
    TClientDataSet& regra = dm.cdsRegra;
    ASSERT_EQ(regra.State(), dsInsert);
    // The code is drawn when the insert starts, before anything is posted. It is kept here because
    // one step clears the field and the next must put the same code back.
    const int codigo = Campo(regra, "COD_REGRA").AsInteger();

    // One step of the check: `faz` changes the record and `falta` is the list of labels expected
    // right after it. The steps share one record, so each starts from what the earlier ones left
    // and their order can't be changed.
    struct Passo {
        const char* nome;
        std::function<void()> faz;
        QString falta;
    };
    // The list follows the kind chosen. With kind V the vehicle calculation type is asked for, and
    // setting it to T empties the list; switching to P then asks for the parts calculation type,
    // since the T went to the vehicle row. Clearing the description last shows that header labels
    // come before the kind's own.
    const Passo passos[] = {
        {"nova regra", [] {}, QStringLiteral("Descrição, Tipo")},
        {"sem código", [&] { Campo(regra, "COD_REGRA").Clear(); }, QStringLiteral("Código, Descrição, Tipo")},
        {"código de volta", [&] { Campo(regra, "COD_REGRA").SetAsInteger(codigo); }, QStringLiteral("Descrição, Tipo")},
        {"com descrição", [&] { Campo(regra, "DES_REGRA").SetAsString(QStringLiteral("NOVA REGRA")); }, QStringLiteral("Tipo")},
        {"veículos sem tipo de cálculo", [&] { Campo(regra, "TIPO_REGRA").SetAsString(QStringLiteral("V")); },
         QStringLiteral("Tipo Cálculo Veículos")},
        {"veículos completos", [&] { Campo(dm.cdsRegraVeiculo, "TIPO_CALCULO").SetAsString(QStringLiteral("T")); }, QString()},
        {"peças sem tipo de cálculo", [&] { Campo(regra, "TIPO_REGRA").SetAsString(QStringLiteral("P")); },
         QStringLiteral("Tipo Cálculo Peças")},
        {"sem descrição e sem tipo de cálculo", [&] { Campo(regra, "DES_REGRA").Clear(); },
         QStringLiteral("Descrição, Tipo Cálculo Peças")},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.faz();
        // The missing labels come back joined by a comma and a blank, in a fixed order, and an
        // empty text means that the record may be posted.
        EXPECT_EQ(tela->camposObrigatorios(), p.falta);
    }

    // The navigator's post shows the list and posts nothing.
    dialogos.expectMessage(kObrigatorio + QStringLiteral("Descrição, Tipo Cálculo Peças"), mrOk);
    // The refused post must leave the record as it was: still in insert, with the typed values at
    // hand, and no header row under the drawn code.
    tela->navManutencao->BtnClick(nbPost);
    EXPECT_EQ(dialogos.asked().last().text, kObrigatorio + QStringLiteral("Descrição, Tipo Cálculo Peças"));
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(regra.State(), dsInsert);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = %1").arg(codigo)), 0);

    // Completed: the header, then the parts row with its starting value.
    Campo(regra, "DES_REGRA").SetAsString(QStringLiteral("NOVA REGRA"));
    // The last missing field. With the description back as well, the same button now gets past the
    // check and posts.
    Campo(dm.cdsRegraPeca, "TIPO_CALCULO").SetAsString(QStringLiteral("I"));
    tela->navManutencao->BtnClick(nbPost);
    EXPECT_EQ(regra.State(), dsBrowse);
    // Reads as the description, then P for the kind, then S for active. The test never sets ATIVA,
    // so the S is the value a new rule starts with.
    EXPECT_EQ(Valor(QStringLiteral("select DES_REGRA || TIPO_REGRA || ATIVA from MCC_REGRA where COD_REGRA = %1").arg(codigo)),
              QStringLiteral("NOVA REGRAPS"));
    EXPECT_EQ(Valor(QStringLiteral("select TIPO_CALCULO || TRATAR_TIPO_CALCULO_QTD from MCC_REGRA_PECA where COD_REGRA = %1").arg(codigo)),
              QStringLiteral("IN"));
}

// ---- Search ---------------------------------------------------------------------------

TEST_F(Regras, PesquisaPorCodigosTiposEAtivas)
{
    // One vehicle rule and one parts rule, so that a filter by kind can be seen to drop one of the
    // two codes.
    const int v1 = Regra("VEICULOS PERCENTUAL FIXO"), p1 = Regra("PECAS BALCAO PERCENTUAL");
    // `regras`, `tipos` and `ativas` go into the screen's filters, while `conferencia` is the
    // where clause that should select the same rows.
    struct Caso {
        const char* nome;
        QString regras, tipos;
        bool ativas;
        QString conferencia;  // the same rows counted on the database
    };
    // The filters narrow one another. In the last case both codes are asked for together with kind
    // V, so the parts rule falls out and one row is left, which also exercises the jump to the
    // record tab.
    const Caso casos[] = {
        {"dois códigos", QStringLiteral("%1,%2").arg(v1).arg(p1), QString(), false,
         QStringLiteral("COD_REGRA in (%1,%2)").arg(v1).arg(p1)},
        {"tipos do seletor, entre aspas", QString(), QStringLiteral("'P','O'"), false, QStringLiteral("TIPO_REGRA in ('P','O')")},
        {"veículos ativos", QString(), QStringLiteral("'V'"), true, QStringLiteral("TIPO_REGRA = 'V' and ATIVA = 'S'")},
        {"código e tipo", QStringLiteral("%1,%2").arg(v1).arg(p1), QStringLiteral("'V'"), false, QStringLiteral("COD_REGRA = %1").arg(v1)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The same screen serves all the cases, so the filters of the previous one are cleared
        // first.
        tela->btnLimparClick();
        tela->edtRegra->setText(c.regras);
        tela->edtTipoRegra->setText(c.tipos);
        tela->ckbSomenteAtivas->setChecked(c.ativas);
        tela->btnProcurarClick();
        const int esperadas = Conta(QStringLiteral("select count(*) from MCC_REGRA where ") + c.conferencia);
        // Without this a filter that finds nothing would agree with a condition that counts
        // nothing, and the case would prove nothing.
        ASSERT_GT(esperadas, 0);
        EXPECT_EQ(dm.cdsRegra.RecordCount(), esperadas);
        // Exactly one row found opens the record tab; more than one stays on the search tab.
        EXPECT_EQ(tela->pgePrincipal->currentWidget(), esperadas == 1 ? tela->tabManutencao : tela->tabConsulta);
    }
    // Proves that the demo data holds at least one inactive vehicle rule. Without one, the
    // active-only case would pass even if the tick were ignored.
    EXPECT_LT(Conta(QStringLiteral("select count(*) from MCC_REGRA where TIPO_REGRA = 'V' and ATIVA = 'S'")),
              Conta(QStringLiteral("select count(*) from MCC_REGRA where TIPO_REGRA = 'V'")));

    // Nothing found: the warning, and no question while nothing is being edited.
    dialogos.expectMessage(kNenhumRegistro, mrOk);
    Procura(QStringLiteral("999999"));
    EXPECT_EQ(dm.cdsRegra.RecordCount(), 0);
}

// The rule picker's search box takes a pasted line break as the blank it
// shows: the rows found are those the same text typed finds.
TEST_F(Regras, BuscaDoSeletorComQuebraColadaAchaOQueADigitadaAcha)
{
    // Kept as text because the picker hands its choice over as a comma-separated list of codes in
    // the rule edit.
    const QString consultor = QString::number(Regra("OFICINA CONSULTOR"));
    QString digitada;  // what the typed text chose
    struct Caso {
        const char* nome;
        QString texto;
        bool cola;
    } casos[] = {
        {"typed", QStringLiteral("OFICINA CONSULTOR"), false},
        {"pasted, LF", QStringLiteral("OFICINA\nCONSULTOR"), true},
        {"pasted, CR LF", QStringLiteral("OFICINA\r\nCONSULTOR"), true},
    };
    // The typed case has to run first: it fills `digitada`, which the pasted cases are compared
    // with.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela->btnLimparClick();
        // The handler runs while the picker is open and its return value becomes the dialog's
        // answer. The dialog is shown with WA_DontShowOnScreen so that its widgets take mouse and
        // key events without a window appearing.
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
            d->setAttribute(Qt::WA_DontShowOnScreen);
            d->show();
            auto* f = d->findChild<TfrmFindRegistro*>();
            ui::GridWidget* grade = f->cxgrdbtblvwConsulta->gridWidget();
            QLineEdit* busca = grade->findEdit();
            QTest::mouseClick(busca, Qt::LeftButton);
            if (c.cola) {
                // Goes through the clipboard and Ctrl+V rather than setText, so that the search
                // box's own handling of pasted text is what gets tested.
                QGuiApplication::clipboard()->setText(c.texto);
                QTest::keyClick(busca, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(busca, c.texto);
            }
            // A CR LF pair must turn into one blank, not two, or the text would differ from the
            // typed one and match other rows.
            EXPECT_EQ(busca->text(), QStringLiteral("OFICINA CONSULTOR"));
            // Marks the rows the search left in the grid and confirms, so the codes that reach the
            // rule edit are the search result itself.
            QTest::mouseClick(f->btnMarcaTodos, Qt::LeftButton);
            QTest::mouseClick(f->btnOk, Qt::LeftButton);
            return f->modalResult();
        });
        QTest::mouseClick(tela->SpeedButton61, Qt::LeftButton);
        // An empty queue proves that the button did open the picker; otherwise the checks inside
        // the handler would never have run.
        EXPECT_EQ(dialogos.pending(), 0);
        if (!c.cola) {
            digitada = tela->edtRegra->text();
            // Makes sure the reference list holds the rule looked for, so the pasted cases aren't
            // compared with an empty or unrelated choice.
            EXPECT_TRUE(digitada.split(u',').contains(consultor)) << digitada.toStdString();
        }
        EXPECT_EQ(tela->edtRegra->text(), digitada);
    }
}

// A search that finds nothing while a rule is in edit gives the warning and then asks whether to
// save. Either answer ends the edit; with Yes the changed description reaches the database.
TEST_F(Regras, PesquisaSemResultadoDuranteEdicaoPerguntaSeGrava)
{
    const int v1 = Regra("VEICULOS PERCENTUAL FIXO");
    for (const TModalResult resposta : {mrNo, mrYes}) {
        SCOPED_TRACE(resposta == mrYes ? "Sim" : "Não");
        // The rule is reopened on each pass, so the second edit starts from the stored row and not
        // from what the first answer left on screen.
        Abre(v1);
        tela->navManutencao->BtnClick(nbEdit);
        Campo(dm.cdsRegra, "DES_REGRA").SetAsString(resposta == mrYes ? QStringLiteral("GRAVADA") : QStringLiteral("DESCARTADA"));
        dialogos.expectMessage(kNenhumRegistro, mrOk);
        dialogos.expectMessage(QStringLiteral("Esta transação ainda não foi salva.\r\nDeseja salvar?"), resposta);
        // The filter is filled in directly rather than through Procura, which would press Limpar
        // first, here with the rule still in edit.
        tela->edtRegra->setText(QStringLiteral("999999"));
        tela->btnProcurarClick();
        // The question is the last dialog asked, after the warning, and it offers Yes and No
        // without a Cancel.
        EXPECT_EQ(dialogos.asked().last().buttons, (TMsgDlgButtons{mbYes, mbNo}));
        EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    }
    EXPECT_EQ(Valor(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(v1)), QStringLiteral("GRAVADA"));
}

// ---- Kind pages --------------------------------------------------------------------------

TEST_F(Regras, PaginaDoTipoCriaALinhaQueFaltaEDescartaAoSair)
{
    // A vehicle rule with no row in the vehicle table. Opening it makes the screen start that row
    // by itself, tied to the rule's code and with its starting values, but nothing is written
    // until a post.
    const int semParametros = Regra("REGRA SEM PARAMETROS");
    Abre(semParametros);
    EXPECT_TRUE(tela->pgcTipoRegra->isTabVisible(pgVeiculos));
    EXPECT_EQ(PaginasVisiveis(), 1);
    TClientDataSet& veiculo = dm.cdsRegraVeiculo;
    EXPECT_EQ(veiculo.State(), dsInsert);
    EXPECT_EQ(Campo(veiculo, "COD_REGRA").AsInteger(), semParametros);
    EXPECT_EQ(Campo(veiculo, "LUCRO_APLICAR_SOBRE").AsString(), QStringLiteral("G"));
    EXPECT_EQ(Campo(veiculo, "APLICAR_SOBRE").AsString(), QStringLiteral("V"));

    // Leaving for another rule drops the row that was never posted.
    Abre(Regra("VEICULOS PERCENTUAL FIXO"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(semParametros)), 0);
    // The dataset now shows the other rule's stored row, so the pending insert is gone from the
    // client side too.
    EXPECT_EQ(veiculo.State(), dsBrowse);

    // The paid-weekly-rest rule has no page.
    Abre(Regra("DSR"));
    // The rule itself was found, so the zero pages below come from its kind and not from an empty
    // search.
    EXPECT_EQ(dm.cdsRegra.RecordCount(), 1);
    EXPECT_EQ(PaginasVisiveis(), 0);
}

// Changing a rule from vehicles to parts adds a parts row and leaves the vehicle row in its table.
// After the post the rule has one row in each, and TIPO_REGRA tells which one is in force.
TEST_F(Regras, TrocarOTipoGuardaALinhaDoTipoAnterior)
{
    const int v1 = Regra("VEICULOS PERCENTUAL FIXO");
    Abre(v1);
    tela->navManutencao->BtnClick(nbEdit);
    // The vehicle row goes into edit together with the header, without a button of its own.
    EXPECT_EQ(dm.cdsRegraVeiculo.State(), dsEdit);
    // Either the control or its list button may be the enabled one: it is enough that the user has
    // a way to change the value.
    EXPECT_TRUE(tela->controle(pgVeiculos, QStringLiteral("MODELO"))->isEnabled() ||
                tela->botaoLista(pgVeiculos, QStringLiteral("MODELO"))->isEnabled());
    tela->rdbTipoRegra->setItemIndex(1);  // "Peças", as a click
    ASSERT_EQ(Campo(dm.cdsRegra, "TIPO_REGRA").AsString(), QStringLiteral("P"));
    EXPECT_TRUE(tela->pgcTipoRegra->isTabVisible(pgPecas));
    // The rule had no parts row yet, so choosing the kind starts one, just as opening a rule
    // without parameters does.
    EXPECT_EQ(dm.cdsRegraPeca.State(), dsInsert);
    // The post check asks for the parts calculation type, so without this value the post below
    // would be refused.
    Campo(dm.cdsRegraPeca, "TIPO_CALCULO").SetAsString(QStringLiteral("T"));
    tela->navManutencao->BtnClick(nbPost);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(v1)), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_PECA where COD_REGRA = %1").arg(v1)), 1);
    EXPECT_EQ(Valor(QStringLiteral("select TIPO_REGRA from MCC_REGRA where COD_REGRA = %1").arg(v1)), QStringLiteral("P"));
}

// The header is posted first; when the server refuses it the kind row is not
// posted (it stays in edit with the header).
TEST_F(Regras, LinhaDoTipoSoGravaDepoisDoCabecalho)
{
    const int v1 = Regra("VEICULOS PERCENTUAL FIXO");
    // Read before anything is changed, to be compared with what the table holds after the refused
    // post.
    const QString antes = Valor(QStringLiteral("select EQUIPE_VENDEDORES from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(v1));
    Abre(v1);
    // RAISE(ABORT) in a BEFORE UPDATE trigger makes the header update fail on the server while
    // reading still works, so the refusal comes at the post and not earlier.
    comissao::ExecutaNoBanco(banco, QStringLiteral("CREATE TRIGGER recusa_regra BEFORE UPDATE ON MCC_REGRA "
                                                   "BEGIN SELECT RAISE(ABORT, 'Regra bloqueada'); END;"));
    tela->navManutencao->BtnClick(nbEdit);
    Campo(dm.cdsRegra, "DES_REGRA").SetAsString(QStringLiteral("OUTRA"));
    // The vehicle row needs a change of its own; with nothing to send, an untouched table would
    // say nothing about the order of the two posts.
    Campo(dm.cdsRegraVeiculo, "EQUIPE_VENDEDORES").SetAsString(QStringLiteral("1"));
    // The server's refusal reaches the user as a reconcile dialog, answered here with skip.
    dialogos.expectReconcile(raSkip);
    tela->navManutencao->BtnClick(nbPost);
    EXPECT_EQ(dm.cdsRegra.State(), dsEdit);
    // The kind row stays open beside the header, so the user can correct the rule and post both
    // again.
    EXPECT_EQ(dm.cdsRegraVeiculo.State(), dsEdit);
    EXPECT_EQ(Valor(QStringLiteral("select EQUIPE_VENDEDORES from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(v1)), antes);
}

// ---- Dependent values ---------------------------------------------------------------------

TEST_F(Regras, FaixasDePecasValorOuPercentuais)
{
    Abre(Regra("PECAS FAIXAS A VISTA A PRAZO"));
    tela->navManutencao->BtnClick(nbEdit);
    TClientDataSet& peca = dm.cdsRegraPeca;
    ASSERT_EQ(peca.State(), dsEdit);
    // Finds the edit bound to a column on the parts page. The cast is unchecked, so it may be used
    // for the numeric band columns alone.
    auto edit = [&](const QString& campo) { return static_cast<TDBEditNumero*>(tela->controle(pgPecas, campo)); };
    // Gives band `n` all four of its values at once, a mix the exit handler then has to resolve.
    // PER_FAIXA1 gets 1.5 as a witness that the other bands are left alone, so `n` must not be 1.
    auto preenche = [&](int n) {
        Campo(peca, "PER_FAIXA1").SetAsFloat(1.5);
        for (const char* c : {"PER_FAIXA%1", "VAL_FAIXA%1", "PER_FAIXA%1_AVISTA", "PER_FAIXA%1_APRAZO"})
            peca.FieldByName(QString::fromLatin1(c).arg(n)).SetAsFloat(2.25);
    };
    struct Caso {
        const char* saida;
        QStringList limpos, mantidos;
    };
    // A band pays either an amount or percentages, and the edit just left wins. Leaving VAL_FAIXA2
    // with 2.25 clears the three percentages of band 2; leaving one of the percentages clears the
    // amount. `mantidos` lists the values checked to have stayed.
    const Caso casos[] = {
        {"VAL_FAIXA2", {QStringLiteral("PER_FAIXA2"), QStringLiteral("PER_FAIXA2_AVISTA"), QStringLiteral("PER_FAIXA2_APRAZO")},
         {QStringLiteral("VAL_FAIXA2")}},
        {"PER_FAIXA2", {QStringLiteral("VAL_FAIXA2")},
         {QStringLiteral("PER_FAIXA2"), QStringLiteral("PER_FAIXA2_AVISTA"), QStringLiteral("PER_FAIXA2_APRAZO")}},
        {"PER_FAIXA2_AVISTA", {QStringLiteral("VAL_FAIXA2")}, {QStringLiteral("PER_FAIXA2_AVISTA")}},
        {"PER_FAIXA2_APRAZO", {QStringLiteral("VAL_FAIXA2")}, {QStringLiteral("PER_FAIXA2_APRAZO")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.saida);
        // The previous case cleared part of the band, so it is filled again before each exit.
        preenche(2);
        // The handler is called directly with the edit as its sender, and it is from that edit
        // that it knows which band and which side to keep.
        tela->ValidaPerOuValorComissaoPecasExit(edit(QString::fromLatin1(c.saida)));
        for (const QString& l : c.limpos)
            EXPECT_TRUE(peca.FieldByName(l).IsNull()) << l.toStdString();
        for (const QString& m : c.mantidos)
            EXPECT_DOUBLE_EQ(peca.FieldByName(m).AsFloat(), 2.25) << m.toStdString();
        // The other bands are untouched.
        EXPECT_DOUBLE_EQ(Campo(peca, "PER_FAIXA1").AsFloat(), 1.5);
    }
    // An empty edit clears nothing.
    preenche(3);
    // The percentages still hold 2.25 while the amount is empty. Passing through the empty amount
    // edit must not count as choosing the amount, or tabbing across the page would wipe the
    // percentages.
    Campo(peca, "VAL_FAIXA3").Clear();
    tela->ValidaPerOuValorComissaoPecasExit(edit(QStringLiteral("VAL_FAIXA3")));
    EXPECT_DOUBLE_EQ(Campo(peca, "PER_FAIXA3").AsFloat(), 2.25);
}

// With "Valor Pago" chosen the band percentages and the band type can't be edited, but their
// values stay in the record, so going back to the first option brings them back as they were.
TEST_F(Regras, ValorPagoDesabilitaFaixasSemLimpar)
{
    Abre(Regra("VEICULOS LUCRO POR VEICULO"));
    tela->navManutencao->BtnClick(nbEdit);
    TClientDataSet& veiculo = dm.cdsRegraVeiculo;
    Campo(veiculo, "PER_FAIXA1").SetAsFloat(3);
    auto* aplicar = static_cast<TDBRadioGroup*>(tela->controle(pgVeiculos, QStringLiteral("APLICAR_SOBRE")));
    QWidget* faixa = tela->controle(pgVeiculos, QStringLiteral("PER_FAIXA1"));
    QWidget* tipoFaixa = tela->controle(pgVeiculos, QStringLiteral("TIPO_FAIXA"));
    aplicar->setItemIndex(1);  // "Valor Pago"
    EXPECT_FALSE(faixa->isEnabled());
    EXPECT_FALSE(tipoFaixa->isEnabled());
    EXPECT_DOUBLE_EQ(Campo(veiculo, "PER_FAIXA1").AsFloat(), 3);
    aplicar->setItemIndex(0);
    EXPECT_TRUE(faixa->isEnabled());
    EXPECT_TRUE(tipoFaixa->isEnabled());
}

// The rate for other taxes goes with the last tick of its list: ticking it shows the rate, and
// unticking it hides the rate and sets it to zero, so that no hidden percentage stays in the rule.
TEST_F(Regras, DesmarcarOutrosZeraATaxa)
{
    Abre(Regra("OFICINA CONSULTOR"));
    tela->navManutencao->BtnClick(nbEdit);
    TClientDataSet& oficina = dm.cdsRegraOficina;
    // `outros` is the position of that tick, which differs between the two lists: 4 for parts and
    // 5 for services.
    struct Caso {
        const char* lista;
        const char* taxa;
        int outros;
    };
    for (const Caso& c : {Caso{"IMPOSTOS_PECAS", "PER_IMPOSTO_OUTROS_PEC", 4}, Caso{"IMPOSTOS_SERVICOS", "PER_IMPOSTO_OUTROS_SERV", 5}}) {
        SCOPED_TRACE(c.lista);
        auto* lista = static_cast<TDBCheckListBox*>(tela->controle(pgOficina, QString::fromLatin1(c.lista)));
        QWidget* taxa = tela->controle(pgOficina, QString::fromLatin1(c.taxa));
        lista->setChecked(c.outros, true);
        // The rate's parent is what gets shown and hidden. isHidden reads that widget's own flag,
        // whereas isVisible would also be false merely because the page around it isn't on
        // display.
        EXPECT_FALSE(taxa->parentWidget()->isHidden());
        oficina.FieldByName(QString::fromLatin1(c.taxa)).SetAsFloat(7.5);
        lista->setChecked(c.outros, false);
        EXPECT_TRUE(taxa->parentWidget()->isHidden());
        EXPECT_DOUBLE_EQ(oficina.FieldByName(QString::fromLatin1(c.taxa)).AsFloat(), 0);
    }
}

// ---- Pickers -----------------------------------------------------------------------------------

TEST_F(Regras, CondicoesDePagamentoNuncaOferecemAsDaOutraLista)
{
    Abre(Regra("PECAS FAIXAS A VISTA A PRAZO"));
    tela->navManutencao->BtnClick(nbEdit);
    TClientDataSet& peca = dm.cdsRegraPeca;
    // The picker offers conditions of the rule's company; with 1.1 here those are the ones of
    // company 1, which the loop over the offered rows confirms.
    Campo(peca, "EMPRESA_REVENDA").SetAsString(QStringLiteral("1.1"));
    const QStringList condicoes =
        Valor(QStringLiteral("select listagg(CONDICAO, ',') within group (order by CONDICAO) from FAT_CONDICAO_PAGAMENTO where EMPRESA = 1"))
            .split(u',');
    // One condition goes to the other list, one is chosen, and a third makes sure the picker had
    // more than the chosen row to offer.
    ASSERT_GE(condicoes.size(), 3);
    struct Caso {
        const char* botao;
        const char* campo;
        const char* outro;
    };
    for (const Caso& c : {Caso{"btnCondicaoPagamento", "CONDICAO_AVISTA", "CONDICAO_APRAZO"},
                          Caso{"btnCondicaoPagamentoPrazo", "CONDICAO_APRAZO", "CONDICAO_AVISTA"}}) {
        SCOPED_TRACE(c.campo);
        // A condition is held as company, dot, condition code. The first one is put in the
        // opposite list, which should keep it out of this picker.
        peca.FieldByName(QString::fromLatin1(c.outro)).SetAsString(QStringLiteral("1.") + condicoes[0]);
        peca.FieldByName(QString::fromLatin1(c.campo)).Clear();
        QStringList oferecidas;
        // Queues the picker's answer before the click. The callback walks the rows on offer and
        // notes their keys, and the second condition is then chosen.
        comissao::EscolheNoSeletor(dialogos, QStringLiteral("Condicao"), {condicoes[1]}, [&](TClientDataSet& ds) {
            for (ds.First(); !ds.Eof(); ds.Next())
                oferecidas << ds.FieldByName(QStringLiteral("Empresa")).AsString() + QLatin1Char('.') +
                                  ds.FieldByName(QStringLiteral("Condicao")).AsString();
        });
        tela->findChild<QPushButton*>(QString::fromLatin1(c.botao))->click();
        EXPECT_FALSE(oferecidas.contains(QStringLiteral("1.") + condicoes[0]));
        EXPECT_TRUE(oferecidas.contains(QStringLiteral("1.") + condicoes[1]));
        for (const QString& o : oferecidas)
            EXPECT_TRUE(o.startsWith(QStringLiteral("1."))) << o.toStdString();
        // The choice is written with its company prefix, in the same form the exclusion compares.
        EXPECT_EQ(peca.FieldByName(QString::fromLatin1(c.campo)).AsString(), QStringLiteral("1.") + condicoes[1]);
    }
}

// ---- Copy -----------------------------------------------------------------------------------------

// Each kind copied under a new code: every copied column reads back as the
// original's, empty numbers as NULL, quoted lists and apostrophes kept.
TEST_F(Regras, DuplicacaoCopiaCadaColuna)
{
    // `naoCopiadas` names the columns the copy is expected to leave empty; the others must match
    // the original.
    struct Caso {
        const char* regra;
        const char* tabela;
        QStringList naoCopiadas;
    };
    const Caso casos[] = {
        {"VEICULOS LUCRO POR VEICULO", "MCC_REGRA_VEICULO", {QStringLiteral("TIPO_CALCULO")}},
        {"PECAS D'OFICINA", "MCC_REGRA_PECA", {QStringLiteral("TIPO_CALCULO"), QStringLiteral("CONDICAO_AVISTA"),
                                               QStringLiteral("CONDICAO_APRAZO"), QStringLiteral("IMPOSTOS_PECAS_RENTABILIDADE")}},
        {"PECAS FAIXAS A VISTA A PRAZO", "MCC_REGRA_PECA", {QStringLiteral("TIPO_CALCULO"), QStringLiteral("CONDICAO_AVISTA"),
                                                            QStringLiteral("CONDICAO_APRAZO"), QStringLiteral("IMPOSTOS_PECAS_RENTABILIDADE")}},
        {"OFICINA CONSULTOR", "MCC_REGRA_OFICINA", {}},
        {"BOQUETA", "MCC_REGRA_BOQUETA", {}},
        {"AGENDAMENTO POR CONTATO", "MCC_REGRA_AGENDAMENTO", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        const int origem = Regra(c.regra);
        // DuplicaRegra takes no source code: it copies the rule that is open on the screen, so the
        // original has to be opened first.
        Abre(origem);
        // Puts an apostrophe into every new description. For PECAS D'OFICINA the result holds two,
        // which checks that the text is quoted properly on its way into the SQL.
        const QString descricao = QStringLiteral("COPIA D'") + QString::fromUtf8(c.regra);
        const int copia = tela->DuplicaRegra(descricao);
        // Besides showing that a new code was drawn, this is what lets the ordered query further
        // down return the original first and the copy second.
        ASSERT_GT(copia, origem);
        EXPECT_EQ(Valor(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(copia)), descricao);
        // The copy keeps the kind and the active flag but not the VERBA. For an active vehicle
        // rule both sides read VS-, the dash standing for an empty VERBA in the copy.
        EXPECT_EQ(Valor(QStringLiteral("select TIPO_REGRA || ATIVA || coalesce(VERBA, '-') from MCC_REGRA where COD_REGRA = %1").arg(copia)),
                  Valor(QStringLiteral("select TIPO_REGRA || ATIVA from MCC_REGRA where COD_REGRA = %1").arg(origem)) + QStringLiteral("-"));
        TClientDataSet* linhas = nullptr;
        ASSERT_TRUE(conexao.RetornaDataset(linhas, QStringLiteral("select * from %1 where COD_REGRA in (%2, %3) order by COD_REGRA")
                                                       .arg(QString::fromLatin1(c.tabela))
                                                       .arg(origem)
                                                       .arg(copia)));
        // RetornaDataset hands the dataset out through a plain pointer; the unique_ptr frees it
        // even when one of the assertions below returns early.
        std::unique_ptr<TClientDataSet> dono(linhas);
        ASSERT_EQ(linhas->RecordCount(), 2);
        // Both rows come from one query, so a column has the same index in each and the original's
        // values can be kept by position.
        QVariantList original;
        linhas->First();
        for (int i = 0; i < linhas->FieldCount(); ++i)
            original << linhas->Fields(i).AsVariant();
        linhas->Next();
        int nulos = 0;
        for (int i = 0; i < linhas->FieldCount(); ++i) {
            TField& f = linhas->Fields(i);
            // The code is the one column that must differ between the two rows.
            if (f.FieldName == QStringLiteral("COD_REGRA"))
                continue;
            // The suffix test adds the cash and term percentages of the bands, such as
            // PER_FAIXA2_AVISTA, to the named columns without listing them one by one.
            if (c.naoCopiadas.contains(f.FieldName) || f.FieldName.endsWith(QStringLiteral("_AVISTA")) ||
                f.FieldName.endsWith(QStringLiteral("_APRAZO"))) {
                EXPECT_TRUE(f.IsNull()) << f.FieldName.toStdString();
                continue;
            }
            // Counts the compared columns that are empty in the copy. The check after the loop
            // wants at least one, so that an empty number turning into zero could not go
            // unnoticed.
            nulos += f.IsNull() ? 1 : 0;
            EXPECT_EQ(f.AsVariant(), original[i]) << f.FieldName.toStdString();
        }
        EXPECT_GT(nulos, 0);  // empty numbers came through as NULL
    }
}

// A rule holding an amount whose text form reads in exponent form (below
// 0,0001, as a calculator's division can leave one) copies, on the vehicle
// copy's numeric columns and the other kinds' texts alike: no error 2459.
TEST_F(Regras, DuplicacaoCopiaValoresMinusculos)
{
    struct Caso {
        const char* tabela;
        const char* coluna;
    };
    // One table for the vehicle copy, which handles its numbers as numeric columns, and one for
    // the kinds whose values travel as text.
    const Caso casos[] = {{"MCC_REGRA_VEICULO", "PER_FAIXA1"}, {"MCC_REGRA_PECA", "PER_FAIXA1"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        const QString tabela = QString::fromLatin1(c.tabela), coluna = QString::fromLatin1(c.coluna);
        // Taken from the kind's own table, so the rule is sure to have a parameter row that can
        // hold the amount.
        const int origem = Conta(QStringLiteral("select min(COD_REGRA) from %1").arg(tabela));
        // 0.00005 is written as 5e-05 by the usual short number format. It is stored directly in
        // the database, before the rule is opened, so the screen loads it like any saved value.
        comissao::ExecutaNoBanco(banco, QStringLiteral("update %1 set %2 = 0.00005 where COD_REGRA = %3").arg(tabela, coluna).arg(origem));
        Abre(origem);
        const int copia = tela->DuplicaRegra(QStringLiteral("COPIA MINUSCULA"));
        ASSERT_GT(copia, origem);
        // Stored as the column holds it (its scale rounds it as it rounds any number written to it).
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from %1 where COD_REGRA = %2 and %3 is not null")
                            .arg(tabela)
                            .arg(copia)
                            .arg(coluna)),
                  QStringLiteral("1"));
    }
}

// The copy through its dialog. Without a description nothing is written; with one, the screen
// searches for the new rule and opens it on the record tab.
TEST_F(Regras, DuplicacaoPeloDialogoProcuraANovaRegra)
{
    Abre(Regra("PECAS D'OFICINA"));
    const int antes = Conta(QStringLiteral("select count(*) from MCC_REGRA"));
    // An empty description: the warning, nothing written, the dialog closed.
    dialogos.expectForm(QStringLiteral("mformDuplica"), [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Duplicação da Regra"));
        // A fresh screen has no description typed yet, so this click must end in the warning
        // queued below. The warning comes up while the dialog's handler is still running.
        tela->btnGerar->click();
        return mrCancel;
    });
    dialogos.expectMessage(QStringLiteral("Nenhuma opção foi selecionada"), mrOk);
    tela->btnDuplicarClick();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA")), antes);
    // Closing the dialog must leave the panel under its own tab, ready for the second opening
    // below.
    EXPECT_EQ(tela->pnlDuplica->parentWidget(), tela->tabDuplica);

    dialogos.expectForm(QStringLiteral("mformDuplica"), [&](QDialog*) {
        tela->edtDescricaoDuplica->setText(QStringLiteral("PECAS D'OFICINA FILIAL"));
        tela->btnGerar->click();
        return mrCancel;
    });
    tela->btnDuplicarClick();
    // New codes are drawn upwards, so the highest one belongs to the copy just made.
    const int nova = Conta(QStringLiteral("select max(COD_REGRA) from MCC_REGRA"));
    EXPECT_EQ(tela->edtRegra->text(), QString::number(nova));
    EXPECT_EQ(Campo(dm.cdsRegra, "COD_REGRA").AsInteger(), nova);
    EXPECT_EQ(Campo(dm.cdsRegra, "DES_REGRA").AsString(), QStringLiteral("PECAS D'OFICINA FILIAL"));
    EXPECT_EQ(tela->pgePrincipal->currentWidget(), tela->tabManutencao);
    // The description stays for the next copy.
    EXPECT_EQ(tela->edtDescricaoDuplica->text(), QStringLiteral("PECAS D'OFICINA FILIAL"));
}

// Two copies that fail and one that works. A kind that can't be copied doesn't use up a code; a
// copy the server refuses does, and that code is not given out again even though its rows were
// rolled back.
TEST_F(Regras, DuplicacaoQueFalhaNaoDeixaNadaNemReusaOCodigo)
{
    const int antes = Conta(QStringLiteral("select count(*) from MCC_REGRA"));
    // The next code to hand out for the rule table; coalesce gives 0 while the counter has no row
    // yet.
    const QString contador =
        QStringLiteral("select coalesce(max(PROXIMO_NUMERO), 0) from GER_NUMERADOR where TABELA = 'MCC_REGRA'");
    const int proximo = Conta(contador);
    // Kind "D" has no parameters on screen: refused in words, no code drawn.
    Abre(Regra("DSR"));
    dialogos.expectMessage(QStringLiteral("Uma regra do tipo DSR não pode ser duplicada."), mrOk);
    // This text stays in the edit, so the second attempt further down uses it as well without
    // typing it again.
    tela->edtDescricaoDuplica->setText(QStringLiteral("COPIA DSR"));
    tela->btnGerarClick();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA")), antes);
    EXPECT_EQ(Conta(contador), proximo);

    // The kind statement refused: the header inserted before it is rolled
    // back, and the server's reason is told beneath the copy's own text.
    comissao::ExecutaNoBanco(banco, QStringLiteral("CREATE TRIGGER recusa_boqueta BEFORE INSERT ON MCC_REGRA_BOQUETA "
                                                   "BEGIN SELECT RAISE(ABORT, 'recusada pelo gatilho'); END;"));
    Abre(Regra("BOQUETA"));
    dialogos.expectMessage(kErro2459 + QStringLiteral("\nrecusada pelo gatilho"), mrOk);
    // The screen still searches for the code it had drawn. The rollback left no such rule, so the
    // ordinary nothing-found warning follows the error.
    dialogos.expectMessage(kNenhumRegistro, mrOk);
    tela->btnGerarClick();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA")), antes);
    // The search left the refused code in the rule edit, which is how the test learns what it was.
    const int segundo = tela->edtRegra->text().toInt();
    EXPECT_GE(segundo, proximo);

    // The next copy takes a code never handed out before.
    Abre(Regra("OFICINA CONSULTOR"));
    // The counter was not wound back with the refused copy. Reusing the number would give a later
    // rule a code that had already been shown to the user.
    EXPECT_GT(tela->DuplicaRegra(QStringLiteral("COPIA")), segundo);
    // Of the three attempts just the last one left a header behind.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA")), antes + 1);
}

// ---- Delete -----------------------------------------------------------------------------------------

TEST_F(Regras, ExcluirRemoveLinhasParametrosECabecalhoNumaPergunta)
{
    // A rule with cost-formula lines has rows at three levels, header, vehicle parameters and
    // lines, so the delete has to deal with all of them.
    const int regra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA_FORMULA_CUSTEIO"));
    ASSERT_GT(Conta(QStringLiteral("select count(*) from MCC_REGRA_FORMULA_CUSTEIO where COD_REGRA = %1").arg(regra)), 0);
    DesvinculaDasFormulas(regra);
    Abre(regra);
    dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
    tela->navManutencao->BtnClick(nbDelete);
    // A single confirmation covers the three tables; the dependent rows don't ask again.
    EXPECT_EQ(dialogos.asked().size(), 1);
    for (const char* tabela : {"MCC_REGRA", "MCC_REGRA_VEICULO", "MCC_REGRA_FORMULA_CUSTEIO"})
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1 where COD_REGRA = %2").arg(QString::fromLatin1(tabela)).arg(regra)), 0)
            << tabela;
    EXPECT_EQ(dm.cdsRegra.RecordCount(), 0);
    // The deletion isn't left waiting in the client dataset either, so a later post has nothing of
    // it to send.
    EXPECT_EQ(dm.cdsRegra.ChangeCount(), 0);
}

// When the server refuses the header delete, the parameters and lines must still be there
// afterwards, the screen must keep the rule, and no transaction may stay open.
TEST_F(Regras, ExcluirRecusadoDeixaARegraInteira)
{
    const int regra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA_FORMULA_CUSTEIO"));
    // Counted beforehand, because the rule may have several lines and a lost one has to show.
    const int linhas = Conta(QStringLiteral("select count(*) from MCC_REGRA_FORMULA_CUSTEIO where COD_REGRA = %1").arg(regra));
    Abre(regra);
    comissao::ExecutaNoBanco(banco, QStringLiteral("CREATE TRIGGER regra_em_uso BEFORE DELETE ON MCC_REGRA "
                                                   "BEGIN SELECT RAISE(ABORT, 'Regra em uso'); END;"));
    dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
    dialogos.expectMessage(QStringLiteral("Regra em uso"), mrOk);
    tela->navManutencao->BtnClick(nbDelete);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_FORMULA_CUSTEIO where COD_REGRA = %1").arg(regra)), linhas);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(regra)), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = %1").arg(regra)), 1);
    EXPECT_EQ(dm.cdsRegra.RecordCount(), 1);
    EXPECT_EQ(Campo(dm.cdsRegra, "COD_REGRA").AsInteger(), regra);
    // A transaction left open here would take in whatever the screen wrote next, starting with the
    // second delete below.
    EXPECT_FALSE(conexao.EmTransacao());

    // "Não" deletes nothing.
    dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrNo);
    tela->navManutencao->BtnClick(nbDelete);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(regra)), 1);
}

// ---- Cost-formula lines -------------------------------------------------------------------------------

TEST_F(Regras, LinhaDeCusteioPeloSeletorEConferencia)
{
    const int regra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA_FORMULA_CUSTEIO"));
    Abre(regra);
    tela->navManutencao->BtnClick(nbEdit);
    // Brings up the cost-formula sub-page before its dataset is used; the assertion below makes
    // sure the lines are loaded.
    tela->pgcSubTipo[pgVeiculos]->setCurrentWidget(tela->tstFormulaCusteio);
    TClientDataSet& linhas = dm.cdsFormulaCusteio;
    ASSERT_TRUE(linhas.Active());
    const int antes = linhas.RecordCount();
    tela->dbNavFormulaCusteio->BtnClick(nbInsert);
    // Sets just the type, so the post check must name the two things still missing, the line and
    // its percentage, and keep the row in insert.
    Campo(linhas, "TIPO").SetAsString(QStringLiteral("P"));
    dialogos.expectMessage(kObrigatorio + QStringLiteral("Linha, % Comissao"), mrOk);
    tela->dbNavFormulaCusteio->BtnClick(nbPost);
    EXPECT_EQ(linhas.State(), dsInsert);

    // A formula line is identified by company, formula and line joined with dots. `min` over the
    // joined text simply picks one that exists; its place in the order has no meaning.
    const QString chave = Valor(QStringLiteral("select min(EMPRESA || '.' || FORMULA || '.' || LINHA_FORMULA) from VEI_FORMULA_LINHA"));
    // No keys are given, so the choice is made by position: the callback stops on the row whose
    // three columns spell `chave`, and leaving the loop there makes it the current row when the
    // picker is confirmed.
    comissao::EscolheNoSeletor(dialogos, QStringLiteral("Linha"), {}, [&](TClientDataSet& ds) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(QStringLiteral("Emp.")).AsString() + QLatin1Char('.') + ds.FieldByName(QStringLiteral("Formula")).AsString() +
                    QLatin1Char('.') + ds.FieldByName(QStringLiteral("Linha")).AsString() ==
                chave)
                break;
    });
    tela->bselLinha->click();
    EXPECT_EQ(Campo(linhas, "CHAVE_FORMULA").AsString(), chave);
    // The picker fills the joined key and its separate parts as well. A key of the form 1.5.2
    // would give company 1 and formula 5.
    EXPECT_EQ(Campo(linhas, "EMPRESA_FORMULA").AsInteger(), chave.section(u'.', 0, 0).toInt());
    EXPECT_EQ(Campo(linhas, "FORMULA").AsString(), chave.section(u'.', 1, 1));
    EXPECT_FALSE(Campo(linhas, "DESCRICAO").AsString().isEmpty());
    Campo(linhas, "PER_COMISSAO").SetAsFloat(1.25);
    tela->dbNavFormulaCusteio->BtnClick(nbPost);
    EXPECT_EQ(linhas.State(), dsBrowse);
    // The new line is in the database after its own navigator's post; the rule's navigator was not
    // asked to post.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_FORMULA_CUSTEIO where COD_REGRA = %1").arg(regra)), antes + 1);
}

}  // namespace

namespace {

// The record keys take the navigator's road: F2 runs the post check, Ctrl+Delete
// deletes the rule whole after one question.
TEST_F(Regras, TeclasDeCadastroPassamPeloNavegador)
{
    const int regra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA_FORMULA_CUSTEIO"));
    DesvinculaDasFormulas(regra);
    Abre(regra);
    tela->navManutencao->BtnClick(nbEdit);
    Campo(dm.cdsRegra, "DES_REGRA").Clear();
    // Field and edit are both emptied, so neither of them still holds the old description when the
    // check runs.
    tela->edtDescricao->clear();
    dialogos.expectMessage(kObrigatorio + QStringLiteral("Descrição"), mrOk);
    // The handler takes the key by reference and sets it to 0 once it has used it, so a variable
    // is needed here, and the zero proves that F2 was handled.
    int tecla = Qt::Key_F2;
    tela->DBEditKeyDown(tela->edtDescricao, tecla, Qt::NoModifier);
    EXPECT_EQ(tecla, 0);
    EXPECT_EQ(dm.cdsRegra.State(), dsEdit);
    // F9 ends the edit despite the empty description, with no message expected, and takes the
    // vehicle row back to browse along with the header.
    tecla = Qt::Key_F9;
    tela->DBEditKeyDown(tela->edtDescricao, tecla, Qt::NoModifier);
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(dm.cdsRegraVeiculo.State(), dsBrowse);

    dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
    tecla = Qt::Key_Delete;
    // The Control modifier is part of the command; the key goes to the same handler as F2 and F9
    // did.
    tela->DBEditKeyDown(tela->edtDescricao, tecla, Qt::ControlModifier);
    for (const char* tabela : {"MCC_REGRA", "MCC_REGRA_VEICULO", "MCC_REGRA_FORMULA_CUSTEIO"})
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1 where COD_REGRA = %2").arg(QString::fromLatin1(tabela)).arg(regra)), 0)
            << tabela;
}

// ---- The screen driven as the user drives it -------------------------------------------

// A click on a check box's or radio button's mark (a wide one does not take
// clicks beside its text).
void Clica(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// Todos, Procurar and a double-click on the rule whose description is given:
// the record tab on that rule.
void AbrePelaGrade(TfrmMntRegra& t, const QString& descricao)
{
    // Goes through real clicks, unlike Abre: it lists the rules and then looks for the wanted one
    // in the grid, as a user would.
    Clica(t.ckbTodos);
    QTest::mouseClick(t.btnProcurar, Qt::LeftButton);
    ASSERT_EQ(t.pgeConsulta->currentWidget(), t.tabResultado);
    ui::GridWidget* grade = t.vwResultado->gridWidget();
    QTableView* visao = grade->view();
    for (int linha = 0; linha < visao->model()->rowCount(); ++linha) {
        // Column 1 of the result grid shows the description.
        const QModelIndex i = visao->model()->index(linha, 1);
        if (i.data().toString() != descricao)
            continue;
        // A row outside the visible part has no usable rectangle to click, so it is scrolled into
        // view before its position is asked for.
        visao->scrollTo(i);
        const QPoint ponto = visao->visualRect(i).center();
        QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(visao->viewport(), Qt::LeftButton, {}, ponto);
        return;
    }
    // Reached when no row matched. FAIL returns from this helper alone, so the caller checks for
    // itself that the right rule is open.
    FAIL() << "rule not listed: " << descricao.toStdString();
}

// Esc in the copy dialog belongs to the dialog: the rule screen behind stays
// open and the dialog goes (it used to close the screen and leave the dialog
// holding a dead screen). Esc in the screen's own edits still closes the screen.
TEST_F(Regras, EscNoDialogoDeDuplicacaoFechaSoODialogo)
{
    ui::MdiMainWindow principal;
    principal.setAttribute(Qt::WA_DontShowOnScreen);
    principal.resize(1200, 900);
    principal.show();
    // From here on the screen lives inside its MDI sub-window, and destroying that window destroys
    // the screen too. That is why the test puts `tela` back to null each time.
    principal.addChild(tela);
    tela->subWindow()->showMaximized();
    // QPointer turns null when its object is destroyed, so the test can ask whether the screen and
    // its window still exist without touching freed memory.
    QPointer<TfrmMntRegra> viva(tela);
    QPointer<QMdiSubWindow> janela(tela->subWindow());
    AbrePelaGrade(*tela, QStringLiteral("PECAS D'OFICINA"));
    ASSERT_EQ(tela->pgePrincipal->currentWidget(), tela->tabManutencao);
    ASSERT_EQ(Campo(dm.cdsRegra, "DES_REGRA").AsString(), QStringLiteral("PECAS D'OFICINA"));
    const int antes = Conta(QStringLiteral("select count(*) from MCC_REGRA"));

    // Set inside the handler and checked after the click, which also proves that the dialog was
    // opened at all.
    bool rejeitado = false;
    dialogos.expectForm(QStringLiteral("mformDuplica"), [&](QDialog* d) {
        d->show();
        tela->edtDescricaoDuplica->setFocus();
        QTest::keyClick(tela->edtDescricaoDuplica, Qt::Key_Escape);
        // Closing may delete a window later, through the event queue. Delivering those deletions
        // now makes sure a screen that was wrongly closed would already be gone when the next
        // lines look.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(viva);
        EXPECT_TRUE(janela && janela->isVisible());
        // The Esc must have closed the dialog itself, with the result of a cancel.
        rejeitado = !d->isVisible() && d->result() == QDialog::Rejected;
        return rejeitado ? mrCancel : mrOk;
    });
    QTest::mouseClick(tela->btnDuplicar, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rejeitado);
    ASSERT_TRUE(viva);
    EXPECT_TRUE(janela && janela->isVisible());
    EXPECT_EQ(tela->pnlDuplica->parentWidget(), tela->tabDuplica);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA")), antes);

    // A screen that goes while its copy dialog is open takes the dialog along.
    QPointer<QDialog> dialogo;
    dialogos.expectForm(QStringLiteral("mformDuplica"), [&](QDialog* d) {
        dialogo = d;
        // Destroys the screen's window from within the dialog's own handler, the situation in
        // which the dialog could be left holding a screen that no longer exists.
        delete janela.data();
        return mrCancel;
    });
    QTest::mouseClick(tela->btnDuplicar, Qt::LeftButton);
    EXPECT_FALSE(viva);
    EXPECT_FALSE(dialogo);
    // The screen is already gone, so TearDown must not delete it again.
    tela = nullptr;

    // The screen's own Esc closes it.
    tela = ui::createForm<TfrmMntRegra>(&dm);
    principal.addChild(tela);
    viva = tela;
    janela = tela->subWindow();
    tela->edtCodigo->setFocus();
    QTest::keyClick(tela->edtCodigo, Qt::Key_Escape);
    // The Esc closes the window at once but the objects go with the deferred deletion, so the
    // pointers turn null only after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viva);
    EXPECT_FALSE(janela);
    tela = nullptr;
}

// "+" on a rule that is on screen: the header edits show the new rule (its
// new code, "Ativa" ticked, nothing else), the kind page opens enabled when
// the kind is clicked, and what was typed and clicked is what the rows hold.
TEST_F(Regras, NovaRegraMostraSoOQueGravaENumaPassada)
{
    Abre(Regra("VEICULOS PERCENTUAL FIXO"));
    // Together with the next check this makes sure the screen shows a kind and a description
    // beforehand; blank edits after the insert would otherwise prove nothing.
    ASSERT_EQ(tela->rdbTipoRegra->itemIndex(), 0);
    ASSERT_FALSE(tela->edtDescricao->text().isEmpty());
    QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
    TClientDataSet& regra = dm.cdsRegra;
    ASSERT_EQ(regra.State(), dsInsert);
    const int codigo = Campo(regra, "COD_REGRA").AsInteger();
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
    EXPECT_EQ(tela->edtDescricao->text(), QString());
    EXPECT_EQ(tela->edtVerba->text(), QString());
    // No kind is preselected, so the user has to pick one before the post check lets the rule
    // through.
    EXPECT_EQ(tela->rdbTipoRegra->itemIndex(), -1);
    // Compares the tick with the field instead of a fixed value: what matters is that the screen
    // shows what will be saved.
    EXPECT_EQ(tela->ckbAtiva->isChecked(), Campo(regra, "ATIVA").AsString() == QStringLiteral("S"));

    tela->edtDescricao->setFocus();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("nova de pecas"));
    // The second button of the group is the parts kind. `value` gives null instead of reading past
    // the end when the group has fewer buttons, which the assertion then catches.
    auto* pecas = tela->rdbTipoRegra->findChildren<QAbstractButton*>().value(1);
    ASSERT_TRUE(pecas);
    Clica(pecas);
    ASSERT_TRUE(tela->pgcTipoRegra->isTabVisible(pgPecas));
    EXPECT_EQ(dm.cdsRegraPeca.State(), dsInsert);
    // The parameters and the bands are open while inserting.
    auto* tipoCalculo = qobject_cast<TDBRadioGroup*>(tela->controle(pgPecas, QStringLiteral("TIPO_CALCULO")));
    ASSERT_TRUE(tipoCalculo);
    EXPECT_TRUE(tipoCalculo->isEnabled());
    EXPECT_TRUE(tela->botaoLista(pgPecas, QStringLiteral("EMPRESA_REVENDA"))->isEnabled());
    QWidget* faixa = tela->controle(pgPecas, QStringLiteral("PER_FAIXA1"));
    ASSERT_TRUE(faixa);
    EXPECT_TRUE(faixa->isEnabled());
    // Clicks the first calculation type; the check at the end compares the stored code with the
    // first of the group's Values, so no code is written into the test.
    Clica(tipoCalculo->findChildren<QAbstractButton*>().value(0));
    faixa->setFocus();
    QTest::keyClicks(faixa, QStringLiteral("2"));
    // A band in use needs its upper limit.
    QWidget* limite = tela->controle(pgPecas, QStringLiteral("FAIXA1_FIM"));
    ASSERT_TRUE(limite && limite->isEnabled());
    limite->setFocus();
    QTest::keyClicks(limite, QStringLiteral("1000"));
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    ASSERT_EQ(regra.State(), dsBrowse);

    const QString onde = QStringLiteral(" where COD_REGRA = %1").arg(codigo);
    // The bars keep the four columns apart, and coalesce keeps an empty one from turning the whole
    // joined text into NULL. The lower-case typing is stored in capitals, so an active rule reads
    // NOVA DE PECAS|P|S| with nothing after the last bar.
    EXPECT_EQ(Valor(QStringLiteral("select DES_REGRA || '|' || TIPO_REGRA || '|' || coalesce(ATIVA, '') || '|' || coalesce(VERBA, '')"
                                   " from MCC_REGRA") + onde),
              QStringLiteral("NOVA DE PECAS|P|%1|").arg(Campo(regra, "ATIVA").AsString()));
    EXPECT_EQ(Valor(QStringLiteral("select TIPO_CALCULO from MCC_REGRA_PECA") + onde), tipoCalculo->Values.value(0));
    // Compared as a number, so it doesn't matter whether the database writes the value as 2 or
    // with decimals.
    EXPECT_EQ(Valor(QStringLiteral("select PER_FAIXA1 from MCC_REGRA_PECA") + onde).toDouble(), 2.0);
    EXPECT_EQ(Valor(QStringLiteral("select FAIXA1_FIM from MCC_REGRA_PECA") + onde).toDouble(), 1000.0);
}

// The band limits and amounts typed into a new vehicle rule read alike once
// left, once the rule is saved through the navigator, and again when it is
// read back: every one in the bands' money format, thousands grouped.
TEST_F(Regras, LimitesEValoresDasFaixasLidosIguaisDepoisDeGravar)
{
    Abre(Regra("VEICULOS PERCENTUAL FIXO"));
    QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
    TClientDataSet& regra = dm.cdsRegra;
    ASSERT_EQ(regra.State(), dsInsert);
    const int codigo = Campo(regra, "COD_REGRA").AsInteger();
    // Typed as the user does: into the focused edit, taken on leaving it.
    tela->activateWindow();
    // Focus changes are delivered to the active window. The edits take and format their text when
    // the focus leaves them, so without an active window the typing would not be completed.
    QApplication::setActiveWindow(tela);
    tela->edtDescricao->setFocus();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("faixas de veiculos"));
    Clica(tela->rdbTipoRegra->findChildren<QAbstractButton*>().value(0));
    ASSERT_TRUE(tela->pgcTipoRegra->isTabVisible(pgVeiculos));
    auto* tipoCalculo = qobject_cast<TDBRadioGroup*>(tela->controle(pgVeiculos, QStringLiteral("TIPO_CALCULO")));
    ASSERT_TRUE(tipoCalculo);
    Clica(tipoCalculo->findChildren<QAbstractButton*>().value(0));
    // The bands are on the second sub-page.
    QTabBar* abas = tela->pgcSubTipo[pgVeiculos]->tabBar();
    // Clicks the tab as a user would; the edits must be on display before they can take focus and
    // keys, which the loop below asserts.
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());

    // What is typed, with a decimal comma and no grouping, beside what the edit must show:
    // 2500000,5 becomes 2.500.000,50. The pairs cover zero, a whole number, cents and a single
    // decimal.
    const struct {
        const char* campo;
        const char* digitado;
        const char* mostrado;
    } faixas[] = {
        {"FAIXA1_INI", "0", "0,00"},
        {"FAIXA1_FIM", "100000", "100.000,00"},
        {"FAIXA2_INI", "100000,01", "100.000,01"},
        {"FAIXA2_FIM", "2500000,5", "2.500.000,50"},
        {"VAL_FAIXA1", "1500", "1.500,00"},
        {"VAL_FAIXA2", "12,5", "12,50"},
    };
    for (const auto& f : faixas) {
        auto* edit = qobject_cast<TDBEditNumero*>(tela->controle(pgVeiculos, QString::fromLatin1(f.campo)));
        ASSERT_TRUE(edit && edit->isVisible() && edit->isEnabled()) << f.campo;
        // Moving the focus to the next edit is also what completes the previous one; the last band
        // is completed by the step back to the description after the loop.
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(f.digitado));
    }
    tela->edtDescricao->setFocus();
    // Reads the texts now on screen, each with its column name in front so a difference shows
    // which band it belongs to. It is called three times: after leaving the edits, after saving
    // and after reading back.
    const auto mostrados = [&] {
        QStringList textos;
        for (const auto& f : faixas) {
            const QString campo = QString::fromLatin1(f.campo);
            textos << campo + QLatin1Char('=') + tela->controle(pgVeiculos, campo)->property("text").toString();
        }
        return textos;
    };
    QStringList esperados;
    for (const auto& f : faixas)
        esperados << QString::fromLatin1(f.campo) + QLatin1Char('=') + QString::fromUtf8(f.mostrado);
    EXPECT_EQ(mostrados().join(u' ').toStdString(), esperados.join(u' ').toStdString()) << "after leaving";
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    ASSERT_EQ(regra.State(), dsBrowse);
    // Looks for the number itself in the table, so the cents were stored and the grouped text on
    // screen did not change the value.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1 and FAIXA2_INI = 100000.01")
                        .arg(codigo)),
              1);
    EXPECT_EQ(mostrados().join(u' ').toStdString(), esperados.join(u' ').toStdString()) << "after saving";
    // Searching again loads the rule from the database, so the last comparison is made on stored
    // values and not on what was typed.
    Abre(codigo);
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    EXPECT_EQ(mostrados().join(u' ').toStdString(), esperados.join(u' ').toStdString()) << "read back";
}

}  // namespace
