// The audit-log query screen on the demo's history of the schemes and rules
// (March and April 2025): the databases it runs on, the required fields, the
// type, user and date filters, each entry listed once (users no longer in
// GER_USUARIO included), the changed columns and the key of the current
// entry, the title kept from the show, and a change made through the client
// logged by the stand-in's triggers.
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "client/commissions/ConsultaLogSistema.h"
#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "platform/data/DateTime.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

using comissao::TelaComissao;

namespace {

// Each test opens the screen with abre(), searches with procura() and then reads the screen's own
// datasets and labels. The form belongs to the fixture, but the screen may also close itself, so
// tests reach it through a pointer that turns null when it is destroyed.
class ConsultaLogSistema : public TelaComissao {
protected:
    // Overwrites `tela` without freeing what it held, so a test that opens the screen twice must
    // delete the first form itself. Messages and hooks that matter while the screen opens have to
    // be set before this call.
    TfrmConsultaLogSistema* abre()
    {
        tela = ui::createForm<TfrmConsultaLogSistema>();
        tela->show();
        return tela;
    }
    void TearDown() override
    {
        // Deleting null does nothing, so this also suits tests whose screen has already closed.
        // The form goes first, while the base fixture is still set up.
        delete tela.data();
        TelaComissao::TearDown();
    }
    // Searches the given days; "Todos" unless a type is given.
    void procura(TDateTime de, TDateTime ate, int tipo = 3, const QString& usuarios = QString())
    {
        // The button's handler is called directly, after all four filters are written, so nothing
        // is left over from an earlier search. In `tipo`, 0 is deletions, 1 insertions, 2 changes,
        // 3 all of them and -1 no choice; `usuarios` takes codes separated by commas.
        tela->edtDataConsulta->SetDate(de);
        tela->edtDataConsultaFim->SetDate(ate);
        tela->rgpTipo->setItemIndex(tipo);
        tela->edtUsuarioCon->setText(usuarios);
        tela->btnProcurar1Click();
    }
    // The tables of the entries listed, in LOG_NUM order, with their types.
    QStringList entradas()
    {
        QStringList out;
        TClientDataSet& ds = *tela->cdsPvLog;
        // Sorting by LOG_NUM makes the result independent of the order the search delivers. The
        // index stays set and the cursor ends past the last row, so a test that needs a current
        // entry must locate it afterwards.
        ds.SetIndexFieldNames(QStringLiteral("LOG_NUM"));
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("TABELA")).AsString() + u' ' + ds.FieldByName(QStringLiteral("TIPO")).AsString();
        return out;
    }
    // Read from the database, so the expected keys follow the code actually stored.
    int esquema() { return Conta(QStringLiteral("select min(COD_COMISSAO) from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1")); }

    // A QPointer, so that isNull() tells whether the form was destroyed; a plain pointer would
    // dangle after the screen closes itself.
    QPointer<TfrmConsultaLogSistema> tela;
};

TEST_F(ConsultaLogSistema, RunsOnOracleAndSqlServer2012OnlyElseSaysSoAndCloses)
{
    // The version counts for SQL Server alone: 11 is SQL Server 2012, the oldest accepted, so 11
    // and 13 stay open while 10 closes. The other databases carry 0.
    struct Caso {
        const char* banco;
        int versao;
        bool fecha;
    } casos[] = {
        {"ORACLE", 0, false}, {"SQLSERVER", 11, false}, {"SQLSERVER", 13, false},
        {"SQLSERVER", 10, true}, {"INTERBASE", 0, true},  {"DB2", 0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.banco) + " " + std::to_string(c.versao));
        apl.SetBancoDados(QString::fromLatin1(c.banco));
        apl.SetVersaoSQLServer(c.versao);
        // Expected before abre(), because the refusal appears while the screen is opening.
        if (c.fecha)
            dialogos.expectMessage(QStringLiteral("[ORACLE e SQL Server 2012 ou superior]"), mrOk);
        abre();
        // Lets a closed form really be destroyed; without it the null check below could still see
        // the form.
        liberaFechadas();
        EXPECT_EQ(tela.isNull(), c.fecha);
        EXPECT_EQ(dialogos.pending(), 0);
        // Frees a screen that stayed open before the next case replaces the pointer; for one that
        // closed this deletes null.
        delete tela.data();
    }
}

