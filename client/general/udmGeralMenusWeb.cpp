// Web menus, the browser launch and the external-login token of the general
// data module.
#include "client/general/udmGeral.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "client/general/ServicosGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uObjetoJson.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/os/Browser.h"
#include "platform/os/Desktop.h"
#include <nlohmann/json.hpp>

namespace {

const QString kAplicacaoPrincipal = QStringLiteral("ZeltDMSPrincipal");
// The route follows the '#', a part of the address that the browser keeps for the page and leaves
// out of its request to the server.
const QString kRotaExternalLogin = QStringLiteral("/#/externallogin?token=");

// The value as the ordered JSON of the transfer objects: objects keep the
// order QJsonObject gives their keys, integral numbers become integers.
TJson paraJson(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool: return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Below 2^53 a double holds every whole number exactly, so the cast loses nothing: 3.0 is
        // written as 3, while 3.5 stays a double. The bound also keeps huge values and infinity
        // out of the cast, where they would not fit.
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return qint64(d);
        return d;
    }
    case QJsonValue::String: return v.toString().toStdString();
    case QJsonValue::Array: {
        TJson lista = TJson::array();
        for (const QJsonValue& item : v.toArray())
            lista.push_back(paraJson(item));
        return lista;
    }
    case QJsonValue::Object: {
        TJson objeto = TJson::object();
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            objeto[it.key().toStdString()] = paraJson(it.value());
        return objeto;
    }
    // Both leave the switch and become JSON null, so an undefined value still produces valid text.
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return nullptr;
}

}  // namespace

QString general::jsonExternalLogin(const QJsonValue& valor)
{
    return utils::json::textoCompacto(paraJson(valor));
}

