/*
 * Keeps the record of what was sent to the payroll and works out from it what the payroll may
 * hold. An attempt is a head row with scheme and movement rows, tied together by company,
 * dealership, period and SEQUENCIA. registraIntegracao writes all three and sets the sequence
 * number on the caller's struct; registraResposta and registraRecusados find their rows by that
 * number, so they have to run after it. folhaHumanus reads the attempts back from the newest, and
 * the struct methods work on its result in memory.
 */
#include "client/commissions/IntegracaoHumanus.h"

#include <algorithm>
#include <memory>

#include "client/commissions/Consulta.h"
#include "client/commissions/ExportacaoFolha.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

namespace commissions {

namespace {

// Turns the false result of a failed write into an exception, so a run of inserts stops at the
// first one refused.
void executaRegistro(TdmConexao& conexao, const QString& sql)
{
    if (!conexao.ExecutaDML(sql, false))
        throw EDatabaseError(session::textoParaUsuario(conexao.GetMensagemErro()));
}

// The key of a company, dealership and period in the record's tables.
QString ondePeriodo(int empresa, int revenda, int periodo)
{
    return QStringLiteral(" where EMPRESA = %1   and REVENDA = %2   and COD_PERIODO = %3").arg(empresa).arg(revenda).arg(periodo);
}

// Narrows the key to one attempt. sequencia must already be set: numbering starts at 1, so the
// default 0 matches no row written by registraIntegracao.
QString ondeIntegracao(const IntegracaoHumanus& i)
{
    return ondePeriodo(i.empresa, i.revenda, i.periodo) + QStringLiteral("   and SEQUENCIA = ") + QString::number(i.sequencia);
}

QString numeroSql(double v)
{
    // A decimal comma would split the amount in two inside a values list, so "1234,50" becomes
    // "1234.50". The mask has no thousands separator that the replacement could spoil.
    return FormatFloat(QStringLiteral("0.00"), v).replace(u',', u'.');
}

SituacaoIntegracao situacaoDe(const QString& texto)
{
    if (texto == QLatin1String("A"))
        return SituacaoIntegracao::Mantida;
    if (texto == QLatin1String("F"))
        return SituacaoIntegracao::Falhou;
    // "D" and any unexpected or blank text end here, the cautious reading: folhaHumanus keeps such
    // an attempt as one the payroll may hold, whereas Falhou would drop it.
    return SituacaoIntegracao::Desconhecida;
}

// Reads the schemes and movements of an attempt whose head is filled.
void leConteudo(TdmConexao& conexao, IntegracaoHumanus& u)
{
    const QString onde = ondeIntegracao(u);
    const auto formulas = consulta(conexao, QStringLiteral("select COD_COMISSAO, DES_COMISSAO, ID_PAGAMENTO, MANTIDA  from "
                                                           "MCC_INTEGRACAO_FOLHA_FORMULA") +
                                                onde + QStringLiteral("  order by COD_COMISSAO"));
    for (formulas->First(); !formulas->Eof(); formulas->Next())
        u.formulas.append({formulas->FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger(),
                           formulas->FieldByName(QStringLiteral("DES_COMISSAO")).AsString(),
                           formulas->FieldByName(QStringLiteral("ID_PAGAMENTO")).AsString().trimmed(),
                           formulas->FieldByName(QStringLiteral("MANTIDA")).AsString() == QLatin1String("S")});
    // ITEM follows the order in which registraIntegracao wrote the movements, so the list comes
    // back as it was sent.
    const auto movimentos = consulta(conexao, QStringLiteral("select COD_COMISSAO, VENDEDOR, NOME_VENDEDOR, CPF, VERBA, VALOR  from "
                                                             "MCC_INTEGRACAO_FOLHA_MOVIMENTO") +
                                                  onde + QStringLiteral("  order by ITEM"));
    for (movimentos->First(); !movimentos->Eof(); movimentos->Next())
        u.movimentos.append({movimentos->FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger(),
                             movimentos->FieldByName(QStringLiteral("VENDEDOR")).AsInteger(),
                             movimentos->FieldByName(QStringLiteral("NOME_VENDEDOR")).AsString().trimmed(),
                             movimentos->FieldByName(QStringLiteral("CPF")).AsString().trimmed(),
                             movimentos->FieldByName(QStringLiteral("VERBA")).AsString().trimmed(),
                             data::roundDecimal(movimentos->FieldByName(QStringLiteral("VALOR")).AsFloat(), 2)});
}

}  // namespace

// Looks at the schemes carried, not at the movements, so a scheme sent without any movement still
// counts.
bool IntegracaoHumanus::levou(int codigo) const
{
    return formula(codigo) != nullptr;
}

// The pointer leads into formulas and holds only while that list is unchanged and this object
// lives; null means the scheme was not carried.
const FormulaIntegrada* IntegracaoHumanus::formula(int codigo) const
{
    const auto it = std::find_if(formulas.cbegin(), formulas.cend(), [&](const FormulaIntegrada& f) { return f.formula == codigo; });
    return it == formulas.cend() ? nullptr : &*it;
}

QList<MovimentoIntegrado> IntegracaoHumanus::movimentosDa(int codigo) const
{
    QList<MovimentoIntegrado> l;
    for (const MovimentoIntegrado& m : movimentos)
        if (m.formula == codigo)
            l << m;
    return l;
}

bool IntegracaoHumanus::levouVendedor(int codigo, int vendedor) const
{
    return std::any_of(movimentos.cbegin(), movimentos.cend(),
                       [&](const MovimentoIntegrado& m) { return m.formula == codigo && m.vendedor == vendedor; });
}

QString IntegracaoHumanus::quandoEQuem() const
{
    return QStringLiteral("em %1 por %2").arg(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), quando), login);
}

