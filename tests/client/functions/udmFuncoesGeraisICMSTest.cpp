// Interstate ICMS to final consumers on the demo database: the decision, the
// eight calculation forms with amounts worked out by hand to the cent, the
// caller's FCP base, the delivery place and the taxpayer check.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include "platform/data/Exceptions.h"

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
        // The anchors: 60 % to the destination, half of the FCP deferred.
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
