// The change log, its dataset handlers, the error log and the master company's
// destinations, written through the stand-in into a copy of the demo database.
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// One logged field as the database keeps it.
struct Item {
    // The values are compared as the log formats them: a decimal comma ("10,5"), the day first,
    // and the time left out at midnight ("01/04/2026" against "15/04/2026 08:05:00"). The key
    // joins the values of its fields with "-".
    QString campo, anterior, atual, chave;
    // Lets EXPECT_EQ compare whole lists of items, where the order counts as well as the content.
    bool operator==(const Item&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup and uses it to print the items of a
// failed comparison; without it they would show as raw bytes.
std::ostream& operator<<(std::ostream& os, const Item& i)
{
    return os << '{' << i.campo.toStdString() << ", '" << i.anterior.toStdString() << "', '"
              << i.atual.toStdString() << "', " << i.chave.toStdString() << '}';
}

// What the deletion of the fixture's second record (1-3, LOJA SUL) logs.
QList<Item> ExclusaoLojaSul()
{
    // A deletion logs the old values with an empty new one, in field order. DOBRO is missing
    // because it is calculated. The values must stay in step with the second Linha call in SetUp.
    return {
        {"EMPRESA", "1", "", "1-3"},
        {"REVENDA", "3", "", "1-3"},
        {"NOME", "LOJA SUL", "", "1-3"},
        {"VALOR", "20", "", "1-3"},
        {"DTA_CADASTRO", "02/04/2026 09:30:00", "", "1-3"},
    };
}

// Holds a dataset in memory with three settled records and the cursor on the first, 1-2. Tests
// change it, call the module's logging methods and read the log tables back through the
// connection, taking the highest number as the header just written.
class LogAlteracao : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // This is the 7 that ends the expected headers.
        apl.SetUsuario(7);
        // A record of a logged table, read and settled: no change pending.
        ds.FieldDefs.Add(QStringLiteral("EMPRESA"), ftInteger);
        ds.FieldDefs.Add(QStringLiteral("REVENDA"), ftInteger);
        ds.FieldDefs.Add(QStringLiteral("NOME"), ftString, 500);
        ds.FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
        ds.FieldDefs.Add(QStringLiteral("DTA_CADASTRO"), ftDateTime);
        ds.CreateDataSet();
        // Closed again before the fields are declared one by one, since the VCL takes no new field
        // objects on an open dataset. The second CreateDataSet then builds the dataset with them,
        // DOBRO included.
        ds.Close();
        ds.AddField(QStringLiteral("EMPRESA"), ftInteger);
        ds.AddField(QStringLiteral("REVENDA"), ftInteger);
        ds.AddField(QStringLiteral("NOME"), ftString, 500);
        ds.AddField(QStringLiteral("VALOR"), ftFloat);
        ds.AddField(QStringLiteral("DTA_CADASTRO"), ftDateTime);
        ds.AddField(QStringLiteral("DOBRO"), ftFloat, 0, fkCalculated);
        // DOBRO follows VALOR (10.5 gives 21), so an edit of VALOR also changes a field that must
        // never reach the log.
        ds.OnCalcFields = [](TClientDataSet& d) {
            d.FieldByName(QStringLiteral("DOBRO")).SetAsFloat(d.FieldByName(QStringLiteral("VALOR")).AsFloat() * 2);
        };
        ds.CreateDataSet();
        Linha(1, 2, QStringLiteral("LOJA CENTRO"), 10.5, EncodeDate(2026, 4, 1));
        Linha(1, 3, QStringLiteral("LOJA SUL"), 20, EncodeDateTime(2026, 4, 2, 9, 30, 0, 0));
        Linha(2, 1, QStringLiteral("LOJA NORTE"), 30, EncodeDate(2026, 4, 3));
        // Settles the three rows. Left pending, they would count as inserts, and the CancelUpdates
        // of a later test would take them away instead of bringing them back.
        ds.MergeChangeLog();
        ds.First();
    }

