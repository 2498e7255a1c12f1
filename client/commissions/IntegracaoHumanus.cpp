#include "client/commissions/IntegracaoHumanus.h"

#include <algorithm>
#include <memory>

#include "client/commissions/Consulta.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

namespace commissions {

namespace {

void executaRegistro(TdmConexao& conexao, const QString& sql)
{
    if (!conexao.ExecutaDML(sql, false))
        throw EDatabaseError(session::textoParaUsuario(conexao.GetMensagemErro()));
}

QString ondeIntegracao(const QString& identificacao, int sequencia)
{
    return QStringLiteral(" where IDENTIFICACAO = ") + QuotedStr(identificacao) + QStringLiteral("   and SEQUENCIA = ") +
           QString::number(sequencia);
}

QString numeroSql(double v)
{
    return FormatFloat(QStringLiteral("0.00"), v).replace(u',', u'.');
}

}  // namespace

bool IntegracaoHumanus::levou(int formula) const
{
    return std::any_of(formulas.cbegin(), formulas.cend(), [&](const auto& f) { return f.first == formula; });
}

bool IntegracaoHumanus::levouVendedor(int formula, int vendedor) const
{
    return std::any_of(movimentos.cbegin(), movimentos.cend(),
                       [&](const MovimentoIntegrado& m) { return m.formula == formula && m.vendedor == vendedor; });
}

QString IntegracaoHumanus::quandoEQuem() const
{
    return QStringLiteral("em %1 por %2").arg(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), quando), login);
}

QStringList IntegracaoHumanus::retiradasPor(const IntegracaoHumanus& outra) const
{
    QStringList linhas;
    for (const MovimentoIntegrado& m : movimentos) {
        const bool levado = std::any_of(outra.movimentos.cbegin(), outra.movimentos.cend(), [&](const MovimentoIntegrado& o) {
            return o.formula == m.formula && o.cpf == m.cpf && o.verba == m.verba;
        });
        if (levado)
            continue;
        const QString linha = QStringLiteral("fórmula %1, período %2: CPF %3 na verba %4, valor %5")
                                  .arg(m.formula)
                                  .arg(periodo)
                                  .arg(m.cpf, m.verba, FormatFloat(QStringLiteral("#,##0.00"), m.valor));
        if (!linhas.contains(linha))
            linhas << linha;
    }
    return linhas;
}

IntegracaoHumanus ultimaIntegracao(TdmConexao& conexao, const QString& identificacao)
{
    IntegracaoHumanus u;
    u.identificacao = identificacao;
    const auto cabecalho = consulta(
        conexao, QStringLiteral("select SEQUENCIA, COD_PERIODO, EMPRESA, REVENDA, DTA_INTEGRACAO, LOGIN_USUARIO  from "
                                "MCC_INTEGRACAO_FOLHA  where IDENTIFICACAO = ") +
                     QuotedStr(identificacao) + QStringLiteral("  order by SEQUENCIA desc"));
    if (cabecalho->IsEmpty())
        return u;
    cabecalho->First();
    u.sequencia = cabecalho->FieldByName(QStringLiteral("SEQUENCIA")).AsInteger();
    u.periodo = cabecalho->FieldByName(QStringLiteral("COD_PERIODO")).AsInteger();
    u.empresa = cabecalho->FieldByName(QStringLiteral("EMPRESA")).AsInteger();
    u.revenda = cabecalho->FieldByName(QStringLiteral("REVENDA")).AsInteger();
    u.quando = cabecalho->FieldByName(QStringLiteral("DTA_INTEGRACAO")).AsDateTime();
    u.login = cabecalho->FieldByName(QStringLiteral("LOGIN_USUARIO")).AsString().trimmed();

    const QString onde = ondeIntegracao(identificacao, u.sequencia);
    const auto formulas = consulta(conexao, QStringLiteral("select COD_COMISSAO, DES_COMISSAO  from MCC_INTEGRACAO_FOLHA_FORMULA") +
                                                onde + QStringLiteral("  order by COD_COMISSAO"));
    for (formulas->First(); !formulas->Eof(); formulas->Next())
        u.formulas.append({formulas->FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger(),
                           formulas->FieldByName(QStringLiteral("DES_COMISSAO")).AsString()});
    const auto movimentos =
        consulta(conexao, QStringLiteral("select COD_COMISSAO, VENDEDOR, CPF, VERBA, VALOR  from MCC_INTEGRACAO_FOLHA_MOVIMENTO") +
                              onde + QStringLiteral("  order by ITEM"));
    for (movimentos->First(); !movimentos->Eof(); movimentos->Next())
        u.movimentos.append({movimentos->FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger(),
                             movimentos->FieldByName(QStringLiteral("VENDEDOR")).AsInteger(),
                             movimentos->FieldByName(QStringLiteral("CPF")).AsString().trimmed(),
                             movimentos->FieldByName(QStringLiteral("VERBA")).AsString().trimmed(),
                             data::roundDecimal(movimentos->FieldByName(QStringLiteral("VALOR")).AsFloat(), 2)});
    return u;
}

