// The session's parameter questions and the server's clock against the stand-in
// on the demo database (Oracle dialect; SYSDATE reads the test's clock).
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs each test as user 10 of company 1, dealership 2, brand LX and brand type A. Tests change
// rows through Sql, which the session does not notice, so a changed row shows only once the cached
// answer has expired or the cache has been emptied.
class Parametros : public teste::SessaoDemo {
protected:
    void SetUp() override
    {
        SessaoDemo::SetUp();
        // Has to follow the base SetUp, which selects DATASNAP in order to connect. In the other
        // order the tests would start in the DATASNAP dialect.
        apl.SetBancoDados(QStringLiteral("ORACLE"));  // the statements' dialect
        dmConexao = &dm;
        apl.SetUsuario(10);
        apl.SetEmpresa(1);
        apl.SetRevenda(2);
        apl.SetMarca(QStringLiteral("LX"));
        apl.SetTipoMarca(QStringLiteral("A"));
    }
    void TearDown() override
    {
        // The global points at a member of this fixture, so it must be cleared before the fixture
        // is destroyed.
        dmConexao = nullptr;
        // The cache is emptied through a static call and does not belong to one session object, so
        // answers are not left behind for the next test.
        TAplicacao::RelerParametros_GERProjeto();
        SessaoDemo::TearDown();
    }
    // The clock counts in days: 900 seconds add 900 / 86400, about 0.0104.
    void Segundos(int s) { agora += s / 86400.0; }
};

// The first answer is read at second 0, still served at 900 and read again at 901. Each update in
// between makes the database disagree with the cache, so the answer shows which of the two was
// used.
TEST_F(Parametros, CachedAnswerLivesNineHundredSeconds)
{
    Sql(QStringLiteral("delete from OFI_PARAMETRO where EMPRESA = 1 and REVENDA = 2;"
                       "insert into OFI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_GAR_RECALL) values (1, 2, 'S');"));
    EXPECT_TRUE(apl.ParOfi_UtilizaGarRecall());
    Sql(QStringLiteral("update OFI_PARAMETRO set UTILIZA_GAR_RECALL = 'N' where EMPRESA = 1 and REVENDA = 2;"));
    Segundos(900);
    EXPECT_TRUE(apl.ParOfi_UtilizaGarRecall());  // not later than 900 s: the cached answer
    Segundos(1);
    EXPECT_FALSE(apl.ParOfi_UtilizaGarRecall());  // asked again, restarting its 900 s
    Sql(QStringLiteral("update OFI_PARAMETRO set UTILIZA_GAR_RECALL = 'S' where EMPRESA = 1 and REVENDA = 2;"));
    // Now 1501 seconds after the first reading but only 600 after the second, so the old N still
    // answers although the row says S.
    Segundos(600);
    EXPECT_FALSE(apl.ParOfi_UtilizaGarRecall());
    TAplicacao::RelerParametros_GERProjeto();
    EXPECT_TRUE(apl.ParOfi_UtilizaGarRecall());  // emptied cache: asked at once

    // A new session object empties the cache too.
    Sql(QStringLiteral("delete from OFI_PARAMETRO where EMPRESA = 1 and REVENDA = 2;"));
    // The row is already gone and this true comes from the cache. The false after the block can
    // therefore only follow from the new session object having emptied it.
    EXPECT_TRUE(apl.ParOfi_UtilizaGarRecall());
    { TAplicacao outra; }
    EXPECT_FALSE(apl.ParOfi_UtilizaGarRecall());  // no row reads as false
}

