// Invoice movement records: the date rules of an invoice header's post, the
// front-desk contact check, the service-request check, the workflow document
// number on an invoice's receivables and the server's change check.
//
// The header and line datasets are registered as logged tables with the
// other records (udmFaturamentoRegistros.cpp); the header's rules run here
// first and end in the same change-log step.
#include <QJsonValue>
#include <cmath>

#include "client/billing/udmFaturamento.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "proxy/TdmFaturamentoServerClient.h"

namespace {

// Permission that exempts a user from the accounting journal's date.
constexpr int kMovimentoIsentoDiario = 121;
// Permission that keeps a free-text invoice's entry date from lying before
// the processing date.
constexpr int kMovimentoEntradaDataAtual = 1011;

[[noreturn]] void movimentoRecusa(const QString& mensagem, TMsgDlgType tipo = mtError)
{
    MensagemDlg(mensagem, tipo, {mbOK});
    Abort();
}

bool movimentoPermissao(int funcao)
{
    return functions::moduloGeral().PermissaoFuncao(Aplicacao->Usuario(), funcao);
}

// The first column of the first row `sql` answers through `ds`, read by
// `le`; `padrao` when there is no row or the value is null. The dataset is
// closed again.
template <class T, class Le>
T movimentoPrimeiroValor(TClientDataSet& ds, const QString& sql, T padrao, Le le)
{
    ds.Close();
    ds.CommandText = sql;
    ds.Open();
    T valor = padrao;
    if (!ds.IsEmpty() && ds.FieldCount() > 0 && !ds.Fields(0).IsNull())
        valor = le(ds.Fields(0));
    ds.Close();
    return valor;
}

}  // namespace

void TdmFaturamento::ligaMovimento()
{
    for (TClientDataSet* capa : {&cdsMovtoCapa, &cdsMovtoCapaaux}) {
        capa->AfterEdit = [this](TClientDataSet& d) { cdsMovtoCapaAfterEdit(d); };
        capa->BeforePost = [this](TClientDataSet& d) { cdsMovtoCapaBeforePost(d); };
    }
    cdsContatosFCX.BeforePost = [this](TClientDataSet& d) { cdsContatosFCXBeforePost(d); };
}

void TdmFaturamento::cdsMovtoCapaAfterEdit(TClientDataSet& DataSet)
{
    DataEntradaSaida = DataSet.FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA")).AsDateTime();
}