    // Leaves the cursor on the record it has just posted; the test of pending deletes relies on
    // this to delete the new record straight away.
    void Linha(int empresa, int revenda, const QString& nome, double valor, TDateTime data)
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
        ds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(revenda);
        ds.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
        ds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
        ds.FieldByName(QStringLiteral("DTA_CADASTRO")).SetAsDateTime(data);
        ds.Post();
    }

    // Compared before and after a call, never with a fixed number, so headers already in the
    // database do no harm.
    int Cabecalhos() { return conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_LOG_CADASTROS")); }
    // Shows whether a number was drawn, even if no header came of it. The max is null when the
    // counter has no row yet, and nvl turns that into 0.
    int ProximoNumero()
    {
        return conexao.ExecutaSQLInteger(QStringLiteral(
            "select nvl(max(PROXIMO_NUMERO), 0) from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 1 "
            "and TABELA = 'GER_LOG_CADASTROS' and CAMPO = 'LOG_CADASTROS'"));
    }
    // The highest number stands for the latest header, which holds as long as numbers are drawn in
    // rising order.
    int UltimoNumero() { return conexao.ExecutaSQLInteger(QStringLiteral("select max(LOG_CADASTROS) from GER_LOG_CADASTROS")); }
    // The header of the last change: type, table, company, dealership, user.
    QString UltimoCabecalho()
    {
        return conexao.ExecutaSQLString(QStringLiteral(
            "select TIPO_ALTERACAO || '|' || TABELA || '|' || EMPRESA || '|' || REVENDA || '|' || USUARIO "
            "from GER_LOG_CADASTROS where LOG_CADASTROS = ") + QString::number(UltimoNumero()));
    }
    QList<Item> Itens(int numero)
    {
        TClientDataSet* linhas = nullptr;
        const bool ok = conexao.RetornaDataset(
            linhas, QStringLiteral("select CAMPO, VALOR_ANTERIOR, VALOR_ATUAL, CONTEUDO_CHAVE from GER_LOG_CADASTROS_ITENS "
                                   "where LOG_CADASTROS = ") + QString::number(numero));
        // The dataset arrives as a raw pointer that the caller has to free. It is taken over
        // before the check, so the early return below frees it too.
        std::unique_ptr<TClientDataSet> dono(linhas);
        // An ASSERT cannot be used in a function that returns a value, so a failed query is
        // recorded here and an empty list goes back to the test.
        EXPECT_TRUE(ok) << conexao.GetMensagemErro().toStdString();
        QList<Item> itens;
        if (!ok)
            return itens;
        for (linhas->First(); !linhas->Eof(); linhas->Next())
            itens << Item{linhas->Fields(0).AsString(), linhas->Fields(1).AsString(), linhas->Fields(2).AsString(),
                          linhas->Fields(3).AsString()};
        return itens;
    }

    TClientDataSet ds{QStringLiteral("cdsRevendaLogada")};
};

TEST_F(LogAlteracao, AnEditThatChangesNothingDrawsNoNumber)
{
    const int cabecalhos = Cabecalhos(), numero = ProximoNumero();
    ds.Edit();
    // The field is assigned, but with the text it already has. Only a difference in value makes a
    // change, not the assignment.
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("LOJA CENTRO"));
    modulo().GravaLogAlteracao(ds, QStringLiteral("GER_REVENDA"), QStringLiteral("1-2"), QStringLiteral("A"), -1, -1);
    EXPECT_EQ(Cabecalhos(), cabecalhos);
    // The counter standing still shows that the fields are compared before a number is drawn, so
    // an edit without effect leaves no gap in the numbering.
    EXPECT_EQ(ProximoNumero(), numero);
}

TEST_F(LogAlteracao, AnEditLogsEveryChangedDataFieldUnderOneHeader)
{
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("D'AVILA"));
    ds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(12.25);
    ds.FieldByName(QStringLiteral("DTA_CADASTRO")).SetAsDateTime(EncodeDateTime(2026, 4, 15, 8, 5, 0, 0));
    // Called while the record is still being edited, when its old and new values are both at hand.
    // The last two arguments are the company and the dealership of the header: -1, -1 gives 1|1
    // here, and 3, 4 in a later test gives 3|4.
    modulo().GravaLogAlteracao(ds, QStringLiteral("GER_REVENDA"), QStringLiteral("1-2"), QStringLiteral("A"), -1, -1);
    const int numero = UltimoNumero();
    EXPECT_EQ(UltimoCabecalho(), QStringLiteral("A|GER_REVENDA|1|1|7"));
    // The calculated field changed too, but is not data. The quote arrives whole.
    EXPECT_EQ(Itens(numero), (QList<Item>{
                                 {"NOME", "LOJA CENTRO", "D'AVILA", "1-2"},
                                 {"VALOR", "10,5", "12,25", "1-2"},
                                 {"DTA_CADASTRO", "01/04/2026", "15/04/2026 08:05:00", "1-2"},
                             }));
}

