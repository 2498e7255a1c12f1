// The change-logged registers of the general data module: what each post and
// delete logs, the guards of menus and numerators, and the faults mended here
// (a refused change leaves no log, one delete copy at a time, names and
// numbers checked before they reach a statement).
#include "tests/client/general/GeralFixture.h"

#include <sqlite3.h>

#include "db/Schema.h"
#include "platform/data/Provider.h"

namespace geral {
namespace {

const QString kLogsImpressora = QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_IMPRESSORA'");

void Abre(TClientDataSet& ds)
{
    ds.Close();
    ds.Open();
}

bool VaiPara(TClientDataSet& ds, const QString& campos, const QVariantList& valores)
{
    return ds.Locate(campos, valores.size() == 1 ? valores.first() : QVariant(valores));
}

// Counts the delete copies that went away.
struct Descartes : TDataSetObserver {
    int n = 0;
    void DataSetDestroyed(TClientDataSet&) override { ++n; }
};

TEST_F(Geral, PrinterEditAndDeleteAreLoggedWithTheirKey)
{
    TClientDataSet& ds = dm.cdsImpressora;
    Abre(ds);
    ASSERT_TRUE(VaiPara(ds, QStringLiteral("EMPRESA;REVENDA;IMPRESSORA"), {1, 2, 5}));
    ds.Edit();
    ds.FieldByName(QStringLiteral("DES_IMPRESSORA")).SetAsString(QStringLiteral("MATRICIAL NOVA"));
    ds.Post();
    ASSERT_TRUE(VaiPara(ds, QStringLiteral("EMPRESA;REVENDA;IMPRESSORA"), {1, 2, 5}));
    ds.Delete();
    ds.Append();
    ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(2);
    ds.FieldByName(QStringLiteral("IMPRESSORA")).SetAsInteger(7);
    ds.Post();

    const QList<LogPedido> esperado{{QStringLiteral("GER_IMPRESSORA"), QStringLiteral("1-2-5"), QStringLiteral("A")},
                                    {QStringLiteral("GER_IMPRESSORA"), QStringLiteral("1-2-5"), QStringLiteral("E")},
                                    {QStringLiteral("GER_IMPRESSORA"), QStringLiteral("1-2-7"), QStringLiteral("I")}};
    EXPECT_EQ(logs, esperado);
    EXPECT_EQ(Conta(kLogsImpressora), 3);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_IMPRESSORA where EMPRESA = 1 and REVENDA = 2")), 2);
    EXPECT_FALSE(conexao.EmTransacao());
}

TEST_F(Geral, ADeleteOnTheSecondBrandDatasetLogsItsOwnRow)
{
    Abre(dm.cdsMarca);
    Abre(dm.cdsMarcaCumpas);
    ASSERT_TRUE(dm.cdsMarca.Locate(QStringLiteral("MARCA"), QStringLiteral("ZLT")));
    ASSERT_TRUE(dm.cdsMarcaCumpas.Locate(QStringLiteral("MARCA"), QStringLiteral("ZTR")));
    dm.cdsMarcaCumpas.Delete();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0], (LogPedido{QStringLiteral("GER_MARCA"), QStringLiteral("ZTR"), QStringLiteral("E")}));
    ASSERT_TRUE(dm.cdsLcDelete);
    EXPECT_EQ(dm.cdsLcDelete->FieldByName(QStringLiteral("MARCA")).AsString(), QStringLiteral("ZTR"));
}