void TdmFaturamento::cdsMovtoCapaBeforePost(TClientDataSet& DataSet)
{
    const TDateTime entrada = DataSet.FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA")).AsDateTime();
    const TDateTime documento = DataSet.FieldByName(QStringLiteral("DTA_DOCUMENTO")).AsDateTime();
    if (DateOf(entrada) < DateOf(documento))
        movimentoRecusa(QStringLiteral("Data de entrada/saída não pode ser menor que a data do documento."));

    if (!movimentoPermissao(kMovimentoIsentoDiario)) {
        const QString empresa = QString::number(DataSet.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
        const QString revenda = QString::number(DataSet.FieldByName(QStringLiteral("REVENDA")).AsInteger());
        // No journal row (or no date in it) is the zero date: any entry after 30/12/1899 passes.
        const TDateTime diario = movimentoPrimeiroValor<TDateTime>(
            sdsAux,
            QStringLiteral("select DTA_LIVRO_DIARIO from FAT_NUMERACAO_LIVROS where EMPRESA = ") + empresa +
                QStringLiteral(" and REVENDA = ") + revenda,
            0, [](const TField& f) { return f.AsDateTime(); });
        if (!(entrada > diario))
            movimentoRecusa(
                QStringLiteral("[Erro 2358] Data de Entrada/Saída não pode ser menor que a data do diário contábil."));
    }

    if (DataSet.FieldByName(QStringLiteral("STATUS")).AsString() == u"F" &&
        (MonthOf(entrada) != MonthOf(DataEntradaSaida) || YearOf(entrada) != YearOf(DataEntradaSaida)))
        movimentoRecusa(QStringLiteral(
            "Não é possível alterar o mês/ano da data de entrada/saída em uma nota fiscal já consolidada."));

    const QString descLivre = movimentoPrimeiroValor<QString>(
        sdsAux,
        QStringLiteral("select UTILIZA_DESCLIVRE from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = ") +
            QuotedStr(DataSet.FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString()),
        QStringLiteral("N"), [](const TField& f) { return f.AsString(); });
    if (descLivre == u"S" && Aplicacao->Usuario() > 0 && movimentoPermissao(kMovimentoEntradaDataAtual) &&
        Aplicacao->DataProcessamento() > entrada)
        movimentoRecusa(QStringLiteral("Usuário não autorizado a dar entrada na nota com data diferente da data atual!"),
                        mtInformation);

    Registro().logaPost(DataSet);
}

void TdmFaturamento::cdsContatosFCXBeforePost(TClientDataSet& DataSet)
{
    // The contact is the row being posted (not the current row of cdsContatosFC,
    // which may stand on another contact).
    const QString contato = QString::number(DataSet.FieldByName(QStringLiteral("CONTATO")).AsInteger());
    const QString origem = DataSet.FieldByName(QStringLiteral("ORIGEM")).AsString();
    const QString tipoOS = DataSet.FieldByName(QStringLiteral("TIPO_OS")).AsString();
    const QString empresa = QString::number(Aplicacao->Empresa());
    const QString revenda = QString::number(Aplicacao->Revenda());

    QString sql = QStringLiteral("select NUMERO_NOTA_FISCAL from FAT_MOVIMENTO_CAPA where CONTATO = ") + contato +
                  QStringLiteral(" and EMPRESA = ") + empresa + QStringLiteral(" and REVENDA = ") + revenda;
    if (tipoOS != u"X")
        sql += QStringLiteral(" and TIPO_OS = ") + QuotedStr(tipoOS);
    sql += QStringLiteral(" and STATUS = 'F' and SERIE_NOTA_FISCAL NOT IN ('DL')");
    cdsCon.Close();
    cdsCon.CommandText = sql;
    cdsCon.Open();
    if (!cdsCon.IsEmpty()) {
        DataSet.Cancel();
        cdsCon.Close();
        movimentoRecusa(QStringLiteral("[Erro 2490] Já existe nota fiscal emitida para este contato.\r\n Não será "
                                       "possível alterar sua Situação para Pendente."));
    }
    cdsCon.Close();

    if (Aplicacao->BancoDados() != u"ORACLE")
        return;
    // The front desk holds the row while it works on the contact: the probe
    // fails at once instead of waiting for it.
    cdsCon.CommandText = QStringLiteral("SELECT SITUACAO FROM FAT_FRENTE_CAIXA where EMPRESA = ") + empresa +
                         QStringLiteral(" and REVENDA = ") + revenda + QStringLiteral(" and CONTATO = ") + contato +
                         QStringLiteral(" and ORIGEM = ") + QuotedStr(origem) + QStringLiteral(" and TIPO_OS = ") +
                         QuotedStr(tipoOS) + QStringLiteral(" for update nowait");
    try {
        cdsCon.Open();
    } catch (const Exception&) {
        cdsCon.Close();
        movimentoRecusa(QStringLiteral("O contato está bloqueado pelo Frente de Caixa, favor fechar o frente de caixa "
                                       "antes de alterar a situação do contato."));
    }
    cdsCon.Close();
}

bool TdmFaturamento::ValidaSolicitacaoServico(int pEmpresa, int pRevenda, int pContato, int pCliente, QString& pErro)
{
    pErro.clear();
    TdmConexao& conexao = ligacao_.conexao();
    if (conexao.ExecutaSQLString(QStringLiteral("select INF_SOLICITACAO_SERVICO from FAT_CLIENTE where CLIENTE = ") +
                                 QString::number(pCliente)) != u"S")
        return true;
    const QString solicitacao = conexao.ExecutaSQLString(
        QStringLiteral("select max(SOLICITACAO_SERVICO) from FAT_DADO_ADICIONAL where EMPRESA = ") +
        QString::number(pEmpresa) + QStringLiteral(" and REVENDA = ") + QString::number(pRevenda) +
        QStringLiteral(" and CONTATO = ") + QString::number(pContato));
    if (!solicitacao.trimmed().isEmpty())
        return true;
    pErro = QStringLiteral("Informe a Solicitação de Serviço pelo botão < Inf. Adicionais>, para enviar ao frente de caixa.");
    return false;
}

void TdmFaturamento::AtualizaTitulosDocumentoZeev(int iPfEmpresa, int iPfRevenda, double fPfNumeroNotaFiscal,
                                                  const QString& sPfSerieNotaFiscal, const QString& sPfTipoTransacao,
                                                  int iPfContador, const QString& sPfDocumentoZeev)
{
    if (iPfEmpresa == 0 || iPfRevenda == 0 || fPfNumeroNotaFiscal == 0 || sPfSerieNotaFiscal.isEmpty() ||
        sPfTipoTransacao.isEmpty())
        return;
    // An invoice number is whole: "12,5" written into the statement would
    // change what it means.
    if (!std::isfinite(fPfNumeroNotaFiscal) || fPfNumeroNotaFiscal != std::trunc(fPfNumeroNotaFiscal))
        throw EConvertError(QStringLiteral("Número de nota fiscal inválido: %1.").arg(FloatToStr(fPfNumeroNotaFiscal)));
    const QString empresa = QString::number(iPfEmpresa);
    const QString revenda = QString::number(iPfRevenda);
    const QString sql =
        QStringLiteral("update FIN_TITULO set DOCUMENTO_ZEEV = ") + QuotedStr(sPfDocumentoZeev) +
        QStringLiteral(" where EMPRESA = ") + empresa + QStringLiteral(" and REVENDA = ") + revenda +
        QStringLiteral(" and OPERACAO in (select OPERACAO from FAT_MOVIMENTO_CAPA where EMPRESA = ") + empresa +
        QStringLiteral(" and REVENDA = ") + revenda + QStringLiteral(" and NUMERO_NOTA_FISCAL = ") +
        FloatToStr(fPfNumeroNotaFiscal) + QStringLiteral(" and SERIE_NOTA_FISCAL = ") + QuotedStr(sPfSerieNotaFiscal) +
        QStringLiteral(" and TIPO_TRANSACAO = ") + QuotedStr(sPfTipoTransacao) + QStringLiteral(" and CONTADOR = ") +
        QString::number(iPfContador) + QStringLiteral(")");
    TdmConexao& conexao = ligacao_.conexao();
    if (!conexao.ExecutaDML(sql))
        throw Exception(conexao.GetMensagemErro());
}

int TdmFaturamento::ValidarAlteracaoNotaFiscal(int pEmpresa, int pRevenda, int pNumeroNotaFiscal, int pContador,
                                               const QString& pSerie, const QString& pTipoTransacao,
                                               TSQLConnection* Conexao, QVariant& pMensagem)
{
    Q_UNUSED(Conexao);  // the connection stays on this side
    return Servidor().ValidarAlteracaoNotaFiscal(pEmpresa, pRevenda, pNumeroNotaFiscal, pContador, pSerie,
                                                 pTipoTransacao, QJsonValue(QJsonValue::Null), pMensagem);
}