TEST_F(Parametros, ProjectListsAdmitWholeItemsOnly)
{
    // The four lists are what the project row holds, and a field left as {} is stored as NULL.
    // Only the session's user changes between cases; company, dealership and brand stay those of
    // SetUp.
    struct Caso {
        const char* nome;
        QString usuario, empRev, tipoMarca, marca;
        int sessaoUsuario;
        bool ativo;
    };
    // The lists are joined by "and". In the last case user 10, dealership 1.2 and type A all
    // match, but brand FD is not LX, so the project is inactive.
    const QList<Caso> casos = {
        {"all empty: everybody", {}, {}, {}, {}, 10, true},
        {"user 10 of 10,20", QStringLiteral("10,20"), {}, {}, {}, 10, true},
        {"user 20 of 10,20", QStringLiteral("10,20"), {}, {}, {}, 20, true},
        {"user 2 is not in 10,20", QStringLiteral("10,20"), {}, {}, {}, 2, false},
        {"user 1 is not in 10,20", QStringLiteral("10,20"), {}, {}, {}, 1, false},
        {"blanks around items", QStringLiteral(" 5 , 10 "), {}, {}, {}, 10, true},
        {"quoted company.dealership", {}, QStringLiteral("\"3.4\",\"1.2\""), {}, {}, 10, true},
        {"11.2 is not 1.2", {}, QStringLiteral("11.2,1.22"), {}, {}, 10, false},
        {"1x2 is not 1.2 (the point is literal)", {}, QStringLiteral("1x2"), {}, {}, 10, false},
        {"brand type X admits all", {}, {}, QStringLiteral("X"), {}, 10, true},
        {"brand type in list", {}, {}, QStringLiteral("C,A"), {}, 10, true},
        {"brand type AB is not A", {}, {}, QStringLiteral("AB"), {}, 10, false},
        {"brand in list", {}, {}, {}, QStringLiteral("FD,LX"), 10, true},
        {"brand LXY is not LX", {}, {}, {}, QStringLiteral("LXY"), 10, false},
        {"every test must pass", QStringLiteral("10"), QStringLiteral("1.2"), QStringLiteral("A"), QStringLiteral("FD"), 10, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Keeps a list that was not given apart from an empty text: the first becomes the word
        // NULL, the second a quoted literal.
        auto q = [](const QString& s) { return s.isNull() ? QStringLiteral("NULL") : QuotedStr(s); };
        // The four values go in with one arg call, which fills the markers in a single pass, so
        // the text of one value is not searched for the next marker.
        Sql(QStringLiteral("delete from GER_PROJETOS;"
                           "insert into GER_PROJETOS (PROJETO, ATIVO, USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, TIPO) "
                           "values ('P900', 'S', %1, %2, %3, %4, 'L', 'P');")
                .arg(q(c.usuario), q(c.empRev), q(c.tipoMarca), q(c.marca)));
        // The clock stands still during the loop and the project code is the same each time, so
        // without this an answer cached by an earlier case could be returned.
        TAplicacao::RelerParametros_GERProjeto();
        apl.SetUsuario(c.sessaoUsuario);
        EXPECT_EQ(apl.ProjetoAtivo_GerProjetos(QStringLiteral("P900")), c.ativo);
    }
}

TEST_F(Parametros, ProjectStatementFilters)
{
    // The same row is put to two questions: grupoEconomico is the answer of the stricter one and
    // projetos that of the plain check.
    struct Caso {
        const char* nome;
        QString ativo, tipo, situacao, marca;
        bool grupoEconomico;  // type "P", this brand, situation H or L
        bool projetos;        // the plain check ignores type, brand filter and situation
    };
    // Brand FD fails the plain check too, because MARCA is also one of the lists the session has
    // to be in, as the list test above shows. Type Q and situation X leave that check true.
    const QList<Caso> casos = {
        {"released", QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("L"), QStringLiteral("LX"), true, true},
        {"homologation", QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("H"), QStringLiteral("LX"), true, true},
        {"other type", QStringLiteral("S"), QStringLiteral("Q"), QStringLiteral("L"), QStringLiteral("LX"), false, true},
        {"other situation", QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("X"), QStringLiteral("LX"), false, true},
        {"other brand", QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("L"), QStringLiteral("FD"), false, false},
        {"inactive", QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("L"), QStringLiteral("LX"), false, false},
    };
    // The plain check must give the same answers in both modes. The stricter question is put only
    // in ORACLE mode.
    for (const char* banco : {"ORACLE", "DATASNAP"}) {
        apl.SetBancoDados(QString::fromLatin1(banco));
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(banco) + ": " + c.nome);
            // Both projects get identical values, so a difference between the two answers comes
            // from the questions and not from the rows.
            Sql(QStringLiteral("delete from GER_PROJETOS;"
                               "insert into GER_PROJETOS (PROJETO, ATIVO, TIPO, SITUACAO, MARCA) values "
                               "('P649', %1, %2, %3, %4), ('P417', %1, %2, %3, %4);")
                    .arg(QuotedStr(c.ativo), QuotedStr(c.tipo), QuotedStr(c.situacao), QuotedStr(c.marca)));
            TAplicacao::RelerParametros_GERProjeto();
            if (QString::fromLatin1(banco) == QStringLiteral("ORACLE")) {
                EXPECT_EQ(apl.UtilizaGrupoEconomico(), c.grupoEconomico);
            }
            EXPECT_EQ(apl.ProjetoAtivo_GerProjetos(QStringLiteral("P417")), c.projetos);
        }
    }
    // A quote in the project code stays inside its literal.
    EXPECT_FALSE(apl.ProjetoAtivo_GerProjetos(QStringLiteral("P417' or '1'='1")));
}

// The order of the questions matters. P537 goes first and changes the log name, so the plain name
// after P538 shows that it was set back and not merely left at its starting value.
TEST_F(Parametros, StatusOfPpsProjectNamesTheXmlLog)
{
    Sql(QStringLiteral("delete from GER_PROJETOS;"
                       "insert into GER_PROJETOS (PROJETO, ATIVO) values ('P537', 'S'), ('P538', 'S');"));
    EXPECT_TRUE(apl.ProjetoAtivo_StatusGerProjetos(QStringLiteral("P537")));
    EXPECT_EQ(apl.NomeLogXMLPPSo(), QStringLiteral("ILS_PPSVW_XML_RWIL"));
    EXPECT_TRUE(apl.ProjetoAtivo_StatusGerProjetos(QStringLiteral("P538")));
    EXPECT_EQ(apl.NomeLogXMLPPSo(), QStringLiteral("ILS_PPSVW_XML"));
    EXPECT_FALSE(apl.ProjetoAtivo_StatusGerProjetos(QStringLiteral("P539")));
    EXPECT_EQ(apl.NomeLogXMLPPSo(), QStringLiteral("ILS_PPSVW_XML"));
}

