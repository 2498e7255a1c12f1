// The user's skin against the stand-in and the skin libraries the tests build:
// "Padrão" or no skin gives the platform's look, a listed skin is loaded and
// shown program-wide, a skin the library does not list changes nothing, one
// that cannot load is told in the platform's words, and a missing library or
// export fails at the first call that needs it.
#include "tests/client/general/GeralFixture.h"

#include "platform/ui/Skins.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

namespace geral {
namespace {

class Skin : public Geral {
protected:
    void SetUp() override { ui::setSkinLibraryPath(testsupport::BesideProgram(ZELT_SKINS_TESTE)); }
    void TearDown() override
    {
        dm.dxSkinController1.SetUseSkins(false);
        ui::setSkinLibraryPath(QString());
        qApp->setStyleSheet(QString());
    }
    void SkinDoUsuario(const QString& skin)
    {
        ASSERT_TRUE(conexao.ExecutaDML(skin.isNull() ? QStringLiteral("update GER_USUARIO set SKIN = null where USUARIO = 1")
                                                     : QStringLiteral("update GER_USUARIO set SKIN = '%1' where USUARIO = 1").arg(skin)));
    }
};

TEST_F(Skin, TheUsersSkinDecidesTheProgramsLook)
{
    struct Caso {
        const char* skin;  // nullptr: no skin stored
        bool usa;
        const char* nome;
        const char* cor;  // in the program's style sheet; nullptr: none
        const char* mensagem;
    } casos[] = {
        {"Azul", true, "UserSkin", "#dce8f5", nullptr},
        {"Padrão", false, "", nullptr, nullptr},
        {"Grafite", true, "UserSkin", "#2b2f33", nullptr},
        {nullptr, false, "", nullptr, nullptr},
        {"Areia", true, "UserSkin", "#f4ecd8", nullptr},
        // Not listed: skins on, and the skin loaded last stays.
        {"Oceano", true, "UserSkin", "#f4ecd8", nullptr},
        {"Quebrada", true, "UserSkin", "#f4ecd8", "Error loading skin Quebrada: Invalid skin data"},
        {"Sumida", true, "UserSkin", "#f4ecd8", "Error loading skin Sumida: Resource SKIN_SUMIDA not found"},
    };
    for (const Caso& c : casos) {
        SkinDoUsuario(c.skin ? QString::fromUtf8(c.skin) : QString());
        if (c.mensagem)
            dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        dm.VerificaSkin();
        const char* rotulo = c.skin ? c.skin : "(none)";
        EXPECT_EQ(dm.dxSkinController1.UseSkins(), c.usa) << rotulo;
        EXPECT_EQ(dm.dxSkinController1.SkinName(), QString::fromUtf8(c.nome)) << rotulo;
        if (c.cor)
            EXPECT_TRUE(qApp->styleSheet().contains(QLatin1String(c.cor))) << rotulo;
        else
            EXPECT_TRUE(qApp->styleSheet().isEmpty()) << rotulo;
    }
    EXPECT_TRUE(dm.RetornaListaSkins().contains(QStringLiteral("Azul=SKIN_AZUL")));
    EXPECT_EQ(&dm.RetornaListaSkins(), &dm.sPvSkinList);
}

TEST_F(Skin, AMissingLibraryOrExportFailsAtTheFirstCallThatNeedsIt)
{
    // Without ExportHandle the list still comes, and "Padrão" needs nothing more.
    ui::setSkinLibraryPath(testsupport::BesideProgram(ZELT_SKINS_SEM_EXPORT));
    SkinDoUsuario(QStringLiteral("Padrão"));
    EXPECT_NO_THROW(dm.VerificaSkin());
    EXPECT_FALSE(dm.sPvSkinList.isEmpty());
    SkinDoUsuario(QStringLiteral("Azul"));
    try {
        dm.VerificaSkin();
        ADD_FAILURE() << "no error without ExportHandle";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QLatin1String("ExportHandle"))) << e.Message.toStdString();
    }

    ui::setSkinLibraryPath(dir.path() + QStringLiteral("/Skins.so"));
    EXPECT_THROW(dm.VerificaSkin(), Exception);
}

TEST_F(Skin, TheProgramsLibraryCarriesItsListedSkins)
{
    ui::setSkinLibraryPath(testsupport::BesideProgram(ZELT_SKINS));
    QStringList lista;
    AssignSkins(lista);
    ASSERT_FALSE(lista.isEmpty());
    for (const QString& linha : lista) {
        const QString nome = linha.section(QLatin1Char('='), 0, 0), recurso = linha.section(QLatin1Char('='), 1);
        EXPECT_NO_THROW(dxSkinsUserSkinLoadFromStream(TResourceStream(ExportHandle(), recurso, QStringLiteral("DXSKINS")).Bytes(), nome))
            << linha.toStdString();
    }
}

}  // namespace
}  // namespace geral