QStringList IntegracaoHumanus::retiradasPor(const IntegracaoHumanus& outra) const
{
    QStringList linhas;
    for (const MovimentoIntegrado& m : movimentos) {
        // The salesperson's code and the amount are left out of the match: a movement that went
        // from 150.00 to 120.00 is still carried and gives no line.
        const bool levado = std::any_of(outra.movimentos.cbegin(), outra.movimentos.cend(), [&](const MovimentoIntegrado& o) {
            return o.formula == m.formula && o.cpf == m.cpf && o.verba == m.verba;
        });
        if (levado)
            continue;
        const QString cpf = m.nome.isEmpty() ? m.cpf : QStringLiteral("%1 (%2)").arg(m.cpf, m.nome);
        const QString linha = QStringLiteral("fórmula %1, período %2: CPF %3 na verba %4, valor %5")
                                  .arg(m.formula)
                                  .arg(periodo)
                                  .arg(cpf, m.verba, FormatFloat(QStringLiteral("#,##0.00"), m.valor));
        // Movements alike in every printed part give one line; those that differ in amount are
        // each listed.
        if (!linhas.contains(linha))
            linhas << linha;
    }
    return linhas;
}

IntegracaoHumanus FolhaHumanus::possivel() const
{
    IntegracaoHumanus p = mantida;
    // A withdrawal the payroll took means it holds nothing, so the lists are cleared before the
    // unknown attempts are laid over them.
    if (p.exclusao) {
        p.formulas.clear();
        p.movimentos.clear();
    }
    // The list runs from oldest to newest, so a later attempt overrides an earlier one. With
    // schemes 1 and 2 taken and an unknown attempt carrying 2 and 3, the result has 1 from the
    // taken attempt and 2 and 3 from the unknown one.
    for (const IntegracaoHumanus& d : desconhecidas) {
        if (d.exclusao)
            continue;  // it may have dropped everything, or nothing
        for (const FormulaIntegrada& f : d.formulas) {
            // A scheme is replaced as a block, since merging would mix the amounts of two
            // attempts. One that the unknown attempt carried without movements ends with none.
            p.movimentos.removeIf([&](const MovimentoIntegrado& m) { return m.formula == f.formula; });
            p.formulas.removeIf([&](const FormulaIntegrada& g) { return g.formula == f.formula; });
            p.formulas << f;
            p.movimentos << d.movimentosDa(f.formula);
        }
        // Only the date and login move on to the latest import applied; sequencia, identificacao
        // and the rest of the head stay those of mantida.
        p.quando = d.quando;
        p.login = d.login;
    }
    return p;
}

QStringList FolhaHumanus::outrasIdentificacoes(const QString& atual) const
{
    QStringList l;
    // Passes over the empty head that stands for no attempt (sequencia 0), withdrawals, which
    // leave no import behind, and blank or repeated identifications.
    const auto anota = [&](const IntegracaoHumanus& i) {
        if (i.sequencia != 0 && !i.exclusao && !i.identificacao.isEmpty() && i.identificacao != atual &&
            !l.contains(i.identificacao))
            l << i.identificacao;
    };
    anota(mantida);
    for (const IntegracaoHumanus& d : desconhecidas)
        anota(d);
    return l;
}

