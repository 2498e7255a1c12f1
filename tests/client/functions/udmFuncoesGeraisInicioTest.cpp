// The Oracle client language repair on the registry stand-in: which values it
// rewrites, what it tells the user, and a registry that refuses the write.
#include "tests/client/functions/FuncoesFixture.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include "platform/os/Registry.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Both constants start with a backslash and leave out the root. Aviso relies on this when it joins
// them straight to "HKEY_LOCAL_MACHINE".
const QString kOracle = QStringLiteral("\\SOFTWARE\\ORACLE");
const QString kOracle32 = QStringLiteral("\\SOFTWARE\\Wow6432Node\\ORACLE");

// One NLS_LANG value to seed. The type defaults to plain text, so a two-part initialiser such as
// {home, text} is enough for the usual case.
struct Valor {
    QString chave;
    QString dado;
    RegDataType tipo = RegDataType::rdString;
};

// Tests seed values with Grava, run VerificaNLSLang and read the result with Le. Both helpers open
// a TRegistry of their own, so nothing is compared through an object that is still open from the
// write.
class NLSLang : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        // The base set-up comes first here and its tear-down last below, so the registry override
        // lives wholly inside the base fixture's time.
        FuncoesGerais::SetUp();
        os::setRegistryFile(dir.file("registro.json"));
        apl.SetBancoDados(QStringLiteral("ORACLE"));
    }
    void TearDown() override
    {
        // Write access is given back here and not at the end of the tests that remove it, because
        // a failed ASSERT leaves a test early and the flag is not part of the fixture object.
        os::setRootWritable(RootKey::HKEY_LOCAL_MACHINE, true);
        os::setRegistryFile(QString());
        FuncoesGerais::TearDown();
    }

    // Creates the key when it is missing (the true passed to OpenKey). The ASSERT only leaves this
    // helper: a key that fails to open is recorded as a failure, but the calling test goes on.
    static void Grava(const Valor& v)
    {
        TRegistry reg;
        reg.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(v.chave, true));
        // Whatever is not one of the two text types is written as an integer, so dado must then
        // hold digits: "7" is stored as 7, while toInt turns other text into 0.
        if (v.tipo == RegDataType::rdString)
            reg.WriteString(QStringLiteral("NLS_LANG"), v.dado);
        else if (v.tipo == RegDataType::rdExpandString)
            reg.WriteExpandString(QStringLiteral("NLS_LANG"), v.dado);
        else
            reg.WriteInteger(QStringLiteral("NLS_LANG"), v.dado.toInt());
    }
    // Gives the value back as text whatever its type, so the integer 7 compares as "7". A key that
    // does not open yields a marker that none of the expected values equals, and the false keeps
    // the reading from creating the key.
    static QString Le(const QString& chave)
    {
        TRegistry reg;
        reg.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(chave, false))
            return QStringLiteral("<sem chave>");
        return reg.GetDataType(QStringLiteral("NLS_LANG")) == RegDataType::rdInteger
                   ? QString::number(reg.ReadInteger(QStringLiteral("NLS_LANG")))
                   : reg.ReadString(QStringLiteral("NLS_LANG"));
    }

    testsupport::TempDir dir;
};

// The warning for one wrong value.
QString Aviso(const QString& chave, const QString& idioma)
{
    // Tests compare this text whole, line breaks included. "Código Padrão" is literal in the
    // message; the character set found in the registry does not appear, only the key and the
    // language do.
    return QStringLiteral("O Registro do Windows HKEY_LOCAL_MACHINE") + chave +
           QStringLiteral(" não está com NLS_LANG configurado corretamente.\r\n"
                          "Correto : AMERICAN_AMERICA.\"Código Padrão\"\r\n"
                          "Como está : ") +
           idioma +
           QStringLiteral(".\"Código Padrão\"\r\n"
                          "O Registro será acertado automaticamente!");
}

