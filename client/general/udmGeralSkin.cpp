// The user's skin: the skin library's list, the user's choice in
// GER_USUARIO.SKIN, and the program-wide switch of the module's controller.
#include "client/general/udmGeral.h"

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/ui/Dialogs.h"
#include "platform/data/Exceptions.h"

namespace {
// The choice that stands for no skin. TrocaSkin compares the whole text, case included, so a
// stored value has to match it exactly to switch the skins off.
const QString kSemSkin = QStringLiteral("Padrão");
const QString kUserSkin = QStringLiteral("UserSkin");
const QString kTipoRecursoSkin = QStringLiteral("DXSKINS");
}  // namespace

// A user without a stored choice ends with the skins off and no skin name. Any stored text goes
// through TrocaSkin, which may itself switch them off for kSemSkin.
void TdmGeral::VerificaSkin()
{
    // The list has to be filled before TrocaSkin runs, since that method looks the name up in it;
    // emptying it first keeps a second call from working on old entries.
    sPvSkinList = QStringList();
    AssignSkins(sPvSkinList);
    const QString skin =
        conexao().ExecutaSQLString(QStringLiteral("select SKIN from GER_USUARIO where USUARIO = ") + QString::number(session().Usuario()));
    if (!skin.isEmpty()) {
        dxSkinController1.SetSkinName(kUserSkin);
        TrocaSkin(skin);
    } else {
        dxSkinController1.SetSkinName(QString());
        dxSkinController1.SetUseSkins(false);
    }
}

void TdmGeral::TrocaSkin(const QString& pSkin)
{
    if (pSkin == kSemSkin) {
        dxSkinController1.SetUseSkins(false);
        dxSkinController1.SetSkinName(QString());
        // Leaving here matters: the last lines of the method would switch the skins on again.
        return;
    }
    dxSkinController1.SetSkinName(kUserSkin);
    for (const QString& linha : std::as_const(sPvSkinList)) {
        // An entry reads name=resource: "Azul=SKIN_AZUL" gives the name "Azul" and the resource
        // "SKIN_AZUL". Without the sign the whole entry is the name and the resource stays empty,
        // so nothing is loaded.
        const int igual = linha.indexOf(QLatin1Char('='));
        const QString nome = igual < 0 ? linha : linha.left(igual);
        if (nome != pSkin)
            continue;
        const QString recurso = igual < 0 ? QString() : linha.mid(igual + 1);
        if (!nome.isEmpty() && !recurso.isEmpty()) {
            // A missing export is the caller's error; a skin that does not load is only told.
            const TSkinModule modulo = ExportHandle();
            try {
                const TResourceStream stream(modulo, recurso, kTipoRecursoSkin);
                dxSkinsUserSkinLoadFromStream(stream.Bytes(), nome);
            } catch (const Exception& e) {
                ShowMessage(QStringLiteral("Error loading skin ") + nome + QStringLiteral(": ") + e.Message);
            }
        }
        break;
    }
    dxSkinController1.SetUseSkins(true);
    dxSkinController1.Refresh();
}
