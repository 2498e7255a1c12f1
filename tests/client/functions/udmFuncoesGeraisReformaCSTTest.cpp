// The reform's CST checks and lookups on the demo's GER_CST (CBS/IBS 000
// with the group, 200 with it, 410 without; IS 000 with its base) and its
// CST reference 7 (transaction P01, category 1, state RS).
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include <QDialog>

#include "client/components/BuscaUmRegistro.h"

namespace {

using Cst = teste::FuncoesGerais;

// Walks the check through its order: base of the CBS/IBS CST, base of the IS CST, then for the
// regular CST its base, the CBS amount and the state IBS amount. The first failure supplies the
// message, and an empty CST skips its own checks.
TEST_F(Cst, BasesAndAmountsAreCheckedAgainstTheFlagsFirstProblemFirst)
{
    struct Caso {
        // There is no separate regular base: the same base is measured against both cst and
        // cstReg, which is why "200" alone with base 0 asks for the regular base.
        double base, baseIs, cbsReg, ibsMunReg, ibsUfReg;
        const char *cst, *cstIs, *cstReg;
        // Empty when the combination is accepted.
        const char* mensagem;
    };
    const Caso casos[] = {
        {0, 0, 0, 0, 0, "", "", "", ""},
        {0, 0, 0, 0, 0, "000", "", "", "O CST [000] exige o valor da base de CBSIBS"},
        {100, 0, 0, 0, 0, "410", "", "", "O CST [410] não permite informar valor da base de CBSIBS"},
        {100, 0, 0, 0, 0, "000", "", "", ""},
        // A CST missing from the table says nothing; the next check still runs.
        {0, 0, 0, 0, 0, "999", "000", "", "O CST [000] exige o valor da base de IS"},
        {100, 0, 0, 0, 0, "000", "", "200", "O CST [200] exige o valor de tributação regular"},
        {100, 0, 5, 9, 0, "000", "", "200", "O CST [200] exige o valor de tributação estadual regular"},
        {100, 0, 5, 0, 1, "000", "", "200", ""},
        {0, 0, 0, 0, 0, "", "", "200", "O CST [200] exige o valor da base de CBSIBS regular"},
        {100, 0, 0, 0, 0, "", "", "410", "O CST [410] não permite informar valor da base de CBSIBS regular"},
        {0, 0, 3, 0, 0, "", "", "410", "O CST [410] não permite informar valor de tributação regular"},
        {0, 0, 0, 0, 2, "", "", "410", "O CST [410] não permite informar valor de tributação estadual regular"},
        {0, 0, 0, 7, 0, "", "", "410", ""},  // the regular municipal amount is not checked
        {0, 10, 0, 0, 0, "", "000", "", ""},
    };
    // The messages carry accents and are decoded as UTF-8; the codes are plain digits, so Latin-1
    // is enough for them.
    for (const Caso& c : casos)
        EXPECT_EQ(modulo().ConsisteBaseECodCSTReforma(c.base, c.baseIs, c.cbsReg, c.ibsMunReg, c.ibsUfReg, QLatin1String(c.cst),
                                                      QLatin1String(c.cstIs), QLatin1String(c.cstReg)),
                  QString::fromUtf8(c.mensagem))
            << c.cst << "/" << c.cstIs << "/" << c.cstReg;
    // An IS CST whose base is not "SIM" refuses one.
    Sql(QStringLiteral("UPDATE GER_CST SET VBC_IS = 'nao' WHERE IMPOSTO = 'IS'"));
    // The same CST 000 with base 10 passed as the last row of the table. The flag is changed after
    // the loop because that row depends on its former value.
    EXPECT_EQ(modulo().ConsisteBaseECodCSTReforma(0, 10, 0, 0, 0, {}, QStringLiteral("000"), {}),
              u"O CST [000] não permite informar valor da base de IS");
}

// The callback plays the user in the selection form. The result is three texts: S or N, the
// classification and its CST.
TEST_F(Cst, ThePickListGivesAnotherClassificationWithItsCst)
{
    struct Caso {
        const char* escolha;  // classification of the row picked; null: cancel
        const char* resultado;
    };
    // The current classification passed to the search is "1". Picking 410003 gives S with CST 410;
    // picking "1" again changes nothing and gives the same N and empty texts as a cancel.
    for (const Caso c : {Caso{"410003", "S|410003|410"}, Caso{"1", "N||"}, Caso{nullptr, "N||"}}) {
        dialogos.expectForm(QStringLiteral("frmBuscaUmRegistro"), [&](QDialog* d) {
            auto* f = d->findChild<TfrmBuscaUmRegistro*>();
            EXPECT_EQ(f->windowTitle(), u"Seleção de CST e Cód.Classf.Tributária");
            EXPECT_FALSE(f->SelecaoMultipla);
            // Leaves before Locate, which has no classification to look for in the cancel case.
            if (!c.escolha)
                return mrCancel;
            TClientDataSet& ds = f->cdsConsRegistro;
            // The caller's condition kept the selective tax and IS rows out.
            EXPECT_EQ(ds.RecordCount(), 2);
            // Locate moves the cursor of the form's own dataset, and the row it stops on is the
            // one the search returns after mrOk.
            EXPECT_TRUE(ds.Locate(QStringLiteral("Classif.Trib"), QString::fromLatin1(c.escolha), {}));
            return mrOk;
        });
        const TResultArray r =
            modulo().BuscaCOD_CLASSIF_CBSIBS(QStringLiteral("CI"), QStringLiteral("1"), QStringLiteral("and COD_CST <> 200"));
        EXPECT_EQ(r[0] + u'|' + r[1] + u'|' + r[2], QLatin1String(c.resultado)) << (c.escolha ? c.escolha : "cancel");
    }
}

TEST_F(Cst, AColumnOfAClassificationTakesOnlyNamesAndNumbers)
{
    EXPECT_EQ(modulo().BuscaStringNaGer_CST(QStringLiteral("CI"), QStringLiteral("410003"), QStringLiteral("DESCRICAO_CLASSIF_TRIB")),
              u"DOACOES");
    // An empty classification is not an error: the answer is an empty text.
    EXPECT_EQ(modulo().BuscaStringNaGer_CST(QStringLiteral("CI"), QString(), QStringLiteral("DESCRICAO_CST")), QString());
    // A field or a classification that would change the statement is refused before it runs.
    EXPECT_THROW(modulo().BuscaStringNaGer_CST(QStringLiteral("CI"), QStringLiteral("1"),
                                               QStringLiteral("(select SENHA from GER_USUARIO where USUARIO = 1)")),
                 EDatabaseError);
    // Two separate checks with different exceptions: a column that is not a plain name raises
    // EDatabaseError, a classification that is not a number raises EConvertError.
    EXPECT_THROW(modulo().BuscaStringNaGer_CST(QStringLiteral("CI"), QStringLiteral("1 or 1=1"), QStringLiteral("COD_CST")),
                 EConvertError);
}

TEST_F(Cst, TheIdentifiersComeFromOneUnionOfReferenceAndClassifications)
{
    struct Caso {
        const char *transacao, *fornecedor, *is, *cbsIbs, *regular;
        // In these columns 0 means the lookup ran and found nothing, while -1 means the output was
        // not touched.
        int idIs, idCbsIbs, idRegular;
        const char* referencia;
    };
    const Caso casos[] = {
        // Client 9200001: category 1, delivery in RS.
        {"P01", "9200001", "1", "410003", "200001", 5, 3, 2, "7"},
        {"P01", "9200001", "", "1", "", 0, 1, 0, "7"},
        {"V01", "9200001", "", "1", "", 0, 1, 0, "0"},  // no reference for that transaction
        {"P01", "9200002", "", "", "410003", 0, 0, 0, ""},  // not a regular-group classification: nothing found
        {"P01", "", "1", "1", "1", -1, -1, -1, ""},          // no supplier: nothing runs
        {"P01", "9200001", "", "", "", -1, -1, -1, ""},      // no classification: nothing runs
    };
    for (const Caso& c : casos) {
        // The starting values make an untouched output visible. The reference behaves differently
        // from the identifiers: it is emptied even when no lookup runs, so "antes" must never
        // survive.
        int idIs = -1, idCbsIbs = -1, idRegular = -1;
        QString referencia = QStringLiteral("antes");
        modulo().RetornaIdTabelaGerCst(idIs, idCbsIbs, idRegular, referencia, QLatin1String(c.transacao), QLatin1String(c.fornecedor),
                                       QLatin1String(c.is), QLatin1String(c.cbsIbs), QLatin1String(c.regular));
        EXPECT_EQ(idIs, c.idIs) << c.transacao << " " << c.cbsIbs;
        EXPECT_EQ(idCbsIbs, c.idCbsIbs) << c.transacao << " " << c.cbsIbs;
        EXPECT_EQ(idRegular, c.idRegular) << c.transacao << " " << c.cbsIbs;
        EXPECT_EQ(referencia, QLatin1String(c.referencia)) << c.transacao << " " << c.cbsIbs;
    }
    int a = 0, b = 0, d = 0;
    QString ref;
    // A supplier that is not a number is refused by conversion, although the classification beside
    // it is valid.
    EXPECT_THROW(modulo().RetornaIdTabelaGerCst(a, b, d, ref, QStringLiteral("P01"), QStringLiteral("1 or 1=1"), {}, QStringLiteral("1"), {}),
                 EConvertError);
}

TEST_F(Cst, TheServiceTakerIsTheContactsClient)
{
    Sql(QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (1, 1, 9200050, 9200001), (1, 1, 9200051, NULL),"
                       " (1, 2, 9200052, 9200002)"));
    // The contact is looked up within dealership 1/1. A result of 0 covers both a contact without
    // a client (9200051) and a contact that belongs to 1/2 (9200052), so a caller cannot tell the
    // two apart.
    EXPECT_EQ(modulo().BuscaClienteTomador(9200050), 9200001);
    EXPECT_EQ(modulo().BuscaClienteTomador(9200051), 0);
    EXPECT_EQ(modulo().BuscaClienteTomador(9200052), 0);  // another dealership's contact
}

}  // namespace