// Base64 in lines of 76 characters, each ended by CR LF. 57 bytes give exactly one line and its
// line end; 58 bytes give that line and four more characters. 56 bytes also give 76 characters,
// but the last four are a padded group, so no line end follows.
QByteArray general::base64Linhas(const QByteArray& bytes)
{
    // The line count runs over the characters of whole three-byte groups; the
    // last, padded group is written after them without a check.
    const QByteArray b64 = bytes.toBase64();
    const qsizetype inteiros = bytes.size() / 3 * 4;
    QByteArray out;
    // Room for two characters per full line and two spare: 80 characters of Base64 reserve 84 and
    // use 82.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    qsizetype i = 0;
    for (; i + 76 <= inteiros; i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    // Takes whatever the loop left, padded group included; it is empty when the text ended on a
    // full line.
    out += b64.mid(i);
    return out;
}

// The session's login, company and branch go into one object with the menu path, which becomes
// compact JSON, then UTF-8, then Base64 lines. The result is plain ASCII, so reading it as Latin-1
// changes nothing.
QString TdmGeral::TokenExternalLogin(const QString& pathFrontend, const QJsonValue& data) const
{
    TAplicacao& apl = session();
    // The factory application's classes carry the same keys as the others.
    const QJsonObject usuario{{QStringLiteral("login"), apl.LoginUsuario()}, {QStringLiteral("senha"), apl.sPbSenhaUsuario()}};
    // The order written here is not the order in the token: QJsonObject sorts its keys, so data
    // comes first, then empresa, pathFrontend, revenda and user.
    const QJsonObject dados{{QStringLiteral("empresa"), apl.Empresa()},
                            {QStringLiteral("revenda"), apl.Revenda()},
                            {QStringLiteral("user"), usuario},
                            {QStringLiteral("pathFrontend"), pathFrontend},
                            {QStringLiteral("data"), data}};
    return QString::fromLatin1(general::base64Linhas(general::jsonExternalLogin(dados).toUtf8()));
}

// The session's choice wins over the system's configured browser, and "chrome.exe" is the last
// resort. Callers pass the program an --app= argument, a switch of Chromium-based browsers.
QString TdmGeral::ProgramaNavegador() const
{
    const QString navegador = session().NavegadorPadrao();
    if (!navegador.isEmpty())
        return navegador;
    const QString configurado = os::browserCommand();
    return configurado.isEmpty() ? QStringLiteral("chrome.exe") : configurado;
}

// Reads sPvAplicacaoWeb, so whoever calls this sets it first, as MenuDisponivelWEB and
// AbrirWebControleMenus do; when empty, the address keeps the main application. No parameter list
// adds no urlParams at all, while an empty list adds an encoded "[]".
void TdmGeral::AbreMenuWeb(const QString& sPfMenu, const std::optional<QStringList>& sPfParametros)
{
    QString endereco = session().URLZeltDMS();
    // With "ZeltDMSOficina" chosen, an address ending in ZeltDMSPrincipal ends in ZeltDMSOficina
    // instead. An address without the main application's name stays unchanged.
    if (!sPvAplicacaoWeb.isEmpty() && sPvAplicacaoWeb != kAplicacaoPrincipal)
        endereco.replace(kAplicacaoPrincipal, sPvAplicacaoWeb);
    // The front end's address comes from the session: a browser is started
    // only on a web page's address (the token drawn for nothing else).
    if (!os::isWebAddress(endereco))
        return;
    QString parametros = QStringLiteral("--app=") + endereco + kRotaExternalLogin + TokenExternalLogin(sPfMenu);
    if (sPfParametros) {
        QString lista;
        // A single parameter goes in without quotes, so "15" becomes [15] and ready-made JSON
        // passes through as it is. Several are quoted and the empty ones dropped: "A", "" and "B"
        // become ["A","B"].
        if (sPfParametros->size() == 1) {
            lista = sPfParametros->first();
        } else {
            QStringList itens;
            for (const QString& p : *sPfParametros)
                if (!p.isEmpty())
                    itens << u'"' + p + u'"';
            lista = itens.join(u',');
        }
        parametros += QStringLiteral("&urlParams=") +
                      QString::fromLatin1(general::base64Linhas((u'[' + lista + u']').toUtf8()));
    }
    // A browser that does not start says nothing.
    os::startBrowser(ProgramaNavegador(), {parametros});
}

void TdmGeral::AbrirNavegador(const QString& pURL, const QString& pParametros)
{
    if (!os::isWebAddress(pURL))
        return;
    // The parameters are joined directly to the address, so pParametros must bring its own "?" or
    // "&".
    os::startBrowser(ProgramaNavegador(), {QStringLiteral("--app=") + pURL + pParametros});
}

// Opens the web application that belongs to the session's system, if the control table has a row
// for its menu in the current company and branch. True means the launch was requested; AbreMenuWeb
// does not report whether a browser started.
bool TdmGeral::AbrirWebControleMenus()
{
    struct Sistema {
        const char16_t* codigo;
        int menu;
        const char16_t* aplicacao;
    };
    // Each system code leads to the menu number looked up in GER_CONTROLE_MENU and the application
    // to open: "FO" checks 70000 and opens ZeltDMSOficina.
    static const Sistema sistemas[] = {
        {u"FO", 70000, u"ZeltDMSOficina"},
        {u"VEP", 80000, u"ZeltDMSVendasPecas"},
        {u"FAA", 90000, u"ZeltDMSVeiculos"},
    };
    const QString codigo = session().Sistema();
    const Sistema* sistema = nullptr;
    for (const Sistema& s : sistemas)
        if (codigo == QStringView(s.codigo))
            sistema = &s;
    if (!sistema)
        return false;
    try {
        const std::unique_ptr<TClientDataSet> ds = consulta(
            QStringLiteral("select MENU from GER_CONTROLE_MENU where MENU = %1 and EMPRESA = %2 and REVENDA = %3")
                .arg(sistema->menu)
                .arg(session().Empresa())
                .arg(session().Revenda()));
        if (ds->IsEmpty())
            return false;
        // Must be set before the next call, which puts this name into the address. The empty menu
        // gives the token an empty pathFrontend.
        sPvAplicacaoWeb = QString::fromUtf16(sistema->aplicacao);
        AbreMenuWeb(QString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// True tells the caller that the menu has been dealt with, even when all the user got was the
// message that it exists only on the web. Without bPfAbreNavegador the method just answers, though
// that message can still appear.
bool TdmGeral::VerificaMenuWebEAbreNavegador(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai)
{
    // The order matters: MenuDisponivelWEB clears sPvAplicacaoWeb and fills it when it finds the
    // menu. The second test runs only after a miss, so a menu found there opens in the main
    // application.
    if (MenuDisponivelWEB(iPfMenu, iPfMenuPai) || ForcarAberturaMenuWEB(iPfMenu)) {
        if (bPfAbreNavegador)
            AbreMenuWeb(QString::number(iPfMenu));
        return true;
    }
    if (general::menuSomenteWeb(iPfMenu)) {
        MostraMensagemDlg(QStringLiteral("Este menu só pode ser acessado através do Zelt DMS (Web).\r\n"
                                         "Contate o administrador do sistema solicitando a instalação/atualização."),
                          mtError, {mbOK});
        return true;
    }
    return false;
}

// Looks the menu up in a list kept between calls and, when found, leaves its application in
// sPvAplicacaoWeb for AbreMenuWeb. An empty web address ends the search at once, with the name
// already cleared.
bool TdmGeral::MenuDisponivelWEB(int iPfMenu, int iPfMenuPai)
{
    sPvAplicacaoWeb.clear();
    TAplicacao& apl = session();
    if (apl.URLZeltDMS().isEmpty())
        return false;
    // Compared before the assignments below overwrite the remembered values; the other way round,
    // a change of company, branch or user would go unnoticed and the old list would stay.
    if (apl.Empresa() != iPvEmpresaAnt || apl.Revenda() != iPvRevendaAnt || apl.Usuario() != iPvUsuarioMenuWebAnt)
        ListaMenusZeltDMS.reset();
    iPvEmpresaAnt = apl.Empresa();
    iPvRevendaAnt = apl.Revenda();
    iPvUsuarioMenuWebAnt = apl.Usuario();
    if (!ListaMenusZeltDMS) {
        // The list stays, empty when the fetch fails, until one of the three changes.
        ListaMenusZeltDMS = std::make_unique<TListaMenus>();
        // The empty list already exists at this point, so a failed fetch shows its message once
        // and later calls search the empty list without asking the server again.
        try {
            QString url = apl.APIZeltDMS() + QStringLiteral("/Geral/Cadastros/Usuarios/MenusLiberadosWEB/?") +
                          QStringLiteral("empresa=%1&revenda=%2&usuario=%3").arg(apl.Empresa()).arg(apl.Revenda()).arg(apl.Usuario());
            if (iPfMenuPai > 0)
                url += QStringLiteral("&menupai=") + QString::number(iPfMenuPai);
            const QString resposta = RequisicaoJSON(url, QStringLiteral("GET"), QString(), true, true);
            QJsonParseError erro{};
            const QJsonDocument doc = QJsonDocument::fromJson(resposta.toUtf8(), &erro);
            // Only a JSON array is accepted; anything else goes to the handler below, with at most
            // 200 characters of the answer in the message.
            if (erro.error != QJsonParseError::NoError || !doc.isArray())
                throw std::runtime_error(QStringLiteral("Resposta inválida: %1").arg(resposta.left(200)).toStdString());
            // A menu number may arrive as a number or as text, and both 1234567 and "1234567" end
            // up as the same string. Going through qint64 keeps large numbers out of exponent
            // notation.
            const auto texto = [](const QJsonValue& v) {
                return v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toString();
            };
            for (const QJsonValue& item : doc.array()) {
                const QJsonObject o = item.toObject();
                ListaMenusZeltDMS->Menus.append({texto(o.value(QStringLiteral("menu"))), texto(o.value(QStringLiteral("menuPai"))),
                                                 o.value(QStringLiteral("desMenu")).toString(), o.value(QStringLiteral("rota")).toString(),
                                                 o.value(QStringLiteral("aplicacao")).toString()});
            }
        } catch (const std::exception& e) {
            ListaMenusZeltDMS->Menus.clear();
            MostraMensagemDlg(QStringLiteral("Falha ao carregar os menus Web.") + QString::fromUtf8(e.what()), mtError, {mbOK});
        }
    }
    for (const TMenuUsuario& m : ListaMenusZeltDMS->Menus) {
        if (StrToInt(m.menu) == iPfMenu) {
            sPvAplicacaoWeb = m.aplicacao;
            return true;
        }
    }
    return false;
}

// Looks the menu up among those the user holds with PRIVILEGIO 'L'. It does not touch
// sPvAplicacaoWeb.
bool TdmGeral::ForcarAberturaMenuWEB(int iPfMenu)
{
    TAplicacao& apl = session();
    if (apl.URLZeltDMS().isEmpty())
        return false;
    if (apl.Usuario() != iPvUsuarioAnt)
        cdsPvMenuWeb.reset();
    iPvUsuarioAnt = apl.Usuario();
    if (!cdsPvMenuWeb) {
        TClientDataSet* ds = nullptr;
        const QString sql = QStringLiteral("select MENU, PRIVILEGIO from GER_USUARIO_MENU where EMPRESA = %1 and REVENDA = %2 "
                                           "and USUARIO = %3 and PRIVILEGIO = 'L' order by MENU")
                                .arg(apl.Empresa())
                                .arg(apl.Revenda())
                                .arg(apl.Usuario());
        // A refused query leaves nothing to search: the web does not serve the menu.
        const bool lido = conexao().RetornaDataset(ds, sql);
        // Owned before the check, so a dataset returned with a refused query is freed. The member
        // is set only on success, so a refused query is tried again on the next call.
        std::unique_ptr<TClientDataSet> dono(ds);
        if (!lido || !dono)
            return false;
        cdsPvMenuWeb = std::move(dono);
        // FindKey searches by the active index, so the index on MENU has to be created and
        // selected before the search below.
        cdsPvMenuWeb->AddIndex(QStringLiteral("IDX_CHAVE"), QStringLiteral("MENU"));
        cdsPvMenuWeb->SetIndexName(QStringLiteral("IDX_CHAVE"));
    }
    return cdsPvMenuWeb->FindKey({iPfMenu});
}

// True when the web application's build is more than ten days old. A check that fails counts as
// not outdated and is logged without a message to the user.
bool TdmGeral::ZeltDMSWebDesatualizado()
{
    TAplicacao& apl = session();
    try {
        const QString resposta =
            RequisicaoJSON(apl.APIZeltDMS() + QStringLiteral("/Geral/InfoAplicacao/Obter"), QStringLiteral("GET"), QString(), true, true);
        const QJsonObject info = QJsonDocument::fromJson(resposta.toUtf8()).object();
        const QString versao = info.value(QStringLiteral("versaoBuildAplicacao")).toString();
        // The version text begins with the build date as yyyymmdd; whatever follows the first
        // eight characters is ignored.
        const TDateTime build = EncodeDate(StrToInt(versao.mid(0, 4)), StrToInt(versao.mid(4, 2)), StrToInt(versao.mid(6, 2)));
        // TDateTime counts in days, so 240 hours add 10. A build of the 1st has its limit on the
        // 11th: that day still answers false, the 12th true.
        const TDateTime limite = build + 240.0 / 24.0;
        const TDateTime hoje = DateOf(apl.DataHora(false, true));
        return limite < hoje;
    } catch (const std::exception& e) {
        // The log service is a slot that may be empty, so it is tested before the call.
        if (general::servicosGeral().gravaLogErro)
            general::servicosGeral().gravaLogErro(
                apl.Usuario(), QStringLiteral("udmGeral"), QString::fromUtf8(e.what()), QString(),
                QStringLiteral("Não foi possível verificar a versão do Zelt DMS Web na abertura do programa."), apl.Empresa(),
                apl.Revenda(), QStringLiteral("N"));
        return false;
    }
}
