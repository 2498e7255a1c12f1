// The scheme screen on the stand-in with the demo database: the search's
// filters, the salespeople limit, the post check and the stand-in's refusal of
// a scheme without company and dealership, the rules page (attach, detach,
// copy) and the dealership lookup.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <mutex>

#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntRegra.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "tests/client/commissions/SeletorComissaoFixture.h"

namespace {

// The commission module with its attach calls counted.
struct Chamadas {
    // Held while a call is added and while the test copies the list, so the two may run on
    // different threads.
    std::mutex m;
    // One entry for each attach call, holding its comma-separated rule codes as received. A
    // refused call is listed too, because the entry is added before the call is carried out.
    QStringList inclusoes;
};

// Overrides the attach call alone and inherits the rest, so the tests run on the module's real
// behaviour and only gain a record of what was sent to it.
class ComissaoServerGravado : public server::TdmVazozidizIzovezodazorServer {
public:
    // The record is shared with the fixture, so it outlives the module instance that a session
    // creates.
    ComissaoServerGravado(server::Session& s, std::shared_ptr<Chamadas> c) : TdmVazozidizIzovezodazorServer(s), c_(std::move(c)) {}
    QString IncluiComissaoRegra(const QString& pEmpresa, const QString& pRevenda, const QString& pComissao, const QString& pRegras) override
    {
        {
            // The inner block frees the lock before the inherited call starts, so the database
            // work never holds up a reader of the list.
            std::lock_guard l(c_->m);
            c_->inclusoes << pRegras;
        }
        // The result goes back unchanged, so a refusal text reaches the screen just as it would
        // without the counting.
        return TdmVazozidizIzovezodazorServer::IncluiComissaoRegra(pEmpresa, pRevenda, pComissao, pRegras);
    }

private:
    std::shared_ptr<Chamadas> c_;
};

// The order of the members matters, as each one is built from those above it: folder, database
// copy, server, client, then the references into the client. They are destroyed in reverse, so the
// client goes before its server and the server before the folder with its database.
class Formulas : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Made anew for each test, so schemes inserted or rules deleted by one test are not seen by
    // the next.
    QString banco = teste::CopiaBancoDemo(dir);
    // Must stand before the server, whose set-up function below already reads it while the fixture
    // is being built.
    std::shared_ptr<Chamadas> chamadas = std::make_shared<Chamadas>();
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [this](server::ServerClassRegistry& r) {
        // The factory takes its own share of the record through this local copy and so does not
        // depend on the fixture's pointer.
        auto c = chamadas;
        // Registered under the base class's name, the one the client calls, so the screen's attach
        // calls arrive at the recording class without the client knowing.
        r.add(QStringLiteral("TdmVazozidizIzovezodazorServer"),
              [c](server::Session& s) { return std::unique_ptr<server::ServerClass>(std::make_unique<ComissaoServerGravado>(s, c)); });
    });
    // Answers are queued here before the action that opens the dialog.
    testsupport::DialogScript dialogos;
    comissao::Cliente cliente{servidor->port()};
    // This and the connection below are references into the client, valid only as long as it
    // lives.
    TdmVazozidizIzovezodazor& dm = *cliente.dm;
    TdmConexao& conexao = cliente.conexao;
    comissao::Globais globais{cliente};
    // Created in SetUp and owned by the fixture through TearDown, as a plain pointer.
    TfrmMntFormulaComissao* tela = nullptr;

    void SetUp() override
    {
        tela = ui::createForm<TfrmMntFormulaComissao>(&dm);
        tela->show();
    }
    // Runs before the fixture's members are destroyed, so the screen is gone while the data module
    // and connection it uses still exist.
    void TearDown() override { delete tela; }

    int Conta(const QString& sql) { return cliente.Conta(sql); }
    QStringList Inclusoes()
    {
        // The list is copied under the lock; the caller then reads its copy without holding it.
        std::lock_guard l(chamadas->m);
        return chamadas->inclusoes;
    }
    // A scheme of company 1, dealership 1 written straight to the table.
    void NovaFormula(int codigo, const QString& vendedores)
    {
        // The first arg fills both places marked %1, so code 9001 is described as 'TESTE 9001'.
        // The salespeople go between quotes as they come, so the text must hold no quote of its
        // own.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, "
                                                      "PERMISSAO, CALC_DSR, DSR_EMBUTIDO) values (1, 1, %1, 'TESTE %1', '%2', 'N', 'N', 'N')")
                                           .arg(codigo)
                                           .arg(vendedores)));
    }
    void Abre(int codigo)
    {
        // Filters left by an earlier search are cleared first, so the key alone decides what is
        // found.
        tela->btnLimparClick();
        tela->edtFormulaCon->setText(QStringLiteral("1.1.%1").arg(codigo));
        tela->btnProcurarClick();
    }
    // Reads the rules from the dataset behind the page, in its order. The walk leaves the dataset
    // past its last record, so a test that then acts on the current rule must position it again.
    QStringList RegrasDaPagina()
    {
        QStringList r;
        TClientDataSet& ds = dm.cdsComissaoRegra;
        for (ds.First(); !ds.Eof(); ds.Next())
            r << ds.FieldByName(QStringLiteral("COD_REGRA")).AsString();
        return r;
    }
    // Finds the code by description, so the tests do not depend on the numbers the demo gives its
    // schemes. The description must exist in dealership 1.1.
    int FormulaDemo(const char* descricao)
    {
        return Conta(QStringLiteral("select COD_COMISSAO from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 and DES_COMISSAO = '%1'")
                         .arg(QString::fromLatin1(descricao)));
    }
};

