// Fiscal lookups and classifications: the rule tables as tables of cases, the
// lookups against the demo database and the CST rules of the stand-in.
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "platform/data/Exceptions.h"

namespace {

using Fiscal = teste::FuncoesGerais;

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

TEST_F(Fiscal, DocumentModel)
{
    struct Caso {
        const char *serie, *modelo, *chaveNFe, *chaveNFSe, *cfop;
        double servicos;
        const char *chamadoDe, *versao, *esperado;
    };
    const QString chave = QStringLiteral("35260411222333000181550010000000151000000150");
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
    for (const Caso& c : casos)
        EXPECT_EQ(modulo().fRetornaModeloNF(QString::fromLatin1(c.serie), QString::fromLatin1(c.modelo),
                                            QString::fromLatin1(c.chaveNFe) == u"K" ? chave : QString(), QString::fromLatin1(c.chaveNFSe),
                                            QString::fromLatin1(c.cfop), c.servicos, QString::fromLatin1(c.chamadoDe),
                                            QString::fromLatin1(c.versao)),
                  QString::fromLatin1(c.esperado))
            << c.serie << "/" << c.modelo << "/" << c.chamadoDe << "/" << c.versao;
}

TEST_F(Fiscal, CreditBaseNatureByCst)
{
    const std::pair<const char*, const char*> casos[] = {{"70", "13"}, {"50", "03"}, {"56", "03"}, {"57", ""},
                                                         {"60", "03"}, {"66", "03"}, {"01", ""},   {"49", ""}};
    for (const auto& [cst, natureza] : casos)
        EXPECT_EQ(modulo().RetornaNatBCCreditoPISCOFINSPorRegra(QString::fromLatin1(cst)), QString::fromLatin1(natureza)) << cst;
    EXPECT_THROW(modulo().RetornaNatBCCreditoPISCOFINSPorRegra(QStringLiteral("X1")), EConvertError);
}

TEST_F(Fiscal, ExonerationReasonsAllowedPerCst)
{
    QString erro;
    EXPECT_TRUE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("20"), QStringLiteral("3"), erro));
    EXPECT_TRUE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("00"), QStringLiteral("1"), erro));
    EXPECT_TRUE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("040"), QStringLiteral("10"), erro));
    EXPECT_TRUE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("20,40"), QStringLiteral("9"), erro));
    EXPECT_TRUE(erro.isEmpty());

    EXPECT_FALSE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("20"), QStringLiteral("1"), erro));
    EXPECT_EQ(erro, QStringLiteral("Motivo da Desoneração informada \"1=Táxi\" Incorreta.\r\r"
                                   "Informe os seguintes motivos aceitos para esta(s) CST(s) \"20\":\r"
                                   "3=Produtor Agropecuário\r9=Outros\r12=Órgão de fomento e desenvolvimento agropecuário"));
    // 20 and 40 together allow only what both allow.
    EXPECT_FALSE(modulo().VerificaMotivoDesoneracaoPorCST(QStringLiteral("20,40"), QStringLiteral("12"), erro));
    EXPECT_TRUE(erro.endsWith(QStringLiteral("\"20,40\":\r3=Produtor Agropecuário\r9=Outros")));
}

TEST_F(Fiscal, RetainedIcmsOfTheOwnOperationForwardsToTheUtilityRoutine)
{
    // Own ICMS 18 % of 100.00 = 18.00; base (1 + 40 %) x 80.00 x 2 = 224.00;
    // retained: own ICMS less 18 % of the base (40.32) = -22.32.
    double base = 0, retido = 0, proprio = 0;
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
        apl.SetUFRevenda(QString::fromLatin1(ufRevenda));
        std::array<double, 4> r{};
        modulo().CalculaValorICMSRetido(QStringLiteral("V"), 1, 0, 40, 0, 100.00, 18, 18, 12, r[0], r[1], r[2], r[3], QStringLiteral("123"),
                                        0, 0, false, QStringLiteral("N"), 0, QStringLiteral("AM"), 0, 0, false, QStringLiteral("N"), false, 0,
                                        0, QStringLiteral("N"));
        return r;
    };
    const auto pr = calcula("PR");
    EXPECT_NEAR(pr[0], 114.80, 1e-9);
    EXPECT_NEAR(pr[1], 2.66, 1e-9);
    EXPECT_NEAR(pr[2], 18.00, 1e-9);
    EXPECT_NE(calcula("SP")[0], pr[0]);
}

