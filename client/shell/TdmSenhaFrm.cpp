#include "client/shell/TdmSenhaFrm.h"

#include <cmath>

#include "client/commissions/Consulta.h"
#include "client/general/udmGeral.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/FailureTexts.h"

TdmSenhaFrm* dmSenhaFrm = nullptr;

namespace shell {

QString senhaComparavel(const QString& senhaBanco, int criterio)
{
    if (criterio != 0)
        return senhaBanco;
    try {
        return Cript(DeCript(senhaBanco).toUpper());
    } catch (const EConvertError&) {
        return {};  // not a password this installation stored
    }
}

bool senhaConfere(const QString& senhaBanco, const QString& digitada, int criterio)
{
    const QString guardada = senhaComparavel(senhaBanco, criterio);
    if (guardada.isEmpty())
        return false;
    return guardada == Cript(criterio == 0 ? digitada.toUpper() : digitada);
}

}  // namespace shell

TdmSenhaFrm::TdmSenhaFrm(TdmConexao* conexao, TAplicacao* apl, TdmGeral* geral, QObject* parent)
    : QObject(parent), conexao_(conexao), apl_(apl), geral_(geral)
{
    setObjectName(QStringLiteral("dmSenhaFrm"));
    dtsUsuario.setObjectName(QStringLiteral("dtsUsuario"));
    if (TdmGeral* g = geral_ ? geral_ : dmGeral)
        dtsUsuario.SetDataSet(&g->cdsUsuarioConAlt);
}

TdmConexao& TdmSenhaFrm::conexao() const
{
    return conexao_ ? *conexao_ : *dmConexao;
}

TAplicacao& TdmSenhaFrm::session() const
{
    return apl_ ? *apl_ : *Aplicacao;
}

TdmGeral& TdmSenhaFrm::geral() const
{
    return geral_ ? *geral_ : *dmGeral;
}

std::unique_ptr<TPreparaSenhaResposta> TdmSenhaFrm::PreparaSenha()
{
    auto resposta = std::make_unique<TPreparaSenhaResposta>();
    std::unique_ptr<TClientDataSet> regras;
    try {
        regras = commissions::consulta(conexao(),
                                       QStringLiteral("select CRITERIO_SEGURANCA_SENHA,        USA_CONTROLE_SENHAS,        "
                                                      "NRO_SENHAS_UTILIZADAS,        LIMITE_SENHAS_DIGITADAS   from GER_REVENDA  "
                                                      "where EMPRESA = 1   and REVENDA = 1"));
    } catch (const Exception& e) {
        resposta->MensagemErro = e.Message;
        return resposta;
    }
    if (!regras->IsEmpty()) {
        resposta->UsaControleSenhas = regras->FieldByName(QStringLiteral("USA_CONTROLE_SENHAS")).AsString();
        resposta->ForcaSenha = regras->FieldByName(QStringLiteral("CRITERIO_SEGURANCA_SENHA")).AsFloat();
        resposta->NroSenhas = regras->FieldByName(QStringLiteral("NRO_SENHAS_UTILIZADAS")).AsFloat();
        resposta->LimiteSenhas = regras->FieldByName(QStringLiteral("LIMITE_SENHAS_DIGITADAS")).AsFloat();
    }
    // The change reads the user's own row when it runs; no list of stored
    // passwords is loaded here.
    return resposta;
}

namespace {

// The most characters without accent (one byte each) a new password may have
// for its ciphered form to fit a column of `tamanho` characters. The cipher
// works on the password's UTF-8 bytes: an accented letter takes two, other
// symbols up to four, so fewer of them fit.
int maximoSenha(int tamanho)
{
    int n = tamanho;
    while (n > 0 && Cript(QString(n, u'a')).size() > tamanho)
        --n;
    return n;
}

}  // namespace