// ---- Search -----------------------------------------------------------------------------

TEST_F(Formulas, FiltrosSozinhosECombinados)
{
    // User 1 is a whole item of one list and only a digit of the other.
    NovaFormula(9001, QStringLiteral("10,11"));
    // The search for user 1 must find this scheme and not 9001: a plain text match would also hit
    // the digit 1 inside "10,11".
    NovaFormula(9002, QStringLiteral("7,1,12"));
    const int pecas = FormulaDemo("VENDEDORES DE PECAS");
    const QString regraPecas = QString::number(
        Conta(QStringLiteral("select min(COD_REGRA) from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1").arg(pecas)));
    // The four filter texts are typed as they stand; `conferencia` is a separate where clause that
    // says which schemes they should find, written without the screen's own SQL.
    struct Caso {
        const char* nome;
        QString vendedor, regras, revendas, formula;
        QString conferencia;
    };
    // The combined cases show that filters narrow each other. The last clause puts commas round
    // the list before looking for ",10,": "10,11" becomes ",10,11," and matches, while "7,1,12"
    // does not. The rule with dealership case relies on that rule being linked to a single scheme
    // of 1.1.
    const Caso casos[] = {
        {"vendedor 1, item inteiro", QStringLiteral("'1'"), {}, {}, {}, QStringLiteral("COD_COMISSAO = 9002")},
        {"regra", {}, regraPecas, {}, {},
         QStringLiteral("exists (select 1 from MCC_COMISSAO_REGRA R where R.EMPRESA = MCC_COMISSAO.EMPRESA and R.REVENDA = "
                        "MCC_COMISSAO.REVENDA and R.COD_COMISSAO = MCC_COMISSAO.COD_COMISSAO and R.COD_REGRA = ") + regraPecas + QStringLiteral(")")},
        {"revendas", {}, {}, QStringLiteral("1.1,1.2"), {}, QStringLiteral("EMPRESA = 1 and REVENDA in (1, 2)")},
        {"fórmula", {}, {}, {}, QStringLiteral("1.1.%1").arg(pecas), QStringLiteral("EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1").arg(pecas)},
        {"regra e revenda", {}, regraPecas, QStringLiteral("1.1"), {},
         QStringLiteral("EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1").arg(pecas)},
        {"vendedor e revenda", QStringLiteral("'10'"), {}, QStringLiteral("1.1"), {},
         QStringLiteral("EMPRESA = 1 and REVENDA = 1 and ',' || VENDEDOR || ',' like '%,10,%'")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this the filter of the case before would still narrow the search.
        tela->btnLimparClick();
        tela->edtVendedorCon->setText(c.vendedor);
        tela->edtRegraCon->setText(c.regras);
        tela->edtEmpresaRevendaCon->setText(c.revendas);
        tela->edtFormulaCon->setText(c.formula);
        tela->btnProcurarClick();
        const int esperadas = Conta(QStringLiteral("select count(*) from MCC_COMISSAO where ") + c.conferencia);
        // Keeps a case from passing as zero equals zero when its clause matches nothing in the
        // demo.
        ASSERT_GT(esperadas, 0);
        // Only the number of schemes is compared, not which ones they are.
        EXPECT_EQ(dm.cdsComissao.RecordCount(), esperadas);
    }
    // Nothing found.
    dialogos.expectMessage(QStringLiteral("Nenhum registro foi encontrado para as opções informadas."), mrOk);
    tela->btnLimparClick();
    tela->edtFormulaCon->setText(QStringLiteral("1.1.99999"));
    tela->btnProcurarClick();
}

// ---- Salespeople ----------------------------------------------------------------------------

TEST_F(Formulas, LimiteDeMilVendedores)
{
    // The list holds 1001 codes, one more than the limit, so both sides of the limit can be tried.
    QStringList mil;
    for (int i = 1; i <= 1001; ++i)
        mil << QString::number(i);
    const QString ate1000 = mil.mid(0, 1000).join(u',');
    // Exactly 1000 codes come back unchanged, and the next check shows that no dialog was opened
    // for them.
    EXPECT_EQ(TfrmMntFormulaComissao::limitaVendedores(ate1000), ate1000);
    EXPECT_TRUE(dialogos.asked().isEmpty());
    dialogos.expectMessage(QStringLiteral("Selecionados mais de 1000 registros.\r\nSeleção será limitada aos primeiros 1000 registros."), mrOk);
    // With 1001 codes the user is warned and the last one, "1001", is dropped; the first 1000 keep
    // their order.
    EXPECT_EQ(TfrmMntFormulaComissao::limitaVendedores(mil.join(u',')), ate1000);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
}

// ---- The scheme row --------------------------------------------------------------------------

// A new scheme is checked before the post, in the screen's order: the
// description, the company and dealership (left for the user) and the
// salespeople; nothing goes to the table until all are there.
TEST_F(Formulas, ConferenciaEFormulaSemEmpresaRecusadaAntesDeGravar)
{
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
    TClientDataSet& comissao = dm.cdsComissao;
    ASSERT_EQ(comissao.State(), dsInsert);
    // Company and dealership are left for the user.
    EXPECT_TRUE(comissao.FieldByName(QStringLiteral("EMPRESA")).IsNull());
    EXPECT_TRUE(comissao.FieldByName(QStringLiteral("REVENDA")).IsNull());
    // Rule links hang on the scheme's key, so attaching and copying stay closed while the scheme
    // is not stored.
    EXPECT_FALSE(tela->btnIncluir->isEnabled());
    EXPECT_FALSE(tela->btnCopiar->isEnabled());

    dialogos.expectMessage(
        QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\nDescrição, Empresa, Revenda, Vendedor"), mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    // A refused post leaves the row in insertion, so the user can go on filling it in.
    EXPECT_EQ(comissao.State(), dsInsert);

    // Counted before the second attempt, to show that the refusal wrote nothing and that the final
    // post adds exactly one row.
    const int antes = Conta(QStringLiteral("select count(*) from MCC_COMISSAO"));
    tela->edtDescricao->setFocus();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("SEM EMPRESA"));
    // Set through the field because the salespeople edit takes no typing. With the description
    // also given, only company and dealership are left to name.
    comissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));
    dialogos.expectMessage(QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\nEmpresa, Revenda"), mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    // The whole text is compared, so a message that went on with ", Vendedor" would fail here.
    EXPECT_EQ(dialogos.asked().last().text, QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\nEmpresa, Revenda"));
    EXPECT_EQ(comissao.State(), dsInsert);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO")), antes);

    // With company and dealership it goes through.
    for (auto [edit, valor] : {std::pair{tela->edtEmpresa, "1"}, std::pair{tela->edtRevenda, "1"}}) {
        // Company goes before dealership because the dealership is looked up within the typed
        // company; Tab leaves each edit as a user would.
        edit->edit()->setFocus();
        QTest::keyClicks(edit->edit(), QString::fromLatin1(valor));
        QTest::keyClick(edit->edit(), Qt::Key_Tab);
    }
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(comissao.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO")), antes + 1);
}

// "+" over a shown scheme: the edits show the new row (nothing of the scheme
// before), the post check sees them empty, and what is typed is stored.
TEST_F(Formulas, NovaFormulaMostraSoOQueGrava)
{
    Abre(FormulaDemo("OFICINA"));  // described, with salespeople, calculates the rest
    // This and the next check make sure the old scheme shows something, since otherwise a value
    // left over from it could not be noticed after "+".
    ASSERT_FALSE(tela->edtDescricao->text().isEmpty());
    ASSERT_TRUE(tela->ckbCalcDSR->isChecked());
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
    TClientDataSet& comissao = dm.cdsComissao;
    ASSERT_EQ(comissao.State(), dsInsert);
    // Works out the state a box should have from its field: grey for null, checked for the box's
    // own checked value, unchecked for anything else. The test thus holds whatever default the new
    // row is given.
    auto mostrado = [](TDBCheckBox* c, TField& f) {
        return c->checkState() == (f.IsNull() ? Qt::PartiallyChecked : f.AsString() == c->ValueChecked ? Qt::Checked : Qt::Unchecked);
    };
    EXPECT_EQ(tela->edtDescricao->text(), QString());
    EXPECT_EQ(tela->edtVendedor->text(), QString());
    EXPECT_EQ(tela->edtEmpresa->edit()->text(), QString());
    EXPECT_EQ(tela->edtRevenda->edit()->text(), QString());
    EXPECT_TRUE(mostrado(tela->ckbCalcDSR, comissao.FieldByName(QStringLiteral("CALC_DSR"))));
    EXPECT_TRUE(mostrado(tela->ckbPermissao, comissao.FieldByName(QStringLiteral("PERMISSAO"))));

    dialogos.expectMessage(
        QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\nDescrição, Empresa, Revenda, Vendedor"), mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    ASSERT_EQ(comissao.State(), dsInsert);

    tela->edtDescricao->setFocus();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("NOVA FORMULA"));
    // The salespeople come from their picker (the edit is read-only).
    comissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));
    // A value set in the field must show in the edit at once, as it does when the picker supplies
    // it.
    EXPECT_EQ(tela->edtVendedor->text(), QStringLiteral("10"));
    // Clicks only when needed, because a click on a box already checked would uncheck it.
    if (tela->ckbCalcDSR->checkState() != Qt::Checked)
        QTest::mouseClick(tela->ckbCalcDSR, Qt::LeftButton);
    ASSERT_EQ(tela->ckbCalcDSR->checkState(), Qt::Checked);
    comissao.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    comissao.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    // The code is read before the post so that the stored row can be looked up by its full key.
    const int codigo = comissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger();
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    ASSERT_EQ(comissao.State(), dsBrowse);
    // The three columns are read as one text, so a single comparison shows that the row holds what
    // the edits and the box showed.
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select DES_COMISSAO || '|' || VENDEDOR || '|' || CALC_DSR from MCC_COMISSAO"
                                                      " where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1")
                                           .arg(codigo)),
              QStringLiteral("NOVA FORMULA|10|S"));
}

