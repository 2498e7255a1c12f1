// Scheduled report runs on the stand-in: a filter panel stored with its
// schedule, stored again without touching the schedule, restored into a fresh
// screen, deleted; and the visible filters listed as label and value rows.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include "client/components/TDatePicker.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdControls.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Makes a control under its parent, which deletes it. The object name is the key under which the
// panel's text stores the value; the label, kept as the help keyword, is the name ExportaFiltro
// shows. A control made without a label is therefore stored by the schedule but left out of the
// export.
template <class T>
T* cria(QWidget* pai, const char* nome, const char* rotulo = nullptr)
{
    auto* w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    if (rotulo)
        ui::setHelpKeyword(w, QString::fromLatin1(rotulo));
    return w;
}

// A report screen's filter panel.
struct Relatorio {
    // The order of creation matters: the stored text lists the controls in this order and the
    // export reads in the reverse one, so moving a line here changes the expected texts below.
    Relatorio()
    {
        form.setObjectName(QStringLiteral("frmRelEstoque"));
        pnlFiltro = cria<QWidget>(&form, "pnlFiltro");
        edtCliente = cria<QLineEdit>(pnlFiltro, "edtCliente", "Cliente");
        chkAtivo = cria<QCheckBox>(pnlFiltro, "chkAtivo", "Somente ativos");
        edtData = cria<QLineEdit>(pnlFiltro, "edtData");
        // Its name is also the end of "edtData", so a restore that searched for "Data||" anywhere
        // in the text would pick up the wrong entry.
        Data = cria<QLineEdit>(pnlFiltro, "Data");
        edtOculto = cria<QLineEdit>(pnlFiltro, "edtOculto", "Oculto");
        // Hidden explicitly. Nothing here shows the form, so this call is what sets the hidden
        // controls apart from the others.
        edtOculto->setVisible(false);
        dtpOculta = cria<TDatePicker>(pnlFiltro, "dtpOculta");
        dtpOculta->setVisible(false);
        dtpInicio = cria<TDatePicker>(pnlFiltro, "dtpInicio");
        rdgTipo = cria<TRadioGroup>(pnlFiltro, "rdgTipo", "Tipo");
        rdgTipo->setItems({QStringLiteral("Novos"), QStringLiteral("Usados")});
        clbRevendas = cria<TCheckListBox>(pnlFiltro, "clbRevendas", "Revendas");
        clbRevendas->setItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        // A child of the form and not of the panel, so it has no entry in the stored text; its
        // name is passed to GravaAgenda separately.
        btnGerar = cria<QWidget>(&form, "btnGerar");
    }
    // Held by value as the root of all the controls, so the pointers below are valid for as long
    // as the Relatorio lives.
    QWidget form;
    QWidget* pnlFiltro;
    QLineEdit* edtCliente;
    QCheckBox* chkAtivo;
    QLineEdit* edtData;
    QLineEdit* Data;
    QLineEdit* edtOculto;
    TDatePicker* dtpOculta;
    TDatePicker* dtpInicio;
    TRadioGroup* rdgTipo;
    TCheckListBox* clbRevendas;
    QWidget* btnGerar;
};

class Agenda : public teste::FuncoesGerais {
protected:
    // Reads one column of the schedule's row as text; the name goes straight into the SQL, so it
    // must be a column of the table.
    QString coluna(const char* nome, int menu = 501)
    {
        return conexao.ExecutaSQLString(
            QStringLiteral("select %1 from GER_AGENDAMENTO where MENU = %2 and CONTADOR = 1").arg(QLatin1String(nome)).arg(menu));
    }
    // Counts all rows of the menu, whatever their CONTADOR, so a second row added by mistake would
    // show.
    int linhas(int menu = 501)
    {
        return conexao.ExecutaSQLString(QStringLiteral("select count(*) from GER_AGENDAMENTO where MENU = %1").arg(menu)).toInt();
    }
};

}  // namespace

