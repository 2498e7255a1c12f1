// The connection module's SQL services against the stand-in on the demo
// database: queries into datasets (with their immediate apply, and the one
// repetition on a server query left open), statements the server refuses,
// single values, transactions, change packets, parameterised statements, column
// fills and the JSON writer.
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "platform/os/Clock.h"
#include "proxy/TdmConexaoServerClient.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/TestSupport.h"
#include "client/session/SQLDataSetZelt.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include "tests/client/session/ServidorFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The demo data plus a small table of the tests (and a trigger that refuses
// deletes where a test asks for it).
const QString kTabelaTeste = QStringLiteral(
    "create table MCC_TESTE_CX (ID integer primary key, NOME varchar(30) not null, VALOR numeric(15,2), "
    "GRUPO varchar(200));"
    "insert into MCC_TESTE_CX values (1, 'um', 1.5, null), (2, 'dois', 2.5, null), (3, 'tres', 3.5, null);"
    "create table MCC_TESTE_BLOQUEIO (LIGADO integer);"
    "create trigger TRG_TESTE_CX before delete on MCC_TESTE_CX when (select count(*) from MCC_TESTE_BLOQUEIO) > 0 "
    "begin select raise(abort, 'exclusão bloqueada'); end;");

// The tests below count on the script's three rows, IDs 1 to 3, and gtest builds a new fixture
// object for each test. dm is the connection module under test, registro counts the calls that
// reach the server, and dialogos holds the message boxes a test announces beforehand.
class ServicosSql : public teste::SessaoDemo {
protected:
    ServicosSql() : SessaoDemo(kTabelaTeste) {}
    // The condition is pasted as it stands after "where", and the default "1 = 1" counts the whole
    // table. The count is read with a statement of its own through dm, so it shows what the
    // database holds and not what a client dataset has in memory.
    int Conta(const QString& onde = QStringLiteral("1 = 1"))
    {
        return dm.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_TESTE_CX where ") + onde);
    }
};

TEST_F(ServicosSql, QueryResultsAreReadAndTheirEditsAppliedAtOnce)
{
    // RetornaDataset hands back a raw pointer that the caller owns. The variable is reused for
    // later queries, so each result goes into its own unique_ptr before the next call overwrites
    // ds.
    TClientDataSet* ds = nullptr;
    ASSERT_TRUE(dm.RetornaDataset(ds, QStringLiteral("select EMPRESA, NOME from GER_EMPRESA order by EMPRESA"))) << dm.GetMensagemErro().toStdString();
    std::unique_ptr<TClientDataSet> empresas(ds);
    EXPECT_EQ(empresas->RecordCount(), 2);
    // A query without a table name comes back without aggregates. The query below, which names a
    // table and a key, brings two, both of them checked here against that contrast.
    EXPECT_EQ(empresas->Aggregates.Count(), 0);

    ASSERT_TRUE(dm.RetornaDataset(ds, QStringLiteral("select ID, NOME from MCC_TESTE_CX order by ID"),
                                  QStringLiteral("MCC_TESTE_CX"), QStringLiteral("ID")));
    std::unique_ptr<TClientDataSet> t(ds);
    ASSERT_EQ(t->Aggregates.Count(), 2);
    // The aggregates that come with a table name are for internal use and must not show up as
    // visible ones.
    EXPECT_FALSE(t->Aggregates[0].Visible);
    // Two queries have run by now and one key has been sent: a query without table and key leaves
    // that call out.
    EXPECT_EQ(registro->Conta(QStringLiteral("SetChaveSdsConsulta")), 1);

    t->Edit();
    // The apostrophe in the value proves that the immediate apply carries text to the database
    // without breaking the statement it becomes.
    t->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("um'alterado"));
    t->Post();
    // There is no apply call between Post and this line. The new name is already in the table and
    // the change log is empty, so the apply ran inside Post.
    EXPECT_EQ(dm.ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE_CX where ID = 1")), QStringLiteral("um'alterado"));
    EXPECT_EQ(t->ChangeCount(), 0);
    // The query is ordered by ID, so the last row is ID 3. Deleting it leaves IDs 1 and 2, and the
    // append of ID 9 then brings the table back to three rows.
    t->Last();
    t->Delete();
    EXPECT_EQ(Conta(), 2);
    t->Append();
    t->FieldByName(QStringLiteral("ID")).SetAsInteger(9);
    t->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("nove"));
    t->Post();
    EXPECT_EQ(Conta(QStringLiteral("ID = 9")), 1);

    // Without a table the changes stay in memory.
    ASSERT_TRUE(dm.RetornaDataset(ds, QStringLiteral("select ID, NOME from MCC_TESTE_CX")));
    std::unique_ptr<TClientDataSet> s(ds);
    // The deleted row disappears from the dataset alone. The table still counts 1, 2 and 9, and
    // the delete waits as one entry in the change log.
    s->First();
    s->Delete();
    EXPECT_EQ(Conta(), 3);
    EXPECT_EQ(s->ChangeCount(), 1);
}