// Unchecking "Calcula DSR" also turns the embedded flag to "N" and closes its box. Checking it
// again opens the box but does not bring the earlier "S" back.
TEST_F(Formulas, DSREmbutidoSoComCalculaDSR)
{
    Abre(FormulaDemo("OFICINA"));  // calculates the rest, embedded
    TClientDataSet& comissao = dm.cdsComissao;
    // The scheme must start with "S", or the "N" found after the click would prove nothing.
    ASSERT_EQ(comissao.FieldByName(QStringLiteral("DSR_EMBUTIDO")).AsString(), QStringLiteral("S"));
    EXPECT_TRUE(tela->ckbDSREmbutido->isEnabled());
    tela->ckbCalcDSR->click();
    EXPECT_EQ(comissao.FieldByName(QStringLiteral("CALC_DSR")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(comissao.FieldByName(QStringLiteral("DSR_EMBUTIDO")).AsString(), QStringLiteral("N"));
    EXPECT_FALSE(tela->ckbDSREmbutido->isEnabled());
    tela->ckbCalcDSR->click();
    EXPECT_TRUE(tela->ckbDSREmbutido->isEnabled());
    EXPECT_EQ(comissao.FieldByName(QStringLiteral("DSR_EMBUTIDO")).AsString(), QStringLiteral("N"));
}

// The dealership lookup takes the typed company only as a whole number.
TEST_F(Formulas, RevendaSoAceitaEmpresaNumerica)
{
    // Pairs what stands in the company edit with the condition the lookup must build from it.
    struct Caso {
        const char* digitada;
        const char* condicao;
    };
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    tela->navManutencao->BtnClick(nbInsert);
    // An empty edit falls back to company 1, the session's. " 02 " is read as the number 2,
    // without its blanks and zero. Text that is not a whole number becomes -1, so none of it
    // reaches the SQL.
    for (const Caso& c : {Caso{"", " where EMPRESA = 1"}, Caso{"2", " where EMPRESA = 2"}, Caso{" 02 ", " where EMPRESA = 2"},
                          Caso{"1 or 1=1", " where EMPRESA = -1"}, Caso{"1; delete from GER_REVENDA", " where EMPRESA = -1"}}) {
        SCOPED_TRACE(c.digitada);
        {
            // Whatever text stands in the edit (its own typing check set aside).
            const QSignalBlocker semChecagem(tela->edtEmpresa->edit());
            tela->edtEmpresa->edit()->setText(QString::fromLatin1(c.digitada));
        }
        // Called directly, as it is the step that writes the lookup's SQL; the picker itself need
        // not open.
        tela->edtRevendaBeforeFind();
        // Compared as standard strings so that a failure prints readable text.
        EXPECT_EQ(tela->edtRevenda->CommandText().toStdString(),
                  (QStringLiteral("select REVENDA, RAZAO_SOCIAL from GER_REVENDA") + QString::fromLatin1(c.condicao)).toStdString());
    }
}

// Browsing schemes of two companies: "Revenda" names each scheme's own
// dealership, looked up among the dealerships of the company the scheme's
// "Empresa" holds, never among the session's company's.
TEST_F(Formulas, RevendaMostraARevendaDaEmpresaDaFormula)
{
    // Both names belong to a dealership numbered 1, one in company 2 and one in company 1, so only
    // the company can tell them apart.
    const QString deOutra = cliente.conexao.ExecutaSQLString(
        QStringLiteral("select RAZAO_SOCIAL from GER_REVENDA where EMPRESA = 2 and REVENDA = 1"));
    const QString daSessao = cliente.conexao.ExecutaSQLString(
        QStringLiteral("select RAZAO_SOCIAL from GER_REVENDA where EMPRESA = 1 and REVENDA = 1"));
    ASSERT_FALSE(deOutra.isEmpty());
    // With equal names the test could not tell a right lookup from a wrong one.
    ASSERT_NE(deOutra, daSessao);
    // Company 1 gets scheme 9101 and company 2 gets 9102, both in dealership 1.
    for (int empresa : {1, 2})
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, "
                                                      "VENDEDOR, PERMISSAO, CALC_DSR, DSR_EMBUTIDO) values (%1, 1, %2, "
                                                      "'EMPRESA %1', '1', 'N', 'N', 'N')")
                                           .arg(empresa)
                                           .arg(9100 + empresa)));
    tela->btnLimparClick();
    tela->edtEmpresaRevendaCon->setText(QStringLiteral("1.1,2.1"));
    tela->btnProcurarClick();
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    // The order 2, 1, 2 crosses between the companies in both directions, so a dealership list
    // kept from the scheme before would show the wrong name.
    const struct {
        int codigo;
        const char* empresa;
        QString rotulo;
    } casos[] = {{9102, "2", deOutra}, {9101, "1", daSessao}, {9102, "2", deOutra}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        ASSERT_TRUE(dm.cdsComissao.Locate(QStringLiteral("COD_COMISSAO"), c.codigo));
        // Lets updates still waiting in the event queue run before the edits and the label are
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(tela->edtEmpresa->edit()->text(), QString::fromLatin1(c.empresa));
        EXPECT_EQ(tela->edtRevenda->edit()->text(), QStringLiteral("1"));
        EXPECT_EQ(tela->edtRevenda->rotulo()->text(), c.rotulo);
    }
}