TEST_F(NLSLang, AWrongValueIsToldAndRewrittenKeepingTheCharacterSet)
{
    const QString home = kOracle + QStringLiteral("\\KEY_OraClient11g_home1");
    Grava({home, QStringLiteral("BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252")});
    // The answer is queued before the call because the dialog comes up while VerificaNLSLang is
    // running.
    dialogos.expectMessage(QString(), mrOk);
    modulo().VerificaNLSLang();
    // An ASSERT, since the lines below index the first dialog and must not run on an empty list.
    ASSERT_EQ(dialogos.asked().size(), 1);
    EXPECT_EQ(dialogos.asked()[0].text, Aviso(home, QStringLiteral("BRAZILIAN PORTUGUESE_BRAZIL")));
    EXPECT_EQ(dialogos.asked()[0].type, mtWarning);
    EXPECT_EQ(dialogos.asked()[0].buttons, (TMsgDlgButtons{mbOK}));
    EXPECT_EQ(Le(home), QStringLiteral("AMERICAN_AMERICA.WE8MSWIN1252"));
}

// The two result lists run in different orders: avisos as the keys are visited, esperados as they
// were seeded. A key that is already right has an entry in esperados and none in avisos.
struct CasoNLS {
    const char* nome;
    QList<Valor> valores;
    QStringList avisos;       // the key and the language each warning names, in order
    QStringList esperados;    // the values afterwards, in the order of `valores`
};

TEST_F(NLSLang, WhatIsRewrittenAndWhatIsLeftAlone)
{
    const QString home1 = kOracle + QStringLiteral("\\KEY_OraClient11g_home1");
    const QString home2 = kOracle + QStringLiteral("\\KEY_OraDb12c_home2");
    // Two levels below home1. The key between them, Antigo, has no NLS_LANG of its own, so the
    // walk has to pass through a key without the value and stay silent about it.
    const QString funda = home1 + QStringLiteral("\\Antigo\\Cliente");
    const QString home32 = kOracle32 + QStringLiteral("\\KEY_OraClient10g");
    // A rewrite also changes letter case: "portuguese" ends as AMERICAN_AMERICA.PORTUGUESE, while
    // the accepted "american_america.we8iso8859p1" keeps its small letters. In the last case home2
    // is already right, so five seeded values give four warnings.
    const CasoNLS casos[] = {
        {"letter case does not matter", {{home1, "american_america.we8iso8859p1"}}, {}, {"american_america.we8iso8859p1"}},
        {"expandable text is ignored", {{home1, "PORTUGUESE.WE8", RegDataType::rdExpandString}}, {}, {"PORTUGUESE.WE8"}},
        {"a number is ignored", {{home1, "7", RegDataType::rdInteger}}, {}, {"7"}},
        {"no point: empty language, the value kept as character set",
         {{home1, "portuguese"}}, {home1 + "|"}, {"AMERICAN_AMERICA.PORTUGUESE"}},
        {"the key itself and every home below, depth first, 64-bit keys first",
         {{home32, "BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252"},
          {kOracle, "PORTUGUESE_BRAZIL.UTF8"},
          {home2, "AMERICAN_AMERICA.AL32UTF8"},
          {funda, "ENGLISH_UNITED KINGDOM.WE8MSWIN1252"},
          {home1, "SPANISH_SPAIN.WE8ISO8859P1"}},
         {kOracle + "|PORTUGUESE_BRAZIL", home1 + "|SPANISH_SPAIN", funda + "|ENGLISH_UNITED KINGDOM",
          home32 + "|BRAZILIAN PORTUGUESE_BRAZIL"},
         {"AMERICAN_AMERICA.WE8MSWIN1252", "AMERICAN_AMERICA.UTF8", "AMERICAN_AMERICA.AL32UTF8",
          "AMERICAN_AMERICA.WE8MSWIN1252", "AMERICAN_AMERICA.WE8ISO8859P1"}},
    };
    for (const CasoNLS& c : casos) {
        SCOPED_TRACE(c.nome);
        TRegistry reg;
        reg.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
        // The cases share one fixture, so the keys of the case before are removed, or they would
        // be walked and checked again. Both Oracle branches lie under this key.
        reg.DeleteKey(QStringLiteral("\\SOFTWARE"));
        for (const Valor& v : c.valores)
            Grava(v);
        // The list of dialogs grows over the cases, so each case counts and indexes from the size
        // found here.
        const qsizetype antes = dialogos.asked().size();
        for (int i = 0; i < c.avisos.size(); ++i)
            dialogos.expectMessage(QString(), mrOk);
        modulo().VerificaNLSLang();
        ASSERT_EQ(dialogos.asked().size() - antes, c.avisos.size());
        // An entry splits at its first bar: home1 + "|" gives the key home1 and no language, and
        // the expected warning then reads "Como está : ." followed by the code part.
        for (int i = 0; i < c.avisos.size(); ++i)
            EXPECT_EQ(dialogos.asked()[antes + i].text,
                      Aviso(c.avisos[i].section(u'|', 0, 0), c.avisos[i].section(u'|', 1)));
        for (int i = 0; i < c.valores.size(); ++i)
            EXPECT_EQ(Le(c.valores[i].chave), c.esperados[i]) << c.valores[i].chave.toStdString();
    }
}

