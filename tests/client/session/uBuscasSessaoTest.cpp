// The session look-ups of start-up and login against the stand-in on the demo
// database, through the SQL layer with the Oracle dialect (the server's date
// comes from SYSDATE on the test's clock).
#include <QFile>
#include <gtest/gtest.h>

#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "proxy/TAplicacaoServerClient.h"
#include "platform/data/DateTime.h"
#include "platform/os/Clock.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"

namespace {

// The users' dealerships (user 11: (1,1) and (1,2 PADRAO S); user 12: no PADRAO S;
// user 13: none), a company without dealerships, user 12's e-mail and password,
// and the parameters of dealership 1/2.
QString PreparoBuscas()
{
    return QStringLiteral(
        "delete from GER_USUARIO_REVENDA where USUARIO in (11, 12, 13);"
        "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO, CAIXA, IMPRESSORA) values "
        "(11, 1, 1, 'N', 5, 6), (11, 1, 2, 's', 7, 8), (12, 1, 1, 'N', 3, 4), (12, 2, 1, 'N', 9, 9);"
        "delete from GER_FUNCAO_USUARIO where USUARIO = 12;"
        "insert into GER_EMPRESA (EMPRESA, NOME) values (3, 'SEM LOJAS');"
        "update GER_USUARIO set EMAIL = 'Joao.Silva@Zelt.example', SENHA = '") +
        Cript(QStringLiteral("segredo-9")) +
        QStringLiteral("' where USUARIO = 12;"
                       "update GER_REVENDA set MARCA = 'LX', TIPO_MARCA = 'A', USA_NOME_FANTASIA_RODAPE = 'S', "
                       "QDT_HORAS_DIF_SERVIDOR = 0, URL_ZELT_DMS = 'https://dms/ZeltDMSPrincipal/api', EXTENSAO_RELATORIO = 1, "
                       "ESTPECAS_ST = 'S', IPI_VENDA = 'N', ID_NO_ICARROS = 77, SISTEMA_SAT = 2, CNPJ = '12345678000199', "
                       "USA_NFCE = 'S', NFCE_ENDERECO = 'https://nfce' where EMPRESA = 1 and REVENDA = 2;");
}

class Buscas : public teste::SessaoDemo {
protected:
    Buscas() : SessaoDemo(PreparoBuscas()) {}

    // A session of user `usuario` in company 1, dealership 2.
    void Sessao(int usuario, TDateTime processamento, TDateTime encerramento)
    {
        apl.SetUsuario(usuario);
        apl.SetEmpresa(1);
        apl.SetRevenda(2);
        apl.SetDataProcessamento(processamento);
        apl.SetDataEncerramento(encerramento);
    }
};

TEST_F(Buscas, DefaultDealershipOfTheUser)
{
    struct Caso {
        const char* nome;
        int usuario;
        QString empresaAuto, revendaAuto;
        int empresa, revenda, caixa, impressora;
    };
    const QList<Caso> casos = {
        {"the PADRAO row", 11, {}, {}, 1, 2, 7, 8},
        {"no PADRAO row: the first", 12, {}, {}, 1, 1, 3, 4},
        {"automatic login with a row", 11, QStringLiteral("1"), QStringLiteral("1"), 1, 1, 5, 6},
        {"automatic login without a row keeps till and printer", 11, QStringLiteral("1"), QStringLiteral("3"), 1, 3, 42, 43},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apl.SetUsuario(c.usuario);
        apl.SetCaixaUsuarioRevenda(42);
        apl.SetImpressoraUsuarioRomaneio(43);
        ASSERT_TRUE(BuscaRevendaPadraoUsuario(apl, dm, c.empresaAuto, c.revendaAuto, true));
        EXPECT_EQ(apl.Empresa(), c.empresa);
        EXPECT_EQ(apl.Revenda(), c.revenda);
        EXPECT_EQ(apl.CaixaUsuarioRevenda(), c.caixa);
        EXPECT_EQ(apl.ImpressoraUsuarioRomaneio(), c.impressora);
        EXPECT_EQ(apl.cdsPbAtualiza.RecordCount(), 0);  // sent and emptied
        EXPECT_EQ(apl.xPbAplicacaoSC->GetRevenda(), c.revenda);  // the server-side session has them
        EXPECT_FALSE(dm.cdsAux.Active());
    }

    // No dealership: error 2009 in a box, or in the caller's text for the web.
    apl.SetUsuario(13);
    dialogos.expectMessage(QStringLiteral("[Erro 2009] Nenhuma Revenda vinculada a este usuário."), mrOk);
    EXPECT_FALSE(BuscaRevendaPadraoUsuario(apl, dm, {}, {}, true));
    QString mensagem;
    EXPECT_FALSE(BuscaRevendaPadraoUsuarioWeb(apl, dm, {}, {}, true, true, mensagem));
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("[Erro 2009]")));
    EXPECT_FALSE(BuscaRevendaPadraoUsuario(apl, dm, {}, {}, false));  // silent
}

