#include "client/utils/uDlgFrontend.h"
#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(TDlgFrontend, FirstInterruptionWinsAndMarksTheProcessAsFailed)
{
    TDlgFrontend dlg;
    EXPECT_TRUE(dlg.SemInterrupcao());
    dlg.DialogoAviso(QStringLiteral("Aviso"), 7, itSemInterrupcao, 12);
    EXPECT_TRUE(dlg.SemInterrupcao());
    EXPECT_FALSE(dlg.ErroProcesso);
    EXPECT_EQ(dlg.TotalMsgs(), 1);

    dlg.DialogoAviso(QStringLiteral("NF já consolidada, não permite alteração!"), 7, itExit, 12);
    dlg.DialogoConfirmacao(QStringLiteral("Continuar?"), 7, itAbort, 13, QStringLiteral("bContinua"));
    EXPECT_TRUE(dlg.InterrupcaoExit());
    EXPECT_FALSE(dlg.InterrupcaoAbort());
    EXPECT_TRUE(dlg.ErroProcesso);
    EXPECT_EQ(dlg.TotalMsgs(), 3);
    EXPECT_EQ(dlg.BuscarMensagem(2), QStringLiteral("Continuar?"));
    EXPECT_THROW(dlg.BuscarMensagem(3), Exception);
}

TEST(TDlgFrontend, AnswersAreFoundByTheLastEntryAndSurviveANewPass)
{
    TDlgFrontend dlg;
    auto resposta = [](const char* variavel, QChar valor) {
        auto r = std::make_unique<TRespostaFront>();
        r->Variavel = QString::fromLatin1(variavel);
        r->Resposta = valor;
        return r;
    };
    EXPECT_EQ(dlg.AddRespostaFront(resposta("bGrava", u'N')), 0);
    EXPECT_EQ(dlg.AddRespostaFront(resposta("bOutra", u'N')), 1);
    EXPECT_EQ(dlg.AddRespostaFront(resposta("bGrava", u'S')), 2);
    EXPECT_EQ(dlg.BuscarResposta(QStringLiteral("bGrava")), QStringLiteral("S"));
    EXPECT_EQ(dlg.BuscarResposta(QStringLiteral("bNenhuma")), QString());

    dlg.Limpar();  // a list without messages: only the interruption is reset
    EXPECT_TRUE(dlg.SemInterrupcao());
    dlg.DialogoAbortar(QStringLiteral("Erro"), 1, itAbort, 2);
    dlg.Limpar();
    EXPECT_TRUE(dlg.SemInterrupcao());
    EXPECT_FALSE(dlg.ErroProcesso);
    EXPECT_FALSE(dlg.TemMensagem());
    EXPECT_EQ(dlg.BuscarResposta(QStringLiteral("bGrava")), QStringLiteral("S"));
}

TEST(TDlgMensagem, LimparKeepsStatusAnswerVariableAndExtraData)
{
    TDlgFrontend dlg;
    dlg.DialogoConfirmacao(QStringLiteral("Gravar?"), 3, itSemInterrupcao, 9, QStringLiteral("bGrava"));
    TDlgMensagem& m = *dlg.ListaDlgMsg[0];
    m.Limpar();
    EXPECT_EQ(m.TextoDeConfirmacao, QString());
    EXPECT_EQ(m.FFuncao, -1);
    EXPECT_EQ(m.UsuarioAprovador, -1);
    EXPECT_EQ(m.IdentificadorIcone, QChar(u' '));
    EXPECT_TRUE(m.ListaDeBotoes.empty());
    EXPECT_EQ(m.StatusCode, 208);
    EXPECT_EQ(m.VarResposta, QStringLiteral("bGrava"));
}

// Extra data that the list refers to without owning it.
class Extra : public TObjetoJson {
public:
    QString Nota = QStringLiteral("123");
    QString Oculto = QStringLiteral("NaoGerarJson");
    TJson ToJson(TContextoJson*, bool) const override
    {
        TJson j = TJson::object();
        utils::json::membroTexto(j, "Nota", Nota);
        utils::json::membroTexto(j, "Oculto", Oculto);
        return j;
    }
};

TEST(TDlgFrontend, JsonHasTheFieldsInDeclarationOrder)
{
    Extra extra;
    TDlgFrontend dlg;
    dlg.DialogoAviso(QStringLiteral("Atenção"), 5, itExit, 11, &extra);
    dlg.DialogoConfirmacao(QStringLiteral("Sim ou não?"), 5, itSemInterrupcao, 11, QStringLiteral("v"));
    auto r = std::make_unique<TRespostaFront>();
    r->Variavel = QStringLiteral("v");
    r->Resposta = u'S';
    dlg.AddRespostaFront(std::move(r));

    const QString esperado = QStringLiteral(
        R"({"Interrupcao":1,"ListaDlgMsg":[)"
        R"({"TextoDeConfirmacao":"Atenção","FFuncao":11,"IdentificadorIcone":"!","UsuarioAprovador":5,)"
        R"("ListaDeBotoes":[{"IdentificadorIcone":"V","PosicaoDoIcone":"L","TextoDoBotao":"Ok","Valor":null}],)"
        R"("InformacoesComplementares":{"Nota":"123"},"StatusCode":412,"VarResposta":""},)"
        R"({"TextoDeConfirmacao":"Sim ou não?","FFuncao":11,"IdentificadorIcone":"?","UsuarioAprovador":5,)"
        R"("ListaDeBotoes":[{"IdentificadorIcone":"U","PosicaoDoIcone":"L","TextoDoBotao":"Sim","Valor":null},)"
        R"({"IdentificadorIcone":"D","PosicaoDoIcone":"L","TextoDoBotao":"Não","Valor":null}],)"
        R"("InformacoesComplementares":null,"StatusCode":208,"VarResposta":"v"}],)"
        R"("ErroProcesso":true,"ListaRespFront":[{"Variavel":"v","Resposta":"S"}],)"
        R"("InformacoesComplementares":null})");
    EXPECT_EQ(utils::json::texto(dlg.ToJson()), esperado);
    EXPECT_EQ(dlg.ListaDlgMsg[1]->ToJsonString(),
              utils::json::texto(dlg.ToJson()["ListaDlgMsg"][1]));
}

}  // namespace
