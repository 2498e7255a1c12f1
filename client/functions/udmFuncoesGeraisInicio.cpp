// The general-functions module's start-up and login checks: the Oracle client's
// language setting in the registry, the four-decimal-places setting and the
// program's version check on the server.
#include "client/functions/udmFuncoesGerais.h"

#include "client/session/uAplicacao.h"
#include "platform/os/Registry.h"
#include "platform/ui/Dialogs.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Where the Oracle client installations keep their settings, one subkey per home.
const QString kChaveOracle = QStringLiteral("\\SOFTWARE\\ORACLE");
const QString kChaveOracle32 = QStringLiteral("\\SOFTWARE\\Wow6432Node\\ORACLE");
const QString kNlsLang = QStringLiteral("NLS_LANG");
// The language and territory the program's date and number texts rely on.
const QString kIdiomaExigido = QStringLiteral("AMERICAN_AMERICA");

}  // namespace

void TdmFuncoesGerais::VerificaNLSLang()
{
    if (session().BancoDados() != QLatin1String("ORACLE"))
        return;
    // A setting that cannot be written back is told to the user; the program
    // still starts, as it would have with the setting left alone.
    try {
        TRegistry registro;
        registro.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
        if (registro.KeyExists(kChaveOracle))
            AjustaChaveNLSLang(kChaveOracle);
        if (registro.KeyExists(kChaveOracle32))
            AjustaChaveNLSLang(kChaveOracle32);
        registro.CloseKey();
    } catch (const ERegistryException& e) {
        ui::showException(e);
    }
}

void TdmFuncoesGerais::AjustaChaveNLSLang(const QString& chave)
{
    TRegistry registro;
    registro.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
    if (!registro.OpenKey(chave, false))
        return;
    if (registro.GetValueNames().contains(kNlsLang, Qt::CaseInsensitive) &&
        registro.GetDataType(kNlsLang) == RegDataType::rdString) {
        const QString valor = registro.ReadString(kNlsLang).toUpper();
        if (valor.left(kIdiomaExigido.size()) != kIdiomaExigido) {
            const qsizetype ponto = valor.indexOf(u'.');
            const QString idioma = ponto < 0 ? QString() : valor.left(ponto);
            const QString conjunto = ponto < 0 ? valor : valor.mid(ponto + 1);
            const QString aviso =
                QStringLiteral("O Registro do Windows %1 não está com NLS_LANG configurado corretamente.\r\n"
                               "Correto : AMERICAN_AMERICA.\"Código Padrão\"\r\n"
                               "Como está : %2.\"Código Padrão\"\r\n"
                               "O Registro será acertado automaticamente!")
                    .arg(QStringLiteral("HKEY_LOCAL_MACHINE") + chave, idioma);
            ui::messageDialog(aviso, mtWarning, {mbOK});
            registro.WriteString(kNlsLang, kIdiomaExigido + u'.' + conjunto);
        }
    }
    // Every Oracle home below, depth first, in the order the registry lists them.
    if (registro.OpenKey(chave, false) && registro.HasSubKeys())
        for (const QString& subchave : registro.GetKeyNames())
            AjustaChaveNLSLang(chave + u'\\' + subchave);
}

void TdmFuncoesGerais::PovoaUsa4CasasDecimais()
{
    proxy().PovoaUsa4CasasDecimais();
}

void TdmFuncoesGerais::VerificaVersao(const QString& pVersao, const QString& pAplicacao)
{
    const QString programa = !pAplicacao.isEmpty()
                                 ? pAplicacao
                                 : QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
    proxy().VerificaVersao(programa, pVersao);
}
