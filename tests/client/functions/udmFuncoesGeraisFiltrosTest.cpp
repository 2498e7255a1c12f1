// The filter builders of the general-functions module: the lists the commission
// screens pass, their edges, and the split and join of key texts.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using teste::FuncoesGerais;
using Filtros = FuncoesGerais;

struct CasoEmpresaRevenda {
    const char* lista;
    const char* campoEmpresa;
    const char* campoRevenda;
    int opcao;
    const char* esperado;
};

TEST_F(Filtros, SQLEmpresaRevendaPastesEachPairAsGiven)
{
    const CasoEmpresaRevenda casos[] = {
        {"1.1,1.2", "EMPRESA", "REVENDA", 0, "(EMPRESA = 1 and REVENDA = 1) or (EMPRESA = 1 and REVENDA = 2)"},
        {"1.1,1.2", "EMPRESA", "REVENDA", 1, "EMPRESA in (1,1)"},
        {"1.1,1.2", "EMPRESA", "REVENDA", 2, "1,1"},
        {"2.1", "MME.EMPRESA", "MME.REVENDA", 0, "(MME.EMPRESA = 2 and MME.REVENDA = 1)"},
        // Blanks typed after the separator stay in the text.
        {"1.1, 2.1", "EMPRESA", "REVENDA", 0, "(EMPRESA = 1 and REVENDA = 1) or (EMPRESA =  2 and REVENDA = 1)"},
        // The empty list.
        {"", "EMPRESA", "REVENDA", 0, ""},
        {"", "EMPRESA", "REVENDA", 1, "EMPRESA in ()"},
        // A trailing separator adds a clause with neither company nor dealership.
        {"1.1,", "EMPRESA", "REVENDA", 0, "(EMPRESA = 1 and REVENDA = 1) or (EMPRESA =  and REVENDA = )"},
        // An item without a point is a dealership with no company.
        {"7", "EMPRESA", "REVENDA", 0, "(EMPRESA =  and REVENDA = 7)"},
        // Repeated companies are not merged.
        {"3.1,3.2,3.1", "EMPRESA", "REVENDA", 1, "EMPRESA in (3,3,3)"},
    };
    for (const CasoEmpresaRevenda& c : casos)
        EXPECT_EQ(modulo().SQLEmpresaRevenda(QString::fromUtf8(c.lista), QString::fromUtf8(c.campoEmpresa),
                                             QString::fromUtf8(c.campoRevenda), c.opcao, QStringLiteral(",")),
                  QString::fromUtf8(c.esperado))
            << c.lista << " / " << c.opcao;
}

TEST_F(Filtros, SQLEmpresaRevendaRefusesAnItemThatIsNotANumber)
{
    const char* listas[] = {"1.1 or 1=1", "1.1,1.2) or (1=1", "x.1", "1.1;drop table GER_EMPRESA", "1'.1", "1.1.1"};
    for (const char* lista : listas) {
        for (int opcao : {0, 1, 2}) {
            try {
                modulo().SQLEmpresaRevenda(QString::fromUtf8(lista), QStringLiteral("EMPRESA"),
                                           QStringLiteral("REVENDA"), opcao, QStringLiteral(","));
                ADD_FAILURE() << "accepted: " << lista;
            } catch (const EConvertError& e) {
                EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Empresa/revenda inválida na lista: '")))
                    << e.Message.toStdString();
            }
        }
    }
    // The message names the item, not the whole list.
    try {
        modulo().SQLEmpresaRevenda(QStringLiteral("1.1,1.1 or 1=1,1.2"), QStringLiteral("EMPRESA"),
                                   QStringLiteral("REVENDA"), 0, QStringLiteral(","));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Empresa/revenda inválida na lista: '1.1 or 1=1'."));
    }
}

struct CasoChaveComposta {
    const char* lista;
    const char* campos;
    const char* formato;
    const char* esperado;
};

TEST_F(Filtros, SQLChaveCompostaGivesTheScreensTheirConditions)
{
    const CasoChaveComposta casos[] = {
        {"1.1.10,1.2.20", "MCO.EMPRESA;MCO.REVENDA;MCO.COD_COMISSAO", "",
         "(MCO.EMPRESA = 1 and MCO.REVENDA = 1 and MCO.COD_COMISSAO = 10 or "
         "MCO.EMPRESA = 1 and MCO.REVENDA = 2 and MCO.COD_COMISSAO = 20)"},
        {"1.ABC", "VEI.EMPRESA;VEI.MODELO", "N;S", "(VEI.EMPRESA = 1 and VEI.MODELO = 'ABC')"},
        {"1.1.3", "VEI.EMPRESA;VEI.REVENDA_ORIGEM;VEI.DEPARTAMENTO", "N;N;N",
         "(VEI.EMPRESA = 1 and VEI.REVENDA_ORIGEM = 1 and VEI.DEPARTAMENTO = 3)"},
    };
    for (const CasoChaveComposta& c : casos)
        EXPECT_EQ(modulo().SQLChaveComposta(QString::fromUtf8(c.lista), QString::fromUtf8(c.campos),
                                            QStringLiteral("."), QStringLiteral(","), QString::fromUtf8(c.formato)),
                  QString::fromUtf8(c.esperado));
}

