#pragma once
// A commission screen on the stand-in with the demo database: the process
// globals the base screens and the pickers read (session, connection module,
// application-server technology) point at the fixture's client while a test
// runs; the pickers' result form is answered through the scripted dialogs.
#include <QDialog>
#include <QPushButton>

#include "client/components/FindRegistro.h"
#include "client/utils/UVariaveis.h"
#include "client/utils/uFormularios.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/ComissaoFixture.h"
#include "tests/client/components/ColunasGrade.h"

namespace comissao {

// Points the globals at `c` for as long as it lives.
struct Globais {
    explicit Globais(Cliente& c)
    {
        Aplicacao = &c.apl;
        dmConexao = &c.conexao;
        dmVazozidizIzovezodazor = c.dm.get();
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        BancoDadosGlobal = QStringLiteral("ORACLE");
        RemoteServerGlobal = &c.conexao.DSProviderdmConexao;
        ConexaoSCGlobal = c.conexao.xPbConexaoSC.get();
        c.apl.SetUsuario(1);
    }
    ~Globais()
    {
        Aplicacao = nullptr;
        dmConexao = nullptr;
        dmVazozidizIzovezodazor = nullptr;
        TecnologiaGlobal.clear();
        BancoDadosGlobal.clear();
        RemoteServerGlobal = nullptr;
        ConexaoSCGlobal = nullptr;
    }
};

// Runs a script on the test's database beside the server (triggers that make
// the server refuse a statement).
inline void ExecutaNoBanco(const QString& banco, const QString& script)
{
    server::SqlConnection c;
    c.open(banco);
    c.executeScript(script);
}

// Answers the next picker with OK after ticking the rows whose `campo` holds
// one of `valores` (nothing ticked when empty); `inspeciona` sees the rows first.
inline void EscolheNoSeletor(testsupport::DialogScript& dialogos, const QString& campo, const QStringList& valores,
                             std::function<void(TClientDataSet&)> inspeciona = {})
{
    dialogos.expectForm(QStringLiteral("frmFindRegistro"), [=](QDialog* d) {
        d->show();
        TfrmFindRegistro* f = d->findChild<TfrmFindRegistro*>();
        TClientDataSet& ds = *f->cdsConsRegistro;
        // A failure here must not unwind through the picker.
        try {
            if (inspeciona)
                inspeciona(ds);
            // Several choices tick "Sel"; a single choice has no such column.
            const bool varias = ds.FindField(QStringLiteral("Sel")) != nullptr;
            for (ds.First(); varias && !ds.Eof(); ds.Next())
                if (valores.contains(ds.FieldByName(campo).AsString())) {
                    ds.Edit();
                    ds.FieldByName(QStringLiteral("Sel")).SetAsBoolean(true);
                    ds.Post();
                }
            // A single choice is the current row.
            if (!valores.isEmpty())
                ds.Locate(campo, valores.first());
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message.toStdString() << " (" << ds.FieldNames().join(u'|').toStdString() << ")";
            return mrCancel;
        }
        return mrOk;
    });
}

// A picker's grid as the user sees it (ColunasGrade.h).
using gradeteste::ColunaVista;

inline QList<ColunaVista> ColunasVistas(QDialog* d)
{
    TfrmFindRegistro* f = d->findChild<TfrmFindRegistro*>();
    return f ? gradeteste::ColunasVistas(*f->cxgrdbtblvwConsulta) : QList<ColunaVista>();
}

inline QStringList ColunasCortadas(QDialog* d)
{
    TfrmFindRegistro* f = d->findChild<TfrmFindRegistro*>();
    return f ? gradeteste::ColunasCortadas(*f->cxgrdbtblvwConsulta) : QStringList{QStringLiteral("no picker")};
}

}  // namespace comissao