TEST_F(LogAlteracao, InsertsLogOneField)
{
    // The name of the table passed to the call decides the rule, not the dataset: the same
    // atendimento dataset is logged under both names. With GER_REVENDA only EMPRESA is logged,
    // though NOME has a value as well.
    struct Caso {
        const char* tabela;
        const char* nome;  // an empty name leaves NOME null
        bool comDepartamento;
        QList<Item> esperado;  // empty: no header at all
    };
    const Caso casos[] = {
        // The first data field with a value, and only that one.
        {"GER_REVENDA", "NOVA", false, {{"EMPRESA", "", "4", "4-9"}}},
        // A service call logs its department alone, or nothing without one.
        {"OFI_ATENDIMENTO", "NOVA", true, {{"DEPARTAMENTO", "", "3", "4-9"}}},
        {"OFI_ATENDIMENTO", "NOVA", false, {}},
    };
    TClientDataSet atendimento(QStringLiteral("cdsAtendimento"));
    atendimento.FieldDefs.Add(QStringLiteral("EMPRESA"), ftInteger);
    atendimento.FieldDefs.Add(QStringLiteral("NOME"), ftString, 30);
    atendimento.FieldDefs.Add(QStringLiteral("DEPARTAMENTO"), ftInteger);
    atendimento.CreateDataSet();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        // Counted anew for each case, because the log rows of earlier cases stay in the database.
        const int cabecalhos = Cabecalhos();
        atendimento.Append();
        atendimento.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(4);
        atendimento.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromUtf8(c.nome));
        if (c.comDepartamento)
            atendimento.FieldByName(QStringLiteral("DEPARTAMENTO")).SetAsInteger(3);
        modulo().GravaLogAlteracao(atendimento, QString::fromUtf8(c.tabela), QStringLiteral("4-9"), QStringLiteral("I"),
                                   -1, -1);
        // Drops the appended record, so the department of one case cannot be found by the next.
        atendimento.Cancel();
        if (c.esperado.isEmpty()) {
            EXPECT_EQ(Cabecalhos(), cabecalhos);
            continue;
        }
        EXPECT_EQ(Cabecalhos(), cabecalhos + 1);
        EXPECT_EQ(UltimoCabecalho(), QStringLiteral("I|") + QString::fromUtf8(c.tabela) + QStringLiteral("|1|1|7"));
        EXPECT_EQ(Itens(UltimoNumero()), c.esperado);
    }
}

TEST_F(LogAlteracao, ADeletionLogsEveryValueAndLongTextsAreLeftOut)
{
    // These two lengths sit on either side of the limit. The three edits below take NOME from
    // short to 401, from 401 to 400, and from 400 to short.
    const QString longo400(400, u'x'), longo401(401, u'y');
    // 400 characters are logged, 401 never: neither before nor after.
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(longo401);
    ds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(11);
    modulo().GravaLogAlteracao(ds, QStringLiteral("GER_REVENDA"), QStringLiteral("1-2"), QStringLiteral("A"), 3, 4);
    EXPECT_EQ(UltimoCabecalho(), QStringLiteral("A|GER_REVENDA|3|4|7"));
    // The header is still written, since VALOR changed; only the item for NOME is left out.
    EXPECT_EQ(Itens(UltimoNumero()), (QList<Item>{{"VALOR", "10,5", "11", "1-2"}}));
    ds.Post();
    // Post and merge make the 401 characters the settled value, which turns them into the old
    // value of the next edit.
    ds.MergeChangeLog();

    const int cabecalhos = Cabecalhos();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(longo400);
    modulo().GravaLogAlteracao(ds, QStringLiteral("GER_REVENDA"), QStringLiteral("1-2"), QStringLiteral("A"), -1, -1);
    EXPECT_EQ(Cabecalhos(), cabecalhos);  // from 401 characters: still not logged
    ds.Post();
    ds.MergeChangeLog();

    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("CURTO"));
    modulo().GravaLogAlteracao(ds, QStringLiteral("GER_REVENDA"), QStringLiteral("1-2"), QStringLiteral("A"), -1, -1);
    // Now neither side is over the limit, so the item carries the full 400 characters as its old
    // value.
    EXPECT_EQ(Itens(UltimoNumero()), (QList<Item>{{"NOME", longo400, "CURTO", "1-2"}}));
    ds.Post();
    ds.MergeChangeLog();

    ds.Next();
    // The record is still there and nothing has been deleted: the letter "E" alone makes the log
    // treat it as a deletion and write out its values.
    modulo().GravaLogAlteracao(ds, QStringLiteral("GER_REVENDA"), QStringLiteral("1-3"), QStringLiteral("E"), -1, -1);
    EXPECT_EQ(UltimoCabecalho(), QStringLiteral("E|GER_REVENDA|1|1|7"));
    EXPECT_EQ(Itens(UltimoNumero()), ExclusaoLojaSul());
}

