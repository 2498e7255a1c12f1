// The spreadsheets of the set-up screens' lists, each exported with its own
// button over the demo database and read back: a code or a number is a
// number cell, a date a date cell holding that day, a text a text cell.
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntPeriodo.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/Grid.h"
#include "platform/os/Desktop.h"
#include "tests/client/commissions/CadastroFixture.h"
#include "tests/support/XlrdReader.h"

namespace {

// Cell types as the spreadsheet reader names them.
constexpr int kTexto = 1;
constexpr int kNumero = 2;
constexpr int kData = 3;

class PlanilhaCadastro : public comissao::Cadastro {
protected:
    QStringList abertos;

    void SetUp() override
    {
        comissao::Cadastro::SetUp();
        os::setDesktopOpener([this](const QUrl& u) {
            abertos << u.toLocalFile();
            return true;
        });
        apl.SetDirArquivosExportacao(dir.path());
    }
    void TearDown() override
    {
        os::setDesktopOpener(nullptr);
        apl.SetDirArquivosExportacao(QString());
        comissao::Cadastro::TearDown();
    }

    // The first data row of the spreadsheet opened last against the first
    // row the grid `grade` shows, column by column: each cell of the type
    // given, a number or a day the value the grid shows, a text the same text.
    void confere(QTableView* grade, const QList<QPair<QString, int>>& tipos, const char* tela)
    {
        SCOPED_TRACE(tela);
        ASSERT_FALSE(abertos.isEmpty());
        const QJsonArray linhas =
            readXlsWithXlrd(abertos.last())[QStringLiteral("sheets")].toArray()[0].toObject()[QStringLiteral("rows")].toArray();
        ASSERT_GE(linhas.size(), 2);
        const QJsonArray titulos = linhas[0].toArray();
        const QJsonArray dados = linhas[1].toArray();
        for (const auto& [titulo, tipo] : tipos) {
            SCOPED_TRACE(titulo.toStdString());
            int c = 0;
            while (c < titulos.size() && titulos[c].toArray()[1].toString() != titulo)
                ++c;
            ASSERT_LT(c, titulos.size());
            const QJsonArray celula = dados[c].toArray();  // [type, value, format]
            EXPECT_EQ(celula[0].toInt(), tipo);
            const QString mostrado = grade->model()->index(0, c).data().toString();
            if (tipo == kData)
                EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), celula[1].toDouble()), mostrado);
            else if (tipo == kNumero)
                EXPECT_EQ(QString::number(celula[1].toDouble(), 'f', 0), mostrado);
            else
                EXPECT_EQ(celula[1].toString(), mostrado);
        }
    }
};

// Vacations: the user's name is text, the first and last days are dates.
TEST_F(PlanilhaCadastro, FeriasEscreveDatasComoDatas)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    std::unique_ptr<TfrmMntFerias> tela(ui::createForm<TfrmMntFerias>(nullptr, &dm));
    tela->show();
    tela->btnLimparClick();
    tela->ckbTodos->setChecked(true);
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    ASSERT_GT(dm.cdsFerias.RecordCount(), 0);
    QTest::mouseClick(tela->pnlResultado->btnExcel, Qt::LeftButton);
    ASSERT_EQ(abertos.size(), 1);
    confere(tela->vwResultado->gridWidget()->view(),
            {{QStringLiteral("Usuário"), kTexto}, {QStringLiteral("Início"), kData}, {QStringLiteral("Fim"), kData}}, "Férias");
}

// Schemes: company, dealership and code are numbers, the description text.
TEST_F(PlanilhaCadastro, FormulasEscreveNumerosComoNumeros)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    std::unique_ptr<TfrmMntFormulaComissao> tela(ui::createForm<TfrmMntFormulaComissao>(&dm));
    tela->show();
    tela->btnLimparClick();
    tela->ckbTodos->setChecked(true);
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    QTest::mouseClick(tela->pnlResultado->btnExcel, Qt::LeftButton);
    ASSERT_EQ(abertos.size(), 1);
    confere(tela->vwResultado->gridWidget()->view(),
            {{QStringLiteral("Emp."), kNumero},
             {QStringLiteral("Rev."), kNumero},
             {QStringLiteral("Comissão"), kNumero},
             {QStringLiteral("Descrição"), kTexto}},
            "Fórmulas");
}

// Periods: the year-and-month code is a number, the first and last days dates.
TEST_F(PlanilhaCadastro, PeriodosEscreveCodigoEDatasNativos)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    std::unique_ptr<TfrmMntPeriodo> tela(ui::createForm<TfrmMntPeriodo>(nullptr, &dm));
    tela->show();
    ASSERT_GT(dm.cdsPeriodo.RecordCount(), 0);
    dialogos.expectSaveFile(dir.file(QStringLiteral("periodos.xls")));
    QTest::mouseClick(tela->btnExcelNovoMntPadrao, Qt::LeftButton);
    ASSERT_EQ(abertos.size(), 1);
    confere(tela->cxGrdMntPadrao->view(),
            {{QStringLiteral("Código"), kNumero}, {QStringLiteral("Início"), kData}, {QStringLiteral("Fim"), kData}},
            "Períodos");
}

}  // namespace
