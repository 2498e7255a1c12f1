// The inspection checklist of a workshop order on the stand-in: which kinds of
// service order count for the printing flags and the brand, the lines and
// their order, and an order without checklist lines.
#include "tests/client/functions/FuncoesGeraisFixture.h"

namespace {

// Checks how GravaCheckListInspecao turns the parts and services of a workshop order into the rows
// of cdsRelCheckListInspecao. SetUp seeds one line per kind of order, each with its own kit, so a
// kit number in the result tells which kinds were let through. The tests call
// GravaCheckListInspecao first, which fills the dataset held by the module, and then read it
// through linhas or field by field. The brand set on apl and the four flags decide the kinds.
class CheckList : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // Order 990001: one part or service per kind of order, each with its
        // own kit; kit 9906 (kind X) has two lines, given out of order.
        QString script;
        // The position in this string fixes the rest: E is 0 and gets kit 9901, X is 5 and gets
        // kit 9906. Reordering it breaks the kits the tests expect.
        const char* tipos = "EIGCRX";
        for (int i = 0; i < 6; ++i) {
            const QString tipo = QString(QLatin1Char(tipos[i]));
            const QString kit = QString::number(9901 + i);
            script += QStringLiteral("INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, DES_TIPO_SERVICO, TIPO_SERVICO_OS)"
                                     " VALUES (1, 1, 'K9%1', 'Tipo %1', '%1');")
                          .arg(tipo);
            // A part line carries its key (request and entry number).
            const bool peca = i % 2 == 0;
            script += QStringLiteral("INSERT INTO %1 (EMPRESA, REVENDA, NRO_OS, ORDEM, TIPO_SERVICO, KIT%4)"
                                     " VALUES (1, 1, 990001, %2, 'K9%3', %2%5);")
                          .arg(peca ? QStringLiteral("OFI_PECA_OS") : QStringLiteral("OFI_SERVICO_OS"), kit, tipo,
                               peca ? QStringLiteral(", NRO_SOLICITACAO, NRO_LANCAMENTO") : QString(),
                               peca ? QStringLiteral(", 1, ") + kit : QString());
            // The index becomes the checklist TIPO, so kits 9901 to 9906 carry types 0 to 5. ORDEM
            // 2 leaves place 1 in kit 9906 for CK0 below.
            script += QStringLiteral("INSERT INTO PEC_KIT (EMPRESA, KIT, DES_KIT, VERSAO_CHECKLIST) VALUES (1, %1, 'Kit %1', 'v%1');"
                                     "INSERT INTO PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) VALUES (1, 'CK%1', 'Item %1', '%2');"
                                     "INSERT INTO PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) VALUES (1, '%1', 'CK%1', 2);")
                          .arg(kit, QString::number(i));
        }
        script += QStringLiteral("INSERT INTO PEC_CHECKLIST (EMPRESA, CHECKLIST, DES_CHECKLIST, TIPO) VALUES (1, 'CK0', 'Primeiro', '0');"
                                 "INSERT INTO PEC_KIT_CHECKLIST (EMPRESA, KIT, CHECKLIST, ORDEM) VALUES (1, '9906', 'CK0', 1);"
                                 // Order 990002 uses a kit without checklist lines.
                                 "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, TIPO_SERVICO, KIT, "
                                 "NRO_SOLICITACAO, NRO_LANCAMENTO) VALUES (1, 1, 990002, 1, 'K9X', 9977, 1, 1);");
        Sql(script);
    }

    // Walks to Eof, so a test must position the cursor again before reading fields. A null
    // DES_TIPO reads as empty text, as in 9906/CK9906/.
    QStringList linhas()
    {
        QStringList out;
        TClientDataSet& ds = modulo().cdsRelCheckListInspecao;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("KIT")).AsString() + QLatin1Char('/') +
                       ds.FieldByName(QStringLiteral("CHECKLIST")).AsString() + QLatin1Char('/') +
                       ds.FieldByName(QStringLiteral("DES_TIPO")).AsString();
        return out;
    }
};