TEST_F(Geral, ARefusedChangeLeavesNoLogRow)
{
    TClientDataSet& ds = dm.cdsImpressora;
    Abre(ds);
    // Insert of a key that exists: refused by the server, in the user's words.
    dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);
    ds.Append();
    ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(2);
    ds.FieldByName(QStringLiteral("IMPRESSORA")).SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(ds.State(), dsEdit);
    ds.Cancel();
    // Delete of a row someone else removed: refused, the row comes back.
    ASSERT_TRUE(VaiPara(ds, QStringLiteral("EMPRESA;REVENDA;IMPRESSORA"), {1, 1, 1}));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("delete from GER_IMPRESSORA where EMPRESA = 1 and REVENDA = 1 and IMPRESSORA = 1")));
    dialogos.expectReconcile(raSkip);
    ds.Delete();
    EXPECT_TRUE(VaiPara(ds, QStringLiteral("EMPRESA;REVENDA;IMPRESSORA"), {1, 1, 1}));

    EXPECT_EQ(logs.size(), 1);  // the insert was logged, then undone with its apply
    EXPECT_EQ(Conta(kLogsImpressora), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS_ITENS")), 0);
    EXPECT_FALSE(conexao.EmTransacao());
}

TEST_F(Geral, HundredDeletesKeepOneCopy)
{
    for (int i = 100; i < 200; ++i)
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into GER_IMPRESSORA (EMPRESA, REVENDA, IMPRESSORA) values (2, 1, %1)").arg(i)));
    TClientDataSet& ds = dm.cdsImpressora;
    Abre(ds);
    Descartes descartes;
    for (int i = 100; i < 200; ++i) {
        ASSERT_TRUE(VaiPara(ds, QStringLiteral("EMPRESA;REVENDA;IMPRESSORA"), {2, 1, i}));
        ds.Delete();
        ASSERT_TRUE(dm.cdsLcDelete);
        dm.cdsLcDelete->AddObserver(&descartes);
    }
    EXPECT_EQ(descartes.n, 99);  // every copy but the last one is gone
    EXPECT_EQ(logs.size(), 100);
    EXPECT_EQ(logs.last().chave, QStringLiteral("2-1-199"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_IMPRESSORA where EMPRESA = 2 and IMPRESSORA >= 100")), 0);
    dm.cdsLcDelete->RemoveObserver(&descartes);
}

TEST_F(Geral, MenuGuards)
{
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into GER_MENU (MENU, ATIVO) values (40000, 'S')")));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) values (10, 1, 1, 40000)")));
    struct Caso {
        const char* nome;
        int menu;
        bool exclui;             // false: deactivate
        const char* mensagem;    // empty: allowed
    };
    const Caso casos[] = {
        {"excluir com sub-menus", 20000, true, "Este item de menu possui [3] sub-menus. Impossível excluir."},
        {"excluir liberado a grupos", 30000, true, "Este item de menu está liberado para [1] Grupos de Usuários. Impossível excluir."},
        {"excluir liberado a usuários", 40000, true, "Este item de menu está liberado para [1] Usuários. Impossível excluir."},
        {"desativar com um sub-menu ativo", 21000, false, "Este item de menu possui [1] sub-menus. Impossível Desativá-lo"},
        {"desativar com dois sub-menus ativos", 20000, false, "Este item de menu possui [2] sub-menus. Impossível Desativá-lo"},
        {"desativar sem sub-menus", 30000, false, ""},
        {"excluir folha livre", 21100, true, ""},
    };
    TClientDataSet& ds = dm.cdsMenu;
    Abre(ds);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        logs.clear();
        ASSERT_TRUE(ds.Locate(QStringLiteral("MENU"), c.menu));
        const bool recusa = *c.mensagem != 0;
        if (recusa)
            dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        const auto age = [&] {
            if (c.exclui) {
                ds.Delete();
            } else {
                ds.Edit();
                ds.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("N"));
                ds.Post();
            }
        };
        if (recusa) {
            EXPECT_THROW(age(), EAbort);
            EXPECT_EQ(ds.State(), dsBrowse);
            EXPECT_TRUE(logs.isEmpty());
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_MENU where MENU = %1 and ATIVO = 'S'").arg(c.menu)), 1);
        } else {
            age();
            ASSERT_EQ(logs.size(), 1);
            EXPECT_EQ(logs[0].chave, QString::number(c.menu));
            EXPECT_EQ(logs[0].tipo, c.exclui ? QStringLiteral("E") : QStringLiteral("A"));
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_MENU where MENU = %1 and ATIVO = 'S'").arg(c.menu)), 0);
        }
    }
}