// ---- Rules page ----------------------------------------------------------------------------------

TEST_F(Formulas, IncluirExcluirECopiarRegras)
{
    NovaFormula(9101, QStringLiteral("10"));
    NovaFormula(9102, QStringLiteral("11"));  // no rules: nothing to copy from it
    Abre(9101);
    EXPECT_TRUE(RegrasDaPagina().isEmpty());
    EXPECT_FALSE(tela->btnExcluir->isEnabled());
    EXPECT_TRUE(tela->btnIncluir->isEnabled());

    // Attach two active rules.
    const QString r1 = QString::number(Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where ATIVA = 'S' and TIPO_REGRA = 'P'")));
    const QString r2 = QString::number(Conta(QStringLiteral("select max(COD_REGRA) from MCC_REGRA where ATIVA = 'S' and TIPO_REGRA = 'O'")));
    bool inativaOferecida = false;
    // The function given last looks through the rows the picker offers; the result is kept in a
    // flag and checked once the picker has closed.
    comissao::EscolheNoSeletor(dialogos, QStringLiteral("Regra"), {r1, r2}, [&](TClientDataSet& ds) {
        for (ds.First(); !ds.Eof(); ds.Next())
            inativaOferecida |= ds.FieldByName(QStringLiteral("Descricao")).AsString() == QStringLiteral("REGRA INATIVA");
    });
    tela->btnIncluir->click();
    EXPECT_FALSE(inativaOferecida);
    // Exactly the two chosen rules are expected, in this order.
    EXPECT_EQ(RegrasDaPagina(), (QStringList{r1, r2}));
    EXPECT_TRUE(tela->btnExcluir->isEnabled());

    // Detach the first.
    dm.cdsComissaoRegra.First();
    dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
    tela->btnExcluir->click();
    EXPECT_EQ(RegrasDaPagina(), (QStringList{r2}));

    // Copy from a scheme without rules: no server call.
    const int antes = int(Inclusoes().size());
    comissao::EscolheNoSeletor(dialogos, QStringLiteral("Cod."), {QStringLiteral("9102")});
    tela->btnCopiar->click();
    EXPECT_EQ(Inclusoes().size(), antes);

    // Copy from the demo parts scheme: only the rules this scheme lacks.
    const int pecas = FormulaDemo("VENDEDORES DE PECAS");
    comissao::EscolheNoSeletor(dialogos, QStringLiteral("Cod."), {QString::number(pecas)});
    tela->btnCopiar->click();
    ASSERT_EQ(Inclusoes().size(), antes + 1);
    // r2 is already linked to 9101 and must not be sent again. The list is split at its commas so
    // that codes are compared whole.
    EXPECT_FALSE(Inclusoes().last().split(u',').contains(r2));
    // The page must show as many rules as the table holds, so it was read again after the copy.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = 9101")),
              RegrasDaPagina().size());
    EXPECT_GT(RegrasDaPagina().size(), 1);

    // A refusal (the scheme was removed meanwhile): the warning, the page as it was.
    const QStringList pagina = RegrasDaPagina();
    // The row is deleted straight in the table, so the screen still shows the scheme and only the
    // server can notice that it is gone.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("delete from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = 9101")));
    comissao::EscolheNoSeletor(dialogos, QStringLiteral("Cod."), {QString::number(FormulaDemo("OFICINA"))});
    dialogos.expectMessage(QStringLiteral("Fórmula 9101 não encontrada"), mrOk);
    tela->btnCopiar->click();
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(RegrasDaPagina(), pagina);
}