TEST_F(NLSLang, OtherDatabasesLeaveTheRegistryAlone)
{
    const QString home = kOracle + QStringLiteral("\\KEY_OraClient11g_home1");
    // Seeded while the root is still writable. The language is a wrong one, so with ORACLE this
    // same value would bring a warning and a rewrite.
    Grava({home, QStringLiteral("PORTUGUESE_BRAZIL.WE8MSWIN1252")});
    for (const char* banco : {"SQLSERVER", "INTERBASE"}) {
        apl.SetBancoDados(QString::fromUtf8(banco));
        os::setRootWritable(RootKey::HKEY_LOCAL_MACHINE, false);  // any write would raise
        modulo().VerificaNLSLang();
        EXPECT_TRUE(dialogos.asked().isEmpty());
        EXPECT_EQ(Le(home), QStringLiteral("PORTUGUESE_BRAZIL.WE8MSWIN1252"));
    }
}

TEST_F(NLSLang, ARefusedWriteIsShownAndStartUpGoesOn)
{
    const QString home = kOracle + QStringLiteral("\\KEY_OraClient11g_home1");
    Grava({home, QStringLiteral("PORTUGUESE_BRAZIL.WE8MSWIN1252")});
    os::setRootWritable(RootKey::HKEY_LOCAL_MACHINE, false);
    // The order matters: the warning is shown before the write is tried, and the refusal follows
    // as a second dialog, of type error. The exception must be dealt with inside VerificaNLSLang.
    dialogos.expectMessage(QStringLiteral("NLS_LANG configurado"), mrOk);
    dialogos.expectMessage(QStringLiteral("Acesso negado ao gravar no registro"), mrOk);
    EXPECT_NO_THROW(modulo().VerificaNLSLang());
    ASSERT_EQ(dialogos.asked().size(), 2);
    EXPECT_EQ(dialogos.asked()[1].type, mtError);
    EXPECT_EQ(Le(home), QStringLiteral("PORTUGUESE_BRAZIL.WE8MSWIN1252"));
}

using Login = funcoes::FuncoesGravadas;

TEST_F(Login, VerificaVersaoSendsTheProgramAndTheBuild)
{
    const QString build = QStringLiteral("28/03/2026 - 04:18");
    // Without a program name the client sends the file name of the running executable in capitals.
    // It is worked out here because the name of the test binary is not fixed.
    const QString executavel = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
    ASSERT_FALSE(executavel.isEmpty());
    auto dm = cliente.Modulo();
    dm->VerificaVersao(build, QString());
    // The program goes first on the wire and the build second, the reverse of the order in which
    // VerificaVersao takes them.
    EXPECT_EQ(gravacao->Ultima(QStringLiteral("VerificaVersao")),
              (QCborArray{net::wireString(executavel), net::wireString(build)}));
    // A given program name goes as it is, letter case included.
    dm->VerificaVersao(build, QStringLiteral("Tarvek.exe"));
    EXPECT_EQ(gravacao->Ultima(QStringLiteral("VerificaVersao")),
              (QCborArray{net::wireString(QStringLiteral("Tarvek.exe")), net::wireString(build)}));
    dm->PovoaUsa4CasasDecimais();
    EXPECT_EQ(gravacao->Metodos().last(), QStringLiteral("PovoaUsa4CasasDecimais"));
}

using LoginDemo = teste::FuncoesGerais;

TEST_F(LoginDemo, ARefusedVersionRaisesTheServersMessage)
{
    try {
        modulo().VerificaVersao(QStringLiteral("1.0.0.7"), QStringLiteral("zeltcomissao.exe"));
        // Reached only when nothing was raised; without it a version that is let through would
        // leave the test green.
        ADD_FAILURE() << "a refused version passed";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("A versão 1.0.0.7 do programa zeltcomissao.exe não é mais aceita")))
            << e.Message.toStdString();
    }
}

}  // namespace
