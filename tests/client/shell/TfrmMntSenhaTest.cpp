// The password change against the stand-in: the rules of company 1, the
// history, the one-transaction store, the session's password, the dialog's
// own refusals and the strength meter.
#include "client/shell/TfrmMntSenha.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "client/shell/TdmSenhaFrm.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/FailureTexts.h"
#include "tests/client/shell/LoginFixture.h"

namespace {

using shelltest::LoginBanco;

class Senha : public LoginBanco {
protected:
    Senha()
    {
        apl.SetUsuario(1);
        apl.SetsPbSenhaUsuario(QStringLiteral("ADMIN123"));
    }
    void regras(int criterio, const char* controle, int nroSenhas)
    {
        Sql(QStringLiteral("update GER_REVENDA set CRITERIO_SEGURANCA_SENHA = %1, USA_CONTROLE_SENHAS = '%2', NRO_SENHAS_UTILIZADAS = %3 "
                           "where EMPRESA = 1 and REVENDA = 1")
                .arg(criterio)
                .arg(QLatin1String(controle))
                .arg(nroSenhas));
    }
    // Opens the dialog, types the three passwords and clicks OK.
    void troca(TfrmMntSenha& dlg, const QString& atual, const QString& nova, const QString& confirma = {})
    {
        dlg.FormShow();
        dlg.edtSenhaAtual->setText(atual);
        dlg.edtNovaSenha->setText(nova);
        dlg.edtConfirmacao->setText(confirma.isEmpty() ? nova : confirma);
        dlg.btnOkClick();
    }
    QString senhaGuardada(int usuario = 1)
    {
        return DeCript(Texto(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = %1").arg(usuario)));
    }
};

TEST_F(Senha, CriterionZeroTakesTheCurrentPasswordInAnyCaseAndStoresTheNewAsTyped)
{
    regras(0, "N", 0);
    Sql(QStringLiteral("update GER_USUARIO set ALTERA_SENHA_PRIMEIRO_ACESSO = 'S' where USUARIO = 1"));
    TfrmMntSenha dlg(nullptr, &conexao, &apl, geral.get());
    dialogos.expectMessage(QStringLiteral("Senha alterada com sucesso."), mrOk);
    troca(dlg, QStringLiteral("admin123"), QStringLiteral("Nova#Senha9"));
    EXPECT_EQ(dlg.modalResult(), mrOk);
    EXPECT_EQ(senhaGuardada(), QStringLiteral("Nova#Senha9"));
    EXPECT_EQ(apl.sPbSenhaUsuario(), QStringLiteral("Nova#Senha9"));
    EXPECT_EQ(Texto(QStringLiteral("select ALTERA_SENHA_PRIMEIRO_ACESSO from GER_USUARIO where USUARIO = 1")), QStringLiteral("N"));
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO_HISTORICO where USUARIO = 1 and SENHA = '%1'")
                                            .arg(Cript(QStringLiteral("Nova#Senha9")))),
              1);
    EXPECT_EQ(conexao.ExecutaSQLFloat(QStringLiteral("select DTA_ULT_TROCA_SENHA from GER_USUARIO where USUARIO = 1")),
              EncodeDate(2026, 4, 15));
}

TEST_F(Senha, StrengthCriterionRefusesAWeakerScore)
{
    // "Abcdefg1" scores 1: eight characters, a digit, upper and lower case.
    struct Caso {
        int criterio;
        const char* mensagem;
    } casos[] = {{2, "Nível mínimo de segurança da senha exigido deve ser igual ou superior a [Forte]"},
                 {1, "Senha alterada com sucesso."}};
    ASSERT_EQ(AvaliaForcaSenha(QStringLiteral("Abcdefg1")), 1);
    for (const Caso& c : casos) {
        regras(c.criterio, "N", 0);
        TdmSenhaFrm dm(&conexao, &apl, geral.get());
        TTrocaSenha pedido;
        pedido.ForcaSenha = c.criterio;
        pedido.SenhaAtual = QStringLiteral("ADMIN123");
        pedido.SenhaNova = QStringLiteral("Abcdefg1");
        const auto r = dm.TrocaSenha(pedido);
        EXPECT_EQ(r->MensagemErro, QString::fromUtf8(c.mensagem)) << c.criterio;
        EXPECT_EQ(r->Ok, c.criterio == 1);
    }
}

TEST_F(Senha, OnlyTheNewestPasswordsOfTheHistoryAreRefused)
{
    Sql(QStringLiteral("delete from GER_USUARIO_HISTORICO where USUARIO = 1;"
                       "insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values (1, 46000, '%1'), (1, 46001, '%2'), "
                       "(1, 46002, '%3'), (1, 46003, '%4');")
            .arg(Cript(QStringLiteral("Quarta#01")), Cript(QStringLiteral("Terceira#01")), Cript(QStringLiteral("Segunda#01")),
                 Cript(QStringLiteral("ADMIN123"))));
    TdmSenhaFrm dm(&conexao, &apl, geral.get());
    TTrocaSenha pedido;
    pedido.ForcaSenha = 1;
    pedido.NroSenhas = 3;
    pedido.UsaControleSenhas = QStringLiteral("S");
    pedido.SenhaAtual = QStringLiteral("ADMIN123");
    pedido.SenhaNova = QStringLiteral("Terceira#01");
    EXPECT_EQ(dm.TrocaSenha(pedido)->MensagemErro,
              QStringLiteral("A nova senha não pode ser igual a uma das últimas [3] senhas já utilizadas."));
    pedido.SenhaNova = QStringLiteral("Quarta#01");
    EXPECT_TRUE(dm.TrocaSenha(pedido)->Ok);
}

TEST_F(Senha, DialogRefusalsKeepItOpen)
{
    regras(0, "N", 0);
    struct Caso {
        const char *atual, *nova, *confirma, *mensagem;
    } casos[] = {
        {"ADMIN123", "   ", "   ", "Senha não pode estar em branco."},
        {"ADMIN123", "Nova#Senha9", "Nova#Senha8", "\"Senha\" e \"Confirma senha\" devem ser iguais."},
        {"ADMIN123", "ADMIN123  ", "ADMIN123  ", "Nova Senha não pode ser igual Senha Atual."},
        {"ERRADA", "Nova#Senha9", "Nova#Senha9", "Senha atual não é válida."},
    };
    TfrmMntSenha dlg(nullptr, &conexao, &apl, geral.get());
    for (const Caso& c : casos) {
        dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        troca(dlg, QString::fromLatin1(c.atual), QString::fromLatin1(c.nova), QString::fromLatin1(c.confirma));
        EXPECT_EQ(dlg.modalResult(), mrNone) << c.mensagem;
    }
    EXPECT_EQ(senhaGuardada(), QStringLiteral("ADMIN123"));
    EXPECT_EQ(apl.sPbSenhaUsuario(), QStringLiteral("ADMIN123"));
}

// A new password whose ciphered form does not fit SENHA (200 characters) is
// refused in the screen's words before anything is stored, naming the limit
// as it counts. The stored form is a 16-byte tag and the typed UTF-8 bytes in
// unpadded base64: ceil(4 * (16 + n) / 3) characters, at most 200 for n = 134
// bytes (4 * 150 / 3 = 200), 202 for n = 135. A letter without accent is one
// byte, "é" two: 134 "é" are 268 bytes, 133 "a" and one "é" 135 (refused),
// 132 "a" and one "é" 134 (stored, 133 characters).
TEST_F(Senha, APasswordTooLongForTheColumnIsRefusedInTheScreensWords)
{
    regras(0, "N", 0);
    const QString recusa = QStringLiteral("A nova senha pode ter no máximo 134 caracteres sem acento; cada letra acentuada conta "
                                          "como dois, e outros símbolos contam como até quatro.");
    const QString e = QStringLiteral("é");
    struct Caso {
        const char* nome;
        QString nova;
        bool guardada;
    } casos[] = {
        {"5,000 letters", QString(5000, u'x'), false},
        {"134 accented letters", e.repeated(134), false},
        {"134 characters, one of them accented", QString(133, u'a') + e, false},
        {"134 letters without accent", QString(134, u'y'), true},
        {"133 characters, one of them accented", QString(132, u'a') + e, true},
    };
    QString atual = QStringLiteral("ADMIN123");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A success closes the dialog: each try opens it anew, as the login does.
        TfrmMntSenha dlg(nullptr, &conexao, &apl, geral.get());
        dlg.show();
        dlg.FormShow();
        dlg.edtSenhaAtual->setText(atual);
        for (QLineEdit* edit : {dlg.edtNovaSenha, dlg.edtConfirmacao}) {
            edit->clear();
            edit->setFocus();
            // One key per character; an accented one comes as the keyboard
            // layout sends it, its text without a key code of its own.
            for (const QChar ch : c.nova) {
                if (ch.unicode() < 0x80)
                    QTest::keyClick(edit, char(ch.unicode()));
                else
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
        }
        ASSERT_EQ(dlg.edtNovaSenha->text(), c.nova);
        const QString esperada = c.guardada ? QStringLiteral("Senha alterada com sucesso.") : recusa;
        dialogos.expectMessage(esperada, mrOk);
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
        ASSERT_FALSE(dialogos.asked().isEmpty());
        EXPECT_EQ(dialogos.asked().last().text, esperada);
        EXPECT_EQ(dlg.modalResult(), c.guardada ? mrOk : mrNone);
        if (c.guardada)
            atual = c.nova;
        EXPECT_EQ(senhaGuardada(), atual);
    }
}

TEST_F(Senha, FailedStoreKeepsTheOldPasswordAndTheFirstAccessFlag)
{
    regras(0, "N", 0);
    Sql(QStringLiteral("update GER_USUARIO set ALTERA_SENHA_PRIMEIRO_ACESSO = 'S' where USUARIO = 1;"
                       "create trigger recusa_historico before insert on GER_USUARIO_HISTORICO "
                       "begin select raise(abort, 'historico recusado'); end;"));
    TfrmMntSenha dlg(nullptr, &conexao, &apl, geral.get());
    dialogos.expectMessage(QStringLiteral("Não foi possível alterar a senha."), mrOk);
    troca(dlg, QStringLiteral("ADMIN123"), QStringLiteral("Nova#Senha9"));
    EXPECT_EQ(dlg.modalResult(), mrNone);
    EXPECT_EQ(senhaGuardada(), QStringLiteral("ADMIN123"));
    EXPECT_EQ(Texto(QStringLiteral("select ALTERA_SENHA_PRIMEIRO_ACESSO from GER_USUARIO where USUARIO = 1")), QStringLiteral("S"));
    EXPECT_EQ(apl.sPbSenhaUsuario(), QStringLiteral("ADMIN123"));
    EXPECT_FALSE(conexao.EmTransacao());
}

// What the database refuses (the rules read as the dialog opens, the user's
// row read at OK, the store) and a server gone: the dialog says it in the
// program's words, never the engine's, stays open and keeps the password.
TEST_F(Senha, RefusalsAndALostServerAreSaidInTheUsersWords)
{
    regras(0, "N", 0);
    const QString consultaRecusada = QStringLiteral("O banco de dados recusou a consulta.");
    TfrmMntSenha dlg(nullptr, &conexao, &apl, geral.get());
    Sql(QStringLiteral("ALTER TABLE GER_REVENDA RENAME COLUMN CRITERIO_SEGURANCA_SENHA TO CRITERIO_ANTES"));
    dialogos.expectMessage(consultaRecusada, mrOk);
    dlg.FormShow();
    Sql(QStringLiteral("ALTER TABLE GER_REVENDA RENAME COLUMN CRITERIO_ANTES TO CRITERIO_SEGURANCA_SENHA"));

    struct Caso {
        const char* nome;
        QString prepara, desfaz, mensagem;
    };
    const Caso casos[] = {
        {"the user's row unreadable", QStringLiteral("ALTER TABLE GER_USUARIO RENAME COLUMN SENHA TO SENHA_ANTES"),
         QStringLiteral("ALTER TABLE GER_USUARIO RENAME COLUMN SENHA_ANTES TO SENHA"), consultaRecusada},
        {"the database busy",
         QStringLiteral("CREATE TRIGGER senha_ocupada BEFORE UPDATE ON GER_USUARIO "
                        "BEGIN SELECT RAISE(ABORT, 'database is locked'); END"),
         QStringLiteral("DROP TRIGGER senha_ocupada"),
         QStringLiteral("Não foi possível alterar a senha.\r\nO banco de dados está ocupado com outro processo. "
                        "Tente novamente.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(c.prepara);
        dialogos.expectMessage(c.mensagem, mrOk);
        troca(dlg, QStringLiteral("ADMIN123"), QStringLiteral("Nova#Senha9"));
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dlg.modalResult(), mrNone);
        Sql(c.desfaz);
        EXPECT_EQ(senhaGuardada(), QStringLiteral("ADMIN123"));
    }

    // The server gone: the rules as the dialog opens and the user's row at OK
    // are each said to need the program started again.
    servidor->stop();
    const QString reinicie = QStringLiteral("Feche o programa e abra-o novamente para continuar.");
    dialogos.expectMessage(reinicie, mrOk);
    dialogos.expectMessage(reinicie, mrOk);
    troca(dlg, QStringLiteral("ADMIN123"), QStringLiteral("Nova#Senha9"));
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dlg.modalResult(), mrNone);
    EXPECT_EQ(apl.sPbSenhaUsuario(), QStringLiteral("ADMIN123"));
    for (const auto& pergunta : dialogos.asked())
        EXPECT_FALSE(data::isEngineText(pergunta.text)) << pergunta.text.toStdString();
}

TEST_F(Senha, OnlyTheSessionUsersRowChanges)
{
    regras(0, "N", 0);
    const QString outra = Texto(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = 10"));
    TdmSenhaFrm dm(&conexao, &apl, geral.get());
    TTrocaSenha pedido;
    pedido.SenhaAtual = QStringLiteral("ADMIN123");
    pedido.SenhaNova = QStringLiteral("Nova#Senha9");
    apl.SetUsuario(99999);  // no such user
    const auto recusada = dm.TrocaSenha(pedido);
    EXPECT_FALSE(recusada->Ok);
    EXPECT_EQ(recusada->Acao, arRetry);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO where SENHA = '%1'")
                                            .arg(Cript(QStringLiteral("Nova#Senha9")))),
              0);
    apl.SetUsuario(1);
    EXPECT_TRUE(dm.TrocaSenha(pedido)->Ok);
    EXPECT_EQ(Texto(QStringLiteral("select SENHA from GER_USUARIO where USUARIO = 10")), outra);
}