struct CasoSepara {
    const char* texto;
    bool aspas;
    QStringList esperado;
};

TEST_F(Filtros, SeparaCamposChaveSplitsRecordsIntoKeyTexts)
{
    const CasoSepara casos[] = {
        {"'1.2','3.4'", true, {"1<|>2", "3<|>4"}},
        {"1.2,3.4", false, {"1<|>2", "3<|>4"}},
        {"  1.2.10,1.3.20  ", false, {"1<|>2<|>10", "1<|>3<|>20"}},
        {"1.2", false, {"1<|>2"}},
        {"'1.2'", true, {"1<|>2"}},
        {"", false, {}},
        {"   ", true, {}},
    };
    for (const CasoSepara& c : casos)
        EXPECT_EQ(modulo().SeparaCamposChave(QString::fromUtf8(c.texto), QStringLiteral(","), c.aspas,
                                             QStringLiteral(".")),
                  c.esperado)
            << c.texto;
}

TEST_F(Filtros, AgrupaCamposChaveJoinsKeyTextsBack)
{
    const QStringList chaves{QStringLiteral("1<|>2"), QStringLiteral("3<|>4")};
    EXPECT_EQ(modulo().AgrupaCamposChave(chaves, QStringLiteral(","), true, QStringLiteral(".")),
              QStringLiteral("'1.2','3.4'"));
    EXPECT_EQ(modulo().AgrupaCamposChave(chaves, QStringLiteral(","), false, QStringLiteral(".")),
              QStringLiteral("1.2,3.4"));
    for (bool aspas : {true, false})
        EXPECT_EQ(modulo().AgrupaCamposChave({}, QStringLiteral(","), aspas, QStringLiteral(".")), QString());
    // What the join gives, the split takes back.
    EXPECT_EQ(modulo().SeparaCamposChave(modulo().AgrupaCamposChave(chaves, QStringLiteral(","), true,
                                                                    QStringLiteral(".")),
                                         QStringLiteral(","), true, QStringLiteral(".")),
              chaves);
}

struct CasoDataHora {
    const char* banco;
    TdmFuncoesGerais::TDateOpc opcao;
    const char* esperado;
};

TEST_F(Filtros, DateTimeToSQLDateTimeTakesTheDayOfTheValue)
{
    // 15/04/2026 at 10:00: the end of that day is 23:59:59 of the 15th, not of the 16th.
    const TDateTime valor = EncodeDateTime(2026, 4, 15, 10, 0, 0, 0);
    const CasoDataHora casos[] = {
        {"ORACLE", TdmFuncoesGerais::doNone, "to_date('15/04/2026 10:00:00','dd/mm/yyyy hh24:mi:ss')"},
        {"ORACLE", TdmFuncoesGerais::doBeginDay, "to_date('15/04/2026 00:00:00','dd/mm/yyyy hh24:mi:ss')"},
        {"ORACLE", TdmFuncoesGerais::doEndDay, "to_date('15/04/2026 23:59:59','dd/mm/yyyy hh24:mi:ss')"},
        {"SQLSERVER", TdmFuncoesGerais::doEndDay, "convert(datetime,'2026-04-15 23:59:59',120)"},
        {"INTERBASE", TdmFuncoesGerais::doBeginDay, "'2026-04-15 00:00:00'"},
    };
    for (const CasoDataHora& c : casos) {
        apl.SetBancoDados(QString::fromUtf8(c.banco));
        EXPECT_EQ(modulo().DateTimeToSQLDateTime(valor, c.opcao), QString::fromUtf8(c.esperado)) << c.banco;
    }
    // A date without time of day ends the same day.
    apl.SetBancoDados(QStringLiteral("ORACLE"));
    EXPECT_EQ(modulo().DateTimeToSQLDateTime(EncodeDate(2026, 12, 31), TdmFuncoesGerais::doEndDay),
              QStringLiteral("to_date('31/12/2026 23:59:59','dd/mm/yyyy hh24:mi:ss')"));
}

TEST_F(Filtros, StrParaDataReadsFixedPlaces)
{
    const struct {
        const char* texto;
        TDateTime esperado;
    } casos[] = {
        {"2024-03-05", EncodeDate(2024, 3, 5)},
        {"2024-1x-05", EncodeDate(2024, 1, 5)},
        {"20x4-02-xx", EncodeDate(1980, 2, 1)},
        {"2024-03-05T10:30:00", EncodeDate(2024, 3, 5)},
        {"", EncodeDate(1980, 1, 1)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(modulo().StrParaData(QString::fromUtf8(c.texto)), c.esperado) << c.texto;
    for (const char* texto : {"2024-13-01", "2023-02-30"})
        EXPECT_THROW(modulo().StrParaData(QString::fromUtf8(texto)), EConvertError) << texto;
}

TEST_F(Filtros, ReplaceStringDoesNotLookAgainInsideWhatItPuts)
{
    const struct {
        const char *valor, *busca, *troca, *esperado;
    } casos[] = {
        {"abcabc", "b", "xb", "axbcaxbc"},
        {"aaa", "aa", "a", "aa"},
        {"ABC", "b", "x", "ABC"},
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(modulo().ReplaceString(c.valor, c.busca, c.troca), QByteArray(c.esperado)) << c.valor;
}

}  // namespace