TEST_F(Geral, NumeratorsMustStayAboveTheHighestNumberUsed)
{
    // A table with a receipt-number column, and one receipt "ECF" of a sale.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(banco.toUtf8().constData(), &db), SQLITE_OK);
        zeltdb::exec(db, QStringLiteral("create table TST_CUPOM (EMPRESA INTEGER, REVENDA INTEGER, NUMERO_CUPOM INTEGER);"
                                        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                                        "TIPO_TRANSACAO, CONTADOR) values (1, 1, 777, 'ECF', 'V01', 1)"));
        sqlite3_close(db);
    }
    const int maiorMenu = Conta(QStringLiteral("select max(MENU) from GER_MENU"));
    struct Caso {
        const char* nome;
        QString tabela, numerador;
        int proximo;
        QString mensagem;  // empty: accepted
    };
    const QString menor = QStringLiteral("Número menor que o mínimo [%1] aceitável para esta tabela");
    const Caso casos[] = {
        {"por empresa e revenda, igual", QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"), 5, menor.arg(5)},
        {"por empresa e revenda, acima", QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"), 6, {}},
        {"sem coluna EMPRESA: a tabela toda", QStringLiteral("GER_MENU"), QStringLiteral("MENU"), maiorMenu, menor.arg(maiorMenu)},
        {"coluna que não existe: sem comparação", QStringLiteral("GER_MENU"), QStringLiteral("NAO_EXISTE"), 1, {}},
        {"cupom igual ao último ECF", QStringLiteral("TST_CUPOM"), QStringLiteral("NUMERO_CUPOM"), 777, menor.arg(777)},
        {"cupom acima do último ECF", QStringLiteral("TST_CUPOM"), QStringLiteral("NUMERO_CUPOM"), 778, {}},
        {"tabela com comando", QStringLiteral("X; drop table GER_MENU"), QStringLiteral("MENU"), 1,
         QStringLiteral("Tabela [X; drop table GER_MENU] ou numerador [MENU] inválido")},
        {"numerador com expressão", QStringLiteral("GER_MENU"), QStringLiteral("MENU) from GER_MENU --"), 1,
         QStringLiteral("numerador [MENU) from GER_MENU --] inválido")},
    };
    TClientDataSet& ds = dm.cdsMntNumerador;
    Abre(ds);
    int revenda = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        logs.clear();
        ds.Append();
        ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(++revenda);
        ds.FieldByName(QStringLiteral("TABELA")).SetAsString(c.tabela);
        ds.FieldByName(QStringLiteral("NUMERADOR")).SetAsString(c.numerador);
        ds.FieldByName(QStringLiteral("PROXIMO_NUMERO")).SetAsInteger(c.proximo);
        if (c.mensagem.isEmpty()) {
            ds.Post();
            EXPECT_EQ(ds.State(), dsBrowse);
            ASSERT_EQ(logs.size(), 1);
            EXPECT_EQ(logs[0].chave, QStringLiteral("1-%1-%2-%3").arg(revenda).arg(c.numerador, c.tabela));
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_NUMERADOR where REVENDA = %1").arg(revenda)), 1);
        } else {
            dialogos.expectMessage(c.mensagem, mrOk);
            EXPECT_THROW(ds.Post(), EAbort);
            EXPECT_TRUE(logs.isEmpty());
            ds.Cancel();
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_NUMERADOR where REVENDA = %1").arg(revenda)), 0);
        }
    }
    EXPECT_GT(Conta(QStringLiteral("select count(*) from GER_MENU")), 0);  // nothing was dropped
}