TEST_F(Senha, UserListKeepsNoPasswords)
{
    TdmSenhaFrm dm(&conexao, &apl, geral.get());
    dm.FinalizaMntSenha();
    EXPECT_TRUE(geral->cdsUsuarioConAlt.Active());
    EXPECT_EQ(geral->cdsUsuarioConAlt.FindField(QStringLiteral("SENHA")), nullptr);
    EXPECT_NE(geral->cdsUsuarioConAlt.FindField(QStringLiteral("NOME")), nullptr);
}

TEST_F(Senha, MeterShowsOnePanelPerLevel)
{
    TfrmMntSenha dlg(nullptr, &conexao, &apl, geral.get());
    struct Caso {
        const char* texto;
        bool fraca, media, forte;
        const char* legenda;  // of the last panel shown
    } casos[] = {
        {"", false, false, false, ""},
        {"Ab1#xy", true, false, false, "Fraca"},  // six characters score 0
        {"Abcdefg1", true, true, false, "Media"},
        {"Abcdef#1", true, true, true, "Forte"},
    };
    for (const Caso& c : casos) {
        dlg.edtNovaSenha->setText(QString::fromLatin1(c.texto));
        EXPECT_EQ(!dlg.pnlFraca->isHidden(), c.fraca) << c.texto;
        EXPECT_EQ(!dlg.pnlMedia->isHidden(), c.media) << c.texto;
        EXPECT_EQ(!dlg.pnlForte->isHidden(), c.forte) << c.texto;
        QLabel* ultimo = c.forte ? dlg.pnlForte : c.media ? dlg.pnlMedia : dlg.pnlFraca;
        if (c.fraca) {
            EXPECT_EQ(ultimo->text(), QString::fromLatin1(c.legenda)) << c.texto;
        }
    }
}

}  // namespace
