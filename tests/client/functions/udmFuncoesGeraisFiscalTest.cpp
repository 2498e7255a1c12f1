// Fiscal lookups and classifications: the rule tables as tables of cases, the
// lookups against the demo database and the CST rules of the stand-in.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include "platform/data/Exceptions.h"

namespace {

using Fiscal = teste::FuncoesGerais;

// The model decides first in rows such as 57, which gives D100 with CFOP 5102. Model 99 is left to
// the CFOP: 1252 gives C500, 1302 gives D500 and 5102 ends in the catch-all F.
TEST_F(Fiscal, BookkeepingBlockOfADocument)
{
    const std::array<const char*, 3> casos[] = {
        {"SERVICO", "5933", "A100"}, {"65", "5102", "C100"}, {"55", "5102", "C100"}, {"06", "5102", "C500"},
        {"99", "1252", "C500"},      {"57", "5102", "D100"}, {"99", "1302", "D500"}, {"99", "5102", "F"},
        {"", "", "F"},  // an empty model is found in no list
    };
    for (const auto& [modelo, cfop, bloco] : casos)
        EXPECT_EQ(modulo().RetornaBlocoPisCofins(QString::fromLatin1(modelo), QString::fromLatin1(cfop)), QString::fromLatin1(bloco))
            << modelo << " " << cfop;
}

// Several inputs compete for one answer, so each row leaves the stronger ones empty to reach the
// next. Series ECF wins even over a filled model 55, and 01 is what remains when neither model,
// key nor service says otherwise.
TEST_F(Fiscal, DocumentModel)
{
    // chaveNFe is only a switch here: "K" makes the loop pass the full key below, anything else
    // passes an empty text. chaveNFSe is passed as written.
    struct Caso {
        const char *serie, *modelo, *chaveNFe, *chaveNFSe, *cfop;
        double servicos;
        const char *chamadoDe, *versao, *esperado;
    };
    const QString chave = QStringLiteral("35260411222333000181550010000000151000000150");
    // Model 62 is kept for version 17 but not for 16, where the key then yields 55. A service is
    // recognised either by its own key or by an amount above zero (10.0); both rows use CFOP 5933.
    const Caso casos[] = {
        {"ECF", "55", "", "", "5102", 0, "", "", "2D"},
        {"1", "65", "", "", "5102", 0, "", "", "65"},
        {"1", "21", "", "", "5102", 0, "SpedFiscal", "", "21"},
        {"1", "62", "", "", "5102", 0, "SpedFiscal", "17", "62"},
        {"1", "62", "K", "", "5102", 0, "SpedFiscal", "16", "55"},  // falls through to the key
        {"1", "", "", "", "5102", 0, "SpedFiscal", "", "01"},       // an empty model matches no list
        {"1", "57", "K", "", "5102", 0, "", "", "57"},
        {"1", "", "K", "", "5102", 0, "", "", "55"},
        {"1", "", "", "X", "5933", 0, "", "", "SERVICO"},
        {"1", "", "", "", "5933", 10.0, "", "", "SERVICO"},
        {"1", "", "", "", "5102", 0, "", "", "01"},
        {"1", "01", "", "", "5102", 0, "", "", "01"},
    };
    // The trace prints series, model, caller and version only, so rows that differ just in key or
    // service amount show the same label when they fail.
    for (const Caso& c : casos)
        EXPECT_EQ(modulo().fRetornaModeloNF(QString::fromLatin1(c.serie), QString::fromLatin1(c.modelo),
                                            QString::fromLatin1(c.chaveNFe) == u"K" ? chave : QString(), QString::fromLatin1(c.chaveNFSe),
                                            QString::fromLatin1(c.cfop), c.servicos, QString::fromLatin1(c.chamadoDe),
                                            QString::fromLatin1(c.versao)),
                  QString::fromLatin1(c.esperado))
            << c.serie << "/" << c.modelo << "/" << c.chamadoDe << "/" << c.versao;
}

// The argument is converted to a number, so a CST that is not numeric throws EConvertError,
// whereas a numeric one without a rule returns an empty text.
TEST_F(Fiscal, CreditBaseNatureByCst)
{
    // The rows sit on the edges of the ranges: 49 and 57 give nothing while 50 and 56 give 03, and
    // 60 and 66 give 03 again. 70 has a nature of its own, 13.
    const std::pair<const char*, const char*> casos[] = {{"70", "13"}, {"50", "03"}, {"56", "03"}, {"57", ""},
                                                         {"60", "03"}, {"66", "03"}, {"01", ""},   {"49", ""}};
    for (const auto& [cst, natureza] : casos)
        EXPECT_EQ(modulo().RetornaNatBCCreditoPISCOFINSPorRegra(QString::fromLatin1(cst)), QString::fromLatin1(natureza)) << cst;
    EXPECT_THROW(modulo().RetornaNatBCCreditoPISCOFINSPorRegra(QStringLiteral("X1")), EConvertError);
}

TEST_F(Fiscal, ExonerationReasonsAllowedPerCst)
{
    // One variable serves all the calls. The four accepted ones must leave it empty, and that
    // check has to stand before the first refusal, which fills it.
    QString erro;
    EXPECT_TRUE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("20"), QStringLiteral("3"), erro));
    EXPECT_TRUE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("00"), QStringLiteral("1"), erro));
    // The CST may come with three digits, and the reason may have two.
    EXPECT_TRUE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("040"), QStringLiteral("10"), erro));
    // A comma-separated list asks about several CSTs at once; reason 9 passes because it is
    // allowed for both.
    EXPECT_TRUE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("20,40"), QStringLiteral("9"), erro));
    EXPECT_TRUE(erro.isEmpty());

    // Reason 1 was accepted for CST 00 above, so the refusal depends on the pair and not on the
    // reason alone.
    EXPECT_FALSE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("20"), QStringLiteral("1"), erro));
    // The whole text is compared, so the bare \r separators, the description after the refused
    // code and the order 3, 9, 12 are all fixed by this test.
    EXPECT_EQ(erro, QStringLiteral("Motivo da Desoneração informada \"1=Táxi\" Incorreta.\r\r"
                                   "Informe os seguintes motivos aceitos para esta(s) CST(s) \"20\":\r"
                                   "3=Produtor Agropecuário\r9=Outros\r12=Órgão de fomento e desenvolvimento agropecuário"));
    // 20 and 40 together allow only what both allow.
    EXPECT_FALSE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("20,40"), QStringLiteral("12"), erro));
    // Reason 12 is in the list for 20 alone but missing here: the list offered for 20,40 is the
    // intersection, 3 and 9.
    EXPECT_TRUE(erro.endsWith(QStringLiteral("\"20,40\":\r3=Produtor Agropecuário\r9=Outros")));
}