// Excluir acts on the rule clicked in the grid, not on the first one: the
// click moves the rules' record, here also after the grid was sorted the
// other way round.
TEST_F(Formulas, ExcluirRemoveARegraClicada)
{
    NovaFormula(9103, QStringLiteral("10"));
    QStringList regras;
    TClientDataSet* lidas = nullptr;
    ASSERT_TRUE(conexao.RetornaDataset(lidas, QStringLiteral("select COD_REGRA from MCC_REGRA where ATIVA = 'S' order by COD_REGRA")));
    std::unique_ptr<TClientDataSet> dono(lidas);
    // Takes the four lowest active codes in rising order, so an index into `regras` also tells the
    // rule's place in a grid sorted by code.
    for (lidas->First(); !lidas->Eof() && regras.size() < 4; lidas->Next())
        regras << lidas->FieldByName(QStringLiteral("COD_REGRA")).AsString();
    ASSERT_EQ(regras.size(), 4);
    // The rules are attached through the data module, without the picker; an attach that succeeds
    // returns no text.
    ASSERT_EQ(dm.IncluiComissaoRegra(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("9103"), regras.join(u',')), QString());
    Abre(9103);
    // The rules page must be in front and the window large enough for the grid to receive real
    // mouse clicks.
    tela->pgcFormula->setCurrentWidget(tela->tstRegras);
    tela->resize(900, 600);
    QTableView* visao = tela->vwRegras->gridWidget()->view();
    // Finds the row by the code shown in its first column, so it works in whatever order the grid
    // is sorted.
    const auto clicaRegra = [&](const QString& regra) {
        QAbstractItemModel* m = visao->model();
        for (int linha = 0; linha < m->rowCount(); ++linha)
            if (m->index(linha, 0).data().toString() == regra) {
                const QModelIndex alvo = m->index(linha, 1);
                // A row outside the visible part has no spot to click, so it is scrolled into view
                // before its rectangle is asked for.
                visao->scrollTo(alvo);
                QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, visao->visualRect(alvo).center());
                return;
            }
        // Records a failure without ending the test, and names the rule that was not found.
        ADD_FAILURE() << "rule not shown: " << regra.toStdString();
    };
    // Asks the table and not the page, so a rule that only vanished from the grid does not count
    // as deleted.
    const auto vinculada = [&](const QString& regra) {
        return Conta(QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1 "
                                    "and COD_COMISSAO = 9103 and COD_REGRA = %1")
                         .arg(regra)) > 0;
    };
    struct Caso {
        const char* nome;
        bool inverte;  // sorts the grid by rule, highest first, before the click
        int clicada;   // index into `regras`
    };
    // With rules a, b, c, d the first case deletes c and leaves a, b, d. Sorted highest first the
    // grid then shows d, b, a, and index 1 is b, its second row. In neither case is the clicked
    // rule the first one shown.
    const Caso casos[] = {{"the third row", false, 2}, {"the second row of the grid sorted the other way", true, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.inverte) {
            // The first click on the header sorts by code upwards and the second turns the order
            // round.
            emit tela->vwRegras->gridWidget()->header()->sectionClicked(0);
            emit tela->vwRegras->gridWidget()->header()->sectionClicked(0);
        }
        clicaRegra(regras[c.clicada]);
        dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
        QTest::mouseClick(tela->btnExcluir, Qt::LeftButton);
        EXPECT_FALSE(vinculada(regras[c.clicada]));
        // Dropped from the list too, so the loop below covers exactly the rules that must still be
        // linked, and the next case's index counts only those.
        regras.removeAt(c.clicada);
        for (const QString& r : regras)
            EXPECT_TRUE(vinculada(r)) << r.toStdString();
    }
}

}  // namespace