TEST_F(Fiscal, Md5CodeOfTheDealershipsStateFallsBackToSaoPaulo)
{
    apl.SetUFRevenda(QStringLiteral("SP"));
    EXPECT_EQ(modulo().RetornaCodigoMD5(), QStringLiteral("8D1B7A6C5E4F3A2B1C0D9E8F7A6B5C4D"));
    apl.SetUFRevenda(QStringLiteral("MG"));
    EXPECT_EQ(modulo().RetornaCodigoMD5(), QStringLiteral("8D1B7A6C5E4F3A2B1C0D9E8F7A6B5C4D"));
    // A state text with a quote is looked up as a text (and not found).
    apl.SetUFRevenda(QStringLiteral("R'S"));
    EXPECT_EQ(modulo().RetornaCodigoMD5(), QStringLiteral("8D1B7A6C5E4F3A2B1C0D9E8F7A6B5C4D"));
    Sql(QStringLiteral("DELETE FROM GER_DADOS_PAF_ECF"));
    EXPECT_EQ(modulo().RetornaCodigoMD5(), QString());
}

TEST_F(Fiscal, CfopAddsToTheInvoiceTotal)
{
    const std::pair<const char*, bool> casos[] = {{"6108", true}, {"5405", false}, {"5102", true}, {"9999", false}};
    for (const auto& [cfop, soma] : casos)
        EXPECT_EQ(modulo().TestaSomarAoTotalNF(QString::fromLatin1(cfop)), soma) << cfop;
    EXPECT_THROW(modulo().TestaSomarAoTotalNF(QStringLiteral("6108 or 1=1")), EConvertError);
}

TEST_F(Fiscal, ReformTaxValuesEnteredByHand)
{
    const std::array<const char*, 2> sim[] = {{"F", ""}, {"E", "01"}, {"E", "05"}, {"E", "07"}, {"B", "05"}, {"J", "99"}};
    const std::array<const char*, 2> nao[] = {{"E", "06"}, {"B", "01"}, {"X", "05"}, {"", ""}};
    for (const auto& [m, t] : sim)
        EXPECT_TRUE(modulo().EntraComValoresRTCNaRetaguarda(QString::fromLatin1(m), QString::fromLatin1(t))) << m << t;
    for (const auto& [m, t] : nao)
        EXPECT_FALSE(modulo().EntraComValoresRTCNaRetaguarda(QString::fromLatin1(m), QString::fromLatin1(t))) << m << t;
}

TEST_F(Fiscal, InvoiceQuestions)
{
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
    EXPECT_FALSE(modulo().EhNDAntecipacaoPagto(1, 2, QStringLiteral("CHAVE-ND")));
    EXPECT_FALSE(modulo().EhNDAntecipacaoPagto(1, 1, QStringLiteral("X' OR '1'='1")));
    EXPECT_FALSE(modulo().EhNDAntecipacaoPagto(1, 1, QString()));

    EXPECT_TRUE(modulo().NotasOrigemValidadasSefaz(1, 1, 7001));   // all authorised
    EXPECT_FALSE(modulo().NotasOrigemValidadasSefaz(1, 1, 7002));  // one rejected
    EXPECT_TRUE(modulo().NotasOrigemValidadasSefaz(1, 1, 7003));   // the rejected one is cancelled

    EXPECT_EQ(modulo().ObtemTransacoesNaoConsiderar(), QStringLiteral("'V1','V2'"));
    apl.SetRevenda(2);
    EXPECT_EQ(modulo().ObtemTransacoesNaoConsiderar(), QString());
}

TEST_F(Fiscal, CstRulesComeFromTheServer)
{
    struct Caso {
        const char *cfop, *semValor, *semBase, *cst, *natCred, *natRec, *cstIpi;
    };
    const Caso casos[] = {
        {"5102", "S", "S", "01", "", "", "50"}, {"5102", "N", "S", "07", "", "", "52"}, {"5102", "S", "N", "06", "", "999", "53"},
        {"1102", "S", "S", "50", "01", "", "00"}, {"1102", "N", "S", "71", "", "", "02"}, {"2102", "S", "N", "73", "", "", "03"},
    };
    for (const Caso& c : casos) {
        QString natCred = QStringLiteral("velho"), natRec = QStringLiteral("velho");
        const QString cfop = QString::fromLatin1(c.cfop), semValor = QString::fromLatin1(c.semValor), semBase = QString::fromLatin1(c.semBase);
        EXPECT_EQ(modulo().RetornaCSTPisCofins("1", "1", "P21", cfop, "F", semValor, "87083090", natCred, semBase, natRec),
                  QString::fromLatin1(c.cst))
            << c.cfop << c.semValor << c.semBase;
        EXPECT_EQ(natCred, QString::fromLatin1(c.natCred));
        EXPECT_EQ(natRec, QString::fromLatin1(c.natRec));
        EXPECT_EQ(modulo().RetornaCSTIPI("1", "1", "P21", cfop, "F", semValor, "87083090", semBase), QString::fromLatin1(c.cstIpi));
    }
}

}  // namespace

// ----------------------------------------------------------------------------
// Interstate ICMS to final consumers on the demo database: the decision, the
// eight calculation forms with amounts worked out by hand to the cent, the
// caller's FCP base, the delivery place and the taxpayer check.