TEST_F(LogAlteracao, ATableNameThatIsNotAnIdentifierIsRefused)
{
    const int cabecalhos = Cabecalhos();
    ds.Edit();
    // A real change, so a header would be written if the name were accepted. Without it an
    // unchanged count would prove nothing.
    ds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(99);
    // The names hold a quote, a comma, a semicolon or nothing at all. They must be refused with an
    // exception and not quietly skipped.
    for (const char* tabela : {"GER_REVENDA'", "GER_REVENDA', 'X", "X; drop table GER_EMPRESA", ""})
        EXPECT_THROW(modulo().GravaLogAlteracao(ds, QString::fromUtf8(tabela), QStringLiteral("1-2"),
                                                QStringLiteral("A"), -1, -1),
                     EDatabaseError)
            << tabela;
    EXPECT_EQ(Cabecalhos(), cabecalhos);
}

TEST_F(LogAlteracao, ARefusedItemRaisesAndTheCallersTransactionLeavesNoChange)
{
    // The trigger lets NOME pass and stops VALOR, which comes after it in field order. The refusal
    // thus strikes halfway, with the header and one item already sent to the database.
    Sql(QStringLiteral("create trigger RECUSA_ITEM before insert on GER_LOG_CADASTROS_ITENS "
                       "when NEW.CAMPO = 'VALOR' begin select raise(abort, 'Item de log recusado'); end;"));
    const int cabecalhos = Cabecalhos(), numero = ProximoNumero();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("LOJA NOVA"));
    ds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(99);
    // The transaction belongs to the caller: it is opened before the logging call and rolled back
    // after the exception, and that rollback has to take away the header, the NOME item and the
    // drawn number together.
    ASSERT_TRUE(conexao.IniciaTransacao());
    try {
        modulo().GravaLogAlteracao(ds, QStringLiteral("GER_REVENDA"), QStringLiteral("1-2"), QStringLiteral("A"), -1, -1);
        ADD_FAILURE() << "a refused item passed for written";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Item de log recusado"))) << e.Message.toStdString();
    }
    conexao.RollbackTransacao();
    EXPECT_EQ(Cabecalhos(), cabecalhos);
    // The number was drawn inside the transaction and went back with it.
    EXPECT_EQ(ProximoNumero(), numero);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS where VALOR_ATUAL = 'LOJA NOVA'")), 0);
}