TEST_F(Fiscal, RetainedIcmsOfTheOwnOperationForwardsToTheUtilityRoutine)
{
    // Own ICMS 18 % of 100.00 = 18.00; base (1 + 40 %) x 80.00 x 2 = 224.00;
    // retained: own ICMS less 18 % of the base (40.32) = -22.32.
    double base = 0, retido = 0, proprio = 0;
    // The two prices are not interchangeable: 80.00 feeds the base (80.00 x 1.40 x 2) and 100.00
    // feeds the own ICMS. The results come back through the last three arguments.
    modulo().CalculaValorICMSRetidoOP(2, 80.00, 100.00, 40, 18, base, retido, proprio);
    EXPECT_DOUBLE_EQ(base, 224.00);
    EXPECT_DOUBLE_EQ(retido, -22.32);
    EXPECT_DOUBLE_EQ(proprio, 18.00);
}

TEST_F(Fiscal, RetainedIcmsTakesTheDealershipsState)
{
    // A sale to a Suframa registration: only a dealership in PR takes the own
    // ICMS off the total. 18 % of 100.00 = 18.00; base 82.00 + 40 % = 114.80;
    // retained 18 % of it (20.66) less 18.00 = 2.66.
    const auto calcula = [this](const char* ufRevenda) {
        // The state is not an argument of the calculation but is read from the application object,
        // so it must be set before the call.
        apl.SetUFRevenda(QString::fromLatin1(ufRevenda));
        std::array<double, 4> r{};
        modulo().CalculaValorICMSRetido(QStringLiteral("V"), 1, 0, 40, 0, 100.00, 18, 18, 12, r[0], r[1], r[2], r[3], QStringLiteral("123"),
                                        0, 0, false, QStringLiteral("N"), 0, QStringLiteral("AM"), 0, 0, false, QStringLiteral("N"), false, 0,
                                        0, QStringLiteral("N"));
        return r;
    };
    const auto pr = calcula("PR");
    // The amounts are products of binary fractions, hence a tolerance instead of exact equality.
    EXPECT_NEAR(pr[0], 114.80, 1e-9);
    EXPECT_NEAR(pr[1], 2.66, 1e-9);
    EXPECT_NEAR(pr[2], 18.00, 1e-9);
    // For SP only the difference matters: the same sale must not give PR's base of 114.80. No
    // amount is fixed for it.
    EXPECT_NE(calcula("SP")[0], pr[0]);
}