namespace {

// Every output of one decision.
struct Icms {
    QString uf;
    bool calcula = false;
    double partilha = 0, aliqDestino = 0, aliqInter = 0, aliqFcp = 0, partilhaRemetente = 0, partilhaDestino = 0, fcp = 0,
           baseDestino = 0, baseFcp = 0, pctDiferido = 0, fcpDiferido = 0, fcpEfetivo = 0, icmsNormal = 0;
};

class ICMSInterestadual : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // The issue's anchors: 60 % to the destination, half of the FCP deferred.
        Sql(QStringLiteral("UPDATE GER_REVENDA SET PCT_PARTILHA_ICMS_INTER = 60 WHERE EMPRESA = 1 AND REVENDA = 1;"
                           "UPDATE FAT_CODFISCAL_OPERACAO SET ALIQ_DIFERIMENTO_ICMS = 50 WHERE EMPRESA = 1 AND REVENDA = 1 "
                           "AND CODFISCAL_OPERACAO = '6108';"));
    }
    void Forma(const char* forma)
    {
        Sql(QStringLiteral("UPDATE GER_ESTADO SET FORMA_CALC_IMPOSTOS_NT2015_03 = '%1' WHERE UF = 'MG'").arg(QLatin1String(forma)));
    }
    Icms Calcula(const QString& cliente, const QString& cfop, int contato, double valor, double baseFcp = 0)
    {
        Icms s;
        s.baseFcp = baseFcp;
        modulo().VeSeCalcICMSOperInter(cliente, cfop, QStringLiteral("P"), contato, valor, 0, s.uf, s.calcula, s.partilha, s.aliqDestino,
                                       s.aliqInter, s.aliqFcp, s.partilhaRemetente, s.partilhaDestino, s.fcp, s.baseDestino, s.baseFcp,
                                       s.pctDiferido, s.fcpDiferido, s.fcpEfetivo, s.icmsNormal);
        return s;
    }
};

struct CasoForma {
    const char* forma;
    double baseDestino, fcp, fcpDiferido, fcpEfetivo, partilhaDestino, partilhaRemetente, partilha, icmsNormal;
};