QString identificacaoHumanus(int empresa, int revenda, int periodo)
{
    // One digit each fixes where the numbers part: 1, 2 and 202503 give "12202503". The dotted
    // form cannot equal one of these, which contain no point.
    if (empresa >= 0 && empresa <= 9 && revenda >= 0 && revenda <= 9)
        return QStringLiteral("%1%2%3").arg(empresa).arg(revenda).arg(periodo);
    return QStringLiteral("%1.%2.%3").arg(empresa).arg(revenda).arg(periodo);
}

FolhaHumanus folhaHumanus(TdmConexao& conexao, int empresa, int revenda, int periodo)
{
    FolhaHumanus folha;
    folha.mantida.empresa = empresa;
    folha.mantida.revenda = revenda;
    folha.mantida.periodo = periodo;
    const auto cabecalho =
        consulta(conexao, QStringLiteral("select SEQUENCIA, IDENTIFICACAO, DTA_INTEGRACAO, LOGIN_USUARIO, OPERACAO, SITUACAO, "
                                         "CONFIRMACAO  from MCC_INTEGRACAO_FOLHA") +
                              ondePeriodo(empresa, revenda, periodo) + QStringLiteral("  order by SEQUENCIA desc"));
    // From the last attempt back to the last one the payroll took.
    QList<IntegracaoHumanus> depois;
    // With attempts 6 and 5 unknown, 4 failed, 3 taken and 2 unknown, the loop leaves 3 in
    // mantida, 5 and 6 in desconhecidas, and 5 in tentativas.
    for (cabecalho->First(); !cabecalho->Eof(); cabecalho->Next()) {
        // Counted before any skip, because semRegistro must be false even when every attempt on
        // record failed.
        ++folha.tentativas;
        IntegracaoHumanus u;
        u.empresa = empresa;
        u.revenda = revenda;
        u.periodo = periodo;
        u.sequencia = cabecalho->FieldByName(QStringLiteral("SEQUENCIA")).AsInteger();
        u.identificacao = cabecalho->FieldByName(QStringLiteral("IDENTIFICACAO")).AsString().trimmed();
        u.quando = cabecalho->FieldByName(QStringLiteral("DTA_INTEGRACAO")).AsDateTime();
        u.login = cabecalho->FieldByName(QStringLiteral("LOGIN_USUARIO")).AsString().trimmed();
        u.exclusao = cabecalho->FieldByName(QStringLiteral("OPERACAO")).AsString() == QLatin1String("E");
        u.situacao = situacaoDe(cabecalho->FieldByName(QStringLiteral("SITUACAO")).AsString().trimmed());
        u.confirmacao = cabecalho->FieldByName(QStringLiteral("CONFIRMACAO")).AsString();
        // Older attempts than the taken one are only counted: it replaced whatever they left, so
        // their contents are not read.
        if (folha.mantida.sequencia != 0)
            continue;
        // A taken withdrawal ends the search as well. A failed attempt enters neither branch,
        // since it changed nothing in the payroll.
        if (u.situacao == SituacaoIntegracao::Mantida) {
            leConteudo(conexao, u);
            folha.mantida = u;
        } else if (u.situacao == SituacaoIntegracao::Desconhecida) {
            leConteudo(conexao, u);
            // Rows arrive newest first; prepending reverses them into the oldest-first order
            // possivel relies on.
            depois.prepend(u);
        }
    }
    folha.desconhecidas = depois;
    return folha;
}