namespace {

// The salespeople picker lists active users with and without a group, and
// its choice becomes the scheme's list.
TEST_F(Formulas, VendedoresComESemGrupo)
{
    // Gives the demo an active user without a group, the case a lookup through the groups could
    // lose.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("update GER_USUARIO set GRUPO = null where USUARIO = 11")));
    Abre(FormulaDemo("OFICINA"));
    QStringList oferecidos;
    comissao::EscolheNoSeletor(dialogos, QStringLiteral("Usuario"), {QStringLiteral("10"), QStringLiteral("11")}, [&](TClientDataSet& ds) {
        // The scheme's own salespeople come ticked; the test chooses afresh.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // Each tick is changed through its own edit and post; otherwise salespeople already in
            // the scheme would be added to the two chosen here.
            ds.Edit();
            ds.FieldByName(QStringLiteral("Sel")).SetAsBoolean(false);
            ds.Post();
            oferecidos << ds.FieldByName(QStringLiteral("Usuario")).AsString();
        }
    });
    tela->SpeedButton1->click();
    EXPECT_TRUE(oferecidos.contains(QStringLiteral("11")));
    // The picker must offer as many users as are active, so none is lost for lack of a group and
    // none comes twice.
    EXPECT_EQ(oferecidos.size(), Conta(QStringLiteral("select count(*) from GER_USUARIO where coalesce(ATIVO,'N') = 'S'")));
    EXPECT_EQ(dm.cdsComissao.FieldByName(QStringLiteral("VENDEDOR")).AsString(), QStringLiteral("10,11"));
    // The choice has only changed the row being edited; it is not stored until the user posts.
    EXPECT_EQ(dm.cdsComissao.State(), dsEdit);
}