TEST_F(Geral, PostedCallCopiesOnlyNumericPhonesIntoTheCustomer)
{
    const int pessoas = Conta(QStringLiteral("select count(*) from FAT_PESSOA_FISICA"));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into FAT_PESSOA_FISICA (CLIENTE) values (501)")));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into FAT_PESSOA_FISICA (CLIENTE) values (502)")));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("insert into FAT_PESSOA_JURIDICA (CLIENTE) values (601)")));
    // The calls in memory, applied to a local table.
    TClientDataSet tabela;
    for (TClientDataSet* d : {&tabela, &dm.cdsRealizaChamada}) {
        d->FieldDefs.Add(QStringLiteral("CONTATO"), ftInteger);
        d->FieldDefs.Add(QStringLiteral("FISJUR"), ftString, 1);
        d->FieldDefs.Add(QStringLiteral("DDD_PESSOA"), ftString, 20);
        d->FieldDefs.Add(QStringLiteral("FONE_PESSOA"), ftString, 20);
        d->FieldDefs.Add(QStringLiteral("CLIENTE"), ftString, 20);
    }
    tabela.CreateDataSet();
    TLocalProvider local(tabela, QStringLiteral("CONTATO"));
    TClientDataSet& ds = dm.cdsRealizaChamada;
    ds.Provider = &local;
    ds.CreateDataSet();
    struct Caso {
        const char* fisjur;
        QVariant ddd, fone, cliente;
        bool aceita;
    };
    const Caso casos[] = {
        {"F", "51", "33334444", "501", true},
        {"J", "11", QVariant(), "601", true},  // a null phone is written as null
        {"F", "51", "1 or 1=1", "502", false},
        {"F", "51 ", "33334444", "502 or 1=1", false},
        {"F", "5'1", "33334444", "502", false},
    };
    int contato = 0;
    for (bool ligada : {false, true}) {
        dm.bPbIntegracaoTelefonia = ligada;
        for (const Caso& c : casos) {
            SCOPED_TRACE(testing::Message() << ligada << " " << c.cliente.toString().toStdString() << " " << c.fone.toString().toStdString());
            if (ligada && !c.aceita)
                dialogos.expectMessage(QStringLiteral("devem ser numéricos"), mrOk);
            ds.Append();
            ds.FieldByName(QStringLiteral("CONTATO")).SetAsInteger(++contato);
            ds.FieldByName(QStringLiteral("FISJUR")).SetAsString(QString::fromLatin1(c.fisjur));
            ds.FieldByName(QStringLiteral("DDD_PESSOA")).SetAsVariant(c.ddd);
            ds.FieldByName(QStringLiteral("FONE_PESSOA")).SetAsVariant(c.fone);
            ds.FieldByName(QStringLiteral("CLIENTE")).SetAsVariant(c.cliente);
            ds.Post();
            EXPECT_EQ(ds.State(), dsBrowse);
        }
        if (!ligada) {  // switched off: nothing reaches the customers
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_PESSOA_FISICA where DDD_COMERCIAL is not null")), 0);
        }
    }
    EXPECT_EQ(Conta(QStringLiteral("select TELEFONE_COMERCIAL from FAT_PESSOA_FISICA where CLIENTE = 501")), 33334444);
    EXPECT_EQ(Conta(QStringLiteral("select DDD_LOCADOR from FAT_PESSOA_JURIDICA where CLIENTE = 601")), 11);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_PESSOA_JURIDICA where CLIENTE = 601 and TELEFONE_LOCADOR is null")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_PESSOA_FISICA where CLIENTE = 502 and DDD_COMERCIAL is null")), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_PESSOA_FISICA")), pessoas + 2);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from FAT_PESSOA_FISICA where DDD_COMERCIAL is not null")), 1);
    ds.Provider = nullptr;
}