void registraIntegracao(TdmConexao& conexao, TAplicacao& aplicacao, IntegracaoHumanus& integracao)
{
    // coalesce turns the null of a period without attempts into 0, so the first one is number 1
    // and 0 stays free to mean none. The number, time and login land in the caller's struct.
    integracao.sequencia = conexao.ExecutaSQLInteger(QStringLiteral("select coalesce(max(SEQUENCIA), 0) from MCC_INTEGRACAO_FOLHA") +
                                                     ondePeriodo(integracao.empresa, integracao.revenda, integracao.periodo)) +
                           1;
    integracao.quando = aplicacao.DataHora(false, true);
    integracao.login = aplicacao.LoginUsuario();
    const QString id = QuotedStr(integracao.identificacao);
    // Four values travel as one argument, which is why the inserts below have fewer placeholders
    // than columns: the head has 11 columns and 8 placeholders.
    const QString chave = QStringLiteral("%1, %2, %3, %4")
                              .arg(integracao.empresa)
                              .arg(integracao.revenda)
                              .arg(integracao.periodo)
                              .arg(integracao.sequencia);
    // Chained arg calls fill the lowest placeholders left: the first takes %1 to %3, the user code
    // %4, the last %5 to %8. The confirmation is cut before it is quoted, so the cut cannot take
    // off the closing quote.
    executaRegistro(conexao, QStringLiteral("insert into MCC_INTEGRACAO_FOLHA (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, "
                                            "IDENTIFICACAO, DTA_INTEGRACAO, USUARIO, LOGIN_USUARIO, OPERACAO, SITUACAO, "
                                            "CONFIRMACAO) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                                 .arg(chave, id, DataHoraPSql(aplicacao.BancoDados(), integracao.quando))
                                 .arg(aplicacao.Usuario())
                                 .arg(QuotedStr(integracao.login), QuotedStr(integracao.exclusao ? QStringLiteral("E") : QStringLiteral("I")),
                                      QuotedStr(QString(QChar::fromLatin1(char(integracao.situacao)))),
                                      integracao.confirmacao.isEmpty() ? QStringLiteral("null")
                                                                       : QuotedStr(integracao.confirmacao.left(4000))));
    for (const FormulaIntegrada& f : std::as_const(integracao.formulas))
        executaRegistro(conexao, QStringLiteral("insert into MCC_INTEGRACAO_FOLHA_FORMULA (EMPRESA, REVENDA, COD_PERIODO, "
                                                "SEQUENCIA, COD_COMISSAO, IDENTIFICACAO, DES_COMISSAO, ID_PAGAMENTO, MANTIDA) "
                                                "values (%1, %2, %3, %4, %5, %6)")
                                     .arg(chave)
                                     .arg(f.formula)
                                     .arg(id, QuotedStr(f.descricao),
                                          f.idPagamento.isEmpty() ? QStringLiteral("null") : QuotedStr(f.idPagamento),
                                          QuotedStr(f.mantida ? QStringLiteral("S") : QStringLiteral("N"))));
    int item = 0;
    for (const MovimentoIntegrado& m : std::as_const(integracao.movimentos))
        executaRegistro(conexao, QStringLiteral("insert into MCC_INTEGRACAO_FOLHA_MOVIMENTO (EMPRESA, REVENDA, COD_PERIODO, "
                                                "SEQUENCIA, ITEM, IDENTIFICACAO, COD_COMISSAO, VENDEDOR, NOME_VENDEDOR, CPF, "
                                                "VERBA, VALOR) values (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                                     .arg(chave)
                                     .arg(++item)
                                     .arg(id)
                                     .arg(m.formula)
                                     .arg(m.vendedor)
                                     .arg(QuotedStr(m.nome.left(70)), QuotedStr(m.cpf), QuotedStr(m.verba), numeroSql(m.valor)));
}

// Deletes the CPF's movements in every scheme of the attempt but leaves the scheme rows, so levou
// still answers true after a new read. The caller's struct is const and keeps the refused
// movements.
void registraRecusados(TdmConexao& conexao, const IntegracaoHumanus& integracao, const QStringList& cpfs)
{
    for (const QString& cpf : cpfs)
        executaRegistro(conexao, QStringLiteral("delete from MCC_INTEGRACAO_FOLHA_MOVIMENTO") + ondeIntegracao(integracao) +
                                     QStringLiteral("   and CPF = ") + QuotedStr(cpf));
}

void registraRetiradaPorOutra(TdmConexao& conexao, TAplicacao& aplicacao, const IntegracaoHumanus& retirada,
                              const QString& quem)
{
    const auto chaves = consulta(conexao, QStringLiteral("select distinct EMPRESA, REVENDA, COD_PERIODO  from "
                                                         "MCC_INTEGRACAO_FOLHA  where IDENTIFICACAO = %1")
                                              .arg(QuotedStr(retirada.identificacao)));
    for (chaves->First(); !chaves->Eof(); chaves->Next()) {
        IntegracaoHumanus outra;
        outra.empresa = chaves->FieldByName(QStringLiteral("EMPRESA")).AsInteger();
        outra.revenda = chaves->FieldByName(QStringLiteral("REVENDA")).AsInteger();
        outra.periodo = chaves->FieldByName(QStringLiteral("COD_PERIODO")).AsInteger();
        if (outra.empresa == retirada.empresa && outra.revenda == retirada.revenda && outra.periodo == retirada.periodo)
            continue;
        const FolhaHumanus folha = folhaHumanus(conexao, outra.empresa, outra.revenda, outra.periodo);
        // Having once used the identification is not enough: a later taken attempt may have
        // replaced or withdrawn that import. The empty argument leaves nothing out, as blank
        // identifications are already filtered.
        if (!folha.outrasIdentificacoes(QString()).contains(retirada.identificacao))
            continue;
        outra.identificacao = retirada.identificacao;
        outra.exclusao = true;
        // Recorded as taken at once, with no registraResposta to follow, so the next folhaHumanus
        // reads this withdrawal as mantida. The login saved is the session's; quem goes into
        // CONFIRMACAO.
        outra.situacao = SituacaoIntegracao::Mantida;
        outra.confirmacao = quem;
        registraIntegracao(conexao, aplicacao, outra);
    }
}

// Only the head row changes: the caller's struct keeps its old situacao, and the movement rows
// stay until registraRecusados removes some.
void registraResposta(TdmConexao& conexao, const IntegracaoHumanus& integracao, SituacaoIntegracao situacao,
                      const QString& mensagem)
{
    executaRegistro(conexao, QStringLiteral("update MCC_INTEGRACAO_FOLHA set SITUACAO = %1, MENSAGEM = %2")
                                 .arg(QuotedStr(QString(QChar::fromLatin1(char(situacao)))),
                                      mensagem.isEmpty() ? QStringLiteral("null") : QuotedStr(mensagem.left(4000))) +
                                 ondeIntegracao(integracao));
}

PagamentoFolha pagamentoFolha(TdmConexao& conexao, int empresa, int revenda, int periodo, int formula)
{
    PagamentoFolha p;
    // ondeFormulaDoPeriodo takes the period first, unlike this function; all four are ints, so a
    // swapped order would still compile.
    const QString onde = ondeFormulaDoPeriodo(periodo, empresa, revenda, formula);
    const auto marcador = consulta(conexao, QStringLiteral("select ID_PAGAMENTO  from MCC_COMISSAO_PERIODO") + onde);
    // The row's existence is the mark of payment. Without it the default result goes back, unpaid
    // and with an empty id, and the rule rows are not queried.
    if (marcador->IsEmpty())
        return p;
    p.paga = true;
    p.id = marcador->FieldByName(QStringLiteral("ID_PAGAMENTO")).AsString().trimmed();
    // Negative totals count as well as positive ones; a null total does not meet the comparison.
    p.pagaAlgo = conexao.ExecutaSQLInteger(QStringLiteral("select count(*)  from MCC_REGRA_COMISSAO_PERIODO") + onde +
                                           QStringLiteral("   and TOTAL_SALARIO <> 0")) > 0;
    return p;
}

QList<QPair<int, QString>> formulasPagas(TdmConexao& conexao, int empresa, int revenda, int periodo)
{
    QList<QPair<int, QString>> l;
    // Reads the table whose rows pagamentoFolha takes as the mark of payment.
    const auto pagas = consulta(conexao, QStringLiteral("select COD_COMISSAO, DES_COMISSAO  from MCC_COMISSAO_PERIODO  where "
                                                        "COD_PERIODO = %1   and EMPRESA = %2   and REVENDA = %3  order by "
                                                        "COD_COMISSAO")
                                             .arg(periodo)
                                             .arg(empresa)
                                             .arg(revenda));
    for (pagas->First(); !pagas->Eof(); pagas->Next())
        l.append({pagas->FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger(),
                  pagas->FieldByName(QStringLiteral("DES_COMISSAO")).AsString()});
    return l;
}

bool pagoAntesDoRegistro(TdmConexao& conexao, int empresa, int revenda, int periodo)
{
    // Asks a table of its own, so the answer does not depend on the attempts in
    // MCC_INTEGRACAO_FOLHA.
    return conexao.ExecutaSQLInteger(QStringLiteral("select count(*)  from MCC_INTEGRACAO_FOLHA_PAGAS  where COD_PERIODO = %1   "
                                                    "and EMPRESA = %2   and REVENDA = %3")
                                         .arg(periodo)
                                         .arg(empresa)
                                         .arg(revenda)) > 0;
}

}  // namespace commissions
