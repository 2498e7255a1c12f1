// A list applies only what it shows. The classic list of Períodos, sorted
// by a click on another column's header, then F8 in the record page (the
// list sorted by its first column again): Down walks the records in the
// order the list shows them, and no column keeps a sort mark the list no
// longer follows. On every maintenance screen, a column hidden from the
// header's menu takes its filter row value with it: the list lists every
// record again, and the column shown again has an empty cell.
#include <QHeaderView>

#include "tests/client/shell/TelasCadastroFixture.h"
#include "tests/support/MenuDoCabecalho.h"

using namespace telascadastro;

namespace {

class OrdemDaLista : public CadastroFiltrado {
protected:
    // The keys of the records in the order the list shows them.
    static QList<QVariant> chavesNaLista(const TelaAberta& a, const Tela& t)
    {
        QList<QVariant> chaves;
        const ui::GridLevel* nivel = a.lista->root();
        for (int r = 0; r < a.lista->model()->displayRowCount(); ++r)
            if (const int linha = a.lista->model()->sourceRowOfDisplay(r); linha >= 0)
                chaves << QVariant(nivel->value(linha, t.campoChave).toInt());
        return chaves;
    }
    // The keys Down reaches from the first record shown, in the edit that
    // takes the keys, until it moves no more.
    static QList<QVariant> chavesPorSetaAbaixo(const TelaAberta& a, const Tela& t)
    {
        QTest::mouseClick(a.navegador->Button(nbFirst), Qt::LeftButton);
        QList<QVariant> chaves{atual(a, t)};
        for (int i = 0; i < a.fonte->DataSet()->RecordCount(); ++i) {
            QTest::keyClick(a.campo, Qt::Key_Down);
            QCoreApplication::processEvents();
            if (atual(a, t) == chaves.last())
                break;
            chaves << atual(a, t);
        }
        return chaves;
    }
    static void clicaCabecalho(const TelaAberta& a, const QString& campo)
    {
        QHeaderView* cabecalho = a.lista->header();
        const int secao = a.lista->model()->columnOfField(campo);
        const QPoint meio(cabecalho->sectionViewportPosition(secao) + cabecalho->sectionSize(secao) / 2,
                          cabecalho->height() - cabecalho->height() / 4);
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, meio);
        QCoreApplication::processEvents();
    }
};

TEST_F(OrdemDaLista, AfterF8DownWalksTheRowsInTheOrderTheListShows)
{
    const Tela& t = *std::find_if(telas().begin(), telas().end(),
                                  [](const Tela& tela) { return QByteArray(tela.nome) == "Periodos"; });
    Sql(t.dados);
    const TelaAberta a = abreComTodos(t);
    ASSERT_TRUE(a.tela);
    ASSERT_TRUE(a.campo);
    const QString inicio = QStringLiteral("DTA_INICIO");

    // Sorted by Início: the periods of 2030 before those of 2031, whatever
    // their codes.
    clicaCabecalho(a, inicio);
    ASSERT_EQ(a.lista->root()->sort, (QList<std::pair<QString, Qt::SortOrder>>{{inicio, Qt::AscendingOrder}}));
    const QList<QVariant> porInicio = chavesNaLista(a, t);
    ASSERT_LT(porInicio.indexOf(9003), porInicio.indexOf(9002));
    EXPECT_EQ(chavesPorSetaAbaixo(a, t), porInicio);

    // F8: by code again, as the list opens (no sort mark), and so the list
    // shows it.
    QTest::keyClick(a.campo, Qt::Key_F8);
    QCoreApplication::processEvents();
    const QList<QVariant> mostradas = chavesNaLista(a, t);
    EXPECT_LT(mostradas.indexOf(9002), mostradas.indexOf(9003));
    EXPECT_TRUE(a.lista->root()->sort.isEmpty());
    EXPECT_EQ(chavesPorSetaAbaixo(a, t), mostradas);
    EXPECT_EQ(dialogos.pending(), 0);
}

class ColunaOculta : public CadastroFiltrado, public ::testing::WithParamInterface<Tela> {};

TEST_P(ColunaOculta, AColumnHiddenTakesItsFilterWithIt)
{
    const Tela& t = GetParam();
    Sql(t.dados);
    const TelaAberta a = abreComTodos(t);
    ASSERT_TRUE(a.tela);
    TClientDataSet& ds = *a.fonte->DataSet();
    const int todos = linhasMostradas(a.lista);
    ASSERT_GE(todos, 5);
    ASSERT_TRUE(digitaFiltro(a, t));
    ASSERT_EQ(linhasMostradas(a.lista), 2);

    ASSERT_TRUE(testsupport::escolheNoMenu(*a.lista, t.colunaFiltro, QStringLiteral("Ocultar coluna")));
    EXPECT_EQ(a.lista->model()->columnOfField(t.colunaFiltro), -1);
    EXPECT_EQ(linhasMostradas(a.lista), todos);
    EXPECT_EQ(ds.RecordCount(), todos);
    EXPECT_TRUE(a.lista->root()->columnFilters.isEmpty());

    const ui::GridLevel& nivel = *a.lista->root();
    const ui::GridColumn& coluna = nivel.columns[nivel.columnIndex(t.colunaFiltro)];
    const QString titulo = coluna.caption.trimmed().isEmpty() ? coluna.fieldName : coluna.caption.trimmed();
    ASSERT_TRUE(testsupport::escolheNoMenu(*a.lista, a.lista->model()->visibleColumn(0).fieldName,
                                           QStringLiteral("Mostrar coluna"), titulo));
    QLineEdit* celula = a.lista->filterEdit(t.colunaFiltro);
    ASSERT_TRUE(celula);
    EXPECT_EQ(celula->text(), QString());
    EXPECT_EQ(linhasMostradas(a.lista), todos);
    EXPECT_EQ(dialogos.pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(Telas, ColunaOculta, ::testing::ValuesIn(telas()),
                         [](const ::testing::TestParamInfo<Tela>& i) { return std::string(i.param.nome); });

}  // namespace