TEST_F(Parametros, ChainedQuestionsAndErrors)
{
    // The projects and the online schedule flag are present while the OFI_PARAMETRO row is
    // missing, so of the two chained questions below one can hold and the other fails at its
    // parameter.
    Sql(QStringLiteral("delete from GER_PROJETOS;"
                       "insert into GER_PROJETOS (PROJETO, ATIVO, TIPO, SITUACAO) values ('P519', 'S', 'P', 'L'), ('P639', 'S', 'P', 'L');"
                       "delete from REN_PARAMETRO; insert into REN_PARAMETRO (EMPRESA, REVENDA, UTILIZA_AGENDA_ONLINE) values (1, 2, 'S');"
                       "delete from OFI_PARAMETRO where EMPRESA = 1 and REVENDA = 2;"));
    // The project rows name no brand, and the session is given none either.
    apl.SetMarca(QString());
    EXPECT_TRUE(apl.UtilizaReagendamentoRenault());
    EXPECT_FALSE(apl.UtilizaGarantiaRemessaPertencenteTerceiro());  // no recall parameter
    // Without a connection the error-tolerant questions answer false; the others raise.
    TAplicacao::RelerParametros_GERProjeto();
    // The cache was emptied just before, so none of the questions below can be answered from it
    // and each has to reach for the missing connection.
    dmConexao = nullptr;
    EXPECT_FALSE(apl.UtilizaLeadsNok());
    EXPECT_FALSE(apl.UtilizaGarantiaRemessaPertencenteTerceiro());
    EXPECT_THROW(apl.UtilizaServiceBoxPSA(), Exception);
}