std::unique_ptr<TTrocaSenhaResposta> TdmSenhaFrm::TrocaSenha(const TTrocaSenha& pTrocaSenha)
{
    auto resposta = std::make_unique<TTrocaSenhaResposta>();
    const auto recusa = [&](const QString& texto) {
        resposta->MensagemErro = texto;
        resposta->Acao = arRetry;
        return std::move(resposta);
    };
    const int usuario = session().Usuario();
    std::unique_ptr<TClientDataSet> linha;
    try {
        linha = commissions::consulta(conexao(),
                                      QStringLiteral("select USUARIO, SENHA from GER_USUARIO where USUARIO = %1").arg(usuario));
    } catch (const Exception& e) {
        return recusa(e.Message);
    }
    if (linha->IsEmpty())
        return recusa(QStringLiteral("Usuário [%1] não encontrado.").arg(usuario));

    const int criterio = int(pTrocaSenha.ForcaSenha);
    if (!shell::senhaConfere(linha->FieldByName(QStringLiteral("SENHA")).AsString(), pTrocaSenha.SenhaAtual, criterio))
        return recusa(QStringLiteral("Senha atual não é válida."));
    if (pTrocaSenha.SenhaNova.trimmed().isEmpty())
        return recusa(QStringLiteral("Senha não pode estar em branco."));
    const int forca = AvaliaForcaSenha(pTrocaSenha.SenhaNova);
    const QString minimo = QStringLiteral("Nível mínimo de segurança da senha exigido deve ser igual ou superior a [%1]");
    if (criterio == 1 && forca < 1)
        return recusa(minimo.arg(QStringLiteral("Média")));
    if (criterio == 2 && forca < 2)
        return recusa(minimo.arg(QStringLiteral("Forte")));
    const QString nova = Cript(pTrocaSenha.SenhaNova);
    // The stored form is longer than what was typed: refused here in the
    // screen's words, never by the database.
    const int tamanho = linha->FieldByName(QStringLiteral("SENHA")).Size;
    if (tamanho > 0 && nova.size() > tamanho)
        return recusa(QStringLiteral("A nova senha pode ter no máximo %1 caracteres sem acento; cada letra acentuada conta "
                                     "como dois, e outros símbolos contam como até quatro.")
                          .arg(maximoSenha(tamanho)));
    if (pTrocaSenha.UsaControleSenhas == u"S" && pTrocaSenha.NroSenhas > 0) {
        const int quantas = int(std::trunc(pTrocaSenha.NroSenhas));
        if (!geral().VerificaUltimasSenhas(usuario, quantas, nova))
            return recusa(QStringLiteral("A nova senha não pode ser igual a uma das últimas [%1] senhas já utilizadas.").arg(quantas));
    }

    // Password, date, first-access flag and history in one transaction: a
    // failure leaves the old password and the forced change in place.
    TdmConexao& con = conexao();
    const auto grava = [&] {
        TClientDataSet sds;
        sds.CommandText = QStringLiteral("update GER_USUARIO set SENHA = :SENHA, DTA_ULT_TROCA_SENHA = %1, "
                                         "ALTERA_SENHA_PRIMEIRO_ACESSO = 'N' where USUARIO = %2")
                              .arg(DataPSql(session().BancoDados(), geral().DataBD()))
                              .arg(usuario);
        sds.Params.CreateParam(ftString, QStringLiteral("SENHA")).SetAsString(nova);
        if (!con.ExecutaDMLParam(sds))
            throw EDatabaseError(con.GetMensagemErro());
        geral().GravaHistoricoSenha(usuario, nova);
        return true;
    };
    // Inside a transaction of the caller's the change is part of it.
    session::FimTransacao fim;
    if (!con.EmTransacao()) {
        fim = session::emTransacao(con, grava);
    } else {
        try {
            grava();
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& e) {
            fim.erro = e.Message;
        }
    }
    if (fim.desconhecido)
        return recusa(data::saveOutcomeUnknownMessage(fim.erro));
    if (!fim.erro.isEmpty())
        return recusa(QStringLiteral("Não foi possível alterar a senha.\r\n") + session::textoParaUsuario(fim.erro));
    resposta->MensagemErro = QStringLiteral("Senha alterada com sucesso.");
    resposta->Ok = true;
    resposta->Acao = arNone;
    return resposta;
}

int TdmSenhaFrm::ForcadaSenhaFrm(const QString& pSenha)
{
    return AvaliaForcaSenha(pSenha);
}

void TdmSenhaFrm::FinalizaMntSenha()
{
    // The server's provider holds the list's statement (names, codes and the
    // dates of the last change, never a password).
    TClientDataSet& ds = geral().cdsUsuarioConAlt;
    ds.Close();
    ds.Open();
}