TEST_F(LogAlteracao, KeyAggregatesNameTheTableAndTheKey)
{
    // The handlers learn what to log from the dataset's aggregates: one holds the name of the
    // table, the other lists the key fields after "CHAVE:", separated by semicolons. EMPRESA 1 and
    // REVENDA 2 make the key "1-2".
    ds.Aggregates.Add(QStringLiteral("GER_REVENDA"));
    ds.Aggregates.Add(QStringLiteral("CHAVE:EMPRESA;REVENDA"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(1);
    modulo().GravaLogAlteracaoBeforePost(ds);
    EXPECT_EQ(UltimoCabecalho(), QStringLiteral("A|GER_REVENDA|1|1|7"));
    EXPECT_EQ(Itens(UltimoNumero()), (QList<Item>{{"VALOR", "10,5", "1", "1-2"}}));

    // An empty key value adds nothing, not even its "-".
    ds.FieldByName(QStringLiteral("EMPRESA")).Clear();
    ds.FieldByName(QStringLiteral("VALOR")).SetAsFloat(2);
    modulo().GravaLogAlteracaoBeforePost(ds);
    // With EMPRESA empty and REVENDA 2 the key is "2" and not "-2". value(1) gives an empty item
    // if the log is short, so the test fails there without reading past the list.
    EXPECT_EQ(Itens(UltimoNumero()).value(1).chave, QStringLiteral("2"));

    // Outside editing nothing is logged.
    ds.Cancel();
    const int cabecalhos = Cabecalhos();
    modulo().GravaLogAlteracaoBeforePost(ds);
    EXPECT_EQ(Cabecalhos(), cabecalhos);
}

TEST_F(LogAlteracao, TheAfterDeleteHandlerLogsTheDeletedRecord)
{
    ds.Aggregates.Add(QStringLiteral("GER_REVENDA"));
    ds.Aggregates.Add(QStringLiteral("CHAVE:EMPRESA;REVENDA"));
    ds.AfterDelete = [this](TClientDataSet& d) { modulo().GravaLogAlteracaoAfterDelete(d); };
    ds.Next();  // 1-3, LOJA SUL
    // By the time the handler runs, the cursor has moved on to LOJA NORTE. The current record is
    // therefore the wrong one to log, and the values have to come from the deleted record.
    ds.Delete();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("LOJA NORTE"));  // now on the next one
    EXPECT_EQ(UltimoCabecalho(), QStringLiteral("E|GER_REVENDA|1|1|7"));
    EXPECT_EQ(Itens(UltimoNumero()), ExclusaoLojaSul());
}

// Deletes kept pending together (saved later, in one apply): each one logs
// the record deleted, once, under its own key, whatever the order, filter or
// index the rows are shown in; the pending deletes themselves stand in stored
// order (CENTRO 1-2, SUL 1-3, NORTE 2-1), which is not the order they were made.
TEST_F(LogAlteracao, EachPendingDeleteLogsItsOwnRecordOnce)
{
    ds.Aggregates.Add(QStringLiteral("GER_REVENDA"));
    ds.Aggregates.Add(QStringLiteral("CHAVE:EMPRESA;REVENDA"));
    ds.AfterDelete = [this](TClientDataSet& d) { modulo().GravaLogAlteracaoAfterDelete(d); };
    struct Caso {
        const char* nome;
        // Sets how the rows are shown (order, filter or index) before the deletes of the case
        // begin.
        std::function<void(TClientDataSet&)> vista;
        QStringList exclusoes;  // the records deleted, in order, by key
    };
    // The orders tell right from nearly right. In the first case 2-1 goes and then 1-2, which
    // leaves the pending deletes stored as CENTRO, NORTE: a handler that took the last of them
    // would log 2-1 twice and 1-2 never.
    const Caso casos[] = {
        {"ordem de leitura", [](TClientDataSet&) {}, {"2-1", "1-2"}},
        {"ordenada pelo nome", [](TClientDataSet& d) { d.SetIndexFieldNames(QStringLiteral("NOME")); }, {"1-3", "1-2"}},
        {"filtrada", [](TClientDataSet& d) {
             d.SetFilter(QStringLiteral("EMPRESA = 1"));
             d.SetFiltered(true);
         },
         {"1-3", "1-2"}},
        {"índice decrescente", [](TClientDataSet& d) {
             // The fourth argument names the fields that run downwards, so the rows show as 30, 20
             // and 10.5: NORTE, SUL, CENTRO. The case deletes them in just that order until none
             // is left.
             d.AddIndex(QStringLiteral("IDX_VALOR"), QStringLiteral("VALOR"), 0, QStringLiteral("VALOR"));
             d.SetIndexName(QStringLiteral("IDX_VALOR"));
         },
         {"2-1", "1-3", "1-2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ds.CancelUpdates();  // every record back
        // The view of the case before has to go as well, since CancelUpdates brings back records
        // and not the way they are shown. A filter left on EMPRESA = 1 would hide 2-1 from Locate.
        ds.SetFiltered(false);
        ds.SetIndexFieldNames({});
        c.vista(ds);
        // CancelUpdates touches only the dataset. The headers already written stay in the
        // database, so a case looks only at numbers above this one.
        const int antes = UltimoNumero();
        for (const QString& chave : c.exclusoes) {
            // "1-3" is split into the numbers 1 and 3. The ASSERT is needed because after a failed
            // search Delete would remove whichever record the cursor stands on.
            ASSERT_TRUE(ds.Locate(QStringLiteral("EMPRESA;REVENDA"), QVariantList{chave.section(u'-', 0, 0).toInt(),
                                                                                   chave.section(u'-', 1, 1).toInt()}));
            ds.Delete();
        }
        QStringList logadas;
        // Takes one key for each header, from its first item. A deletion that is logged twice,
        // missed or put under another record's key makes the list differ.
        for (int n = antes + 1; n <= UltimoNumero(); ++n)
            logadas << Itens(n).value(0).chave;
        EXPECT_EQ(logadas, c.exclusoes);
    }

    // A record added and deleted before the save logs its own deletion, not
    // the pending one of another record.
    ds.CancelUpdates();
    ds.SetIndexFieldNames({});
    ASSERT_TRUE(ds.Locate(QStringLiteral("EMPRESA;REVENDA"), QVariantList{2, 1}));
    // This delete stays pending, so there are two candidates when the new record is deleted next.
    ds.Delete();
    Linha(3, 9, QStringLiteral("LOJA NOVA"), 5, EncodeDate(2026, 4, 9));
    ds.Delete();  // the new one, where the cursor stands
    // Items follow the field order, so 0 is EMPRESA and 2 is NOME. Checking both shows that key
    // and values come from the same record, 3-9, and not from 2-1.
    EXPECT_EQ(Itens(UltimoNumero()).value(0), (Item{"EMPRESA", "3", "", "3-9"}));
    EXPECT_EQ(Itens(UltimoNumero()).value(2), (Item{"NOME", "LOJA NOVA", "", "3-9"}));
}

TEST_F(LogAlteracao, AnEditOfALoggedTableOfTheGeneralModuleWritesItsHeaderAndItems)
{
    // Here the test calls no logging method: it opens, edits and posts a dataset of the general
    // module, and the log must come out of that alone.
    TClientDataSet& impressoras = geral->cdsImpressora;
    impressoras.Open();
    ASSERT_TRUE(impressoras.Locate(QStringLiteral("EMPRESA;REVENDA;IMPRESSORA"), QVariantList{1, 2, 5}));
    impressoras.Edit();
    impressoras.FieldByName(QStringLiteral("DES_IMPRESSORA")).SetAsString(QStringLiteral("MATRICIAL D'OFICINA"));
    impressoras.FieldByName(QStringLiteral("CAMINHO")).SetAsString(QStringLiteral("\\\\SERVIDOR\\OFICINA"));
    impressoras.Post();

    // Post has to finish whatever transaction it needed, so that none is left open for the next
    // piece of work.
    EXPECT_FALSE(conexao.EmTransacao());
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral(
                  "select DES_IMPRESSORA from GER_IMPRESSORA where EMPRESA = 1 and REVENDA = 2 and IMPRESSORA = 5")),
              QStringLiteral("MATRICIAL D'OFICINA"));
    // The header says 1|1 although the printer belongs to dealership 2. The record itself is told
    // by the key of its items, 1-2-5, built from three fields.
    EXPECT_EQ(UltimoCabecalho(), QStringLiteral("A|GER_IMPRESSORA|1|1|7"));
    EXPECT_EQ(Itens(UltimoNumero()),
              (QList<Item>{
                  {"DES_IMPRESSORA", "MATRICIAL OFICINA", "MATRICIAL D'OFICINA", "1-2-5"},
                  {"CAMINHO", "\\\\SERVIDOR\\MATRICIAL", "\\\\SERVIDOR\\OFICINA", "1-2-5"},
              }));
}

class LogErro : public teste::FuncoesGerais {};

TEST_F(LogErro, NullsForBlankTextsAndForAMissingCompanyOrDealership)
{
    struct Caso {
        const char* formulario;
        // The two numbers go as a pair: if either is 0, both columns become null, so 0, 5 and 5, 0
        // give the same "-|-".
        int empresa, revenda;
        const char* esperado;  // FORMULARIO|EMPRESA|REVENDA|ZELT_DMS, "-" for null
    };
    const Caso casos[] = {
        {"udmGeral", 1, 2, "udmGeral|1|2|N"},
        {"udmGeral", 0, 5, "udmGeral|-|-|N"},
        {"udmGeral", 5, 0, "udmGeral|-|-|N"},
        {"   ", 1, 1, "-|1|1|N"},
    };
    for (const Caso& c : casos) {
        // Emptied on each pass, because the queries below have no condition and must find only the
        // row just written.
        conexao.ExecutaDML(QStringLiteral("delete from GER_LOG_ERRO"), false);
        EXPECT_TRUE(modulo().GravaLogErro(3, QString::fromUtf8(c.formulario), QStringLiteral("Can't connect"),
                                          QString(), QStringLiteral("Não foi possível verificar a versão."), c.empresa,
                                          c.revenda, QStringLiteral("N")));
        // nvl puts "-" where a column is null, so that a null shows up in the joined text.
        EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral(
                      "select nvl(FORMULARIO, '-') || '|' || nvl(to_char(EMPRESA), '-') || '|' || "
                      "nvl(to_char(REVENDA), '-') || '|' || ZELT_DMS from GER_LOG_ERRO")),
                  QString::fromUtf8(c.esperado))
            << c.formulario << c.empresa << c.revenda;
        // The apostrophe in "Can't connect" must come back single, neither doubled nor cutting the
        // text short.
        EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral(
                      "select USUARIO || '|' || EMESSAGE || '|' || nvl(SQL, '-') || '|' || MENSAGEM from GER_LOG_ERRO")),
                  QStringLiteral("3|Can't connect|-|Não foi possível verificar a versão."));
    }
}

