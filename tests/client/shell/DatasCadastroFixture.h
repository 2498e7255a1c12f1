#pragma once
// The two date screens as the user gets them from the logged-in main window's
// toolbar: Períodos on a period, Férias on one absence; the days typed as a
// user types them and read back from the table.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "client/commissions/Consulta.h"
#include "client/commissions/MntFerias.h"
#include "client/commissions/MntPeriodo.h"
#include "client/components/TDBDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/DataLinks.h"
#include "tests/client/shell/MenuFixture.h"

namespace shelltest {

class DatasCadastro : public RoadLogada {
protected:
    // The last stored period, and its last day; nothing is stored after it.
    int ultimoPeriodo(TDateTime& fim)
    {
        const int codigo = conexao.ExecutaSQLInteger(QStringLiteral("select max(COD_PERIODO) from MCC_PERIODO"));
        fim = diaGravado(QStringLiteral("select DTA_FIM from MCC_PERIODO where COD_PERIODO = %1").arg(codigo));
        return codigo;
    }
    TDateTime diaGravado(const QString& sql)
    {
        const std::unique_ptr<TClientDataSet> ds = commissions::consulta(conexao, sql);
        return ds->Fields(0).AsDateTime();
    }
    // The toolbar's "Períodos", on the period `codigo`.
    TfrmMntPeriodo* abrePeriodos(int codigo)
    {
        TfrmMenu& m = abre();
        QApplication::setActiveWindow(&m);
        QTest::mouseClick(m.btnPeriodo, Qt::LeftButton);
        auto* tela = qobject_cast<TfrmMntPeriodo*>(m.tela("btnPeriodo"));
        if (tela) {
            EXPECT_TRUE(tela->dtsCadastro->DataSet()->Locate(QStringLiteral("COD_PERIODO"), codigo));
        }
        return tela;
    }
    // The salesperson FERNANDA of dealership 1.1, away 5 to 9 January 2026,
    // the only absence stored.
    int umaAusencia()
    {
        const int fernanda = conexao.ExecutaSQLInteger(
            QStringLiteral("select min(USU.USUARIO) from GER_USUARIO USU, FAT_VENDEDOR VEN where USU.USUARIO = "
                           "VEN.USUARIO and VEN.EMPRESA = 1 and VEN.REVENDA = 1 and USU.NOME like 'FERNANDA%'"));
        Sql(QStringLiteral("delete from MCC_FERIAS; insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) "
                           "values (%1, %2, %3);")
                .arg(fernanda)
                .arg(EncodeDate(2026, 1, 5))
                .arg(EncodeDate(2026, 1, 9)));
        return fernanda;
    }
    // The toolbar's "Férias", "Todos", "&Procurar": the one absence on the
    // record page.
    TfrmMntFerias* abreFerias()
    {
        TfrmMenu& m = abre();
        QApplication::setActiveWindow(&m);
        QTest::mouseClick(m.btnFerias, Qt::LeftButton);
        auto* tela = qobject_cast<TfrmMntFerias*>(m.tela("btnFerias"));
        if (!tela)
            return nullptr;
        tela->ckbTodos->setChecked(true);
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        return tela;
    }
    // Types a day over a date edit, as the user does.
    static void digitaData(TDBDatePicker* data, TDateTime dia)
    {
        TMaskEdit* edit = data->Edit();
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, FormatDateTime(QStringLiteral("ddmmyyyy"), dia));
    }
    static QString texto(TDateTime dia) { return FormatDateTime(QStringLiteral("dd/mm/yyyy"), dia); }
};

}  // namespace shelltest
