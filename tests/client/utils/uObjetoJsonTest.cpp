// The JSON form of client datasets and of a key edit with a picker.
#include "client/utils/uObjetoJson.h"
#include "platform/data/ClientDataSet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using utils::json::dataSet;
using utils::json::texto;

struct Vendas {
    TClientDataSet ds;
    Vendas()
    {
        ds.FieldDefs.Add(QStringLiteral("COD"), ftInteger);
        ds.FieldDefs.Add(QStringLiteral("NOME"), ftString, 20);
        ds.FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
        ds.FieldDefs.Add(QStringLiteral("ATIVO"), ftBoolean);
        ds.CreateDataSet();
        ds.AppendRecord({1, QStringLiteral("ANA"), 10.5, true});
        ds.AppendRecord({2, QStringLiteral("NaoGerarJson"), QVariant(), false});
    }
};

TEST(ObjetoJsonDataSet, LinhasComoObjetos)
{
    Vendas v;
    v.ds.First();
    EXPECT_EQ(texto(dataSet(&v.ds)), QStringLiteral("[{\"COD\":1,\"NOME\":\"ANA\",\"VALOR\":10.5,\"ATIVO\":true},"
                                                    "{\"COD\":2,\"VALOR\":null,\"ATIVO\":false}]"));
    // The cursor stays on its row.
    EXPECT_EQ(v.ds.RecNo(), 1);
    v.ds.Last();
    EXPECT_EQ(texto(dataSet(&v.ds, true)), QStringLiteral("[{\"COD\":2,\"VALOR\":null,\"ATIVO\":false}]"));
    EXPECT_EQ(v.ds.RecNo(), 2);
}

TEST(ObjetoJsonDataSet, SemCamposSemDadosEAusente)
{
    TClientDataSet vazio;
    EXPECT_EQ(texto(dataSet(&vazio)), QStringLiteral("[{}]"));
    Vendas v;
    v.ds.EmptyDataSet();
    EXPECT_EQ(texto(dataSet(&v.ds)), QStringLiteral("[]"));
    EXPECT_EQ(texto(dataSet(&v.ds, true)), QStringLiteral("[]"));
    EXPECT_EQ(texto(dataSet(nullptr)), QStringLiteral("null"));
}

TEST(ObjetoJsonDataSet, EditComSeletorSoQuatroCampos)
{
    EXPECT_EQ(texto(utils::json::editSelRegistro(QStringLiteral("1,2"), QStringLiteral("Regra"), 3, QStringLiteral("Cód."))),
              QStringLiteral("{\"fListaRegsitros\":\"1,2\",\"fCaption\":\"Regra\",\"fFieldIndex\":3,\"fFieldLabel\":\"Cód.\"}"));
}

}  // namespace

namespace {

// The records form of the export configurations: lower-case keys, no nulls,
// texts without line breaks, and back into a dataset as its whole state.
TEST(ObjetoJsonRegistros, IdaEVolta)
{
    Vendas v;
    v.ds.AppendRecord({3, QStringLiteral("LINHA\r\nDUAS"), 0.1, QVariant()});
    const QString json = utils::json::registrosDataSet(v.ds);
    EXPECT_EQ(json, QStringLiteral("[{\"cod\":1,\"nome\":\"ANA\",\"valor\":10.5,\"ativo\":\"True\"},"
                                   "{\"cod\":2,\"ativo\":\"False\"},"
                                   "{\"cod\":3,\"nome\":\"LINHADUAS\",\"valor\":0.1}]"));

    Vendas destino;
    utils::json::carregaRegistros(destino.ds, json);
    ASSERT_EQ(destino.ds.RecordCount(), 3);
    EXPECT_EQ(destino.ds.ChangeCount(), 0);
    destino.ds.First();
    EXPECT_TRUE(destino.ds.FieldByName(QStringLiteral("ATIVO")).AsBoolean());
    destino.ds.Next();
    EXPECT_TRUE(destino.ds.FieldByName(QStringLiteral("NOME")).IsNull());
    EXPECT_FALSE(destino.ds.FieldByName(QStringLiteral("ATIVO")).AsBoolean());
    destino.ds.Last();
    EXPECT_EQ(destino.ds.FieldByName(QStringLiteral("VALOR")).AsFloat(), 0.1);

    TClientDataSet semCampos;
    EXPECT_EQ(utils::json::registrosDataSet(semCampos), QStringLiteral("[{}]"));
    EXPECT_THROW(utils::json::carregaRegistros(destino.ds, QStringLiteral("{nada")), Exception);
}

}  // namespace