TEST_F(ServicosSql, RefusedApplyTellsTheUserAndKeepsTheData)
{
    // The trigger raises its error while MCC_TESTE_BLOQUEIO has a row, so this insert switches the
    // refusal of deletes on. Inserts and updates are not touched by it, which is why the first
    // half of the test can still fail for a different reason, the duplicate key.
    ASSERT_TRUE(dm.ExecutaDML(QStringLiteral("insert into MCC_TESTE_BLOQUEIO values (1)")));
    TClientDataSet* ds = nullptr;
    ASSERT_TRUE(dm.RetornaDataset(ds, QStringLiteral("select ID, NOME from MCC_TESTE_CX order by ID"),
                                  QStringLiteral("MCC_TESTE_CX"), QStringLiteral("ID")));
    std::unique_ptr<TClientDataSet> t(ds);

    // An insert with a key that exists: the edit stays open with the user's values.
    dialogos.expectMessage(QStringLiteral("Não foi possível gravar o registro."), mrOk);
    // The expected message has to be registered before Post, because the dialog is answered while
    // Post is still running.
    t->Append();
    t->FieldByName(QStringLiteral("ID")).SetAsInteger(2);
    t->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("repetido"));
    t->Post();
    EXPECT_EQ(dialogos.asked().last().type, mtError);
    // The state is dsEdit and not dsInsert: the new row was already posted in memory when the
    // server refused it, and editing was opened again on that row.
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("repetido"));
    // The refused insert must not have changed the stored row that already owns key 2.
    EXPECT_EQ(dm.ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE_CX where ID = 2")), QStringLiteral("dois"));
    // Leaves the reopened edit and gives up the refused row, so that the row count taken below
    // holds stored rows and the delete starts from a clean change log.
    t->Cancel();

    // A delete the server refuses: the row comes back.
    dialogos.expectMessage(QStringLiteral("exclusão bloqueada"), mrOk);
    // Taken after the Cancel and before the delete. Comparing with this number shows that the row
    // returned to the dataset itself, while Conta() shows that it stayed in the table.
    const int antes = t->RecordCount();
    t->First();
    t->Delete();
    EXPECT_EQ(t->RecordCount(), antes);
    // A refused delete must not stay pending, or the next apply would send it again.
    EXPECT_EQ(t->ChangeCount(), 0);
    EXPECT_EQ(Conta(), 3);
    EXPECT_TRUE(dialogos.asked().last().text.contains(QStringLiteral("Não foi possível excluir o registro.")));
}

TEST_F(ServicosSql, OpenDatasetErrorIsRepeatedExactlyOnce)
{
    struct Caso {
        // How many times in a row the server is told to fail with the open dataset error. With 1
        // the first try fails and the repetition succeeds; with 2 the repetition fails as well,
        // and the call has to give up.
        int falhas;
        bool resultado;
    };
    for (const Caso c : {Caso{1, true}, Caso{2, false}}) {
        SCOPED_TRACE(c.falhas);
        registro->falhasOpenDataset = c.falhas;
        // The counters run on through both cases, so the checks below compare differences and not
        // totals.
        const int chaves = registro->Conta(QStringLiteral("SetChaveSdsConsulta"));
        const int fechas = registro->Conta(QStringLiteral("FechaSds"));
        TClientDataSet* ds = nullptr;
        EXPECT_EQ(dm.RetornaDataset(ds, QStringLiteral("select ID from MCC_TESTE_CX"), QStringLiteral("MCC_TESTE_CX"),
                                    QStringLiteral("ID")),
                  c.resultado);
        // Takes ownership in both cases, since a null pointer is fine for unique_ptr. ds itself
        // keeps pointing at the dataset for the check of the row count.
        std::unique_ptr<TClientDataSet> dono(ds);
        // The key is sent once per try, so two calls mean one repetition, and the single FechaSds
        // is the close between the tries. The numbers are the same when the second try fails,
        // which rules out a third.
        EXPECT_EQ(registro->Conta(QStringLiteral("SetChaveSdsConsulta")) - chaves, 2);
        EXPECT_EQ(registro->Conta(QStringLiteral("FechaSds")) - fechas, 1);
        if (c.resultado)
            EXPECT_EQ(ds->RecordCount(), 3);
        else
            EXPECT_TRUE(dm.GetMensagemErro().contains(QStringLiteral("open dataset")));
    }
    // Any other error is not repeated; its text is the session's last error.
    TClientDataSet* ds = nullptr;
    // FechaSds serves as the sign of a repetition here: if the count does not move, the query was
    // not tried again.
    const int fechas = registro->Conta(QStringLiteral("FechaSds"));
    // The case before left its open dataset text behind. Clearing it makes sure that the text
    // found below comes from this query.
    dm.SetMensagemErro(QString());
    EXPECT_FALSE(dm.RetornaDataset(ds, QStringLiteral("select NADA from MCC_TESTE_CX")));
    // On failure the caller gets no dataset, so there is nothing to free.
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(registro->Conta(QStringLiteral("FechaSds")), fechas);
    EXPECT_FALSE(dm.GetMensagemErro().isEmpty());
}