TEST_F(Agenda, StoresThePanelWithADefaultScheduleOnce)
{
    Relatorio r;
    r.edtCliente->setText(QStringLiteral("12"));
    r.chkAtivo->setChecked(true);
    r.edtData->setText(QStringLiteral("01/03/2025"));
    r.edtOculto->setText(QStringLiteral("x"));
    r.dtpOculta->SetDate(EncodeDate(2025, 3, 1));  // hidden: not stored
    r.dtpInicio->SetDate(EncodeDate(2025, 3, 2));
    r.rdgTipo->setItemIndex(1);
    r.clbRevendas->setChecked(0, true);
    r.clbRevendas->setChecked(2, true);
    // The true asks for the schedule to be stored; the same call with false deletes it.
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 501, QStringLiteral("btnGerar"));

    // An entry is name||value;; and an empty value still gets one, as in Data||;;. The radio group
    // stores its index, and the check list gives one entry per item, unchecked ones included, with
    // the item's text in brackets. The hidden edit is stored while the hidden date picker is not.
    const QString esperado = QStringLiteral("edtCliente||12;;chkAtivo||True;;edtData||01/03/2025;;Data||;;edtOculto||x;;dtpInicio||") +
                             DateTimeToStr(EncodeDate(2025, 3, 2)) +
                             QStringLiteral(";;rdgTipo||1;;clbRevendas[A]||True;;clbRevendas[B]||False;;clbRevendas[C]||True;;");
    EXPECT_EQ(modulo().Config, esperado);
    EXPECT_EQ(coluna("CONFIGURACAO"), esperado);
    struct Caso {
        const char* coluna;
        const char* valor;
    };
    // The schedule values that GravaAgenda fills in by itself when the row is new, besides the
    // names of the form, panel and button.
    for (const Caso& c : {Caso{"FORMULARIO", "frmRelEstoque"}, Caso{"PANEL", "pnlFiltro"}, Caso{"BOTAO", "btnGerar"}, Caso{"EMPRESA", "1"},
                          Caso{"REVENDA", "1"}, Caso{"SITUACAO", "A"}, Caso{"FREQUENCIA", "M"}, Caso{"DIA_GERACAO", "1"},
                          Caso{"DIRETORIO", "C:\\"}, Caso{"PERIODO", "AU"}})
        EXPECT_EQ(coluna(c.coluna), QLatin1String(c.valor)) << c.coluna;
    EXPECT_FALSE(coluna("PROGRAMA").isEmpty());

    // The scheduling side set its own schedule: a later save keeps it.
    Sql(QStringLiteral("UPDATE GER_AGENDAMENTO SET FREQUENCIA = 'S', DIA_GERACAO = '5', PERIODO = 'MA' WHERE MENU = 501"));
    r.edtCliente->setText(QStringLiteral("13"));
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 501, QStringLiteral("btnGerar"));
    // The second save updates the existing row and does not add another.
    EXPECT_EQ(linhas(), 1);
    EXPECT_TRUE(coluna("CONFIGURACAO").startsWith(QStringLiteral("edtCliente||13;;")));
    EXPECT_EQ(coluna("FREQUENCIA"), QStringLiteral("S"));
    EXPECT_EQ(coluna("DIA_GERACAO"), QStringLiteral("5"));
    EXPECT_EQ(coluna("PERIODO"), QStringLiteral("MA"));
}