TEST_F(Parametros, PricePolicies)
{
    // pct1, pct2 and gar2 are the stored percentages, unica is the user's single policy and
    // atualAntes is the current policy before the call. The last three fields are what must be
    // found after it.
    struct Caso {
        const char* nome;
        double pct1, pct2, gar2;
        QString unica;
        int atualAntes;
        bool usa;
        double politica1;
        int atual;
    };
    // A stored 5 is read as 0.05 and -5 as -0.05. Current policy 3 is kept, while 7 lies outside
    // the four policies and becomes 0. A single policy 3 replaces current policy 1 when the
    // percentage is 5, but not when the percentages are -5 and -2. A warranty percentage of -1 is
    // enough on its own to switch the policies on.
    const QList<Caso> casos = {
        {"5 percent", 5, 0, 0, {}, 3, true, 0.05, 3},
        {"warranty percentage alone", 0, 0, -1, {}, 2, true, 0, 2},
        {"nothing: current policy 0", 0, 0, 0, {}, 2, false, 0, 0},
        {"out of range current policy", 5, 0, 0, {}, 7, true, 0.05, 0},
        {"user's single policy", 5, 0, 0, QStringLiteral("3"), 1, true, 0.05, 3},
        {"negative percentages ignore the single policy", -5, -2, 0, QStringLiteral("3"), 1, true, -0.05, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // PCT_POLITICA_3 is NULL in every case, so each one also covers a null percentage.
        Sql(QStringLiteral("update GER_USUARIO set POLITICA_VENDAPC = %1 where USUARIO = 10;"
                           "update PEC_PARAMETRO set PCT_POLITICA_1 = %2, PCT_POLITICA_2 = %3, PCT_POLITICA_3 = NULL, "
                           "PCT_POLITICA_4 = 0, PCT_POLITICA1_GAR = 0, PCT_POLITICA2_GAR = %4, PCT_POLITICA3_GAR = 0, "
                           "PCT_POLITICA4_GAR = 0, DES_POLITICA_1 = 'Varejo' where EMPRESA = 1 and REVENDA = 2;")
                .arg(c.unica.isNull() ? QStringLiteral("NULL") : QuotedStr(c.unica))
                .arg(c.pct1)
                .arg(c.pct2)
                .arg(c.gar2));
        // VerificaPolitica may change the current policy, so each case sets its own starting
        // value.
        apl.SetPolitica_Atual(c.atualAntes);
        apl.VerificaPolitica();
        EXPECT_EQ(apl.Usa_Politica_Preco(), c.usa);
        EXPECT_DOUBLE_EQ(apl.Politica_1(), c.politica1);
        EXPECT_EQ(apl.Politica_Atual(), c.atual);
        EXPECT_EQ(apl.Des_Politica_1(), QStringLiteral("Varejo"));
        // cdsAux belongs to the shared connection module and must be closed again when the call
        // returns.
        EXPECT_FALSE(dm.cdsAux.Active());
    }
    // Not a whole number: a conversion error after the other steps took effect.
    Sql(QStringLiteral("update GER_USUARIO set POLITICA_VENDAPC = 'A' where USUARIO = 10;"
                       "update PEC_PARAMETRO set PCT_POLITICA_1 = 5 where EMPRESA = 1 and REVENDA = 2;"));
    EXPECT_THROW(apl.VerificaPolitica(), EConvertError);
    // The last case left -0.05 here, so 0.05 shows that the new percentage was loaded before the
    // conversion failed.
    EXPECT_DOUBLE_EQ(apl.Politica_1(), 0.05);
    // No parameter row: zeros and empty descriptions.
    Sql(QStringLiteral("delete from PEC_PARAMETRO where EMPRESA = 1 and REVENDA = 2;"));
    // User 10 still has the policy A that has just raised an error. No error comes now, because
    // without percentages the single policy is not converted.
    apl.VerificaPolitica();
    EXPECT_FALSE(apl.Usa_Politica_Preco());
    EXPECT_EQ(apl.Politica_1(), 0.0);
    EXPECT_EQ(apl.Des_Politica_1(), QString());
}

TEST_F(Parametros, Loaders)
{
    // sim is the expected answer of the flags that accept S alone; fordSeis is that of
    // VerificaFordSEIS, which also accepts Y.
    struct Caso {
        const char* valor;  // nullptr: no row
        bool sim, fordSeis;
    };
    // The empty text stands for a row holding NULL and nullptr for no row. The case without a row
    // must stay last: it leaves FOR_PARAMETRO empty for this dealership, and the insert after the
    // loop relies on that.
    const QList<Caso> casos = {{"S", true, true}, {"Y", false, true}, {"N", false, false}, {"", false, false}, {nullptr, false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "no row");
        Sql(QStringLiteral("delete from VEI_PARAMETRO where EMPRESA = 1 and REVENDA = 2;"
                           "delete from GER_PARAMETRO_PPS where EMPRESA = 1 and REVENDA = 2;"
                           "delete from FOR_PARAMETRO where EMPRESA = 1 and REVENDA = 2;"));
        if (c.valor) {
            const QString v = *c.valor ? QuotedStr(QString::fromLatin1(c.valor)) : QStringLiteral("NULL");
            Sql(QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PRECO_PACOTE, UTILIZA_PRECO_EDICAO) values (1, 2, %1, %1);"
                               "insert into GER_PARAMETRO_PPS (EMPRESA, REVENDA, USA_PPSO_JSON) values (1, 2, %1);"
                               "insert into FOR_PARAMETRO (EMPRESA, REVENDA, UTILIZA_FORDSEIS) values (1, 2, %1);")
                    .arg(v));
        }
        // Both start as true, so a false afterwards must have been set by the loader and cannot be
        // a leftover.
        apl.SetUsa_Preco_Pacote(true);
        apl.SetUsaPPSoJSON(true);
        apl.VerificaParametrosVeiculos();
        apl.VerificaUsaPPSoJSON();
        EXPECT_EQ(apl.Usa_Preco_Pacote(), c.sim);
        EXPECT_EQ(apl.Usa_Preco_Edicao(), c.sim);
        EXPECT_EQ(apl.UsaPPSoJSON(), c.sim);
        EXPECT_EQ(apl.VerificaFordSEIS(), c.fordSeis);
    }

    // Through the dealership look-up's checks while the session is registered.
    Sql(QStringLiteral("insert into FOR_PARAMETRO (EMPRESA, REVENDA, UTILIZA_FORDSEIS) values (1, 2, 'S');"));
    {
        // A second session registers checks bound to its own company and dealership. Leaving the
        // block destroys it, and the line after the block expects the registered check to be gone
        // with it.
        TAplicacao sessao;
        sessao.SetEmpresa(1);
        sessao.SetRevenda(2);
        sessao.RegistraVerificacoes();
        // ASSERT and not EXPECT, because the next line calls the check and must not run when it is
        // empty.
        ASSERT_TRUE(session::verificacoesSessao().VerificaFordSEIS);
        EXPECT_TRUE(session::verificacoesSessao().VerificaFordSEIS());
    }
    EXPECT_FALSE(session::verificacoesSessao().VerificaFordSEIS);
}

TEST_F(Parametros, AccountingAnswerIsReadOncePerSession)
{
    Sql(QStringLiteral("delete from GER_REVENDA where EMPRESA = 1 and REVENDA = 9;"));
    // Dealership 9 has no row at this point, so the test decides when the first one appears.
    apl.SetRevenda(9);
    EXPECT_FALSE(apl.NaoUsaContabilidade());  // no row: asked again next time
    Sql(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NAO_USA_CONTABILIDADE) values (1, 9, 'S');"));
    EXPECT_TRUE(apl.NaoUsaContabilidade());
    Sql(QStringLiteral("update GER_REVENDA set NAO_USA_CONTABILIDADE = 'N' where EMPRESA = 1 and REVENDA = 9;"));
    // A fresh reading of dealership 9 would now give N. The dealership changes as well, so the
    // true below can only be the remembered answer.
    apl.SetRevenda(2);
    EXPECT_TRUE(apl.NaoUsaContabilidade());  // remembered, even for another dealership
}