TEST_F(ServicosSql, StatementsValuesAndTransactions)
{
    EXPECT_FALSE(dm.ExecutaDML(QStringLiteral("insert into MCC_TESTE_CX (ID) values (5)")));  // NOME is required
    // The refusal has to name the column concerned, so the database's own text must come through
    // to the session's last error.
    EXPECT_TRUE(dm.GetMensagemErro().contains(QStringLiteral("NOME"))) << dm.GetMensagemErro().toStdString();
    EXPECT_FALSE(dm.ExecutaDireto(QStringLiteral("update TABELA_QUE_NAO_EXISTE set X = 1")));
    EXPECT_TRUE(dm.GetMensagemErro().contains(QStringLiteral("TABELA_QUE_NAO_EXISTE"), Qt::CaseInsensitive));

    EXPECT_EQ(dm.ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE_CX where ID = 2")), QStringLiteral("dois"));
    // The highest ID is still 3, so the refused insert of ID 5 left no row behind.
    EXPECT_EQ(dm.ExecutaSQLInteger(QStringLiteral("select max(ID) from MCC_TESTE_CX")), 3);
    // The values are 1.5, 2.5 and 3.5, which add up to 7.5. These are exact in binary, so no
    // rounding blurs the comparison.
    EXPECT_DOUBLE_EQ(dm.ExecutaSQLFloat(QStringLiteral("select sum(VALOR) from MCC_TESTE_CX")), 7.5);
    // The functions that return a single value have no spare result to signal a failure with, so
    // they throw, unlike ExecutaDML and ExecutaDireto, which return false.
    EXPECT_THROW(dm.ExecutaSQLInteger(QStringLiteral("select X from NENHUMA")), Exception);

    // TratarTransacao acts only outside an outer transaction.
    struct Passo {
        // "I" opens a transaction, while "C" and "R" close it. With externa set the call must
        // leave the transaction state as it is, because the outer code is in charge of it.
        const char* tipo;
        bool externa;
        bool emTransacao;
    };
    // The steps build on one another, as the state carries over. "I" with externa opens nothing,
    // the second "I" opens, "C" with externa leaves it open and "R" closes it; the last pair opens
    // and closes again. Changing the order changes the expected values, and the list must end with
    // no transaction open for the part below.
    for (const Passo p : {Passo{"I", true, false}, Passo{"I", false, true}, Passo{"C", true, true}, Passo{"R", false, false},
                          Passo{"I", false, true}, Passo{"C", false, false}}) {
        SCOPED_TRACE(std::string(p.tipo) + (p.externa ? " externa" : ""));
        dm.TratarTransacao(QString::fromLatin1(p.tipo), p.externa);
        EXPECT_EQ(dm.EmTransacao(), p.emTransacao);
    }
    ASSERT_TRUE(dm.IniciaTransacao());
    // The rows are deleted inside the transaction, so a count of three after the rollback proves
    // that ExecutaDML ran within it and did not commit by itself.
    ASSERT_TRUE(dm.ExecutaDML(QStringLiteral("delete from MCC_TESTE_CX")));
    ASSERT_TRUE(dm.RollbackTransacao());
    EXPECT_EQ(Conta(), 3);

    // The session row must be registered before its ID can be asked for, and it is removed again
    // at the end.
    dm.IncluiSessaoUsuario(12);
    EXPECT_GT(dm.RetornaIDSessaoUsuario(), 0);
    dm.RemoveSessaoAtiva();
    EXPECT_EQ(dm.RetornaScriptsPendentes(), QString());
}

TEST_F(ServicosSql, ChangePacketsGoThroughTheServer)
{
    TClientDataSet* ds = nullptr;
    // No table name is given, so posting does not apply anything. The changes collect in the log
    // until ApplyUpdatesMem sends them.
    ASSERT_TRUE(dm.RetornaDataset(ds, QStringLiteral("select ID, NOME, VALOR from MCC_TESTE_CX order by ID")));
    std::unique_ptr<TClientDataSet> t(ds);

    // With an empty change log the call reports success without a round trip, which the unchanged
    // counter shows.
    const int antes = registro->Conta(QStringLiteral("ApplyUpdatesMem"));
    EXPECT_TRUE(dm.ApplyUpdatesMem(*t, QStringLiteral("MCC_TESTE_CX"), 0, QStringLiteral("ID")));
    EXPECT_EQ(registro->Conta(QStringLiteral("ApplyUpdatesMem")), antes);  // nothing to send

    t->First();
    t->Edit();
    t->FieldByName(QStringLiteral("VALOR")).SetAsFloat(10);
    t->Post();
    // The arguments after the dataset are the table to write to, the number of errors tolerated
    // and the key column. After success the change log is empty, so calling again would send
    // nothing.
    EXPECT_TRUE(dm.ApplyUpdatesMem(*t, QStringLiteral("MCC_TESTE_CX"), 0, QStringLiteral("ID")));
    EXPECT_EQ(t->ChangeCount(), 0);
    EXPECT_DOUBLE_EQ(dm.ExecutaSQLFloat(QStringLiteral("select VALOR from MCC_TESTE_CX where ID = 1")), 10);

    // A table name that is not an identifier is refused by the server.
    t->Edit();
    // A fresh value is needed here, because the apply above emptied the change log and an empty
    // log would not reach the server at all.
    t->FieldByName(QStringLiteral("VALOR")).SetAsFloat(11);
    t->Post();
    EXPECT_FALSE(dm.ApplyUpdatesMem(*t, QStringLiteral("MCC_TESTE_CX; drop table GER_EMPRESA"), 0, QStringLiteral("ID")));
    // The refused change stays pending and is not lost. The two companies counted below show that
    // nothing after the semicolon was run.
    EXPECT_EQ(t->ChangeCount(), 1);
    EXPECT_EQ(dm.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_EMPRESA")), 2);
}

// Under an error limit the server keeps the rows it took while the refusals
// stay within the limit: the dataset takes those as stored and keeps only the
// refused rows pending, so the next send neither repeats nor refuses a stored
// row. With no room for errors (0) a refusal keeps nothing and both stay.
TEST_F(ServicosSql, AnApplyUnderAnErrorLimitKeepsOnlyTheRefusedRowsPending)
{
    const struct Caso {
        // The number of refused rows the server puts up with, where -1 sets no limit. Two inserts
        // are sent and one is refused. One error exceeds 0, so row 10 is undone too and both stay
        // pending; under 1 or -1 row 10 is stored and one row stays pending.
        int limite;
        int gravadas;  // rows with ID 10 after the first send
        int pendentes;
    } casos[] = {{0, 0, 2}, {1, 1, 1}, {-1, 1, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.limite);
        // The round before leaves IDs 10 and 11 stored. Without this delete the insert of ID 10
        // would be refused as well and the expected numbers would not hold.
        ASSERT_TRUE(dm.ExecutaDML(QStringLiteral("delete from MCC_TESTE_CX where ID in (10, 11)")));
        TClientDataSet* ds = nullptr;
        ASSERT_TRUE(dm.RetornaDataset(ds, QStringLiteral("select ID, NOME, VALOR from MCC_TESTE_CX order by ID")));
        std::unique_ptr<TClientDataSet> t(ds);
        // The values follow the order of the select list: ID, NOME, VALOR. The row the server can
        // take comes before the one it refuses, so limit 0 has to undo something already written.
        t->AppendRecord({10, QStringLiteral("dez"), 10.0});
        t->AppendRecord({2, QStringLiteral("outro dois"), 20.0});  // ID 2 is stored already
        // A refusal makes the result false even where the limit allows it, so false does not mean
        // that nothing was stored. The change count tells how much is left to send.
        EXPECT_FALSE(dm.ApplyUpdatesMem(*t, QStringLiteral("MCC_TESTE_CX"), c.limite, QStringLiteral("ID")));
        EXPECT_EQ(Conta(QStringLiteral("ID = 10")), c.gravadas);
        EXPECT_EQ(dm.ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE_CX where ID = 2")), QStringLiteral("dois"));
        EXPECT_EQ(t->ChangeCount(), c.pendentes);

        // The refused row, given a free key, is what the next send stores.
        ASSERT_TRUE(t->Locate(QStringLiteral("NOME"), QStringLiteral("outro dois")));
        // The row must still count as an insert after the failed send. If it had become an update,
        // the next send would look for a stored row to change instead of adding one.
        EXPECT_EQ(t->UpdateStatus(), usInserted);
        t->Edit();
        t->FieldByName(QStringLiteral("ID")).SetAsInteger(11);
        t->Post();
        // Under limit 0 this sends rows 10 and 11 together, under the other limits row 11 alone.
        // Were the stored row 10 still pending there, its key would be refused as a duplicate and
        // the call would return false.
        EXPECT_TRUE(dm.ApplyUpdatesMem(*t, QStringLiteral("MCC_TESTE_CX"), c.limite, QStringLiteral("ID")))
            << dm.GetMensagemErro().toStdString();
        EXPECT_EQ(Conta(QStringLiteral("ID in (10, 11)")), 2);
        EXPECT_EQ(t->ChangeCount(), 0);
    }
}

TEST_F(ServicosSql, ParameterisedStatementsAndColumnFills)
{
    TClientDataSet sds;
    sds.CommandText = QStringLiteral("update MCC_TESTE_CX set NOME = :NOME where ID = :ID");
    // The parameters are created by hand, with the names used in the statement. The apostrophe in
    // the value must reach the column unchanged, with no doubling left in it.
    sds.Params.CreateParam(ftString, QStringLiteral("NOME")).SetAsString(QStringLiteral("O'Neil"));
    sds.Params.CreateParam(ftInteger, QStringLiteral("ID")).SetAsInteger(3);
    EXPECT_TRUE(dm.ExecutaDMLParam(sds));
    EXPECT_EQ(dm.ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE_CX where ID = 3")), QStringLiteral("O'Neil"));
    sds.CommandText = QStringLiteral("update MCC_TESTE_CX set NOME = null where ID = :ID");
    // The new statement has no :NOME, so the parameter list is rebuilt to hold what the text uses.
    sds.Params.Clear();
    sds.Params.CreateParam(ftInteger, QStringLiteral("ID")).SetAsInteger(3);
    EXPECT_FALSE(dm.ExecutaDMLParam(sds));
    EXPECT_TRUE(dm.GetMensagemErro().contains(QStringLiteral("NOME")));

    TClientDataSet* ds = nullptr;
    ASSERT_TRUE(dm.RetornaDataset(ds, QStringLiteral("select ID, GRUPO from MCC_TESTE_CX order by ID")));
    std::unique_ptr<TClientDataSet> t(ds);
    // The query runs with :ID taken from the dataset row, and the names it returns are joined with
    // the separator into GRUPO. For the row with ID 3 it finds IDs 1 to 3, hence "um, dois,
    // O'Neil", the last name coming from the update above.
    EXPECT_TRUE(dm.PovoaColunaDataset(*t, QStringLiteral("GRUPO"),
                                      QStringLiteral("select NOME from MCC_TESTE_CX where ID <= :ID order by ID"),
                                      QStringLiteral(", ")));
    t->Last();
    EXPECT_EQ(t->FieldByName(QStringLiteral("GRUPO")).AsString(), QStringLiteral("um, dois, O'Neil"));
    // Cleared so that the text checked below must come from the failing fill.
    dm.SetMensagemErro(QString());
    EXPECT_FALSE(dm.PovoaColunaDataset(*t, QStringLiteral("GRUPO"), QStringLiteral("select X from NENHUMA where ID = :ID"),
                                       QStringLiteral(",")));
    EXPECT_FALSE(dm.GetMensagemErro().isEmpty());
}

TEST_F(ServicosSql, JsonRowsAreWrittenByKey)
{
    // Through a dataset whose own after-post applies its changes.
    TRemoteProvider provedor(dm.DSProviderdmConexao, QStringLiteral("dspConfigGrade"));
    // The provider is declared before the dataset that points at it, so it is destroyed after it.
    TClientDataSet destino;
    destino.Provider = &provedor;
    // GravaBanco edits and posts rows in this dataset, and these handlers are what sends them on
    // to the server. Without them the changes would stay in the dataset and the counts below would
    // not move.
    destino.AfterPost = [this](TClientDataSet& d) { dm.cdsPadraoAfterPost(d); };
    // The same handler serves deletes, as its task in both cases is to apply what is pending.
    destino.AfterDelete = [this](TClientDataSet& d) { dm.cdsPadraoAfterPost(d); };

    dm.GravaBanco(QStringLiteral(R"({"tabela":"MCC_TESTE_CX","where":"ID","acao":"A","dataset":[)"
                                 R"({"ID":2,"NOME":"DOIS","VALOR":20,"GRUPO":"g"},{"ID":7,"NOME":"sete","VALOR":7,"GRUPO":"g"}]})"),
                  destino);
    // Action "A" looks each row up by the "where" column. ID 2 exists and is changed, ID 7 does
    // not and is appended, so three rows become four.
    EXPECT_EQ(dm.ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE_CX where ID = 2")), QStringLiteral("DOIS"));
    EXPECT_EQ(Conta(), 4);

    // Action "E" deletes by key. ID 1 is removed and ID 99 matches nothing, which is no error, so
    // four rows become three: 2, 3 and 7.
    dm.GravaBanco(QStringLiteral(R"({"tabela":"MCC_TESTE_CX","where":"ID","acao":"E","dataset":[{"ID":1},{"ID":99}]})"), destino);
    EXPECT_EQ(Conta(), 3);
    EXPECT_EQ(Conta(QStringLiteral("ID = 1")), 0);

    // Without "where" the table's primary key (from the catalogue) is the key.
    dm.GravaBanco(QStringLiteral(R"({"tabela":"MCC_TESTE_CX","where":"","acao":"A","dataset":[)"
                                 R"({"ID":3,"NOME":"TRES","VALOR":3,"GRUPO":"g"}]})"),
                  destino);
    // The row with ID 3 was changed and not appended, as the count stays at three. This is
    // possible only if the key column was found without being named in the text.
    EXPECT_EQ(dm.ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE_CX where ID = 3")), QStringLiteral("TRES"));
    EXPECT_EQ(Conta(), 3);

    // No key column among the row's fields: every row is appended.
    dm.GravaBanco(QStringLiteral(R"({"tabela":"MCC_TESTE_CX","where":"CODIGO","acao":"A","dataset":[)"
                                 R"({"ID":20,"NOME":"vinte","VALOR":1,"GRUPO":"x"}]})"),
                  destino);
    // CODIGO is not among the fields, so there is nothing to search by and ID 20 is added as a
    // fourth row.
    EXPECT_EQ(Conta(), 4);

    // The table name must be a plain identifier. Text after it is refused with an error before a
    // row is touched, and the count below stays at four although ID 2 exists and would match.
    EXPECT_THROW(dm.GravaBanco(QStringLiteral(R"({"tabela":"MCC_TESTE_CX where 1=1 --","where":"ID","acao":"E","dataset":[{"ID":2}]})"),
                               destino),
                 EDatabaseError);
    EXPECT_EQ(Conta(), 4);

    // The server's writer: the same rules, all rows or none.
    dm.GravaBanco(QStringLiteral(R"({"tabela":"MCC_TESTE_CX","where":"","acao":"A","dataset":[{"ID":2,"NOME":"dois de novo"},{"ID":30,"NOME":"trinta"}]})"));
    // This overload takes no dataset. ID 2 is changed and ID 30 is added, so four rows become
    // five. Columns missing from the text, here VALOR and GRUPO, are accepted.
    EXPECT_EQ(dm.ExecutaSQLString(QStringLiteral("select NOME from MCC_TESTE_CX where ID = 2")), QStringLiteral("dois de novo"));
    EXPECT_EQ(Conta(), 5);
    // The first row is valid, while the second lacks the required NOME. The exception has to take
    // ID 31 back with it, which the next check confirms.
    EXPECT_THROW(dm.GravaBanco(QStringLiteral(R"({"tabela":"MCC_TESTE_CX","acao":"A","dataset":[{"ID":31,"NOME":"x"},{"ID":32}]})")),
                 Exception);
    EXPECT_EQ(Conta(QStringLiteral("ID = 31")), 0);
}

}  // namespace

namespace {

TEST_F(ServicosSql, StandardHandlersLeaveReconciliationToTheUser)
{
    TRemoteProvider provedor(dm.DSProviderdmConexao, QStringLiteral("dspConfigGrade"));
    // Declared after its provider, so that the provider is still there when the dataset is
    // destroyed.
    TClientDataSet ds;
    ds.Provider = &provedor;
    ds.CommandText = QStringLiteral("select ID, NOME from MCC_TESTE_CX");
    // The module's standard handlers are wired by hand here, and they must be in place before
    // Post: the first sends the change, and the reconcile handler runs from within that same apply
    // when the server refuses the row.
    ds.AfterPost = [this](TClientDataSet& d) { dm.cdsPadraoAfterPost(d); };
    ds.AfterCancel = [this](TClientDataSet& d) { dm.cdsPadraoAfterCancel(d); };
    ds.OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        dm.cdsPadraoReconcileError(d, e, k, a);
    };
    ds.Open();

    // A new row whose key the server refuses: said in the user's words (no
    // reconcile dialog: there is nothing to reconcile a new row with); the
    // dataset goes back into editing with the change still pending.
    dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);
    ds.Append();
    // ID 1 is one of the three rows of the test table, so the insert breaks the primary key.
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("repetido"));
    ds.Post();
    // One dialog in total, and of the plain message kind. A reconcile dialog would either raise
    // the number or change the kind.
    ASSERT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(dialogos.asked().last().kind, ui::DialogRecord::Kind::Message);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_GT(ds.ChangeCount(), 0);
    // Cancelling drops the pending changes.
    ds.Cancel();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 3);
}

}  // namespace

// ----------------------------------------------------------------------------
// The connection module's background work (SQL trace to "monitor.txt", the
// before-open preparation of statements for the database kind, the after-connect
// step, the keep-alive and memory timers) and the statement dataset in both
// technologies.

namespace {

using teste::Registro;

// A fixed instant, so that the time stamps in the trace can be compared as literal text. It is a
// plain function because SetClockSource is given its address.
TDateTime Instante()
{
    return EncodeDateTime(2026, 5, 20, 10, 0, 7, 0);
}

// A module connected to a running server, with clock, program directory and memory trimming
// replaced. The order of the members matters: dm is declared after the server and apl, so it is
// destroyed first, while both still exist.
class Monitor : public ::testing::Test {
protected:
    testsupport::TempDir exe;
    std::shared_ptr<Registro> registro = std::make_shared<Registro>();
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidor(registro);
    TAplicacao apl;
    TdmConexao dm{&apl};
    int limpezas = 0;

    void SetUp() override
    {
        // The clock, the directory and the trimming hook are set before AtribuiConexao, because
        // connecting already uses them. The trim done by the connect itself is counted in
        // limpezas.
        SetClockSource(&Instante);
        os::setExeDir(exe.path());
        dm.LiberaMemoria = [this] { ++limpezas; };
        // "DATASNAP" selects the connection through the application server. Once connected, apl
        // holds the database kind the server reported, and the tests change that value afterwards
        // to try other kinds.
        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(servidor->port()));
        dm.AtribuiConexao();
    }
    void TearDown() override
    {
        // Clock source and program directory are global to the process. Left as they are, they
        // would leak into later tests, and the directory would name a folder that goes away with
        // this fixture.
        SetClockSource(nullptr);
        os::setExeDir({});
    }
    QString Arquivo()
    {
        // The file is read as Windows-1252. A missing file gives an empty string just like an
        // empty one, so a test that cares about the difference asks for the file's existence.
        QFile f(exe.file(QStringLiteral("monitor.txt")));
        return f.open(QIODevice::ReadOnly) ? FromWin1252(f.readAll()) : QString();
    }
};

TEST_F(Monitor, TraceLinesAreCompactedDatedAndSaved)
{
    // The line is put into the list by hand and the handler is called directly, in the way a trace
    // event would leave it: the newest line is the last one.
    dm.SQLMonitor1.TraceList << QStringLiteral("  select   *  from    GER_EMPRESA   ");
    dm.SQLMonitor1LogTrace();  // switched off: nothing changes
    EXPECT_EQ(dm.SQLMonitor1.TraceList.last(), QStringLiteral("  select   *  from    GER_EMPRESA   "));
    EXPECT_FALSE(QFile::exists(exe.file(QStringLiteral("monitor.txt"))));

    dm.SQLMonitor1.Active = true;
    dm.SQLMonitor1LogTrace();
    // Runs of blanks shrink to one and the outer blanks go, then the time stamp and " -  " are put
    // in front. The double blank before "select" belongs to that prefix and is not left over from
    // the statement.
    const QString linha = QStringLiteral("20/05/2026 10:00:07 -  select * from GER_EMPRESA");
    EXPECT_EQ(dm.SQLMonitor1.TraceList.last(), linha);
    EXPECT_EQ(Arquivo(), linha + QStringLiteral("\r\n"));

    // The module's own statements pass the monitor.
    EXPECT_EQ(dm.ExecutaSQLInteger(QStringLiteral("select   1")), 1);
    // The handler is not called by the test this time, so the line got here through
    // ExecutaSQLInteger alone.
    EXPECT_EQ(dm.SQLMonitor1.TraceList.last(), QStringLiteral("20/05/2026 10:00:07 -  select 1"));
    // Takes "select 1" out of the list but not out of the file. From here on the two differ, so if
    // the file were saved again from the list, the comparison with salvo below would notice.
    dm.SQLMonitor1.TraceList.removeLast();
    const QString salvo = Arquivo();
    EXPECT_TRUE(salvo.endsWith(QStringLiteral("select 1\r\n")));

    // Lines with these client library marks are noise: the handler drops them from the list and
    // leaves the file alone. The list is back to its single line after each round, which lets the
    // next round start from the same state.
    for (const char* cliente : {"OCIStmtExecute", "INTERBASE - isc_dsql", "OLEDB - x", "DB2 - y"}) {
        SCOPED_TRACE(cliente);
        dm.SQLMonitor1.TraceList << QString::fromLatin1(cliente);
        dm.SQLMonitor1LogTrace();
        EXPECT_EQ(dm.SQLMonitor1.TraceList, QStringList{linha});
        EXPECT_EQ(Arquivo(), salvo);  // not rewritten
    }
}

TEST_F(Monitor, StatementsArePreparedForTheDatabaseKind)
{
    TClientDataSet ds;
    // Calls the before-open handler directly, so no dataset is opened and T need not exist. The
    // kind is set first because the handler's work depends on it. The parameters are created as
    // strings, which is why the number 5 comes out as '5' below.
    auto Prepara = [&](const QString& banco, const QString& texto, const QList<QPair<QString, QVariant>>& params) {
        apl.SetBancoDados(banco);
        ds.CommandText = texto;
        ds.Params.Clear();
        for (const auto& [nome, valor] : params)
            ds.Params.CreateParam(ftString, nome).Value = valor;
        dm.sdsPadraoBeforeOpen(ds);
    };
    // Oracle: translation only, the parameters stay.
    Prepara(QStringLiteral("ORACLE"), QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = :EMP"), {{QStringLiteral("EMP"), 1}});
    EXPECT_EQ(ds.CommandText, QStringLiteral("select NOME from GER_EMPRESA where EMPRESA = :EMP"));
    // The parameter is still there to be bound by the database, in contrast to the SQL Server
    // cases below, where values are written into the text.
    EXPECT_EQ(ds.Params.Count(), 1);

    struct Caso {
        const char* nome;
        QString texto;
        QList<QPair<QString, QVariant>> params;
        QString esperado;
        // The number of parameters left after the preparation. It is 0 as soon as one value was
        // written into the text, and the list stays whole when there was none to write.
        int restam;
    };
    const QList<Caso> casos = {
        {"quote doubled, empty value left as a parameter",
         QStringLiteral("select * from T where A = :a and\nB = :B"),
         {{QStringLiteral("A"), QStringLiteral("d'Ávila")}, {QStringLiteral("B"), QString()}},
         QStringLiteral("select * from T where A = /*A*/'d''Ávila' and B = :B"), 0},
        {"inside brackets, comma and bracket",
         QStringLiteral("select * from T where X in (:P1, :P2)"),
         {{QStringLiteral("P1"), 5}, {QStringLiteral("P2"), 6}},
         QStringLiteral("select * from T where X in (/*P1*/'5', /*P2*/'6')"), 0},
        {"a longer name is not a shorter one", QStringLiteral("select * from T where A = :IDADE and B = :ID"),
         {{QStringLiteral("ID"), 7}}, QStringLiteral("select * from T where A = :IDADE and B = /*ID*/'7'"), 0},
        {"inlined before: the old value is replaced",
         QStringLiteral("select * from T where A = /*A*/'velho valor' and C = /*C*/'1' "),
         {{QStringLiteral("A"), QStringLiteral("novo")}, {QStringLiteral("C"), QStringLiteral("2")}},
         QStringLiteral("select * from T where A = /*A*/'novo' and C = /*C*/'2'"), 0},
        {"nothing to inline", QStringLiteral("select * from T where A = :A"), {{QStringLiteral("A"), QString()}},
         QStringLiteral("select * from T where A = :A"), 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The dataset is shared by the cases, so Prepara has to replace both text and parameters.
        // What one case leaves behind must not reach the next.
        Prepara(QStringLiteral("SQLSERVER"), c.texto, c.params);
        EXPECT_EQ(ds.CommandText.toStdString(), c.esperado.toStdString());  // the translator trims the end
        EXPECT_EQ(ds.Params.Count(), c.restam);
    }
}

TEST_F(Monitor, AfterConnectTrimsAndSetsTheLanguageOnSqlServerOnly)
{
    EXPECT_EQ(limpezas, 1);  // the connect itself
    const int antes = registro->Conta(QStringLiteral("ExecutaDML"));
    // On this kind the step trims memory but sends no statement, so the DML counter stays put.
    dm.SQLConnectionAfterConnect();  // ORACLE now
    EXPECT_EQ(registro->Conta(QStringLiteral("ExecutaDML")), antes);
    // Changes the kind in the application object alone, and the connection stays the same. The
    // handler decides by this value, and one statement more is sent.
    apl.SetBancoDados(QStringLiteral("SQLSERVER"));
    dm.SQLConnectionAfterConnect();
    EXPECT_EQ(registro->Conta(QStringLiteral("ExecutaDML")), antes + 1);
    // One trim from the connect in SetUp and one from each of the two calls above, so trimming
    // does not depend on the database kind.
    EXPECT_EQ(limpezas, 3);
}

TEST_F(Monitor, TimersKeepTheSessionAliveAndTrimAboveTheThreshold)
{
    // The intervals are in milliseconds: one minute for the keep-alive and two and a half for the
    // memory check. After the connect the memory timer runs and the keep-alive timer does not.
    EXPECT_EQ(dm.tmrDatasnap.interval(), 60000);
    EXPECT_FALSE(dm.tmrDatasnap.isActive());
    EXPECT_EQ(dm.tmrMemoria.interval(), 150000);
    EXPECT_TRUE(dm.tmrMemoria.isActive());

    // The timer's handler is called directly, so the test need not wait and does not depend on the
    // timer being active.
    dm.tmrDatasnapTimer();
    EXPECT_EQ(registro->Conta(QStringLiteral("VerificaAtividadeCliente")), 1);

    struct Caso {
        qint64 kb;
        int limpa;
    };
    // The limit itself does not count as above: 120000 leaves memory alone and 120001 trims it. A
    // reading of 0 does nothing.
    for (const Caso c : {Caso{120000, 0}, Caso{120001, 1}, Caso{0, 0}}) {
        SCOPED_TRACE(c.kb);
        // Replaces the reading of the process's memory by the number of the case. The copy in the
        // lambda keeps it valid after the loop variable is gone.
        dm.MemoriaUsada = [c] { return c.kb; };
        const int antes = limpezas;
        dm.tmrMemoriaTimer();
        EXPECT_EQ(limpezas - antes, c.limpa);
        // The handler must leave its timer running whether it trimmed or not, or the check would
        // happen once and then stop.
        EXPECT_TRUE(dm.tmrMemoria.isActive());
    }
}

// A direct SQLite connection for the client-server technology.
class ConexaoSqlite : public session::TConexaoDireta {
public:
    explicit ConexaoSqlite(const QString& arquivo) { c.open(arquivo); }
    // The flag has no effect here. Errors from exec are not caught, so they reach the dataset as
    // the database raised them.
    void ExecSQL(const QString& sql, bool) override { c.exec(sql); }
    server::SqlConnection c;
};

TEST_F(Monitor, StatementDatasetRunsOnTheServerOrDirectly)
{
    TSQLDataSetZelt sds(QStringLiteral("sdsGrava"));
    // A dataset created on its own starts in client-server mode, while the module's own is already
    // set for the application server. The switch below is therefore needed before sds can run
    // there.
    EXPECT_EQ(sds.Tecnologia(), tClientServer);
    EXPECT_EQ(dm.sdsTransacao.Tecnologia(), tDataSnap);

    sds.SetTecnologia(tDataSnap);
    sds.SetSQLConnection(&dm.SQLConnection);
    TDBXConnection* dbx = dm.SQLConnection.DBXConnection();
    sds.CommandText = QStringLiteral("create table MCC_SDS (ID integer primary key)");
    // The connection has prepared commands before this point, so the test compares against this
    // number.
    const int preparados = dbx->PreparedCount();
    EXPECT_TRUE(sds.ExecSQL());
    sds.CommandText = QStringLiteral("insert into MCC_SDS values (1)");
    EXPECT_TRUE(sds.ExecSQL());
    EXPECT_EQ(dbx->PreparedCount() - preparados, 2);  // a proxy of its own per call
    try {
        // The same insert is run a second time, and ID 1 is taken already. In this mode the
        // failure is an exception whose text is also the session's last error.
        sds.ExecSQL();
        FAIL() << "duplicate key accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, dm.GetMensagemErro());
        EXPECT_FALSE(e.Message.isEmpty());
    }

    // Refresh reopens: the provider query runs again.
    TRemoteProvider aux(dm.DSProviderdmConexao, QStringLiteral("dspAux"));
    TSQLDataSetZelt leitura;
    leitura.SetTecnologia(tDataSnap);
    leitura.Provider = &aux;
    leitura.CommandText = QStringLiteral("select count(*) N from MCC_SDS");
    // Reads one row with the count, 1 at this point, through the provider and not through the
    // connection used by sds.
    leitura.Open();
    EXPECT_EQ(leitura.FieldByName(QStringLiteral("N")).AsInteger(), 1);
    // The second row is written past this dataset, so it cannot know of it until the query runs
    // again.
    ASSERT_TRUE(dm.ExecutaDML(QStringLiteral("insert into MCC_SDS values (2)")));
    leitura.Refresh();
    EXPECT_EQ(leitura.FieldByName(QStringLiteral("N")).AsInteger(), 2);

    // Client-server: straight on the database, errors unchanged.
    ConexaoSqlite direta(exe.file(QStringLiteral("direto.db")));
    // Left in its default mode on purpose, so no call to SetTecnologia is needed. The direct
    // connection is declared before it and outlives it.
    TSQLDataSetZelt local;
    // Without a direct connection the call must fail with a database error and not by using a null
    // pointer.
    EXPECT_THROW(local.ExecSQL(), EDatabaseError);  // no connection given
    local.ConexaoDireta = &direta;
    local.CommandText = QStringLiteral("create table T (A integer not null)");
    EXPECT_TRUE(local.ExecSQL(true));
    local.CommandText = QStringLiteral("insert into T values (null)");
    // The column refuses null, and the error comes straight from the database without passing
    // through dm.
    EXPECT_THROW(local.ExecSQL(), EDatabaseError);
}

}  // namespace