TEST_F(Agenda, RestoresEachControlFromItsOwnEntry)
{
    Relatorio r;
    r.edtCliente->setText(QStringLiteral("12"));
    r.edtData->setText(QStringLiteral("01/03/2025"));
    r.dtpInicio->SetDate(EncodeDate(2025, 3, 2));
    r.rdgTipo->setItemIndex(1);
    r.clbRevendas->setChecked(2, true);
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 501, QStringLiteral("btnGerar"));

    Relatorio nova;
    // The new screen starts with values that differ from the stored ones, so an empty text and a
    // False have to be written over them; skipping empty entries would leave "antes" in place.
    nova.Data->setText(QStringLiteral("antes"));
    nova.chkAtivo->setChecked(true);
    // GravaAgenda left the text in Config; clearing it makes sure the restore reads the table.
    modulo().Config.clear();
    modulo().RestauraAgenda(&nova.form, nova.pnlFiltro, 1, 501);
    EXPECT_EQ(nova.edtCliente->text(), QStringLiteral("12"));
    EXPECT_EQ(nova.edtData->text(), QStringLiteral("01/03/2025"));
    // "Data" is its own entry (empty), never the end of "edtData||".
    EXPECT_EQ(nova.Data->text(), QString());
    EXPECT_FALSE(nova.chkAtivo->isChecked());
    EXPECT_DOUBLE_EQ(nova.dtpInicio->Date(), EncodeDate(2025, 3, 2));
    EXPECT_EQ(nova.rdgTipo->itemIndex(), 1);
    EXPECT_FALSE(nova.clbRevendas->checked(0));
    EXPECT_TRUE(nova.clbRevendas->checked(2));
    // With no process in the row, the session receives -1.
    EXPECT_EQ(apl.ProcessoAgenda(), -1);  // no process yet

    // Restoring also passes the row's process number to the session, not just the filters to the
    // screen.
    Sql(QStringLiteral("UPDATE GER_AGENDAMENTO SET PROCESSO = 7 WHERE MENU = 501"));
    modulo().RestauraAgenda(&nova.form, nova.pnlFiltro, 1, 501);
    EXPECT_EQ(apl.ProcessoAgenda(), 7);

    // Another schedule that does not exist changes nothing.
    nova.edtCliente->setText(QStringLiteral("99"));
    // Without a row for menu 502 both the screen and the session's process stay as they were; the
    // 7 does not go back to -1.
    modulo().RestauraAgenda(&nova.form, nova.pnlFiltro, 1, 502);
    EXPECT_EQ(nova.edtCliente->text(), QStringLiteral("99"));
    EXPECT_EQ(apl.ProcessoAgenda(), 7);
}

TEST_F(Agenda, DeletesTheScheduleWhenAsked)
{
    Relatorio r;
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 501, QStringLiteral("btnGerar"));
    // A second schedule on another menu, to show that the deletion is limited to the menu asked
    // for.
    modulo().GravaAgenda(&r.form, r.pnlFiltro, true, 1, 503, QStringLiteral("btnGerar"));
    modulo().GravaAgenda(&r.form, r.pnlFiltro, false, 1, 501, QString());
    EXPECT_EQ(linhas(501), 0);
    EXPECT_EQ(linhas(503), 1);
    modulo().GravaAgenda(&r.form, r.pnlFiltro, false, 1, 501, QString());  // nothing to delete
    EXPECT_EQ(linhas(503), 1);
}

TEST_F(Agenda, ExportsTheVisibleFiltersAsRows)
{
    Relatorio r;
    r.edtCliente->setText(QStringLiteral("12"));
    r.edtOculto->setText(QStringLiteral("x"));  // hidden
    // Visible and filled in, but without a label, so it must not appear among the rows; the same
    // goes for Data and dtpInicio.
    r.edtData->setText(QStringLiteral("sem rótulo"));
    r.clbRevendas->setChecked(0, true);
    r.clbRevendas->setChecked(2, true);
    modulo().ExportaFiltro(&r.form, r.pnlFiltro);
    QStringList rows;
    // A reference to the module's own dataset, which the second export below fills again.
    TClientDataSet& ds = modulo().cdsParametrosRel;
    for (ds.First(); !ds.Eof(); ds.Next())
        rows << ds.FieldByName(QStringLiteral("NOME_CAMPO")).AsString() + QLatin1Char('=') + ds.FieldByName(QStringLiteral("VALOR_CAMPO")).AsString();
    // Each row goes in before the current one: read from the top, the last
    // written comes first.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Revendas=A"), QStringLiteral(" =C"), QStringLiteral("Tipo=: Nenhum item selecionado"),
                                 QStringLiteral("Somente ativos=False"), QStringLiteral("Cliente=12")}));
    // A second export starts empty.
    r.clbRevendas->setAllChecked(false);
    modulo().ExportaFiltro(&r.form, r.pnlFiltro);
    // Tipo, Somente ativos and Cliente remain: a list with nothing checked gives no row at all.
    // Had the five earlier rows been kept, the count would be 8.
    EXPECT_EQ(modulo().cdsParametrosRel.RecordCount(), 3);
}