TEST_F(Parametros, ServerTimeOnTheProcessingDate)
{
    // servidor is what the server's clock reads and horas the shift in hours. dataBanco and fuso
    // are handed to DataHora as they stand.
    struct Caso {
        const char* nome;
        const char* banco;
        int horas;
        TDateTime servidor, processamento;
        bool dataBanco, fuso;
        TDateTime esperado;
    };
    const TDateTime hoje = EncodeDate(2026, 4, 15);
    // The result is the processing date with the shifted time, moved by a day when the shift
    // crosses midnight. 21:00 plus 5 hours is 02:00 of the next day, so processing date 14/04
    // gives 15/04 02:00. With dataBanco set and fuso clear, neither the shift nor the processing
    // date counts.
    const QList<Caso> casos = {
        {"no shift, today", "ORACLE", 0, EncodeDateTime(2026, 4, 15, 10, 11, 12, 0), hoje, false, true,
         EncodeDateTime(2026, 4, 15, 10, 11, 12, 0)},
        {"processing date three days back", "ORACLE", 0, EncodeDateTime(2026, 4, 15, 10, 11, 12, 0), hoje - 3, false, true,
         EncodeDateTime(2026, 4, 12, 10, 11, 12, 0)},
        {"shift back across midnight moves the day", "ORACLE", -3, EncodeDateTime(2026, 4, 15, 1, 30, 0, 0), hoje, false, true,
         EncodeDateTime(2026, 4, 14, 22, 30, 0, 0)},
        {"shift forward across midnight", "ORACLE", 5, EncodeDateTime(2026, 4, 15, 21, 0, 0, 0), hoje - 1, false, true,
         EncodeDateTime(2026, 4, 15, 2, 0, 0, 0)},
        {"the database's own time", "ORACLE", -3, EncodeDateTime(2026, 4, 15, 1, 30, 0, 0), hoje - 3, true, false,
         EncodeDateTime(2026, 4, 15, 1, 30, 0, 0)},
        {"time stamp", "DATASNAP", 2, EncodeDateTime(2026, 4, 15, 10, 0, 5, 0), hoje, false, true,
         EncodeDateTime(2026, 4, 15, 12, 0, 5, 0)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apl.SetBancoDados(QString::fromLatin1(c.banco));
        apl.SetQtdHorasDifServidor(c.horas);
        apl.SetDataProcessamento(c.processamento);
        // The server's SYSDATE follows this variable, so setting it sets the server's time.
        agora = c.servidor;
        // Compared as text, since times are fractions of a day and adding hours need not give
        // exactly the same floating-point number.
        EXPECT_EQ(DateTimeToStr(apl.DataHora(c.dataBanco, c.fuso)), DateTimeToStr(c.esperado));
        EXPECT_FALSE(dm.cdsConsulta.Active());
        // The calendar date ignores the shift and the processing date.
        EXPECT_EQ(apl.DataServidor(), DateOf(c.servidor));
    }
    // No version row: no time to read, an error rather than a date of 1899.
    Sql(QStringLiteral("update GER_DBVERSAO set VERSAO = NULL;"));
    // The rows of GER_DBVERSAO remain and only their VERSAO is null, which is enough for both
    // questions to fail in this mode.
    apl.SetBancoDados(QStringLiteral("DATASNAP"));
    EXPECT_THROW(apl.DataHora(false, true), EDatabaseError);
    EXPECT_THROW(apl.DataServidor(), EDatabaseError);
}

TEST_F(Parametros, PasswordAge)
{
    // dialogo decides more than the message: the expected return value and the wish to change the
    // password both follow from whether it is empty.
    struct Caso {
        const char* nome;
        QString troca;
        TDateTime ultima, hoje;
        QString dialogo;  // empty: none
        bool expirada;
    };
    const TDateTime marco1 = EncodeDate(2026, 3, 1);
    // A change on 01/03 plus 30 days gives 31/03 as the limit. On 25/03 there are 6 days left,
    // more than the 5 of the warning; on 26/03 there are 5, so it warns. A change at noon moves
    // the limit to noon of 31/03, so at 09:00 that day less than a day is left: it shows as 0 and
    // the password has not expired.
    const QList<Caso> casos = {
        {"not periodic", QStringLiteral("N"), marco1, EncodeDate(2026, 4, 15), {}, false},
        {"last change unknown", QStringLiteral("S"), 0, EncodeDate(2026, 4, 15), {}, false},
        {"6 days left: quiet", QStringLiteral("S"), marco1, EncodeDate(2026, 3, 25), {}, false},
        {"5 days left: warned", QStringLiteral("S"), marco1, EncodeDate(2026, 3, 26), QStringLiteral("Sua Senha expira em [5] dias."), false},
        {"the limit itself: expired", QStringLiteral("S"), marco1, EncodeDate(2026, 3, 31), QStringLiteral("Sua Senha expirou."), true},
        {"change with a time of day: 0 days on the limit's date", QStringLiteral("S"), marco1 + 0.5,
         EncodeDateTime(2026, 3, 31, 9, 0, 0, 0), QStringLiteral("Sua Senha expira em [0] dias."), false},
    };
    // The rule is set on dealership 1 although the session works in dealership 2; the answers
    // below depend on that row.
    Sql(QStringLiteral("update GER_REVENDA set QTDE_DIAS_TROCA_SENHA = 30, QTDE_DIAS_AVISA_TROCA = 5 where EMPRESA = 1 and REVENDA = 1;"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(QStringLiteral("update GER_REVENDA set TROCA_SENHA_PERIODICA = %1 where EMPRESA = 1 and REVENDA = 1;").arg(QuotedStr(c.troca)));
        apl.SetDtaUltTrocaSenha(c.ultima);
        // Both flags start at the opposite of the quiet result or of the Yes answer, so the call
        // has to set them itself.
        apl.SetUsuarioSenhaExpirada(true);
        apl.SetUsuarioTrocaSenha(false);
        agora = c.hoje;
        if (!c.dialogo.isEmpty())
            dialogos.expectMessage(c.dialogo, mrYes);
        EXPECT_EQ(apl.VerificaTrocaSenha(), !c.dialogo.isEmpty());
        EXPECT_EQ(apl.UsuarioSenhaExpirada(), c.expirada);
        EXPECT_EQ(apl.UsuarioTrocaSenha(), !c.dialogo.isEmpty());
    }
    // No days allowed: expired from the day of the change; No keeps the password.
    Sql(QStringLiteral("update GER_REVENDA set QTDE_DIAS_TROCA_SENHA = NULL where EMPRESA = 1 and REVENDA = 1;"));
    // A NULL number of days counts as 0, which puts the limit on the day of the change itself.
    apl.SetDtaUltTrocaSenha(marco1);
    agora = marco1;
    dialogos.expectMessage(QStringLiteral("Sua Senha expirou."), mrNo);
    // Still true after the answer No: the result says that a message was shown, not that the
    // password will be changed.
    EXPECT_TRUE(apl.VerificaTrocaSenha());
    EXPECT_TRUE(apl.UsuarioSenhaExpirada());
    EXPECT_FALSE(apl.UsuarioTrocaSenha());
}

TEST_F(Parametros, ClosingDateOfTheParts)
{
    // Dates are stored as day counts.
    Sql(QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = %1, PECA_MAIS_DE_UMA_TRIBUTACAO = 'S' "
                       "where EMPRESA = 1 and REVENDA = 2;")
            .arg(double(EncodeDate(2026, 3, 31))));
    // The stored number is 46112, which reads back as 31/03/2026.
    apl.VerificaDataEncerramento();
    EXPECT_EQ(apl.DataEncerramento(), EncodeDate(2026, 3, 31));
    EXPECT_TRUE(apl.Bitributacao());
    // The values kept are those of dealership 2, so changing dealership does not by itself clear
    // them.
    apl.SetRevenda(9);  // no parameter row: both kept
    apl.VerificaDataEncerramento();
    EXPECT_EQ(apl.DataEncerramento(), EncodeDate(2026, 3, 31));
    EXPECT_TRUE(apl.Bitributacao());
    EXPECT_FALSE(dm.cdsAux.Active());
}

TEST_F(Parametros, SeriesRevisions)
{
    // The same sale date goes into different columns. 9BW1 has it as its first sale, beside a
    // DTA_VENDA of 1 that would put it outside every period if used. 9BW'2 has no first sale, so
    // its DTA_VENDA must serve. The quote in that chassis also checks that it is escaped.
    const TDateTime venda = EncodeDate(2024, 1, 10);
    Sql(QStringLiteral("delete from OFI_FICHA_SEGUIMENTO; delete from VEI_MODELO_EDICAO; delete from GER_PROJETOS;"
                       "insert into OFI_FICHA_SEGUIMENTO (CHASSI, EMPRESA, MODELO, ANO_MODELO, EDICAO, DTA_PRIMEIRA_VENDA, DTA_VENDA, PROG_REVISAO_SERIE) values "
                       "('9BW1', 1, 'GOL', 2024, 'E1', %1, 1, 'N'), ('9BW''2', 1, 'GOL', 2024, 'E2', NULL, %1, NULL);"
                       "insert into VEI_MODELO_EDICAO (EMPRESA, MODELO, ANO_MODELO, EDICAO, PROG_REVISAO_SERIE) values (1, 'GOL', 2024, 'E2', 'S');")
            .arg(double(venda)));
    // Project P417 inactive: no vehicle takes part.
    EXPECT_FALSE(apl.VeiculoValidaRevisaoSerieVW(QStringLiteral("9BW'2")));
    Sql(QStringLiteral("insert into GER_PROJETOS (PROJETO, ATIVO) values ('P417', 'S');"));
    // The inactive answer for P417 was cached by the question above and would hide the new row.
    TAplicacao::RelerParametros_GERProjeto();
    EXPECT_FALSE(apl.VeiculoValidaRevisaoSerieVW(QStringLiteral("9BW1")));   // neither marked
    // Its own record holds NULL, so the mark comes from the row of edition E2. Edition E1 of the
    // other vehicle has no such row.
    EXPECT_TRUE(apl.VeiculoValidaRevisaoSerieVW(QStringLiteral("9BW'2")));   // its model edition is

    struct Caso {
        const char* nome;
        QString chassi;
        int meses;  // reference date: months after the sale (-1: processing date of 20 months)
        bool r1, r2, r3;
    };
    // Each vehicle fits at most one of the three revisions at a given age: 10 months the first, 20
    // the second, 40 the third and 50 none.
    const QList<Caso> casos = {
        {"10 months", QStringLiteral("9BW1"), 10, true, false, false},
        {"20 months, sale date as base", QStringLiteral("9BW'2"), 20, false, true, false},
        {"40 months", QStringLiteral("9BW1"), 40, false, false, true},
        {"50 months", QStringLiteral("9BW1"), 50, false, false, false},
        {"processing date as reference", QStringLiteral("9BW1"), -1, false, true, false},
        {"no follow-up record", QStringLiteral("XXXX"), 10, false, false, false},
    };
    // Read only by the case with -1, whose reference date of 0 makes the method fall back on the
    // processing date. It is 10/09/2025, 20 months after the sale.
    apl.SetDataProcessamento(IncMonth(venda, 20));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TDateTime ref = c.meses < 0 ? 0 : IncMonth(venda, c.meses);
        EXPECT_EQ(apl.PeriodoValidoRevisaoSerieVW(c.chassi, 1, ref), c.r1);
        EXPECT_EQ(apl.PeriodoValidoRevisaoSerieVW(c.chassi, 2, ref), c.r2);
        EXPECT_EQ(apl.PeriodoValidoRevisaoSerieVW(c.chassi, 3, ref), c.r3);
        // There is no fourth revision, so the answer is false whatever the date.
        EXPECT_FALSE(apl.PeriodoValidoRevisaoSerieVW(c.chassi, 4, ref));
    }
    // The sale on 10/01/2024 plus 15 months gives 10/04/2025 and plus 30 months gives 10/07/2026,
    // the bounds of the second revision.
    EXPECT_EQ(apl.RetornaMsgPeriodoInvalidoRevisaoSerieVW(QStringLiteral("9BW1"), 2),
              QStringLiteral("Data da 2º revisão não está dentro do período valido de 10/04/2025 a 10/07/2026"));
    EXPECT_EQ(apl.RetornaMsgPeriodoInvalidoRevisaoSerieVW(QStringLiteral("9BW1"), 4), QString());
}

