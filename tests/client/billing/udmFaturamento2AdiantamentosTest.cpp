// Consortium advances on the demo rows: which dealerships use them, the
// sector of a title's department or contact, which titles count as
// consortium titles, and the cut of the value selected for an advance.
#include <gtest/gtest.h>

#include "tests/client/billing/Faturamento2RegrasFixture.h"

namespace {

class Adiantamentos : public teste::Faturamento2Regras {
protected:
    // The demo consortium client's contacts: the consortium department's, then the vehicle department's.
    QStringList contatos()
    {
        return linhas(QStringLiteral("select CONTATO from CAC_CONTATO where CLIENTE = 910710 order by DEPARTAMENTO desc"));
    }
    // Its titles: with quota rows, of the consortium department, neither.
    QStringList titulos() { return linhas(QStringLiteral("select TITULO from FIN_TITULO where CLIENTE = 910710 order by TITULO")); }
};

// Only a dealership whose setting says "S" uses consortium advances: a null
// setting, "N" and no parameter row do not.
TEST_F(Adiantamentos, OnlyADealershipThatSaysSoUsesConsortiumAdvances)
{
    struct Caso {
        int empresa, revenda;
        bool usa;
    };
    const Caso casos[] = {{1, 1, true}, {1, 2, false}, {2, 1, false}, {7, 7, false}};
    for (const Caso& caso : casos)
        EXPECT_EQ(modulo->UsaAdiantamentoConsorcio(caso.empresa, caso.revenda), caso.usa) << caso.empresa << "/" << caso.revenda;
}

// The department decides; without one (0), the contact's department does.
TEST_F(Adiantamentos, TheSectorComesFromTheDepartmentOrTheContact)
{
    const QStringList c = contatos();
    ASSERT_EQ(c.size(), 2);
    struct Caso {
        int empresa, contato, departamento;
        bool consorcio;
    };
    const Caso casos[] = {
        {1, 0, 71, true},
        {1, 0, 1, false},
        {2, 0, 71, false},  // another company has no such department
        {1, c[0].toInt(), 0, true},
        {1, c[1].toInt(), 0, false},
        {1, c[0].toInt(), 1, false},  // the department given wins over the contact's
        {1, 0, 0, false},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(modulo->SetorDoTituloHeConsorcio(caso.empresa, 1, caso.contato, caso.departamento), caso.consorcio)
            << caso.empresa << " " << caso.contato << " " << caso.departamento;
}

// A title with quota rows or of the consortium sector is valid when consortium
// titles are asked for, every other title when the others are; a title that
// does not exist (or of another type) is never valid.
TEST_F(Adiantamentos, ATitleIsValidForTheKindItIs)
{
    const QStringList t = titulos();
    ASSERT_EQ(t.size(), 3);
    struct Caso {
        int titulo;
        const char *duplicata, *tipo;
        bool consorcio, valido;
    };
    const Caso casos[] = {
        {t[0].toInt(), "1", "CT", true, true},   {t[0].toInt(), "1", "CT", false, false},
        {t[1].toInt(), "1", "CT", true, true},   {t[1].toInt(), "1", "CT", false, false},
        {t[2].toInt(), "1", "DP", true, false},  {t[2].toInt(), "1", "DP", false, true},
        {t[2].toInt(), "1", "CT", false, false}, {t[2].toInt(), "1' or '1' = '1", "DP", false, false},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(modulo->TituloValidoParaAdiantamentoConsorcio(1, 1, caso.titulo, QLatin1String(caso.duplicata), 910710,
                                                                QLatin1String(caso.tipo), caso.consorcio),
                  caso.valido)
            << caso.titulo << " " << caso.duplicata << " " << caso.tipo << " " << caso.consorcio;
}

// The condition works on a query with its own alias for the titles.
TEST_F(Adiantamentos, TheConditionTakesTheCallersAlias)
{
    TClientDataSet& aux = modulo->cdsCAux;
    for (const bool consorcio : {true, false}) {
        aux.Close();
        aux.CommandText = QStringLiteral("select count(*) from FIN_TITULO tit where tit.CLIENTE = 910710") +
                          modulo->ComplementoSQLCotasDeConsorcio(QStringLiteral("tit"), consorcio);
        aux.Open();
        EXPECT_EQ(aux.Fields(0).AsInteger(), consorcio ? 2 : 1);
    }
}

// The value selected is cut to the title's open value and then to the
// ceiling; a ceiling left at 0 lets nothing be selected.
TEST_F(Adiantamentos, TheSelectedValueIsCutToTheTitleAndTheCeiling)
{
    TClientDataSet& t = modulo->cdsTituloAux;
    t.FieldDefs.Add(QStringLiteral("VALOR"), ftFloat);
    t.FieldDefs.Add(QStringLiteral("VALOR_SELECIONADO"), ftFloat);
    t.CreateDataSet();
    struct Caso {
        double teto, valor, selecionado, gravado;
    };
    const Caso casos[] = {
        {120, 100.00, 150.00, 100.00}, {120, 200.00, 110.00, 110.00}, {120, 200.00, 150.00, 120.00},
        {0, 100.00, 50.00, 0.00},      {1500, 820.35, 820.35, 820.35}, {1500, 820.35, 820.36, 820.35},
    };
    for (const Caso& caso : casos) {
        modulo->Vlr_Maximo_Adto = caso.teto;
        t.Append();
        t.FieldByName(QStringLiteral("VALOR")).SetAsFloat(caso.valor);
        t.FieldByName(QStringLiteral("VALOR_SELECIONADO")).SetAsFloat(caso.selecionado);
        t.Post();
        EXPECT_EQ(t.FieldByName(QStringLiteral("VALOR_SELECIONADO")).AsFloat(), caso.gravado)
            << caso.teto << " " << caso.valor << " " << caso.selecionado;
    }
}

}  // namespace