TEST_F(ConsultaLogSistema, BothDatesAndATypeAreRequired)
{
    // One screen serves all four cases. No search succeeds in between, so a dataset still empty
    // after each refusal shows that no entries were loaded.
    abre();
    const TDateTime marco = EncodeDate(2025, 3, 1);
    // A date of 0 stands for an empty edit, and type -1 for a group with nothing selected. Either
    // date missing gives the same message.
    struct Caso {
        TDateTime de, ate;
        int tipo;
        const char* mensagem;
    } casos[] = {
        {0, 0, 3, "O campo [Data Consulta] precisa ser preenchido."},
        {marco, 0, 3, "O campo [Data Consulta] precisa ser preenchido."},
        {0, marco, 3, "O campo [Data Consulta] precisa ser preenchido."},
        {marco, marco, -1, "O campo [Tipo] precisa ser preenchido."},
    };
    for (const Caso& c : casos) {
        dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        procura(c.de, c.ate, c.tipo);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_TRUE(tela->cdsPvLog->IsEmpty());
    }
}

TEST_F(ConsultaLogSistema, ListsEachEntryOnceWithItsTypeUserAndDates)
{
    abre();
    const TDateTime inicio = EncodeDate(2025, 3, 1), fim = EncodeDate(2025, 3, 31);
    // Scheme entries carry three numeric key columns and the rule link four:
    // still one row each. The detachment by a user code that no longer exists
    // is listed with no login. The period's change is not one of the tables.
    procura(inicio, fim);
    EXPECT_EQ(entradas(), (QStringList{"MCC_COMISSAO Inclusão", "MCC_COMISSAO Alteração", "MCC_COMISSAO_REGRA Inclusão",
                                       "MCC_COMISSAO_REGRA Exclusão", "MCC_REGRA_VEICULO Alteração",
                                       "MCC_REGRA_PECA Alteração", "MCC_REGRA_OFICINA Inclusão", "MCC_REGRA_DSR Exclusão"}));
    // Both columns are needed to find the row, since MCC_COMISSAO_REGRA also has an insertion in
    // this period.
    ASSERT_TRUE(tela->cdsPvLog->Locate(QStringLiteral("TABELA;TIPO"), QVariantList{"MCC_COMISSAO_REGRA", "Exclusão"}));
    EXPECT_TRUE(tela->cdsPvLog->FieldByName(QStringLiteral("LOGIN")).IsNull());
    // Several entries leave the user on the result list; a single one opens its own page, as the
    // next test checks.
    EXPECT_EQ(tela->pgeConsulta->currentWidget(), tela->tabResultado);

    // The counts split the eight entries above: 2 deletions, 3 insertions and 3 changes. Code
    // 99999 adds no entry, so the pair finds the same 4 as user 1 alone. The one-day cases pass
    // the same midnight as start and end, so an entry made during the day, such as the one of 3
    // March at 09:15, is found just when the end date covers its whole day.
    struct Caso {
        const char* nome;
        TDateTime de, ate;
        int tipo;
        const char* usuarios;
        int linhas;
    } casos[] = {
        {"deletions", inicio, fim, 0, "", 2},
        {"insertions", inicio, fim, 1, "", 3},
        {"changes", inicio, fim, 2, "", 3},
        {"one user", inicio, fim, 3, "1", 4},
        {"two users picked", inicio, fim, 3, "1, 99999", 4},
        {"last day included to its end", EncodeDate(2025, 3, 28), EncodeDate(2025, 3, 28), 3, "", 1},
        {"first day from its start", EncodeDate(2025, 3, 3), EncodeDate(2025, 3, 3), 3, "", 1},
        {"April", EncodeDate(2025, 4, 1), EncodeDate(2025, 4, 30), 3, "", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        procura(c.de, c.ate, c.tipo, QString::fromLatin1(c.usuarios));
        EXPECT_EQ(tela->cdsPvLog->RecordCount(), c.linhas);
    }
}

TEST_F(ConsultaLogSistema, NothingFoundIsSaidAndOneEntryOpensItsPage)
{
    abre();
    dialogos.expectMessage(QStringLiteral("Nenhum registro encontrado com os parâmetros informados."), mrOk);
    procura(EncodeDate(2025, 5, 1), EncodeDate(2025, 5, 31));
    EXPECT_EQ(dialogos.pending(), 0);

    // This day has a single entry, so the search itself switches to the detail page, with no
    // double click.
    procura(EncodeDate(2025, 3, 3), EncodeDate(2025, 3, 3));
    EXPECT_EQ(tela->pgePrincipal->currentWidget(), tela->tabManutencao);
    EXPECT_EQ(tela->edtTabela->text(), QStringLiteral("MCC_COMISSAO"));
    EXPECT_EQ(tela->edtDataHora->text(), QStringLiteral("03/03/2025 09:15:00"));
}

TEST_F(ConsultaLogSistema, TheCurrentEntryShowsItsKeyAndChangedColumnsAfterEveryScroll)
{
    abre();
    procura(EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
    TClientDataSet& log = *tela->cdsPvLog;
    // Five spaces follow each pair, the last one included, so the trailing blanks are part of the
    // expected text.
    const QString chaveEsquema = QStringLiteral("EMPRESA: 1     REVENDA: 1     COD_COMISSAO: %1     ").arg(esquema());
    // A deletion has no later value, so its text ends at the ">", as in "16,67>". The columns are
    // listed in CAMPO order, which is how the loop below reads them.
    struct Caso {
        const char* tabela;
        const char* tipo;
        QString chave;
        QStringList campos;  // CAMPO=VAL_ANTERIOR>VAL_POSTERIOR
    } casos[] = {
        {"MCC_COMISSAO", "Alteração", chaveEsquema,
         {"DES_COMISSAO=VENDAS NOVOS>VENDAS NOVOS E SEMINOVOS", "VENDEDOR=12>12,14"}},
        {"MCC_REGRA_PECA", "Alteração",
         QStringLiteral("COD_REGRA: %1     ").arg(Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA_PECA"))),
         {"TIPO_FAIXA=V>L"}},
        {"MCC_REGRA_DSR", "Exclusão",
         QStringLiteral("COD_REGRA: %1     ").arg(Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA_DSR"))),
         {"PER_FAIXA1=16,67>"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        // Moving the cursor is the whole trigger: no search runs between cases, so the label and
        // the changed columns must follow the scroll by themselves.
        ASSERT_TRUE(log.Locate(QStringLiteral("TABELA;TIPO"), QVariantList{c.tabela, QString::fromUtf8(c.tipo)}));
        EXPECT_EQ(tela->lblChave->text(), c.chave);
        QStringList campos;
        TClientDataSet& itens = *tela->cdsPvLogItem;
        // Sorted by name so that an entry with several columns compares in a fixed order.
        itens.SetIndexFieldNames(QStringLiteral("CAMPO"));
        for (itens.First(); !itens.Eof(); itens.Next())
            campos << itens.FieldByName(QStringLiteral("CAMPO")).AsString() + u'=' +
                          itens.FieldByName(QStringLiteral("VAL_ANTERIOR")).AsString() + u'>' +
                          itens.FieldByName(QStringLiteral("VAL_POSTERIOR")).AsString();
        EXPECT_EQ(campos, c.campos);
    }
    // The grid's detail level holds the changed columns of every entry listed.
    EXPECT_EQ(tela->cdsPvLogdet->RecordCount(),
              Conta(QStringLiteral("select count(*) from GER_LOG_SISTEMA_CLOB C, GER_LOG_SISTEMA S where C.LOG_NUM = S.LOG_NUM"
                                   " and S.TABELA <> 'MCC_PERIODO' and S.DATA_HORA < to_date('01/04/2025','dd/mm/yyyy')")));
}

TEST_F(ConsultaLogSistema, DefaultsAreRestoredOnShowTheTitleKeepsThemAndCloseStoresNothing)
{
    // Stands in for the stored defaults and has to be installed before abre(), since the screen
    // asks for them as it is shown. It records the container's name and fills in March, from which
    // the expected title is made.
    components::servicosTela().restauraDefault = [this](QObject* form, QObject* container) {
        defaultsRestaurados << container->objectName();
        auto* t = static_cast<TfrmConsultaLogSistema*>(form);
        t->edtDataConsulta->SetDate(EncodeDate(2025, 3, 1));
        t->edtDataConsultaFim->SetDate(EncodeDate(2025, 3, 31));
    };
    abre();
    EXPECT_EQ(defaultsRestaurados, QStringList{QStringLiteral("pgeConsulta")});
    EXPECT_EQ(tela->rgpTipo->itemIndex(), 3);
    const QString titulo = QStringLiteral("Log Cadastros  - 01/03/2025 a 31/03/2025");
    EXPECT_EQ(tela->pnlResultado->TituloRelatorio, titulo);
    // Searching April must leave the March title alone: it is set at show and not rebuilt by a
    // search.
    procura(EncodeDate(2025, 4, 1), EncodeDate(2025, 4, 30));
    EXPECT_EQ(tela->pnlResultado->TituloRelatorio, titulo);

    tela->close();
    liberaFechadas();
    EXPECT_TRUE(tela.isNull());
    EXPECT_EQ(defaultsGravados, QStringList{QStringLiteral("pgeConsulta/true")});
}

TEST_F(ConsultaLogSistema, AChangeMadeThroughTheClientIsLoggedWithTheSession)
{
    // Opens the session of user 1 before the update, so the log entry can be tied to a login,
    // expected below as ADMIN.
    conexao.IncluiSessaoUsuario(1);
    const int codigo = esquema();
    const QString dsr = QStringLiteral("select CALC_DSR from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1");
    // The log holds just the columns whose value really changes. The description changes in any
    // case; CALC_DSR counts as a second column unless it was already "N", so 1 or 2 rows are
    // expected.
    const int mudadas = Texto(dsr.arg(codigo)) == u"N" ? 1 : 2;
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("update MCC_COMISSAO set DES_COMISSAO = 'ESQUEMA RENOMEADO', CALC_DSR = 'N'"
                                                  " where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1")
                                       .arg(codigo)));
    abre();
    // The entry bears the current time, so today serves as both first and last day, with the type
    // set to changes.
    procura(Date(), Date(), 2);
    ASSERT_EQ(tela->cdsPvLog->RecordCount(), 1);
    TClientDataSet& log = *tela->cdsPvLog;
    EXPECT_EQ(log.FieldByName(QStringLiteral("TABELA")).AsString(), QStringLiteral("MCC_COMISSAO"));
    EXPECT_EQ(log.FieldByName(QStringLiteral("LOGIN")).AsString(), QStringLiteral("ADMIN"));
    EXPECT_FALSE(log.FieldByName(QStringLiteral("COMPUTADOR")).AsString().isEmpty());
    EXPECT_FALSE(log.FieldByName(QStringLiteral("PROGRAMA")).AsString().isEmpty());
    EXPECT_EQ(tela->lblChave->text(), QStringLiteral("EMPRESA: 1     REVENDA: 1     COD_COMISSAO: %1     ").arg(codigo));
    EXPECT_EQ(tela->cdsPvLogItem->RecordCount(), mudadas);
    // Positions on the description's row, as CALC_DSR may have a row of its own.
    ASSERT_TRUE(tela->cdsPvLogItem->Locate(QStringLiteral("CAMPO"), QStringLiteral("DES_COMISSAO")));
    EXPECT_EQ(tela->cdsPvLogItem->FieldByName(QStringLiteral("VAL_POSTERIOR")).AsString(), QStringLiteral("ESQUEMA RENOMEADO"));

    // A statement that changes nothing is not logged.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("update MCC_COMISSAO set DES_COMISSAO = DES_COMISSAO where COD_COMISSAO = %1").arg(codigo)));
    // Searches all types this time, so an extra entry of whatever type would raise the count above
    // the 1 left by the first update.
    procura(Date(), Date(), 3);
    EXPECT_EQ(tela->cdsPvLog->RecordCount(), 1);
}

}  // namespace