TEST_F(Parametros, RevisionOfARequestLine)
{
    Sql(QStringLiteral("delete from OFI_SOLICITACAO;"
                       "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, DES_SOLICITACAO) values "
                       "(1, 2, 7, 1, 'PRIMEIRA REVISAO'), (1, 2, 7, 2, 'TERCEIRA REVISAO'), (1, 2, 7, 4, 'SEGUNDA REVISAO'), "
                       "(1, 2, 7, 5, 'COMPONENTES DA REVISAO'), (1, 2, 7, 6, 'componentes da revisao'), "
                       "(1, 2, 7, 7, 'COMPONENTES DA REVISAO'), (1, 2, 7, 9, 'TROCA DE OLEO');"));
    struct Caso {
        int linha, faixa;
    };
    for (const Caso& c : QList<Caso>{{1, 1}, {2, 3}, {4, 2}, {5, 2}, {6, 0}, {7, 0}, {9, 0}, {99, 0}}) {
        SCOPED_TRACE(c.linha);
        EXPECT_EQ(apl.RetornaFaixaSolicitacaoRevisaoVW(7, c.linha), c.faixa);
    }
}

// The tests from here on use a bare session object, with no server or database behind it.
TEST(Marcas, BrandHelpers)
{
    TAplicacao apl;
    struct Caso {
        const char* marca;
        bool hyundai;
        const char* xml;
    };
    // The brand must match as a whole code, so HYUNDAI and "HYU " are refused. The Hyundai check
    // accepts hmb in lower case, but the table choice does not take fend for FEND.
    for (const Caso& c : {Caso{"HYUN", true, "MAS_XML"}, Caso{"hmb", true, "MAS_XML"}, Caso{"HYUNDAI", false, "MAS_XML"},
                          Caso{"HYU ", false, "MAS_XML"}, Caso{"FEND", false, "FEN_XML"}, Caso{"fend", false, "MAS_XML"}}) {
        SCOPED_TRACE(c.marca);
        apl.SetMarca(QString::fromLatin1(c.marca));
        EXPECT_EQ(apl.IsHyundai(), c.hyundai);
        EXPECT_EQ(apl.TabelaAGCO(TAplicacao::tttTabelaXML), QString::fromLatin1(c.xml));
        // Unlike the XML table, the parameter table has the same name for each brand tried here.
        EXPECT_EQ(apl.TabelaAGCO(TAplicacao::tttTabelaParametro), QStringLiteral("AGC_PARAMETRO"));
    }
    // The loop ended on the lower-case fend, so the brand has to be set again.
    apl.SetMarca(QStringLiteral("FEND"));
    EXPECT_EQ(apl.TabelaAGCO(TAplicacao::tttTabelaDIn), QStringLiteral("FEN_D_IN"));
}

