#pragma once
// What the general data module asks of the modules that lie above it: the
// general-functions module writes the field-level change log of a record, and
// the main window ends the application. Those modules fill the slots when they
// are created; an empty change-log slot writes no log, an empty end slot asks
// the Qt event loop to stop at its next turn.
#include <QList>
#include <QString>
#include <functional>

class TClientDataSet;

namespace general {

struct ServicosGeral {
    // dmFuncoesGerais->GravaLogAlteracao(DataSet, sPfTabela, sPfChave, sPfTipo,
    // pEmpresa, pRevenda): "I", "A" or "E" for the dataset's current record;
    // -1 for company or dealership means the session's.
    std::function<void(TClientDataSet& DataSet, const QString& sPfTabela, const QString& sPfChave, const QString& sPfTipo,
                       int pEmpresa, int pRevenda)>
        gravaLogAlteracao;
    // Application.Terminate: the current handler finishes, then the loop stops.
    std::function<void()> encerraAplicacao;
    // dmFuncoesGerais->GravaLogErro(PUsuario, PFormulario, PEMessage, PSQL,
    // PMensagem, PEmpresa, PRevenda, pZeltDMS); empty: nothing is written.
    std::function<bool(int PUsuario, const QString& PFormulario, const QString& PEMessage, const QString& PSQL,
                       const QString& PMensagem, int PEmpresa, int PRevenda, const QString& pZeltDMS)>
        gravaLogErro;
    // dmFuncoesGerais->EmpresasDuplicacao(PEmpresaOrigem): the companies a
    // master company duplicates its dealership settings to; empty: none.
    std::function<QList<int>(int PEmpresaOrigem)> empresasDuplicacao;
};

// The one set of slots of the process.
ServicosGeral& servicosGeral();

// The change log of the dataset's current record through the general-functions
// module (the session's company and dealership); nothing when that module is
// not there.
void gravaLogAlteracao(TClientDataSet& ds, const QString& tabela, const QString& chave, const QString& tipo);

// A module's server library answered with another version than the
// database's: says so, then ends the application. The ending takes effect when
// control returns to the event loop; the caller's creation goes on meanwhile.
void versaoIncompativel(const QString& dll, const QString& versaoDll, const QString& versaoBD);

}  // namespace general