// Sale of 1,000.00 from RS to a non-taxpayer in MG: destination 18 %,
// interstate 12 %, FCP 2 % with half deferred, 60 % to the destination.
TEST_F(ICMSInterestadual, EachCalculationFormGivesItsHandComputedAmounts)
{
    const CasoForma casos[] = {
        // D: base 1000/0.82 = 1,219.51, ICMS 219.51; origin 1000/0.88 = 1,136.36, ICMS 136.36;
        //    DIFAL 83.15, 60 % 49.89, rest 33.26; FCP 24.39, deferred 12.195 -> 12.20.
        {"D", 1219.51, 24.39, 12.20, 12.19, 49.89, 33.26, 60, 0},
        // U: ICMS-inter on the same base: 146.34; DIFAL 73.17 -> 43.90 / 29.27.
        {"U", 1219.51, 24.39, 12.20, 12.19, 43.90, 29.27, 60, 0},
        // F: no gross-up: 180.00 - 120.00 = 60.00 -> 36.00 / 24.00; FCP 20.00.
        {"F", 1000.00, 20.00, 10.00, 10.00, 36.00, 24.00, 60, 0},
        // S: (180.00 - 120.00) as the difference itself.
        {"S", 1000.00, 20.00, 10.00, 10.00, 36.00, 24.00, 60, 0},
        // M: base 1000/0.80 = 1,250.00, ICMS 250.00 with the FCP; inter 150.00;
        //    DIFAL 100.00 - FCP 25.00 = 75.00 -> 45.00 / 30.00.
        {"M", 1250.00, 25.00, 12.50, 12.50, 45.00, 30.00, 60, 0},
        // B: 1,219.51 x 6 % = 73.17 -> 43.90 / 29.27.
        {"B", 1219.51, 24.39, 12.20, 12.19, 43.90, 29.27, 60, 0},
        // N: 1000 x 0.88 = 880.00 grossed up: 1,073.17, ICMS 193.17; DIFAL 73.17;
        //    FCP 21.46, deferred 10.73.
        {"N", 1073.17, 21.46, 10.73, 10.73, 43.90, 29.27, 60, 0},
        // P: ICMS 219.51 less the operation's own 146.34 = 73.17, all to the destination.
        {"P", 1219.51, 24.39, 12.20, 12.19, 73.17, 0, 60, 146.34},
        // An unknown letter: no form step, the partition is cleared.
        {"X", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const CasoForma& c : casos) {
        SCOPED_TRACE(c.forma);
        Forma(c.forma);
        const Icms s = Calcula(QStringLiteral("9001"), QStringLiteral("6108"), 90001, 1000.00);
        EXPECT_TRUE(s.calcula);
        EXPECT_EQ(s.uf, QStringLiteral("MG"));
        EXPECT_DOUBLE_EQ(s.aliqDestino, 18);
        EXPECT_DOUBLE_EQ(s.aliqInter, 12);
        EXPECT_DOUBLE_EQ(s.baseDestino, c.baseDestino);
        EXPECT_DOUBLE_EQ(s.fcp, c.fcp);
        EXPECT_DOUBLE_EQ(s.fcpDiferido, c.fcpDiferido);
        EXPECT_DOUBLE_EQ(s.fcpEfetivo, c.fcpEfetivo);
        EXPECT_DOUBLE_EQ(s.partilhaDestino, c.partilhaDestino);
        EXPECT_DOUBLE_EQ(s.partilhaRemetente, c.partilhaRemetente);
        EXPECT_DOUBLE_EQ(s.partilha, c.partilha);
        EXPECT_DOUBLE_EQ(s.icmsNormal, c.icmsNormal);
        EXPECT_EQ(modulo().sPvFormaCalcImpostosNT201503, QString::fromLatin1(c.forma) == u"P" ? QStringLiteral("P") : QString());
        EXPECT_DOUBLE_EQ(modulo().dPvValICMSInterUFEnv, QString::fromLatin1(c.forma) == u"P" ? 146.34 : 0.0);
    }
}

TEST_F(ICMSInterestadual, WholeDifferenceToTheDestinationLeavesExactlyNothingToTheRemittingState)
{
    Forma("D");
    Sql(QStringLiteral("UPDATE GER_REVENDA SET PCT_PARTILHA_ICMS_INTER = 100 WHERE EMPRESA = 1 AND REVENDA = 1"));
    const Icms s = Calcula(QStringLiteral("9001"), QStringLiteral("6108"), 90001, 1000.00);
    EXPECT_DOUBLE_EQ(s.partilhaDestino, 83.15);
    EXPECT_EQ(s.partilhaRemetente, 0.0);
}

TEST_F(ICMSInterestadual, BasePercentageReducesTheValueBeforeTheGrossUp)
{
    Forma("D");
    Sql(QStringLiteral("UPDATE FAT_CFOP_UF SET PCT_BASE = 50 WHERE UF = 'MG'"));
    // 500.00: base 609.76 (ICMS 109.76), origin 568.18 (ICMS 68.18), DIFAL 41.58.
    const Icms s = Calcula(QStringLiteral("9001"), QStringLiteral("6108"), 90001, 1000.00);
    EXPECT_DOUBLE_EQ(s.baseDestino, 609.76);
    EXPECT_DOUBLE_EQ(s.partilhaDestino, 24.95);
    EXPECT_DOUBLE_EQ(s.partilhaRemetente, 16.63);
    EXPECT_DOUBLE_EQ(s.fcp, 12.20);
}

TEST_F(ICMSInterestadual, CallersFcpBaseIsKeptUnlessTheSaleStaysInTheState)
{
    Forma("D");
    const Icms fora = Calcula(QStringLiteral("9001"), QStringLiteral("6108"), 90001, 1000.00, 150.00);
    EXPECT_DOUBLE_EQ(fora.baseFcp, 150.00);
    EXPECT_DOUBLE_EQ(fora.fcp, 3.00);
    EXPECT_DOUBLE_EQ(fora.fcpDiferido, 1.50);

    // A dealership in RJ sells inside RJ to a taxpayer: the RJ rule calculates,
    // and the caller's base gives way to the form's (1,000.00 at 2 %).
    apl.SetEmpresa(2);
    Sql(QStringLiteral("UPDATE FAT_CLIENTE SET UF_ENTREGA = 'RJ' WHERE CLIENTE = 9002;"
                       "UPDATE GER_REVENDA SET UF = 'RJ' WHERE EMPRESA = 2;"
                       "INSERT INTO FAT_CFOP_UF (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF, ALIQ_ICMS_UF_DESTINO, ALIQ_ICMS_UF_ENVOLVI, "
                       "ALIQ_ICMS_COMB_POBRE, PCT_BASE) VALUES (2, 1, '5102', 'RJ', 22, 12, 2, 0);"));
    const Icms dentro = Calcula(QStringLiteral("9002"), QStringLiteral("5102"), 90002, 1000.00, 150.00);
    EXPECT_TRUE(dentro.calcula);
    EXPECT_EQ(dentro.uf, QStringLiteral("RJ"));
    EXPECT_DOUBLE_EQ(dentro.baseFcp, 1000.00);
    EXPECT_DOUBLE_EQ(dentro.fcp, 20.00);
    EXPECT_DOUBLE_EQ(dentro.partilhaDestino, 100.00);
    EXPECT_EQ(dentro.partilhaRemetente, 0.0);
}

TEST_F(ICMSInterestadual, DecisionWithoutCalculation)
{
    // A taxpayer that is no final consumer in MG: only the state is answered.
    const Icms contribuinte = Calcula(QStringLiteral("9002"), QStringLiteral("6108"), 90002, 1000.00, 150.00);
    EXPECT_FALSE(contribuinte.calcula);
    EXPECT_EQ(contribuinte.uf, QStringLiteral("MG"));
    EXPECT_DOUBLE_EQ(contribuinte.baseFcp, 150.00);
    EXPECT_DOUBLE_EQ(contribuinte.partilhaDestino, 0);

    // Form S at the counter (presence 1): no calculation for the non-taxpayer.
    Forma("S");
    const Icms presencial = Calcula(QStringLiteral("9001"), QStringLiteral("6108"), 90003, 1000.00);
    EXPECT_FALSE(presencial.calcula);

    // An unknown client: everything cleared.
    const Icms desconhecido = Calcula(QStringLiteral("99999"), QStringLiteral("6108"), 90001, 1000.00);
    EXPECT_FALSE(desconhecido.calcula);
    EXPECT_TRUE(desconhecido.uf.isEmpty());
}

TEST_F(ICMSInterestadual, DestinationByTheClientsMailingChoice)
{
    struct Caso {
        const char* cliente;
        const char* uf;
        double baseDestino, partilhaDestino, partilhaRemetente;
    };
    const Caso casos[] = {
        // Mailing address 0, the public body (legal person, indicator 9): the
        // dealership's own state RS, its form F, 17 % against 12 %: 170.00 -
        // 120.00 = 50.00, 60 % 30.00 and 20.00; a caller's FCP base is dropped.
        {"9007", "RS", 1000.00, 30.00, 20.00},
        // Mailing address 2, the exempt association ("ISENTO"): billing state
        // PR, form M, 19.5 % against 12 %, no FCP: base 1000/0.805 = 1,242.24,
        // ICMS 242.24, inter 149.07, DIFAL 93.17, 60 % 55.90 and 37.27.
        {"9003", "PR", 1242.24, 55.90, 37.27},
    };
    for (const Caso& c : casos) {
        const Icms s = Calcula(QString::fromLatin1(c.cliente), QStringLiteral("6108"), 90002, 1000.00, 150.00);
        EXPECT_TRUE(s.calcula) << c.cliente;
        EXPECT_EQ(s.uf, QString::fromLatin1(c.uf));
        EXPECT_DOUBLE_EQ(s.baseDestino, c.baseDestino) << c.cliente;
        EXPECT_DOUBLE_EQ(s.partilhaDestino, c.partilhaDestino) << c.cliente;
        EXPECT_DOUBLE_EQ(s.partilhaRemetente, c.partilhaRemetente) << c.cliente;
        EXPECT_EQ(s.fcp, 0.0);
        EXPECT_EQ(s.baseFcp, 0.0);
    }
}

TEST_F(ICMSInterestadual, CfopWithoutRatesForTheStateCalculatesNothing)
{
    const Icms s = Calcula(QStringLiteral("9001"), QStringLiteral("6102"), 90001, 1000.00);
    EXPECT_TRUE(s.calcula);
    EXPECT_EQ(s.uf, QStringLiteral("MG"));
    for (double v : {s.aliqDestino, s.aliqInter, s.aliqFcp, s.baseDestino, s.fcp, s.partilhaDestino, s.partilhaRemetente, s.partilha})
        EXPECT_EQ(v, 0.0);
}

TEST_F(ICMSInterestadual, NoFormAnywhereMeansNoGrossUp)
{
    Sql(QStringLiteral("UPDATE GER_ESTADO SET FORMA_CALC_IMPOSTOS_NT2015_03 = NULL WHERE UF = 'MG';"
                       "UPDATE GER_REVENDA SET FORMA_CALC_IMPOSTOS_NT2015_03 = NULL"));
    const Icms s = Calcula(QStringLiteral("9001"), QStringLiteral("6108"), 90001, 1000.00);
    EXPECT_DOUBLE_EQ(s.baseDestino, 1000.00);
    EXPECT_DOUBLE_EQ(s.partilhaDestino, 36.00);
}

TEST_F(ICMSInterestadual, FinalConsumerAtADeliveryPlaceTakesTheDeliveryState)
{
    // Sold to the MG taxpayer, delivered to a final consumer in BA (20.5 %,
    // interstate 7 %, FCP 2 %), form D of MG: base 1000/0.795 = 1,257.86,
    // ICMS 257.86; origin 1000/0.93 = 1,075.27, ICMS 75.27; DIFAL 182.59, all
    // to the destination; FCP 25.16, half of it deferred.
    Sql(QStringLiteral("UPDATE GER_REVENDA SET PCT_PARTILHA_ICMS_INTER = 100 WHERE EMPRESA = 1 AND REVENDA = 1"));
    const Icms s = Calcula(QStringLiteral("9002"), QStringLiteral("6108"), 90004, 1000.00);
    EXPECT_TRUE(s.calcula);
    EXPECT_EQ(s.uf, QStringLiteral("BA"));
    EXPECT_DOUBLE_EQ(s.baseDestino, 1257.86);
    EXPECT_DOUBLE_EQ(s.partilhaDestino, 182.59);
    EXPECT_EQ(s.partilhaRemetente, 0.0);
    EXPECT_DOUBLE_EQ(s.fcp, 25.16);
    EXPECT_DOUBLE_EQ(s.fcpDiferido, 12.58);
    EXPECT_DOUBLE_EQ(s.fcpEfetivo, 12.58);
}

TEST_F(ICMSInterestadual, AnotherDealershipsContactOfTheSameNumberDoesNotDecideTheDeliveryPlace)
{
    // The other dealership's row comes first in the table.
    Sql(QStringLiteral("DELETE FROM FAT_DADO_ADICIONAL WHERE CONTATO = 90001;"
                       "INSERT INTO FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, COD_LOCAL_ENTREGA, UF_ENTREGA, CONSUMIDOR_FINAL) "
                       "VALUES (1, 2, 90001, 'P', '9006', 'BA', 'S');"
                       "INSERT INTO FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL) VALUES (1, 1, 90001, 'P', 'S');"));
    Forma("F");
    const Icms s = Calcula(QStringLiteral("9001"), QStringLiteral("6108"), 90001, 1000.00);
    EXPECT_EQ(s.uf, QStringLiteral("MG"));
    EXPECT_DOUBLE_EQ(s.aliqDestino, 18);
}

TEST_F(ICMSInterestadual, CodesThatAreNotNumbersNeverReachTheSql)
{
    for (const auto& [cliente, cfop] : {std::pair{"9001 OR 1=1", "6108"}, std::pair{"9001", "6108) OR (1=1"}, std::pair{"", "6108"}})
        EXPECT_THROW(Calcula(QString::fromLatin1(cliente), QString::fromLatin1(cfop), 90001, 1000.00), EConvertError) << cliente << cfop;
}

TEST_F(ICMSInterestadual, RateOfAHundredPercentIsAnErrorNotAnInfiniteBase)
{
    Forma("D");
    Sql(QStringLiteral("UPDATE FAT_CFOP_UF SET ALIQ_ICMS_UF_DESTINO = 100 WHERE UF = 'MG'"));
    EXPECT_THROW(Calcula(QStringLiteral("9001"), QStringLiteral("6108"), 90001, 1000.00), EMathError);
}

TEST_F(ICMSInterestadual, DeliveryPlaceDataWithAndWithoutRow)
{
    QString uf = QStringLiteral("X"), consumidor = QStringLiteral("X"), inscricao = QStringLiteral("X"), presenca = QStringLiteral("X");
    modulo().ConfereEnderecoEntrega(QStringLiteral("99999"), QStringLiteral("P"), 90004, uf, consumidor, inscricao, presenca);
    EXPECT_EQ(QStringList({uf, consumidor, inscricao, presenca}), QStringList({"X", "X", "X", "X"}));
    modulo().ConfereEnderecoEntrega(QStringLiteral("9006"), QStringLiteral("P"), 90004, uf, consumidor, inscricao, presenca);
    EXPECT_EQ(QStringList({uf, consumidor, inscricao, presenca}), QStringList({"BA", "S", "", "2"}));
}

TEST_F(ICMSInterestadual, TaxpayersTheRateDifferenceAppliesTo)
{
    const std::pair<int, bool> casos[] = {
        {9001, false},  // non-taxpayer natural person (indicator 9)
        {9002, true},   // legal person with a registration
        {9003, true},   // legal person registered as "ISENTO", indicator 2
        {9004, true},   // rural producer with a registration
        {9005, false},  // MEI without registration, indicator 9
        {1, false},     // natural person without indicator
        {99999, false}, // no such client
    };
    for (const auto& [cliente, apto] : casos)
        EXPECT_EQ(modulo().ClienteAptoParaDifal(cliente), apto) << cliente;
}

}  // namespace