TEST(Marcas, BrandIcon)
{
    // The flags are the session's brand parameters; outra is the argument of IconeMarca.
    struct Caso {
        const char* nome;
        QString marca;
        bool vw, hpe, toyota, velmarin, tarvek, outra;
        QString icone;
    };
    // The brand code alone is not enough: AUDI gets its own icon with the VW flags and the general
    // one without them. Within the HPE group, SUZU loses its own icon for the group's when outra
    // is true.
    const QList<Caso> casos = {
        {"AUDI with the VW parameters", QStringLiteral("AUDI"), true, false, false, false, true, false, QStringLiteral("IconWAudi")},
        {"TOYO", QStringLiteral("TOYO"), false, false, true, false, false, false, QStringLiteral("IconToyota")},
        {"Tarvek VW", QStringLiteral("VW"), true, false, false, false, true, false, QStringLiteral("IconVW")},
        {"SUZU alone", QStringLiteral("SUZU"), false, true, false, false, false, false, QStringLiteral("IconSUZ")},
        {"SUZU selling another brand", QStringLiteral("SUZU"), false, true, false, false, false, true, QStringLiteral("IconHPE")},
        {"MITS alone", QStringLiteral("MITS"), false, true, false, false, false, false, QStringLiteral("IconMIT")},
        {"Velmarin", QStringLiteral("XX"), false, false, false, true, false, false, QStringLiteral("IconVELMARIN")},
        {"otherwise", QStringLiteral("AUDI"), false, false, false, false, false, false, QStringLiteral("IconWTarvek")},
    };
    TAplicacao apl;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apl.SetMarca(c.marca);
        // One session serves all the cases, so each of them sets every flag and inherits none from
        // the case before.
        apl.SetMostrarParametrosVW(c.vw);
        apl.SetMostrarParametrosHPE(c.hpe);
        apl.SetMostrarParametrosToyota(c.toyota);
        apl.SetMostrarParametrosVelmarin(c.velmarin);
        apl.SetTarvekVW(c.tarvek);
        EXPECT_EQ(apl.IconeMarca(c.outra), c.icone);
    }
}

