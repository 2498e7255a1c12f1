#pragma once
// The session look-ups of start-up and login: the user's default company and
// dealership, the dealership's data and options with the processing-date
// checks, the user found by e-mail for the federated sign-in; and the small
// services beside them (start-up checks, tax-id root, the wait for a pending
// web answer, the Portuguese message dialog). They work on the session object
// and run their SQL through the connection module.
#include <QString>
#include <functional>

#include "platform/data/DateTime.h"
#include "platform/ui/Dialogs.h"

class TAplicacao;
class TdmConexao;

// Checks of other parts of the session that the dealership look-up runs after
// filling the session (closing date, policies, vehicle parameters, PPS as JSON,
// Ford SEIS). Empty ones are skipped; the units that own them fill them.
namespace session {

struct TVerificacoesSessao {
    std::function<void()> VerificaDataEncerramento;
    std::function<void()> VerificaPolitica;
    std::function<void()> VerificaParametrosVeiculos;
    std::function<void()> VerificaUsaPPSoJSON;
    std::function<bool()> VerificaFordSEIS;
    std::function<void()> BuscaParametrosAutenticacaoFederada;
};
TVerificacoesSessao& verificacoesSessao();

}  // namespace session

bool VersaoOk();
bool VersaoBDValida();
// The trimmed tax id without its last 6 characters (the 8-digit root of a CNPJ).
QString BuscaCnpjBase(const QString& PCNPJ);
// Waits while a web answer is pending (`RetornoCallback` not empty): 1 s per
// round through the process clock, at least one round and at most 30.
void VerificaCallBack(TAplicacao& apl);

bool BuscaRevendaPadraoUsuario(TAplicacao& apl, TdmConexao& dm, const QString& EmpresaAutomatico,
                               const QString& RevendaAutomatico, bool bLcExibeMsg);
bool BuscaRevendaPadraoUsuarioWeb(TAplicacao& apl, TdmConexao& dm, const QString& EmpresaAutomatico,
                                  const QString& RevendaAutomatico, bool bLcExibeMsg, bool pZeltDMS, QString& pMensagem);
bool BuscaUsuarioAutenticacaoFederada(TAplicacao& apl, TdmConexao& dm, const QString& email);
bool BuscaDadosRevenda(TAplicacao& apl, TdmConexao& dm, bool bLcExibeMsg);
bool BuscaDadosRevendaWeb(TAplicacao& apl, TdmConexao& dm, bool bLcExibeMsg, bool pZeltDMS, QString& pMensagem);

// The database server's date and time as last read by the processing-date check.
TDateTime FDataDB();

// The message dialog with Portuguese title and buttons; the text is kept as the
// session's `MensagemWebService`.
TModalResult MostraMensagemDlg(const QString& mensagem, TMsgDlgType tipo, TMsgDlgButtons botoes);