TEST_F(Geral, InsertDefaults)
{
    Abre(dm.cdsDocumento);
    dm.cdsDocumento.Append();
    EXPECT_EQ(dm.cdsDocumento.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(dm.cdsDocumento.FieldByName(QStringLiteral("TIPO")).AsString(), QStringLiteral("C"));
    dm.cdsDocumento.Cancel();

    // The dealership's own NF-e setting is the department's default.
    for (const char* valor : {"N", "S"}) {
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("update GER_REVENDA set NFE_ENVIA_PDF = '%1' where EMPRESA = 1 and REVENDA = 1")
                                           .arg(QLatin1String(valor))));
        Abre(dm.cdsDepartamento);
        dm.cdsDepartamento.Append();
        EXPECT_EQ(dm.cdsDepartamento.FieldByName(QStringLiteral("COBRA_TAXA")).AsString(), QStringLiteral("N"));
        EXPECT_EQ(dm.cdsDepartamento.FieldByName(QStringLiteral("NFE_ENVIA_PDF")).AsString(), QLatin1String(valor));
        dm.cdsDepartamento.Cancel();
    }
}

}  // namespace
}  // namespace geral

namespace geral {
namespace {

TEST_F(Geral, TaxCodeCheckFailureAsksForTheComplementaryScript)
{
    // The tax codes in memory, applied to a local table that refuses what the test says.
    TClientDataSet tabela;
    for (TClientDataSet* d : {&tabela, &dm.cdsCodigoTributacao}) {
        d->FieldDefs.Add(QStringLiteral("EMPRESA"), ftInteger);
        d->FieldDefs.Add(QStringLiteral("CODIGO_TRIBUTACAO"), ftInteger);
        d->FieldDefs.Add(QStringLiteral("SITUACAO"), ftString, 3);
    }
    tabela.CreateDataSet();
    TLocalProvider local(tabela, QStringLiteral("EMPRESA;CODIGO_TRIBUTACAO"));
    QString recusa;
    local.OnApplyRow = [&](const TDataPacket&, int, TUpdateKind) { return recusa; };
    TClientDataSet& ds = dm.cdsCodigoTributacao;
    ds.Provider = &local;
    ds.CreateDataSet();
    struct Caso {
        const char* erro;
        const char* mensagem;  // the script message, or a taken key in the user's words
    };
    const Caso casos[] = {{"ORA-02290: check constraint (GER_CT_SITUACAO) violated", "Execute o scrip complementar da versão 2.07."},
                          {"CHECK constraint failed: SITUACAO", "Execute o scrip complementar da versão 2.07."},
                          {"ORA-00001: unique constraint violated", "Já existe um registro com esta chave."}};
    int codigo = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.erro);
        recusa = QString::fromLatin1(c.erro);
        dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        ds.Append();
        ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("CODIGO_TRIBUTACAO")).SetAsInteger(++codigo);
        ds.Post();
        EXPECT_EQ(ds.State(), dsEdit);  // refused: back in edit
        ds.Cancel();
    }
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_CODIGO_TRIBUTACAO'")), 0);
    recusa.clear();
    ds.Append();
    ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("CODIGO_TRIBUTACAO")).SetAsInteger(++codigo);
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_CODIGO_TRIBUTACAO'")), 1);
    EXPECT_EQ(tabela.RecordCount(), 1);
    ds.Provider = nullptr;
}

}  // namespace
}  // namespace geral