// Each picker of the screen opened by its button: at the width the screen
// gives it, no column cut. The filter's salesperson comes in login order and
// the row chosen with the keyboard is the one the filter takes.
TEST_F(Formulas, SeletoresNaLarguraDadaComColunasInteiras)
{
    NovaFormula(9201, QStringLiteral("10"));
    Abre(9201);
    // The two buttons of the record tab come first because the search leaves that tab in front and
    // the loop never goes back to it.
    const struct {
        QPushButton* botao;
        QWidget* pagina;  // where the button is
        int largura;
    } casos[] = {
        {tela->btnIncluir, tela->tabManutencao, 600},
        {tela->SpeedButton1, tela->tabManutencao, 650},
        {tela->SpeedButton2, tela->tabFiltro, 520},
        {tela->btnSelUsuarioCon, tela->tabFiltro, 600},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.botao->objectName().toStdString());
        // The filter page lies inside the query tab, so both levels must be brought to the front.
        if (caso.pagina == tela->tabFiltro) {
            tela->pgePrincipal->setCurrentWidget(tela->tabConsulta);
            tela->pgeConsulta->setCurrentWidget(tela->tabFiltro);
        }
        // A click on a hidden button would open no picker and leave the case without anything to
        // measure.
        ASSERT_TRUE(caso.botao->isVisible());
        int largura = 0;
        QStringList cortadas;
        int linhas = 0;
        // The picker is shown before it is measured, so that its layout has taken place.
        // Cancelling leaves the scheme and the filter as they were for the next case.
        dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
            d->show();
            largura = d->width();
            cortadas = comissao::ColunasCortadas(d);
            linhas = int(comissao::ColunasVistas(d).value(0).textos.size());
            return mrCancel;
        });
        QTest::mouseClick(caso.botao, Qt::LeftButton);
        EXPECT_EQ(largura, caso.largura);
        // Guards the check on cut columns, which would mean little on an empty list.
        EXPECT_GT(linhas, 0);
        EXPECT_EQ(cortadas.join(u'|').toStdString(), "");
    }

    QStringList codigos;
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [&](QDialog* d) {
        d->show();
        codigos = comissao::ColunasVistas(d).value(0).textos;
        QTableView* grade = d->findChild<TfrmFindRegistro*>()->cxgrdbtblvwConsulta->gridWidget()->view();
        // Moves from the first row to the second, so the choice differs from what Enter alone
        // would take.
        QTest::keyClick(grade, Qt::Key_Down);
        QTest::keyClick(grade, Qt::Key_Return);
        return mrCancel;  // only the grid's Enter confirms
    });
    QTest::mouseClick(tela->btnSelUsuarioCon, Qt::LeftButton);
    QStringList porLogin;
    TClientDataSet* lido = nullptr;
    // The same active users are read straight from the table in login order, to compare with the
    // order seen in the picker.
    ASSERT_TRUE(conexao.RetornaDataset(
        lido, QStringLiteral("select USUARIO from GER_USUARIO where coalesce(ATIVO,'N') = 'S' order by LOGIN")));
    std::unique_ptr<TClientDataSet> usuarios(lido);
    for (usuarios->First(); !usuarios->Eof(); usuarios->Next())
        porLogin << usuarios->Fields(0).AsString();
    EXPECT_EQ(codigos.join(u' ').toStdString(), porLogin.join(u' ').toStdString());
    // There must be several rows for the order to mean something and for a second row to exist.
    ASSERT_GT(codigos.size(), 2);
    // Index 1 is the second row, reached with the one Down. The filter keeps the user's code
    // between quotes, so code 10 would stand as '10'.
    EXPECT_EQ(tela->edtVendedorCon->text(), QuotedStr(codigos[1]));
}