TEST_F(CheckList, TheFlagsAndTheBrandChooseTheKindsOfOrder)
{
    // The flags ext, inte, gar and rev stand for E, I, G and R, while X is expected in each row. C
    // has no flag of its own: it is expected for SCA with all flags S, but not for FORD, nor for
    // SCA when ext and gar are N.
    struct Caso {
        const char* marca;
        const char* ext;
        const char* inte;
        const char* gar;
        const char* rev;
        const char* tipos;
        QStringList kits;
    } casos[] = {
        {"FORD", "S", "S", "S", "S", "'E','I','G','R','X'", {"9901", "9902", "9903", "9905", "9906"}},
        {"SCA", "S", "S", "S", "S", "'E','I','G','C','R','X'", {"9901", "9902", "9903", "9904", "9905", "9906"}},
        {"SCA", "N", "N", "N", "N", "'X'", {"9906"}},
        {"SCA", "N", "S", "N", "S", "'I','R','X'", {"9902", "9905", "9906"}},
        {"FIAT", "", "N", "", "N", "'E','G','X'", {"9901", "9903", "9906"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.marca) + " " + c.tipos);
        apl.SetMarca(QString::fromUtf8(c.marca));
        const auto f = [](const char* s) { return QString::fromUtf8(s); };
        EXPECT_EQ(modulo().tiposServicoCheckList(f(c.ext), f(c.inte), f(c.gar), f(c.rev)), f(c.tipos));
        // The same module serves each case, so a call must replace the rows of the one before: the
        // second case leaves six kits and the third must show 9906 alone.
        EXPECT_TRUE(modulo().GravaCheckListInspecao(990001, f(c.ext), f(c.inte), f(c.gar), f(c.rev)));
        // Kit 9906 gives two lines, so a kit is kept only at its first line, which also preserves
        // the dataset's order for the comparison.
        QStringList kits;
        for (const QString& l : linhas())
            if (!kits.contains(l.section(QLatin1Char('/'), 0, 0)))
                kits << l.section(QLatin1Char('/'), 0, 0);
        EXPECT_EQ(kits, c.kits);
    }
}

TEST_F(CheckList, LinesComeByKitKindAndOrderWithTheKindNamesAndTheOrderNumber)
{
    apl.SetMarca(QStringLiteral("SCA"));
    ASSERT_TRUE(modulo().GravaCheckListInspecao(990001, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                                                QStringLiteral("S")));
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("9901/CK9901/INSPEÇÃO INTERNA"), QStringLiteral("9902/CK9902/INSPEÇÃO EXTERNA"), QStringLiteral("9903/CK9903/VEÍCULO ELEVADO"),
                                     QStringLiteral("9904/CK9904/VEÍCULO NO SOLO"), QStringLiteral("9905/CK9905/VIAGEM DE TESTE"), QStringLiteral("9906/CK0/INSPEÇÃO INTERNA"),
                                     QStringLiteral("9906/CK9906/")}));
    TClientDataSet& ds = modulo().cdsRelCheckListInspecao;
    // Moves back from the end to 9906/CK9906, whose type 5 has no name.
    ds.Last();
    // linhas shows null and empty text alike, so the field itself is asked.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("DES_TIPO")).IsNull());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NRO_OS")).AsInteger(), 990001);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DES_KIT")).AsString(), u"Kit 9906");
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VERSAO_CHECKLIST")).AsString(), u"v9906");
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DES_CHECKLIST")).AsString(), u"Item 9906");
}

TEST_F(CheckList, AnOrderWithoutChecklistLinesLeavesTheDatasetEmpty)
{
    // Order 990001 fills the dataset first, so that rows left over from it would show in the
    // checks below.
    ASSERT_TRUE(modulo().GravaCheckListInspecao(990001, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                                                QStringLiteral("S")));
    EXPECT_FALSE(modulo().GravaCheckListInspecao(990002, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                                                 QStringLiteral("S")));
    // A result of false still leaves the dataset open, so a caller can read it and find no rows.
    EXPECT_TRUE(modulo().cdsRelCheckListInspecao.Active());
    EXPECT_TRUE(modulo().cdsRelCheckListInspecao.IsEmpty());
}

}  // namespace
