// Every date a user types or pastes on the commission screens, beside those
// of the login and of the environment switch, in one table of texts that are
// no date and ways in: typed then Return or Tab, pasted, pasted by the middle
// button. Each is refused in one warning naming the text as given; the
// picker keeps its date and the screen goes no further (no search, nothing
// stored). A record's date keeps a typed text for the user to mend.
#include <QApplication>
#include <QTest>
#include <memory>

#include "client/commissions/ConsultaLogSistema.h"
#include "client/commissions/MntFerias.h"
#include "client/commissions/MntPeriodo.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TDatePicker.h"
#include "client/utils/uFormularios.h"
#include "platform/data/DateTime.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/TelaComissaoFixture.h"
#include "tests/support/DatasRecusadas.h"

namespace {

using testsupport::TextoDigitadoRecusado;

class DatasDasTelas : public comissao::TelaComissao {};

// The days of a stored period and of a stored absence, on their record
// pages in editing: the day stored stays.
TEST_F(DatasDasTelas, ARecordsDateRefusesEveryTextThatIsNoDateAndStoresNothing)
{
    {
        auto tela = mostraTela<TfrmMntPeriodo>();
        TClientDataSet& ds = dm.cdsPeriodo;
        ASSERT_FALSE(ds.IsEmpty());
        const QString onde = QStringLiteral(" from MCC_PERIODO where COD_PERIODO = %1")
                                 .arg(ds.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger());
        const QString gravado = Texto(QStringLiteral("select DTA_INICIO || ' ' || DTA_FIM") + onde);
        QTest::mouseClick(tela->navCadastro->Button(nbEdit), Qt::LeftButton);
        for (TDBDatePicker* data : {tela->edtInicio, tela->edtFim}) {
            SCOPED_TRACE("period, " + data->objectName().toStdString());
            testsupport::recusaCadaData(
                dialogos, data,
                [&] { EXPECT_EQ(Texto(QStringLiteral("select DTA_INICIO || ' ' || DTA_FIM") + onde), gravado); },
                TextoDigitadoRecusado::FicaParaCorrigir);
        }
        tela->navCadastro->BtnClick(nbCancel);
    }
    {
        const int vendedor = Conta(QStringLiteral("select min(USUARIO) from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1"));
        const QString inicio = QString::number(EncodeDate(2031, 6, 2), 'f', 0);
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) values (%1, %2, %2 + 4)")
                .arg(vendedor)
                .arg(inicio)));
        auto tela = mostraTela<TfrmMntFerias>();
        tela->edtVendedorCon->setText(QString::number(vendedor));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        ASSERT_TRUE(dm.cdsFerias.Locate(QStringLiteral("DTA_FERIAS_INI"), EncodeDate(2031, 6, 2)));
        tela->grdResultadoDblClick();
        const QString onde = QStringLiteral(" from MCC_FERIAS where USUARIO = %1").arg(vendedor);
        const QString gravado = Texto(QStringLiteral("select DTA_FERIAS_INI || ' ' || DTA_FERIAS_FIM") + onde +
                                      QStringLiteral(" and DTA_FERIAS_INI = ") + inicio);
        const int ausencias = Conta(QStringLiteral("select count(*)") + onde);
        QTest::mouseClick(tela->navManutencao->Button(nbEdit), Qt::LeftButton);
        for (TDBDatePicker* data : {tela->edtInicio, tela->edtFim}) {
            SCOPED_TRACE("absence, " + data->objectName().toStdString());
            testsupport::recusaCadaData(
                dialogos, data,
                [&] {
                    EXPECT_EQ(Conta(QStringLiteral("select count(*)") + onde), ausencias);
                    EXPECT_EQ(Texto(QStringLiteral("select DTA_FERIAS_INI || ' ' || DTA_FERIAS_FIM") + onde +
                                    QStringLiteral(" and DTA_FERIAS_INI = ") + inicio),
                              gravado);
                },
                TextoDigitadoRecusado::FicaParaCorrigir);
        }
        tela->navManutencao->BtnClick(nbCancel);
    }
    EXPECT_EQ(dialogos.pending(), 0);
}

// The days of the log's filter: the date shown goes back to the one held,
// and the Return that ran the check searches nothing. (The extra movements'
// filter shows its period's days, which take no typing.)
TEST_F(DatasDasTelas, AFilterDateRefusesEveryTextThatIsNoDateAndSearchesNothing)
{
    {
        std::unique_ptr<TfrmConsultaLogSistema> tela(ui::createForm<TfrmConsultaLogSistema>());
        tela->show();
        QApplication::setActiveWindow(tela.get());
        tela->edtDataConsulta->SetDate(EncodeDate(2025, 3, 1));
        tela->edtDataConsultaFim->SetDate(EncodeDate(2025, 3, 31));
        for (TDatePicker* data : {tela->edtDataConsulta, tela->edtDataConsultaFim}) {
            SCOPED_TRACE("log, " + data->objectName().toStdString());
            testsupport::recusaCadaData(dialogos, data, [&] {
                EXPECT_TRUE(tela->cdsPvLog->IsEmpty());
                EXPECT_EQ(tela->pgeConsulta->currentWidget(), tela->tabFiltro);
            });
        }
    }
    EXPECT_EQ(dialogos.pending(), 0);
}

}  // namespace