TEST_F(LogErro, EmpresasDuplicacaoReadsTheMasterCompanysDestinations)
{
    EXPECT_EQ(modulo().EmpresasDuplicacao(1), (QList<int>{2}));  // the demo's master
    EXPECT_EQ(modulo().EmpresasDuplicacao(2), (QList<int>{}));   // not a master
    conexao.ExecutaDML(QStringLiteral("update GER_EMPRESA set EMPRESAS_DESTINO = '2,,5' where EMPRESA = 1"), false);
    // The list is split at its commas, and a piece that is no number counts as 0 and is not
    // dropped: "2,,5" gives 2, 0, 5 and "3,x" gives 3, 0. Users of the result have to reckon with
    // a company 0.
    EXPECT_EQ(modulo().EmpresasDuplicacao(1), (QList<int>{2, 0, 5}));
    conexao.ExecutaDML(QStringLiteral("update GER_EMPRESA set EMPRESAS_DESTINO = '3,x' where EMPRESA = 1"), false);
    EXPECT_EQ(modulo().EmpresasDuplicacao(1), (QList<int>{3, 0}));
    // A company that does not exist gives an empty list, the same as one that is not a master, and
    // raises nothing.
    EXPECT_EQ(modulo().EmpresasDuplicacao(99), (QList<int>{}));
}

}  // namespace