TEST(Marcas, WebDocumentsFolder)
{
    testsupport::TempDir dir;
    TAplicacao apl;
    apl.SetEmpresa(1);
    apl.SetRevenda(2);
    apl.SetDirArquivosWeb(dir.path() + QStringLiteral("/web/"));
    // The answer is relative, with backslashes and a closing one, and its last folder is
    // company.dealership. The folder itself is made below the web folder, together with the
    // missing parents.
    EXPECT_EQ(apl.VerificaDiretorioWeb(), QStringLiteral("DocumentosWeb\\1.2\\"));
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/web/DocumentosWeb/1.2")).exists());
    EXPECT_EQ(apl.VerificaDiretorioWeb(), QStringLiteral("DocumentosWeb\\1.2\\"));  // existing: fine
}

TEST(Marcas, MemoryReport)
{
    session::TStatusMemoria s;
    s.Carga = 37;
    // Larger than 32 bits can hold, so a total cut to that size would not start with 8.
    s.FisicaTotal = 8000000000;
    const QStringList linhas = session::relatorioMemoria(s).split(QLatin1Char('\n'));
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(linhas.size(), 7);
    EXPECT_EQ(linhas[0], QStringLiteral("Current memory load: 37%"));
    // Only the start and the end are compared, which leaves open how the digits in between are
    // grouped.
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("Total physical memory: 8"))) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(QStringLiteral(" bytes")));

    TAplicacao apl;
    apl.AtualizaMemoriaUsada(false);
    EXPECT_TRUE(apl.NomeArquivoLog().endsWith(QStringLiteral("/logmemo.txt")));
    // Seven lines with six breaks between them, so the text does not end in a line break.
    EXPECT_EQ(apl.StrMensagem().count(QLatin1Char('\n')), 6);
    apl.SetNomeArquivoLog(QStringLiteral("x.txt"));
    // A log name that was already chosen has to survive this call.
    apl.AtualizaMemoriaUsada(true);
    EXPECT_EQ(apl.NomeArquivoLog(), QStringLiteral("x.txt"));
}

}  // namespace
