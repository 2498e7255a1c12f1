// The rule screen's grid printed as the user prints it: "Regras" from the
// main window, "Todos", "Procurar" and the print button, the preview's PDF.
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntRegra.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/dxPrinting.h"
#include "tests/client/commissions/TelaRegraFixture.h"
#include "tests/support/Mouse.h"
#include "tests/support/PdfText.h"

namespace {

using RegrasImpressas = comissao::TelaRegra;

// A rule whose description is a line long (99 and 100 characters: the width
// at which "Tipo" left the portrait page) prints every column the grid
// shows, each caption whole and inside the paper, on every page: the
// description wraps to leave "Tipo" its room, so no page carries "Tipo"
// alone.
TEST_F(RegrasImpressas, EveryColumnOfTheGridPrintsInsideThePage)
{
    if (!pdfTextAvailable())
        GTEST_SKIP() << "pdftotext not installed";
    for (int tamanho : {99, 100}) {
        SCOPED_TRACE(tamanho);
        QString descricao = QStringLiteral("REGRA DE COMISSAO DE VEICULOS NOVOS");
        while (descricao.size() < tamanho)
            descricao += QStringLiteral(" X");
        descricao.truncate(tamanho);
        Sql(QStringLiteral("update MCC_REGRA set DES_REGRA = '%1' where COD_REGRA = (select min(COD_REGRA) from MCC_REGRA)")
                .arg(descricao));
        QTest::mouseClick(tela->ckbTodos, Qt::LeftButton, {}, QPoint(6, tela->ckbTodos->height() / 2));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        const QString pdf = dir.file(QStringLiteral("regras%1.pdf").arg(tamanho));
        int paginas = 0;
        dialogos.expectForm(QStringLiteral("dxPrintPreview"), [&](QDialog*) {
            paginas = tela->pnlResultado->LinkImpressao()->ExportPdf(pdf);
            return mrClose;
        });
        testsupport::clicaMouse(tela->pnlResultado->btnImprimir);
        const QList<PdfPage> pages = readPdfWords(pdf);
        ASSERT_EQ(pages.size(), paginas);
        const double margem = 10.0 / 25.4 * 72;  // the 10 mm side margins, in points
        QStringList palavras;
        for (int pagina = 0; pagina < pages.size(); ++pagina) {
            const PdfPage& p = pages[pagina];
            QStringList daPagina;
            for (const PdfWord& w : p.words) {
                daPagina << w.text;
                EXPECT_GE(w.xMin, margem - 1) << w.text.toStdString();
                EXPECT_LE(w.xMax, p.width - margem + 1) << w.text.toStdString();
            }
            for (const char* titulo : {"Regra", "Descrição", "Tipo"})
                EXPECT_TRUE(daPagina.contains(QString::fromUtf8(titulo))) << titulo << " on page " << pagina + 1;
            palavras << daPagina;
        }
        EXPECT_TRUE(palavras.contains(QStringLiteral("Veículos")) || palavras.contains(QStringLiteral("Peças")));
    }
}

}  // namespace