namespace geral {
namespace {

// A delete logs the record the user deleted, whatever order, filter, range or
// index the dataset shows its rows in. The printers are read in key order
// (1-1-1, 1-1-5, 1-2-1, 1-2-5, 2-1-1, 2-1-5; "LASER ..." at 1, "MATRICIAL
// ..." at 5) and each case deletes one, so the positions below are worked out
// from what the earlier cases left: a log that read the record at the deleted
// one's position in the view names the printer in the comment.
TEST_F(Geral, ADeleteLogsItsOwnRecordUnderAnyOrder)
{
    struct Caso {
        const char* nome;
        std::function<void(TClientDataSet&)> vista;
        int empresa, revenda, impressora;
        const char* descricao;
    };
    const Caso casos[] = {
        // LASER x3 then MATRICIAL 1-1-5, 1-2-5: 5th, where 2-1-1 is read
        {"ordenada pela descrição", [](TClientDataSet& ds) { ds.SetIndexFieldNames(QStringLiteral("DES_IMPRESSORA")); },
         1, 2, 5, "MATRICIAL OFICINA"},
        // 1-1-5, 2-1-5: 2nd, where 1-1-5 is read
        {"filtrada", [](TClientDataSet& ds) {
             ds.SetFilter(QStringLiteral("IMPRESSORA = 5"));
             ds.SetFiltered(true);
         },
         2, 1, 5, "MATRICIAL OFICINA"},
        // dealership 1 by code: 1-1-1, 2-1-1, 1-1-5: 3rd, where 1-2-1 is read
        {"num intervalo", [](TClientDataSet& ds) {
             ds.SetIndexFieldNames(QStringLiteral("REVENDA;IMPRESSORA"));
             ds.SetRange({1}, {1});
         },
         1, 1, 5, "MATRICIAL OFICINA"},
        // 2-1-1, 1-2-1, 1-1-1: 3rd, where 2-1-1 is read
        {"índice decrescente", [](TClientDataSet& ds) {
             ds.AddIndex(QStringLiteral("IDX_DESC"), QStringLiteral("EMPRESA;REVENDA"), 0, QStringLiteral("EMPRESA;REVENDA"));
             ds.SetIndexName(QStringLiteral("IDX_DESC"));
         },
         1, 1, 1, "LASER ADMINISTRATIVO"},
    };
    TClientDataSet& ds = dm.cdsImpressora;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ds.Close();
        ds.SetFiltered(false);
        ds.SetIndexFieldNames({});
        ds.Open();
        c.vista(ds);
        logs.clear();
        const QString onde = QStringLiteral(" where EMPRESA = %1 and REVENDA = %2 and IMPRESSORA = %3").arg(c.empresa).arg(c.revenda).arg(c.impressora);
        const int antes = Conta(QStringLiteral("select count(*) from GER_IMPRESSORA"));
        ASSERT_TRUE(VaiPara(ds, QStringLiteral("EMPRESA;REVENDA;IMPRESSORA"), {c.empresa, c.revenda, c.impressora}));
        ds.Delete();

        ASSERT_EQ(logs.size(), 1);
        EXPECT_EQ(logs[0], (LogPedido{QStringLiteral("GER_IMPRESSORA"), QStringLiteral("%1-%2-%3").arg(c.empresa).arg(c.revenda).arg(c.impressora),
                                      QStringLiteral("E")}));
        ASSERT_TRUE(dm.cdsLcDelete);  // the values the log's items read
        EXPECT_EQ(dm.cdsLcDelete->FieldByName(QStringLiteral("DES_IMPRESSORA")).AsString(), QString::fromUtf8(c.descricao));
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_IMPRESSORA") + onde), 0);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_IMPRESSORA")), antes - 1);
        EXPECT_FALSE(conexao.EmTransacao());
    }
}

// The menus opened, with a new active menu `menu` typed and not yet posted.
TClientDataSet& NovoMenu(TClientDataSet& menus, int menu)
{
    Abre(menus);
    menus.Append();
    menus.FieldByName(QStringLiteral("MENU")).SetAsInteger(menu);
    menus.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("S"));
    return menus;
}

// The menus always stand on their unique index: a menu added at the top moves
// every other one down a place, and the log of the next delete read the menu
// after the one deleted.
TEST_F(Geral, AMenuDeleteAfterAnInsertLogsTheMenuDeleted)
{
    TClientDataSet& ds = NovoMenu(dm.cdsMenu, 100);
    ds.Post();
    ASSERT_TRUE(ds.Locate(QStringLiteral("MENU"), 21100));
    ds.Delete();

    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[1], (LogPedido{QStringLiteral("GER_MENU"), QStringLiteral("21100"), QStringLiteral("E")}));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_MENU where MENU in (100, 30000)")), 2);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_MENU where MENU = 21100")), 0);
}

