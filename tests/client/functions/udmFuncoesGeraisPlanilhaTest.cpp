// The spreadsheet cell buffer (order, one record per cell, recreation) and the
// grid export read back from the file, opened only for a user who may.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include <QJsonArray>
#include <QStandardItemModel>
#include <QUrl>

#include "platform/os/Desktop.h"
#include "platform/ui/Grid.h"
#include "tests/support/XlrdReader.h"

namespace {

// Gives the tests two ends of one buffer: celula writes a cell through the module with fixed
// formatting, and celulas reads the whole buffer back as "sheet!cell=value" texts.
class Planilha : public teste::FuncoesGerais {
protected:
    void celula(const QString& folha, const QString& cel, const QString& valor)
    {
        // Everything after the value is constant, so the later checks of NEGRITO, COR and
        // VERSAO_PLANILHA hold whichever record comes first.
        modulo().GravaDatasetPlanilhaExcel(folha, cel, valor, QStringLiteral("E"), 0xFFFFFF, true, QStringLiteral("Arial"), 10, 0,
                                           false, false, QStringLiteral("2007"));
    }
    QStringList celulas()
    {
        QStringList out;
        // The walk sorts nothing, so the list shows the buffer's own order. It leaves the cursor
        // at the end; a caller must move it before reading fields.
        TClientDataSet& ds = modulo().cdsPlanilhaExcel;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("WORKSHEET")).AsString() + QLatin1Char('!') +
                       ds.FieldByName(QStringLiteral("CELULA")).AsString() + QLatin1Char('=') +
                       ds.FieldByName(QStringLiteral("VALOR")).AsString();
        return out;
    }
};

TEST_F(Planilha, CellsAreReadBySheetAndCellOneRecordEach)
{
    modulo().CriaDatasetPlanilhaExcel();
    // Written as B1, A1, C2 but expected as Estoque!C2, Vendas!A1, Vendas!B1: insertion order
    // would fail the comparison below.
    celula(QStringLiteral("Vendas"), QStringLiteral("B1"), QStringLiteral("Total"));
    celula(QStringLiteral("Vendas"), QStringLiteral("A1"), QStringLiteral("Revenda"));
    celula(QStringLiteral("Estoque"), QStringLiteral("C2"), QStringLiteral("12"));
    // The refused second Vendas!A1 must leave "Revenda" in place, which the list that follows
    // confirms.
    EXPECT_THROW(celula(QStringLiteral("Vendas"), QStringLiteral("A1"), QStringLiteral("Outra")), Exception);
    EXPECT_EQ(celulas(), (QStringList{QStringLiteral("Estoque!C2=12"), QStringLiteral("Vendas!A1=Revenda"),
                                      QStringLiteral("Vendas!B1=Total")}));
    TClientDataSet& ds = modulo().cdsPlanilhaExcel;
    EXPECT_EQ(ds.FieldCount(), 12);
    ds.First();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("NEGRITO")).AsBoolean());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("COR")).AsInteger(), 0xFFFFFF);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VERSAO_PLANILHA")).AsString(), u"2007");

    // Runs on an open buffer holding three records; ds refers to the same object, so it sees the
    // result of the recreation.
    modulo().CriaDatasetPlanilhaExcel();
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(Planilha, TheGridIsExportedWithEveryRowAndOpenedOnlyWhenAllowed)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3-xlrd is not installed";
    // The level receives this model's address, so the model is declared before the grid and
    // destroyed after it.
    QStandardItemModel fonte(3, 2);
    const char* grupos[] = {"A", "A", "B"};
    for (int r = 0; r < 3; ++r) {
        fonte.setItem(r, 0, new QStandardItem(QString::fromLatin1(grupos[r])));
        fonte.setItem(r, 1, new QStandardItem(QStringLiteral("Linha %1").arg(r + 1)));
    }
    ui::GridWidget grade;
    auto nivel = std::make_unique<ui::GridLevel>();
    nivel->source = &fonte;
    for (const char* campo : {"GRUPO", "NOME"}) {
        ui::GridColumn c;
        c.fieldName = QString::fromLatin1(campo);
        c.caption = c.fieldName;
        nivel->columns << c;
    }
    fonte.setHorizontalHeaderLabels({QStringLiteral("GRUPO"), QStringLiteral("NOME")});
    // Ownership moves into the grid and nivel is empty from here on; the returned pointer is what
    // groupBy needs.
    ui::GridLevel* n = grade.setRoot(std::move(nivel));
    grade.model()->groupBy(n, QStringLiteral("GRUPO"));
    // With the groups A and B collapsed, the three "Linha" rows are folded away, yet the export
    // must still contain them.
    grade.model()->collapseAll();

    QStringList abertos;
    os::setDesktopOpener([&](const QUrl& u) {
        abertos << u.toLocalFile();
        return true;
    });
    struct Caso {
        int usuario;
        bool abreAuto;
        bool aberto;
        bool consultou;
    } casos[] = {{0, false, false, false}, {0, true, true, true}, {10, true, false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.usuario << " " << c.abreAuto);
        abertos.clear();
        apl.SetUsuario(c.usuario);
        // A marker value: if it has changed after the export, the user lookup ran. Without
        // automatic opening it must stay at -7.
        geral->iPvUsuarioFuncao = -7;
        // User and flag are part of the name, so a case cannot read back the file of an earlier
        // one.
        const QString arquivo = dirBanco.path() + QStringLiteral("/grade%1%2.xls").arg(c.usuario).arg(c.abreAuto);
        modulo().ExportaGridExcel(arquivo, grade, c.abreAuto);
        EXPECT_EQ(abertos.size(), c.aberto ? 1 : 0);
        EXPECT_EQ(geral->iPvUsuarioFuncao != -7, c.consultou);

        const QJsonObject livro = readXlsWithXlrd(arquivo);
        const QJsonArray linhas = livro[QStringLiteral("sheets")].toArray().at(0).toObject()[QStringLiteral("rows")].toArray();
        QStringList nomes;
        // The prefix filter drops the captions and group texts. User 10 is refused the opening,
        // but the file must still hold its three rows.
        for (const QJsonValue& l : linhas)
            for (const QJsonValue& cel : l.toArray())
                if (cel.toArray().at(1).toString().startsWith(u"Linha"))
                    nomes << cel.toArray().at(1).toString();
        EXPECT_EQ(nomes, (QStringList{QStringLiteral("Linha 1"), QStringLiteral("Linha 2"), QStringLiteral("Linha 3")}));
    }
    // The opener captures the local list by reference, so it must be removed before the list goes
    // out of scope.
    os::setDesktopOpener(nullptr);
}

}  // namespace