TEST_F(Buscas, FederatedUserByEmail)
{
    EXPECT_TRUE(BuscaUsuarioAutenticacaoFederada(apl, dm, QStringLiteral("joao.silva@zelt.EXAMPLE")));
    EXPECT_EQ(apl.UsuarioAutenticacaoFederada(), (TUsuarioAutenticacaoFederada{12, QStringLiteral("U12"), QStringLiteral("segredo-9")}));
    EXPECT_FALSE(BuscaUsuarioAutenticacaoFederada(apl, dm, QStringLiteral("o'brien@zelt.example")));
    EXPECT_EQ(apl.UsuarioAutenticacaoFederada().Usuario, -1);
}

TEST_F(Buscas, DealershipDataFillsTheSession)
{
    Sessao(1, EncodeDate(2026, 4, 15), EncodeDate(2026, 3, 31));
    apl.SetURLAzure(QStringLiteral("   "));  // blanks only do not count
    ASSERT_TRUE(BuscaDadosRevenda(apl, dm, true));
    EXPECT_EQ(apl.NomeEmpresa(), QStringLiteral("ZELT AUTO LOJA 1 LTDA"));
    EXPECT_EQ(apl.RazaoSocial(), QStringLiteral("ZELT AUTO LOJA 2 LTDA"));
    EXPECT_EQ(apl.RevendaRodape(), QStringLiteral("ZELT AUTO LOJA 2"));
    EXPECT_EQ(apl.Marca(), QStringLiteral("TOYO"));
    EXPECT_EQ(apl.Extensao_agendaProc(), QStringLiteral(".pdf"));
    EXPECT_TRUE(apl.Regime_Pecas_ST());
    EXPECT_FALSE(apl.Tributa_IPI_Pecas());
    EXPECT_TRUE(apl.IntegraICarros());
    EXPECT_EQ(apl.SistemaSAT(), 2);
    EXPECT_TRUE(apl.UsaNFCe());
    EXPECT_EQ(apl.URLZeltDMS(), QStringLiteral("https://dms/ZeltDMSPrincipal/api"));
    EXPECT_EQ(apl.CNPJ(), QStringLiteral("12345678000199"));
    EXPECT_EQ(BuscaCnpjBase(QStringLiteral("  ") + apl.CNPJ() + QStringLiteral(" ")), QStringLiteral("12345678"));
    EXPECT_EQ(BuscaCnpjBase(QStringLiteral("123456")), QString());
    EXPECT_EQ(FDataDB(), agora);
}