TEST_F(Fiscal, Md5CodeOfTheDealershipsStateFallsBackToSaoPaulo)
{
    apl.SetUFRevenda(QStringLiteral("SP"));
    // This first answer is the reference: the two lookups that follow, for MG and for a state that
    // does not exist, must return the same code.
    EXPECT_EQ(modulo().RetornaCodigoMD5(), QStringLiteral("8D1B7A6C5E4F3A2B1C0D9E8F7A6B5C4D"));
    apl.SetUFRevenda(QStringLiteral("MG"));
    EXPECT_EQ(modulo().RetornaCodigoMD5(), QStringLiteral("8D1B7A6C5E4F3A2B1C0D9E8F7A6B5C4D"));
    // A state text with a quote is looked up as a text (and not found).
    apl.SetUFRevenda(QStringLiteral("R'S"));
    EXPECT_EQ(modulo().RetornaCodigoMD5(), QStringLiteral("8D1B7A6C5E4F3A2B1C0D9E8F7A6B5C4D"));
    // Emptying the table has to come last, since the lookups above need its rows. With no row left
    // even the fallback finds nothing, and the answer is an empty text without an exception.
    Sql(QStringLiteral("DELETE FROM GER_DADOS_PAF_ECF"));
    EXPECT_EQ(modulo().RetornaCodigoMD5(), QString());
}

TEST_F(Fiscal, CfopAddsToTheInvoiceTotal)
{
    const std::pair<const char*, bool> casos[] = {{"6108", true}, {"5405", false}, {"5102", true}, {"9999", false}};
    for (const auto& [cfop, soma] : casos)
        EXPECT_EQ(modulo().TestaSomarAoTotalNF(QString::fromLatin1(cfop)), soma) << cfop;
    // The text starts with a valid code, yet leading digits are not enough: the whole of it must
    // convert to a number.
    EXPECT_THROW(modulo().TestaSomarAoTotalNF(QStringLiteral("6108 or 1=1")), EConvertError);
}

TEST_F(Fiscal, ReformTaxValuesEnteredByHand)
{
    // Neither value decides alone. 05 is accepted with E and B but refused with X below, and 01 is
    // accepted with E but refused with B.
    const std::array<const char*, 2> sim[] = {{"F", ""}, {"E", "01"}, {"E", "05"}, {"E", "07"}, {"B", "05"}, {"J", "99"}};
    const std::array<const char*, 2> nao[] = {{"E", "06"}, {"B", "01"}, {"X", "05"}, {"", ""}};
    for (const auto& [m, t] : sim)
        EXPECT_TRUE(modulo().EntraComValoresRTCNaRetaguarda(QString::fromLatin1(m), QString::fromLatin1(t))) << m << t;
    for (const auto& [m, t] : nao)
        EXPECT_FALSE(modulo().EntraComValoresRTCNaRetaguarda(QString::fromLatin1(m), QString::fromLatin1(t))) << m << t;
}

