// Header clicks on a grid over a client dataset sort each column by its
// field's type, offscreen: the columns are declared as the screens declare
// them, with a field and a caption only, or as a date column.
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Grid.h"
#include "tests/support/CabecalhoGrade.h"
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Five sellers whose codes, amounts and dates sort otherwise as text
// ("10" before "2", "31/01/2026" before "31/03/2025", "-5" after "1000").
struct Vendedor {
    const char* nome;
    int codigo;
    QVariant valor;     // money; null when absent
    QVariant data;      // QDate; null when absent
    QVariant dataHora;  // QDateTime; null when absent
};

const Vendedor kVendedores[] = {
    {"Alfa", 10, 1234.5, QDate(2026, 1, 31), QDateTime(QDate(2025, 3, 5), QTime(10, 0))},
    {"beta", 2, 99.9, QDate(2025, 2, 28), QDateTime(QDate(2026, 3, 4), QTime(8, 0))},
    {"Delta", 100, QVariant(), QDate(2025, 4, 30), QDateTime(QDate(2025, 3, 5), QTime(9, 0))},
    {"gama", 19, -5.0, QVariant(), QVariant()},
    {"Eco", 1, 1000.0, QDate(2025, 3, 31), QDateTime(QDate(2024, 12, 12), QTime(23, 59))},
};

void Preenche(TClientDataSet& ds)
{
    ds.FieldDefs.Add("NOME", ftString, 20);
    ds.FieldDefs.Add("CODIGO", ftInteger);
    ds.FieldDefs.Add("VALOR", ftCurrency);
    ds.FieldDefs.Add("DTA_FIM", ftDate);
    ds.FieldDefs.Add("DTA_ALTERACAO", ftDateTime);
    ds.FieldDefs.Add("DTA_VENDA", ftDate);
    ds.CreateDataSet();
    for (const Vendedor& v : kVendedores) {
        ds.Append();
        ds.FieldByName("NOME").SetAsString(QString::fromUtf8(v.nome));
        ds.FieldByName("CODIGO").SetAsInteger(v.codigo);
        if (v.valor.isValid())
            ds.FieldByName("VALOR").SetAsCurrency(v.valor.toDouble());
        if (v.data.isValid()) {
            ds.FieldByName("DTA_FIM").SetAsDateTime(FromQDate(v.data.toDate()));
            ds.FieldByName("DTA_VENDA").SetAsDateTime(FromQDate(v.data.toDate()));
        }
        if (v.dataHora.isValid())
            ds.FieldByName("DTA_ALTERACAO").SetAsDateTime(FromQDateTime(v.dataHora.toDateTime()));
        ds.Post();
    }
    ds.First();
}

GridColumn Coluna(const char* campo, const char* titulo)
{
    GridColumn c;
    c.fieldName = QString::fromUtf8(campo);
    c.caption = QString::fromUtf8(titulo);
    return c;
}

QStringList NomesMostrados(const GridModel& m)
{
    QStringList nomes;
    const int coluna = m.columnOfField(QStringLiteral("NOME"));
    for (int i = 0; i < m.displayRowCount(); ++i)
        nomes << m.data(m.index(i, coluna), Qt::DisplayRole).toString();
    return nomes;
}

TEST(GridSort, HeaderClicksSortEachColumnByItsFieldsType)
{
    TClientDataSet ds(QStringLiteral("cdsVendedores"));
    Preenche(ds);
    TDataSetTableModel fonte;
    fonte.SetDataSet(&ds);
    GridWidget grade;
    auto nivel = std::make_unique<GridLevel>();
    nivel->name = QStringLiteral("vwVendedores");
    nivel->source = &fonte;
    // A date column as the calculation's document views declare theirs.
    GridColumn venda = Coluna("DTA_VENDA", "Venda");
    venda.kind = GridValueKind::Date;
    venda.displayFormat = QStringLiteral("dd/MM/yyyy");
    nivel->columns = {Coluna("NOME", "Nome"),       Coluna("CODIGO", "Código"),           Coluna("VALOR", "Valor"),
                      Coluna("DTA_FIM", "Fim"),     Coluna("DTA_ALTERACAO", "Alteração"), venda};
    grade.setRoot(std::move(nivel));
    grade.resize(640, 300);
    grade.show();

    // Ascending: nulls first; descending is the same order reversed.
    const struct {
        const char* campo;
        QStringList crescente;
    } casos[] = {
        {"NOME", {"Alfa", "beta", "Delta", "Eco", "gama"}},          // text, regardless of case
        {"CODIGO", {"Eco", "beta", "Alfa", "gama", "Delta"}},        // 1, 2, 10, 19, 100
        {"VALOR", {"Delta", "gama", "beta", "Eco", "Alfa"}},         // null, -5, 99,90, 1.000,00, 1.234,50
        {"DTA_FIM", {"gama", "beta", "Eco", "Delta", "Alfa"}},       // null, 28/02/2025 ... 31/01/2026
        {"DTA_ALTERACAO", {"gama", "Eco", "Delta", "Alfa", "beta"}}, // null, 12/12/2024 ... 04/03/2026
        {"DTA_VENDA", {"gama", "beta", "Eco", "Delta", "Alfa"}},     // as "Fim"
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        testsupport::clicaCabecalho(&grade, QString::fromUtf8(c.campo));
        ASSERT_EQ(grade.root()->sort.size(), 1);
        EXPECT_EQ(grade.root()->sort.first().second, Qt::AscendingOrder);
        EXPECT_EQ(NomesMostrados(*grade.model()), c.crescente);
        testsupport::clicaCabecalho(&grade, QString::fromUtf8(c.campo));
        EXPECT_EQ(grade.root()->sort.first().second, Qt::DescendingOrder);
        QStringList decrescente = c.crescente;
        std::reverse(decrescente.begin(), decrescente.end());
        EXPECT_EQ(NomesMostrados(*grade.model()), decrescente);
    }
    // The cells still show the dates' texts.
    grade.model()->clearSort(grade.root());
    for (const char* campo : {"DTA_FIM", "DTA_VENDA"}) {
        const int coluna = grade.model()->columnOfField(QString::fromUtf8(campo));
        EXPECT_EQ(grade.model()->data(grade.model()->index(0, coluna), Qt::DisplayRole).toString(),
                  QStringLiteral("31/01/2026"))
            << campo;
    }
}

}  // namespace