void registraIntegracao(TdmConexao& conexao, TAplicacao& aplicacao, IntegracaoHumanus& integracao)
{
    const QString& id = integracao.identificacao;
    integracao.sequencia = conexao.ExecutaSQLInteger(
                               QStringLiteral("select coalesce(max(SEQUENCIA), 0) from MCC_INTEGRACAO_FOLHA  where IDENTIFICACAO = ") +
                               QuotedStr(id)) +
                           1;
    integracao.quando = aplicacao.DataHora(false, true);
    integracao.login = aplicacao.LoginUsuario();
    executaRegistro(conexao, QStringLiteral("insert into MCC_INTEGRACAO_FOLHA (IDENTIFICACAO, SEQUENCIA, COD_PERIODO, "
                                            "EMPRESA, REVENDA, DTA_INTEGRACAO, USUARIO, LOGIN_USUARIO) values (%1, %2, %3, "
                                            "%4, %5, %6, %7, %8)")
                                 .arg(QuotedStr(id))
                                 .arg(integracao.sequencia)
                                 .arg(integracao.periodo)
                                 .arg(integracao.empresa)
                                 .arg(integracao.revenda)
                                 .arg(DataHoraPSql(aplicacao.BancoDados(), integracao.quando))
                                 .arg(aplicacao.Usuario())
                                 .arg(QuotedStr(integracao.login)));
    for (const auto& [formula, descricao] : std::as_const(integracao.formulas))
        executaRegistro(conexao, QStringLiteral("insert into MCC_INTEGRACAO_FOLHA_FORMULA (IDENTIFICACAO, SEQUENCIA, "
                                                "COD_COMISSAO, DES_COMISSAO) values (%1, %2, %3, %4)")
                                     .arg(QuotedStr(id))
                                     .arg(integracao.sequencia)
                                     .arg(formula)
                                     .arg(QuotedStr(descricao)));
    int item = 0;
    for (const MovimentoIntegrado& m : std::as_const(integracao.movimentos))
        executaRegistro(conexao, QStringLiteral("insert into MCC_INTEGRACAO_FOLHA_MOVIMENTO (IDENTIFICACAO, SEQUENCIA, "
                                                "ITEM, COD_COMISSAO, VENDEDOR, CPF, VERBA, VALOR) values (%1, %2, %3, %4, "
                                                "%5, %6, %7, %8)")
                                     .arg(QuotedStr(id))
                                     .arg(integracao.sequencia)
                                     .arg(++item)
                                     .arg(m.formula)
                                     .arg(m.vendedor)
                                     .arg(QuotedStr(m.cpf), QuotedStr(m.verba), numeroSql(m.valor)));
}

}  // namespace commissions