// A menu code already taken is refused by the dataset's own index after the
// log step began: nothing of it may stay open. Meanwhile another user draws a
// number and saves a change without waiting on this user's refused post.
TEST_F(Geral, APostTheDatasetRefusesLeavesNothingOpenForOtherUsers)
{
    TClientDataSet& ds = NovoMenu(dm.cdsMenu, 21100);
    try {
        ds.Post();
        FAIL() << "a taken menu code was posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Já existe um registro com este valor em \"MENU\"."));
    }
    EXPECT_EQ(ds.State(), dsInsert);  // as typed, for the user to change the code
    EXPECT_FALSE(conexao.EmTransacao());

    // The printers' counter stands at 6 (demo data).
    Cliente outro(servidor->port(), 10);
    EXPECT_EQ(outro.dm->BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA")), 6);
    EXPECT_TRUE(outro.conexao.ExecutaDML(
        QStringLiteral("update GER_IMPRESSORA set DES_IMPRESSORA = 'MATRICIAL NOVA' where EMPRESA = 1 and REVENDA = 1 and IMPRESSORA = 5")))
        << outro.conexao.GetMensagemErro().toStdString();
    EXPECT_EQ(outro.Conta(QStringLiteral("select count(*) from GER_IMPRESSORA where DES_IMPRESSORA = 'MATRICIAL NOVA'")), 1);

    ds.Cancel();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_MENU'")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_MENU where MENU = 21100")), 1);
}

// Another cursor over the menus deletes the menu being edited: the post is
// refused, and the log step its before-post began is undone at once, not
// left open until this dataset's next post or cancel.
TEST_F(Geral, APostOfARowAnotherCursorDeletedLeavesNothingOpen)
{
    TClientDataSet& ds = dm.cdsMenu;
    Abre(ds);
    TClientDataSet outroCursor;
    outroCursor.CloneCursor(ds);
    ASSERT_TRUE(ds.Locate(QStringLiteral("MENU"), 21100));
    ds.Edit();
    ds.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("N"));
    ASSERT_TRUE(outroCursor.Locate(QStringLiteral("MENU"), 21100));
    outroCursor.Delete();

    try {
        ds.Post();
        FAIL() << "a row another cursor deleted was posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("O registro foi excluído enquanto era alterado: as alterações não foram gravadas."));
    }
    EXPECT_FALSE(conexao.EmTransacao());
    Cliente outro(servidor->port(), 10);
    EXPECT_EQ(outro.dm->BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA")), 6);
    ds.Cancel();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_MENU'")), 0);
}

// The server refuses a printer whose key exists (1-2-5): while the user reads
// the refusal, the log's transaction is already undone, so another user
// draws a number and writes at once.
TEST_F(Geral, AServerRefusalIsToldWithNothingLeftOpen)
{
    struct Olheiro : testsupport::DialogScript {
        std::function<void()> aoPerguntar;
        TModalResult messageDlg(const ui::MessageRequest& request) override
        {
            if (aoPerguntar)
                aoPerguntar();
            return DialogScript::messageDlg(request);
        }
    } olheiro;
    Cliente outro(servidor->port(), 10);
    bool aberta = true;
    qint64 numero = 0;
    olheiro.aoPerguntar = [&] {
        aberta = conexao.EmTransacao();
        // The printers' counter stands at 6 (demo data).
        numero = outro.dm->BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"));
    };
    olheiro.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);

    TClientDataSet& ds = dm.cdsImpressora;
    Abre(ds);
    ds.Append();
    ds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    ds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(2);
    ds.FieldByName(QStringLiteral("IMPRESSORA")).SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(olheiro.pending(), 0);
    EXPECT_FALSE(aberta);
    EXPECT_EQ(numero, 6);
    EXPECT_FALSE(conexao.EmTransacao());
    ds.Cancel();
    EXPECT_EQ(Conta(kLogsImpressora), 0);
}

}  // namespace
}  // namespace geral