// A double-click on a rule opens the rule screen as a query on that rule.
TEST_F(Formulas, DuploCliqueAbreARegra)
{
    Abre(FormulaDemo("VENDEDORES DE PECAS"));
    // The last rule is taken so that a screen merely opening on the first one would not pass.
    dm.cdsComissaoRegra.Last();
    const QString regra = dm.cdsComissaoRegra.FieldByName(QStringLiteral("COD_REGRA")).AsString();
    // Record numbers start at 1 and the grid's source rows at 0, so record 4 is row 3.
    tela->vwRegras->gridWidget()->setCurrentSourceRow(dm.cdsComissaoRegra.RecNo() - 1);
    tela->vwRegrasCellDblClick();
    TfrmMntRegra* regras = nullptr;
    // The double-click handler returns nothing, so the window it opened is looked for among the
    // application's widgets.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* r = qobject_cast<TfrmMntRegra*>(w))
            regras = r;
    ASSERT_NE(regras, nullptr);
    EXPECT_EQ(regras->windowTitle(), QStringLiteral("Consulta Regras de Comissões"));
    EXPECT_EQ(regras->edtRegra->text(), regra);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsString(), regra);
    EXPECT_EQ(regras->pgePrincipal->currentWidget(), regras->tabManutencao);
    // Opened again from the calculation: the same window, query only.
    EXPECT_EQ(abreConsultaRegra(nullptr, regra, true), regras);
    EXPECT_FALSE(regras->navManutencao->ButtonVisible(nbInsert));
    EXPECT_TRUE(regras->navManutencao->ButtonVisible(nbNext));
    // Deleted by the test itself, as TearDown names only the scheme screen; it goes while the data
    // module is still there.
    delete regras;
}

}  // namespace