// ----------------------------------------------------------------------------
// Personal-data masking by brand, brand type and kind of field, and the two
// older maskers of a customer's name and licence plate.

namespace {

using LGPD = teste::FuncoesGerais;

// The structs of the same name in the log tests are local to their functions, so they do not clash
// with this one.
struct Caso {
    const char* marca;
    const char* tipoMarca;
    TTipoCampoAnonimizacao tipo;
    const char* informacao;
    const char* esperado;
};

TEST_F(LGPD, RetornaAnonimizadoByBrandAndKind)
{
    // A chassis of 17 characters keeps places 1, 2, 15 and 16: 9B and 25 of 9BWZZZ377VT004251.
    // LEAP hides the second and fourth groups of a document and shortens a name to the first name
    // and the next initial. A phone that already carries X marks gives an empty result, so a
    // masked number is never masked a second time.
    const Caso casos[] = {
        // Address: only VW with brand type A hides it.
        {"VW", "A", tcaEndereco, "RUA DAS FLORES, 10", ""},
        {"VW", "B", tcaEndereco, "RUA DAS FLORES, 10", "RUA DAS FLORES, 10"},
        {"LEAP", "", tcaEndereco, "RUA DAS FLORES, 10", "RUA DAS FLORES, 10"},
        // Names.
        {"VW", "A", tcaNomes, "ANA BE CORTEZ", "ANA"},
        {"VW", "A", tcaNomes, "ANA", "ANA"},
        {"VW", "B", tcaNomes, "ANA BE CORTEZ", "ANA BE CORTEZ"},
        {"LEAP", "", tcaNomes, "ANA BE CORTEZ", "ANA B"},
        {"LEAP", "", tcaNomes, "ANA", "ANA"},
        {"LEAP", "", tcaNomes, "ANA ", "ANA "},  // nothing after the blank
        {"FIAT", "", tcaNomes, "ANA BE CORTEZ", "ANA BE CORTEZ"},
        // CPF / CNPJ.
        {"MITS", "", tcaCPF, "123.456.789-01", "123******01"},
        {"SUZ", "", tcaCPF, "1234567", "000******67"},
        {"SUZU", "", tcaCPF, "12.345.678/0001-90", "123******90"},
        {"LEAP", "", tcaCPF, "123.456.789-01", "123.***.789-**"},
        {"LEAP", "", tcaCPF, "123.45", "123.**"},  // positions past the end are left out
        {"VW", "A", tcaCPF, "123.456.789-01", "XXX.XXX.X89-01"},
        {"VW", "A", tcaCPF, "12.345.678/0001-90", "0XX.XXX.XXX/XX01-90"},
        {"VW", "A", tcaCPF, "", ""},
        {"VW", "B", tcaCPF, "123.456.789-01", "123.456.789-01"},
        {"FIAT", "", tcaCPF, "123.456.789-01", "123.456.789-01"},
        // Phones.
        {"SUZU", "", tcaFoneCelular, "(11) 91234-5678", "XXX34-56XX"},
        {"MITS", "", tcaFoneCelular, "1234-5678", "XX34-56XX"},
        {"SUZ", "", tcaFoneCelular, "912345678", "XXX34-56XX"},
        {"SUZU", "", tcaFoneCelular, "123", "XXX-XX"},  // too short: the places past the end stay empty
        {"VW", "A", tcaFoneCelular, "(11) 91234-5678", "XXXXX-5678"},
        {"VW", "A", tcaFoneCelular, "(11) 1234-5678", "XXXX-5678"},
        {"VW", "A", tcaFoneCelular, "1234", "XXXXX-"},
        {"FIAT", "", tcaFoneCelular, "(11) 91234-5678", "912345678"},
        {"FIAT", "", tcaFoneCelular, "", ""},
        {"FIAT", "", tcaFoneCelular, "XXXXX-56XX", ""},
        {"VW", "A", tcaFoneCelular, "XXXXX-56XX", ""},
        {"SUZU", "", tcaFoneCelular, "XXX34-56XX", ""},
        // Plates.
        {"VW", "A", tcaPlacaVeiculo, "ABC-1234", "***-1234"},
        {"LEAP", "", tcaPlacaVeiculo, "ABC 1D23", "***-1D23"},
        {"LEAP", "", tcaPlacaVeiculo, "AB", "-AB"},
        {"VW", "B", tcaPlacaVeiculo, "ABC-1234", "ABC-1234"},
        {"FIAT", "", tcaPlacaVeiculo, "ABC-1234", "ABC-1234"},
        // Chassis numbers.
        {"MITS", "", tcaChassi, "9BWZZZ377VT004251", "9B************25*"},
        {"SUZU", "", tcaChassi, "9BW", "9B*************"},
        {"VW", "B", tcaChassi, "9BWZZZ377VT004251", "9BWZZZ377VT004251"},
        {"VW", "A", tcaChassi, "9BWZZZ377VT004251", "9BWZZZ377VT004251"},
        {"FIAT", "", tcaChassi, "9BWZZZ377VT004251", ""},
    };
    for (const Caso& c : casos) {
        // The brand reaches the masker through the application object and not as an argument, so
        // both values must be in place before the call below.
        apl.SetTipoMarca(QString::fromLatin1(c.tipoMarca));
        apl.SetMarca(QString::fromLatin1(c.marca));
        EXPECT_EQ(modulo().RetornaAnonimizado(QString::fromLatin1(c.informacao), c.tipo), QString::fromLatin1(c.esperado))
            << c.marca << "-" << c.tipoMarca << " kind " << int(c.tipo) << " " << c.informacao;
    }
}

TEST_F(LGPD, OlderMaskersOfNameAndPlate)
{
    const std::tuple<const char*, const char*, const char*> nomes[] = {
        {"ANA BE CORTEZ", "AUDI", "ANA ** *"},
        {"ANA BEATRIZ", "AUDI", "ANA ***"},
        {"ANA", "AUDI", "ANA"},
        {"ANA JO", "AUDI", "ANA **"},
        {"ANA \xC3\x89LIO BARROS", "AUDI", "ANA \xC3\x89***"},  // an accented letter is kept
        {"ANA BE CORTEZ", "MBB", "ANA C."},
        {"  ANA CORTEZ", "MBB", "ANA C."},
        {"ANA CORTEZ  ", "MBB", "ANA C."},
        {"  ANA", "MBB", "ANA"},
        {"ANA BE CORTEZ", "FIAT", "ANA"},
        {"  ANA CORTEZ", "FIAT", "ANA"},
        {"", "MBB", ""},
    };
    // Name and brand are decoded differently: only the names hold characters outside ASCII,
    // written as UTF-8 bytes.
    for (const auto& [nome, marca, esperado] : nomes)
        EXPECT_EQ(modulo().AjustaNomeClienteLGPD(QString::fromUtf8(nome), QString::fromLatin1(marca)), QString::fromUtf8(esperado))
            << nome << " " << marca;

    // No brand plays a part here, and no hyphen is put in: "ABC1D23" gives "***1D23", where
    // RetornaAnonimizado turns "ABC 1D23" into "***-1D23" for LEAP.
    const std::pair<const char*, const char*> placas[] = {
        {"ABC1D23", "***1D23"}, {"ABC-1234", "****1234"}, {"1234", "1234"}, {"AB", "AB"}, {"", ""},
    };
    for (const auto& [placa, esperado] : placas)
        EXPECT_EQ(modulo().AjustaPlacaLGPD(QString::fromLatin1(placa)), QString::fromLatin1(esperado)) << placa;
}

}  // namespace