// ----------------------------------------------------------------------------
// Income tax and PCC withheld, per item and per invoice, with the rates of the
// demo database's clients (client 1: services 1.5 %; the public body 9007:
// services 4.8 %, parts 1.2 %, accessories 2.4 %, lubricants 1.0 %).

namespace {

using Retencao = teste::FuncoesGerais;

struct ItemIR {
    double valor, esperado;
};

// Runs one invoice of service items and answers each item's tax.
QList<double> IrServicos(TdmFuncoesGerais& dm, int cliente, const QString& tipo, const QString& arredonda, const QList<double>& valores)
{
    double base = 0, item = 0, totalItem = 0, somatorio = 0, aliquota = 0;
    QList<double> impostos;
    for (int i = 0; i < valores.size(); ++i) {
        dm.CalculaIrServico(cliente, i + 1, int(valores.size()), tipo, valores[i], base, item, totalItem, somatorio, aliquota, arredonda);
        impostos << item;
    }
    return impostos;
}

QList<double> PccServicos(TdmFuncoesGerais& dm, const QString& tipo, const QString& arredonda, double aliquota, const QList<double>& valores,
                          double* baseFinal = nullptr)
{
    double base = 0, acumulado = 0, item = 0, diferenca = 0;
    QList<double> impostos;
    for (int i = 0; i < valores.size(); ++i) {
        dm.CalculaPCCServico(i + 1, int(valores.size()), tipo, arredonda, valores[i], aliquota, base, acumulado, item, diferenca);
        impostos << item;
    }
    if (baseFinal)
        *baseFinal = base;
    return impostos;
}

TEST_F(Retencao, ServiceIncomeTaxPerItemAndOnTheTotal)
{
    // 1.5 % of 0.50 = 0.0075 -> 0.01 each; the total 1.50 owes 0.0225 -> 0.02,
    // so the last item gives back 0.01.
    EXPECT_EQ(IrServicos(modulo(), 1, "T", "A", {0.50, 0.50, 0.50}), (QList<double>{0.01, 0.01, 0.00}));
    EXPECT_EQ(IrServicos(modulo(), 1, "I", "A", {0.50, 0.50, 0.50}), (QList<double>{0.01, 0.01, 0.01}));
    // 4.8 % of 10.10 = 0.4848: cut 0.48 twice; the total 20.20 owes 0.9696, and
    // the difference 0.0096 cut (rounded at the third decimal first) is 0.01.
    EXPECT_EQ(IrServicos(modulo(), 9007, "T", "T", {10.10, 10.10}), (QList<double>{0.48, 0.49}));
    // 4.8 % of 10.45 = 0.5016 -> 0.50 twice; the total owes 1.0032 -> 1.00.
    EXPECT_EQ(IrServicos(modulo(), 9007, "T", "A", {10.45, 10.45}), (QList<double>{0.50, 0.50}));
    // A client without a rate owes nothing.
    EXPECT_EQ(IrServicos(modulo(), 2000, "T", "A", {100.00, 50.00}), (QList<double>{0.00, 0.00}));
}

TEST_F(Retencao, PccRoundsOrCutsAndSettlesTheDifferenceOnTheLastItem)
{
    struct Caso {
        const char *tipo, *arredonda;
        double aliquota;
        QList<double> valores, esperados;
    };
    const Caso casos[] = {
        {"T", "A", 1.5, {0.50, 0.50, 0.50}, {0.01, 0.01, 0.00}},
        // 4.65 % of 0.10 = 0.00465 cut to 0.00; the total 0.30 owes 0.01395, cut 0.01.
        {"T", "T", 4.65, {0.10, 0.10, 0.10}, {0.00, 0.00, 0.01}},
        // Cutting rounds at the third decimal first: 0.49995 gives 0.50, 2.3456 gives 2.34.
        {"I", "T", 50, {0.9999}, {0.50}},
        {"I", "T", 100, {2.3456}, {2.34}},
        {"I", "A", 100, {2.3456}, {2.35}},
        {"T", "A", 0, {100.00, 50.00}, {0.00, 0.00}},
    };
    for (const Caso& c : casos) {
        double base = -1;
        EXPECT_EQ(PccServicos(modulo(), c.tipo, c.arredonda, c.aliquota, c.valores, &base), c.esperados) << c.tipo << c.arredonda << c.aliquota;
        if (c.aliquota == 0) {
            EXPECT_EQ(base, 0.0);  // a rate of 0 adds nothing to the base
        }
    }
}

TEST_F(Retencao, PartIncomeTaxPerItemByCategory)
{
    struct Caso {
        int item;
        const char *somaRetido, *orgao;
        double valor, retido;
        const char *categoria, *descricao;
        double baseItem, aliquota, imposto;
    };
    const Caso casos[] = {
        {90001, "N", "S", 250.00, 50.00, "P", "PEÇAS", 250.00, 0.012, 3.00},
        {90001, "S", "S", 250.00, 50.00, "P", "PEÇAS", 300.00, 0.012, 3.60},
        {90002, "S", "N", 250.00, 50.00, "A", "ACESSORIO", 250.00, 0.024, 6.00},
        {90003, "N", "N", 100.00, 0.00, "L", "LUBRIFICANTES", 100.00, 0.010, 1.00},  // fiscal classification wins
        {99999, "N", "N", 100.00, 0.00, "P", "PEÇAS", 100.00, 0.012, 1.20},          // no stock row
    };
    double baseTotal = 0;
    for (const Caso& c : casos) {
        QString categoria, descricao = QStringLiteral("anterior");
        double baseItem = 0, imposto = 0, somatorio = 0, aliquota = 0;
        modulo().CalcularIrPecas_PorItem(QStringLiteral("1"), QStringLiteral("B"), QString::fromLatin1(c.somaRetido),
                                         QString::fromLatin1(c.orgao), c.item, 9007, c.valor, c.retido, categoria, descricao, baseItem,
                                         baseTotal, imposto, somatorio, aliquota);
        EXPECT_EQ(categoria, QString::fromLatin1(c.categoria)) << c.item;
        EXPECT_EQ(descricao, QString::fromUtf8(c.descricao)) << c.item;
        EXPECT_DOUBLE_EQ(baseItem, c.baseItem) << c.item;
        EXPECT_DOUBLE_EQ(aliquota, c.aliquota) << c.item;
        EXPECT_NEAR(imposto, c.imposto, 1e-9) << c.item;
    }
    EXPECT_DOUBLE_EQ(baseTotal, 250.00 + 300.00 + 250.00 + 100.00 + 100.00);
}

class RetencaoPorTotal : public Retencao {
protected:
    void SetUp() override
    {
        Retencao::SetUp();
        Sql(QStringLiteral(
            // Counter sale 7: parts 110.00, accessories 200.00 (+20.00 retained), lubricant 55.00.
            "INSERT INTO PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, VAL_TOTAL, VAL_IPI, VAL_FRETE, VALOR_ICMS_RETIDO) "
            "VALUES (1, 1, '7', '90001', 100.00, 10.00, NULL, NULL), (1, 1, '7', '90002', 200.00, NULL, NULL, 20.00),"
            " (1, 1, '7', '90003', 50.00, NULL, 5.00, NULL);"
            // Workshop order 880001, request 1 of contact 885001 of kind 'G'.
            "INSERT INTO OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS) VALUES (1, 1, 885001, 1, 'G');"
            "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO, SITUACAO, "
            "NRO_SOLICITACAO, NRO_LANCAMENTO, VAL_DESCONTO, VAL_IPI) VALUES (1, 1, 880001, 1, 885001, 90001, 2, 50.00, 'A', 1, 1, "
            "10.00, NULL), (1, 1, 880001, 2, 885001, 90002, 1, 100.00, 'A', 1, 2, NULL, 5.00),"
            " (1, 1, 880001, 3, 885001, 90002, 1, 1000.00, 'B', 1, 3, NULL, NULL);"
            // Requested parts of contact 885001: parts 100.00, accessories 50.00, lubricant 30.00.
            "INSERT INTO OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO) "
            "VALUES (1, 1, 885001, 1, '90001', 1, 100.00), (1, 1, 885001, 1, '90002', 2, 25.00), (1, 1, 885001, 1, '90003', 1, 30.00);"));
    }
    double PorTotal(const char* tipoNota, int identificador, const char* somaRetido = "N", const QString& tipoServico = QStringLiteral("G"))
    {
        double imposto = 9.99;
        modulo().CalcularIrPecas_PorTotal(QStringLiteral("1"), QString::fromLatin1(tipoNota), tipoServico, QString::fromLatin1(somaRetido),
                                          QStringLiteral("S"), identificador, 9007, imposto);
        return imposto;
    }
};

TEST_F(RetencaoPorTotal, EachCategoryRunAtItsRate)
{
    // Accessories 200.00 x 2.4 % = 4.80, lubricant 55.00 x 1 % = 0.55 (its
    // fiscal classification, not its parts category), parts 110.00 x 1.2 % = 1.32.
    EXPECT_NEAR(PorTotal("B", 7), 6.67, 1e-9);
    // With the retained ICMS of a public body: accessories 220.00 -> 5.28.
    EXPECT_NEAR(PorTotal("B", 7, "S"), 7.15, 1e-9);
    // Workshop order: parts 2 x 50.00 - 10.00 = 90.00 -> 1.08; accessories
    // 100.00 + 5.00 IPI = 105.00 -> 2.52; the blocked line is left out.
    EXPECT_NEAR(PorTotal("O", 880001), 3.60, 1e-9);
    // Requested parts: 100.00 -> 1.20, 50.00 -> 1.20, 30.00 -> 0.30.
    EXPECT_NEAR(PorTotal("R", 885001), 2.70, 1e-9);
}

TEST_F(RetencaoPorTotal, DocumentWithoutLinesLeavesTheTaxAsItCame)
{
    EXPECT_DOUBLE_EQ(PorTotal("B", 8), 9.99);
    EXPECT_DOUBLE_EQ(PorTotal("X", 7), 9.99);
    EXPECT_DOUBLE_EQ(PorTotal("O", 880001, "N", QStringLiteral("G' OR '1'='1")), 9.99);
}

}  // namespace
