// The general data module's requests to the dealership system's web API.
#include "client/general/udmGeral.h"

#include <QRegularExpression>

#include "client/session/uAplicacao.h"
#include "client/utils/uQVUtils.h"
#include "client/utils/uRequisicaoWeb.h"
#include "proxy/TdmGeralServerClient.h"

// Group 1 holds the member's name, the colon and the blanks, and goes back unchanged; the value
// alone is replaced. {"Senha": "ab", "id": 5} becomes {"Senha": "***", "id": 5}, and a bare value
// such as 123 also comes out as the quoted "***".
QString general::mascaraCredenciais(const QString& corpo)
{
    // A member whose name speaks of a token or a password, with its value as
    // a JSON text (escapes included) or a bare word.
    static const QRegularExpression membro(
        QStringLiteral(R"(("[^"]*(?:token|senha|password)[^"]*"\s*:\s*)("(?:[^"\\]|\\.)*"|[^\s,}\]]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // replace() changes the text in place, so it works on a copy and the caller's body is still
    // whole for the request.
    QString texto = corpo;
    return texto.replace(membro, QStringLiteral(R"(\1"***")"));
}

// PAjustaCodificacao counts only for the plain request and PMemoryRetorno only for the
// authenticated one.
QString TdmGeral::RequisicaoJSON(const QString& PUrl, const QString& PTipo, const QString& PCorpo, bool PAjustaCodificacao,
                                 bool PAutenticaZeltDMS, QIODevice* PMemoryRetorno)
{
    // Read once, so that a request and its response are either both considered for the monitor or
    // both left out.
    const bool monitor = MonitorAtivo();
    if (monitor) {
        RegistraMonitor(PTipo + QStringLiteral(" - ") + PUrl);
        if (!PCorpo.isEmpty())
            RegistraMonitor(QStringLiteral("Request: ") + general::mascaraCredenciais(PCorpo));
    }
    TAplicacao& apl = session();
    QString resposta;
    if (PAutenticaZeltDMS) {
        // The password is kept in the session after the first lookup, so later authenticated calls
        // skip the query. It is stored encrypted in the table and goes through DeCript before it
        // is kept.
        if (apl.sPbSenhaUsuario().isEmpty()) {
            const std::unique_ptr<TClientDataSet> ds =
                consulta(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = %1").arg(apl.Usuario()));
            if (!ds->IsEmpty())
                apl.SetsPbSenhaUsuario(DeCript(ds->FieldByName(QStringLiteral("SENHA")).AsString()));
        }
        const QString base = apl.APIZeltDMS();
        QString rota = PUrl;
        // The authenticated call takes base and route apart: with base "B", "B/pedido/7" gives the
        // route "pedido/7". A PUrl that does not contain the base passes whole.
        rota.remove(base + QLatin1Char('/'));
        ExecutaRequisicaoAutenticada(base, rota, PTipo, PCorpo, apl.LoginUsuario(), apl.sPbSenhaUsuario(), apl.Usuario(),
                                     PMemoryRetorno, resposta);
    } else {
        ExecutaRequisicao(PUrl, PTipo, PCorpo, PAjustaCodificacao, QStringLiteral("application/json"), nullptr, resposta);
    }
    if (monitor && !resposta.isEmpty())
        RegistraMonitor(QStringLiteral("Response: ") + general::mascaraCredenciais(resposta));
    return resposta;
}

QString TdmGeral::TrataRetornoZeltDMS(const QString& PRetorno)
{
    if (PRetorno.isEmpty())
        return {};
    QString texto = PRetorno;
    // A lone quote both starts and ends the text, so the size is checked before the pair is cut
    // off.
    if (texto.startsWith(QLatin1Char('"')) && texto.endsWith(QLatin1Char('"')))
        texto = texto.size() >= 2 ? texto.mid(1, texto.size() - 2) : QString();
    // The search is for the four written characters \r\n, which become a real line break; other
    // escapes stay as they came.
    return texto.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
}

void TdmGeral::GravaSisLogAsync(int PEmpresa, int PRevenda, int PUsuario, int PProcesso, int POperacao, int PSeveridade,
                                const QString& PDescricao)
{
    proxy().GravaSisLogAsync(PEmpresa, PRevenda, PUsuario, PProcesso, POperacao, PSeveridade, PDescricao);
}
