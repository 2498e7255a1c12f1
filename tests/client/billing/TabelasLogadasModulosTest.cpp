// The change-logged datasets of every data module against one stand-in: the
// general module's registers, its cost tables, and both billing modules. Two
// rules hold for each of them: a delete logs the record deleted, however the
// rows are shown (each case shows them in a way that puts the record at
// another position than the one it was read at), and a post the dataset
// itself refuses leaves no transaction open and no log row, and says why in
// the user's words.
#include "tests/client/billing/FaturamentoFixture.h"

#include "client/billing/udmFaturamento2.h"
#include "client/general/udmGeralBD.h"
#include "platform/data/Exceptions.h"
#include "server/modules/TdmFaturamento2Server.h"
#include "server/modules/TdmGeralBDServer.h"

namespace {

class TabelasLogadas : public teste::Faturamento {
protected:
    TabelasLogadas()
        : Faturamento([](server::ServerClassRegistry& r) {
              server::registerTdmFaturamentoServer(r);
              server::registerTdmFaturamento2Server(r);
              server::registerTdmGeralBDServer(r);
          })
    {
    }
    void SetUp() override
    {
        Faturamento::SetUp();
        modulo2 = std::make_unique<TdmFaturamento2>(&conexao);
        dmFaturamento2 = modulo2.get();
        bd = std::make_unique<TdmGeralBD>(&conexao, &apl, geral.get());
    }
    void TearDown() override
    {
        bd.reset();
        dmFaturamento2 = nullptr;
        modulo2.reset();
        Faturamento::TearDown();
    }

    std::unique_ptr<TdmFaturamento2> modulo2;
    std::unique_ptr<TdmGeralBD> bd;
};

struct Caso {
    const char* nome;
    TClientDataSet& ds;
    QVariantList parametros;
    std::function<void(TClientDataSet&)> vista;
    QString chave;            // key fields, ";"-separated
    QVariantList excluida;    // the record deleted
    QString log;              // what its delete logs
    QVariantList existente;   // a key that is taken, for the refused post
};

void Ordena(TClientDataSet& ds, const char* campo)
{
    ds.SetIndexFieldNames(QLatin1String(campo));
}

TEST_F(TabelasLogadas, ADeleteLogsItsOwnRecordAndARefusedPostLeavesNothing)
{
    // Regions read SUL, NORTE, CENTRO.
    Sql(QStringLiteral("insert into FAT_REGIAO (REGIAO, DES_REGIAO) values ('CENTRO', 'REGIAO CENTRO');"));
    const QString impressora = QStringLiteral("EMPRESA;REVENDA;IMPRESSORA");
    const QString custo = QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES");
    const Caso casos[] = {
        // by description: LASER x3, then MATRICIAL 1-1-5, 1-2-5 (5th; read at 5th: 2-1-1)
        {"impressoras pela descrição", geral->cdsImpressora, {}, [](TClientDataSet& d) { Ordena(d, "DES_IMPRESSORA"); },
         impressora, {1, 2, 5}, QStringLiteral("E GER_IMPRESSORA 1-2-5"), {1, 1, 5}},
        // the only child of 21000 (1st; read at 1st: the first menu)
        {"menus filtrados", geral->cdsMenu, {}, [](TClientDataSet& d) {
             d.SetFilter(QStringLiteral("MENU_PAI = 21000"));
             d.SetFiltered(true);
         },
         QStringLiteral("MENU"), {21100}, QStringLiteral("E GER_MENU 21100"), {30000}},
        // by month: 3-202505, 4-202505 (2nd; read at 2nd: 3-202506)
        {"custos pelo mês", bd->cdscustoRentabilidade, {}, [](TClientDataSet& d) { Ordena(d, "ANO_MES"); },
         custo, {1, 1, 4, 202505}, QStringLiteral("E GER_CUSTO_RENTABILIDADE 1-1-4-202505"), {1, 1, 3, 202506}},
        // NORTE alone (1st; read at 1st: SUL)
        {"regiões filtradas", modulo->cdsRegiao, {}, [](TClientDataSet& d) {
             d.SetFilter(QStringLiteral("REGIAO = 'NORTE'"));
             d.SetFiltered(true);
         },
         QStringLiteral("REGIAO"), {QStringLiteral("NORTE")}, QStringLiteral("E FAT_REGIAO NORTE"), {QStringLiteral("SUL")}},
        // then by description: CENTRO, SUL (2nd; read at 2nd: CENTRO)
        {"regiões pela descrição", modulo->cdsRegiao, {}, [](TClientDataSet& d) { Ordena(d, "DES_REGIAO"); },
         QStringLiteral("REGIAO"), {QStringLiteral("SUL")}, QStringLiteral("E FAT_REGIAO SUL"), {QStringLiteral("CENTRO")}},
        // code descending: VENDA, 10 (1st; read at 1st: 10)
        {"códigos contábeis decrescentes", modulo2->cdsCodigoContabil, {1, 1}, [](TClientDataSet& d) {
             d.AddIndex(QStringLiteral("IDX_DESC"), QStringLiteral("CODIGO_CONTABIL"), 0, QStringLiteral("CODIGO_CONTABIL"));
             d.SetIndexName(QStringLiteral("IDX_DESC"));
         },
         QStringLiteral("EMPRESA;REVENDA;CODIGO_CONTABIL"), {1, 1, QStringLiteral("VENDA")},
         QStringLiteral("E FAT_CODIGO_CONTABIL 1-1-VENDA"), {1, 1, QStringLiteral("10")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TClientDataSet& ds = c.ds;
        ds.Close();
        ds.SetFiltered(false);
        if (!ds.IndexFieldNames().isEmpty())
            ds.SetIndexFieldNames({});
        for (int i = 0; i < c.parametros.size(); ++i)
            ds.Params[i].Value = c.parametros[i];
        ds.Open();
        c.vista(ds);
        const QStringList antes = Logs();

        ASSERT_TRUE(ds.Locate(c.chave, c.excluida.size() == 1 ? c.excluida.first() : QVariant(c.excluida)));
        ds.Delete();
        EXPECT_EQ(Logs(), antes + QStringList{c.log});
        EXPECT_FALSE(conexao.EmTransacao());

        // A key already taken, refused by a unique index of the dataset (the
        // menus have their own) after the log step of the post began.
        const QStringList campos = c.chave.split(u';');
        if (!ds.IndexDefs.Find(QStringLiteral("IDX_MENU")) && !ds.IndexDefs.Find(QStringLiteral("IDX_CHAVE")))
            ds.AddIndex(QStringLiteral("IDX_CHAVE"), c.chave, ixUnique);
        ds.Append();
        for (int i = 0; i < campos.size(); ++i)
            ds.FieldByName(campos[i]).SetAsVariant(c.existente[i]);
        try {
            ds.Post();
            ADD_FAILURE() << "a taken key was posted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Já existe um registro com est"))) << e.Message.toStdString();
        }
        EXPECT_EQ(ds.State(), dsInsert);
        EXPECT_FALSE(conexao.EmTransacao());
        ds.Cancel();
        EXPECT_FALSE(conexao.EmTransacao());
        EXPECT_EQ(Logs(), antes + QStringList{c.log});
    }
}

}  // namespace