TEST_F(Fiscal, InvoiceQuestions)
{
    // The first two invoices differ in TIPO_NF_CREDDEB, 06 against 01, for the key question.
    // Operations 7002 and 7003 both carry situation R and differ in STATUS, F against C. The
    // UPDATE prepares the last assertion, for dealership 2.
    Sql(QStringLiteral(
        "INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, OPERACAO, STATUS, "
        "TIPO_NF, NFE_SITUACAO, MODALIDADE, TIPO_NF_CREDDEB, NFE_CHAVE_ACESSO) VALUES "
        "(1, 1, 900001, '1', 'P21', 1, 7001, 'F', 'E', 'A', 'E', '06', 'CHAVE-ND'),"
        "(1, 1, 900002, '1', 'P21', 1, 7001, 'F', 'E', 'A', 'E', '01', 'CHAVE-NC'),"
        "(1, 1, 900003, '1', 'P21', 1, 7002, 'F', 'E', 'R', 'N', NULL, NULL),"
        "(1, 1, 900004, '1', 'P21', 1, 7003, 'C', 'E', 'R', 'N', NULL, NULL);"
        "UPDATE PEC_PARAMETRO SET TRANSACOES_NAO_MOVIMENTA = NULL WHERE EMPRESA = 1 AND REVENDA = 2;"));
    EXPECT_TRUE(modulo().EhNDAntecipacaoPagto(1, 1, QStringLiteral("CHAVE-ND")));
    EXPECT_FALSE(modulo().EhNDAntecipacaoPagto(1, 1, QStringLiteral("CHAVE-NC")));
    // The right key under another dealership is not found: company, dealership and key must match
    // together.
    EXPECT_FALSE(modulo().EhNDAntecipacaoPagto(1, 2, QStringLiteral("CHAVE-ND")));
    EXPECT_FALSE(modulo().EhNDAntecipacaoPagto(1, 1, QStringLiteral("X' OR '1'='1")));
    // An empty key answers false even though two of the inserted invoices have no key at all.
    EXPECT_FALSE(modulo().EhNDAntecipacaoPagto(1, 1, QString()));

    EXPECT_TRUE(modulo().NotasOrigemValidadasSefaz(1, 1, 7001));   // all authorised
    EXPECT_FALSE(modulo().NotasOrigemValidadasSefaz(1, 1, 7002));  // one rejected
    EXPECT_TRUE(modulo().NotasOrigemValidadasSefaz(1, 1, 7003));   // the rejected one is cancelled

    // The list comes back with each code already quoted and separated by commas.
    EXPECT_EQ(modulo().ObtemTransacoesNaoConsiderar(), QStringLiteral("'V1','V2'"));
    // Dealership 2 had its parameter set to NULL above, and a NULL becomes an empty text.
    apl.SetRevenda(2);
    EXPECT_EQ(modulo().ObtemTransacoesNaoConsiderar(), QString());
}

TEST_F(Fiscal, CstRulesComeFromTheServer)
{
    struct Caso {
        const char *cfop, *semValor, *semBase, *cst, *natCred, *natRec, *cstIpi;
    };
    // Goods going out (5102) get IPI codes from 50 up, goods coming in (1102, 2102) codes below
    // 50. Only one row yields a credit nature (01) and only one a revenue nature (999).
    const Caso casos[] = {
        {"5102", "S", "S", "01", "", "", "50"}, {"5102", "N", "S", "07", "", "", "52"}, {"5102", "S", "N", "06", "", "999", "53"},
        {"1102", "S", "S", "50", "01", "", "00"}, {"1102", "N", "S", "71", "", "", "02"}, {"2102", "S", "N", "73", "", "", "03"},
    };
    for (const Caso& c : casos) {
        // Both outputs start with an old value, so a row expecting an empty text fails if the call
        // merely leaves them untouched.
        QString natCred = QStringLiteral("velho"), natRec = QStringLiteral("velho");
        const QString cfop = QString::fromLatin1(c.cfop), semValor = QString::fromLatin1(c.semValor), semBase = QString::fromLatin1(c.semBase);
        EXPECT_EQ(modulo().RetornaCSTPisCofins("1", "1", "P21", cfop, "F", semValor, "87083090", natCred, semBase, natRec),
                  QString::fromLatin1(c.cst))
            << c.cfop << c.semValor << c.semBase;
        EXPECT_EQ(natCred, QString::fromLatin1(c.natCred));
        EXPECT_EQ(natRec, QString::fromLatin1(c.natRec));
        // The IPI lookup takes the same inputs but has no nature outputs, so one table serves both
        // calls.
        EXPECT_EQ(modulo().RetornaCSTIPI("1", "1", "P21", cfop, "F", semValor, "87083090", semBase), QString::fromLatin1(c.cstIpi));
    }
}

}  // namespace