TEST_F(Buscas, ProcessingMonthWindowAndPermission)
{
    struct Caso {
        const char* nome;
        int usuario;
        TDateTime servidor, processamento, encerramento;
        QString erro;  // empty: accepted
    };
    const TDateTime marco = EncodeDate(2026, 3, 31);
    const QList<Caso> casos = {
        {"server April, processing April", 1, EncodeDate(2026, 4, 10), EncodeDate(2026, 4, 10), marco, {}},
        {"server April, processing March", 1, EncodeDate(2026, 4, 10), EncodeDate(2026, 3, 20), marco, QStringLiteral("Mês/Ano da Data de processamento")},
        {"server April, processing May", 1, EncodeDate(2026, 4, 10), EncodeDate(2026, 5, 2), marco, QStringLiteral("Altere o login para Mês/Ano [04/2026]")},
        {"server March, processing March", 1, EncodeDate(2026, 3, 31), EncodeDate(2026, 3, 10), marco, {}},
        {"no function 247, another day", 12, EncodeDate(2026, 4, 10), EncodeDate(2026, 4, 11), marco, QStringLiteral("[Erro 2454]")},
        {"no function 247, the server's day", 12, EncodeDate(2026, 4, 10), EncodeDate(2026, 4, 10), marco, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        agora = c.servidor + 0.5;
        Sessao(c.usuario, c.processamento, c.encerramento);
        if (!c.erro.isEmpty())
            dialogos.expectMessage(c.erro, mrOk);
        EXPECT_EQ(BuscaDadosRevenda(apl, dm, true), c.erro.isEmpty());
        if (!c.erro.isEmpty()) {
            EXPECT_TRUE(apl.sPbMsgTarvekWeb().contains(c.erro));
        }
    }
    // Company and dealership that do not exist.
    Sessao(1, EncodeDate(2026, 4, 10), marco);
    agora = EncodeDate(2026, 4, 10);
    apl.SetEmpresa(9);
    QString mensagem;
    EXPECT_FALSE(BuscaDadosRevendaWeb(apl, dm, true, true, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("[Erro 2006] Empresa não encontrada. Código [9]"));
    apl.SetEmpresa(3);
    EXPECT_FALSE(BuscaDadosRevendaWeb(apl, dm, true, true, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("[Erro 2007] Nenhuma revenda cadastrada."));
    apl.SetEmpresa(1);
    apl.SetRevenda(8);
    EXPECT_FALSE(BuscaDadosRevendaWeb(apl, dm, true, true, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("[Erro 2008] Revenda não encontrada. Código [8]"));
    EXPECT_EQ(apl.sPbMsgTarvekWeb(), mensagem);
    // Without showing, the message is only kept.
    mensagem.clear();
    EXPECT_FALSE(BuscaDadosRevendaWeb(apl, dm, false, true, mensagem));
    EXPECT_TRUE(mensagem.isEmpty());
    EXPECT_TRUE(apl.sPbMsgTarvekWeb().startsWith(QStringLiteral("[Erro 2008]")));
}

// A clock whose sleeps answer the pending web question after `depois` rounds.
class RelogioResposta : public os::ManualClock {
public:
    RelogioResposta(TAplicacao& a, int depois) : apl(a), resta(depois) {}
    void sleepMs(qint64 ms) override
    {
        ManualClock::sleepMs(ms);
        if (--resta == 0)
            apl.SetRetornoCallback(QString());
    }
    TAplicacao& apl;
    int resta;
};

TEST_F(Buscas, WaitForTheWebAnswerIsBounded)
{
    struct Caso {
        bool pendente;
        int respondeApos;
        int voltas;
    };
    for (const Caso c : {Caso{false, -1, 1}, Caso{true, 3, 3}, Caso{true, -1, 30}}) {
        RelogioResposta relogio(apl, c.respondeApos);
        os::ClockGuard guarda(relogio);
        apl.SetRetornoCallback(c.pendente ? QStringLiteral("pergunta") : QString());
        VerificaCallBack(apl);
        EXPECT_EQ(relogio.sleeps(), c.voltas);
        EXPECT_EQ(relogio.totalSlept(), c.voltas * 1000);
    }
    EXPECT_TRUE(VersaoOk());
    EXPECT_TRUE(VersaoBDValida());
}

TEST_F(Buscas, MessageDialogKeepsItsText)
{
    TAplicacao* anterior = Aplicacao;
    Aplicacao = &apl;
    dialogos.expectMessage(QStringLiteral("Confirma?"), mrYes);
    EXPECT_EQ(MostraMensagemDlg(QStringLiteral("Confirma?"), mtConfirmation, {mbYes, mbNo}), mrYes);
    Aplicacao = anterior;
    EXPECT_EQ(dialogos.asked().last().title, QStringLiteral("Confirmação"));
    EXPECT_EQ(apl.MensagemWebService(), QStringLiteral("Confirma?"));
}

}  // namespace
