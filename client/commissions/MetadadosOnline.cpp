// The payroll table MET_COMISSAO: the rows of one export, and what each row
// pays kept beside it in MCC_EXPORTACAO_FOLHA (see ExportacaoFolha.h).
#include "client/commissions/ExportacaoFolha.h"

#include <algorithm>
#include <memory>

#include "client/commissions/CalculationEngine.h"
#include "client/commissions/Consulta.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

namespace commissions {

namespace {

const QString kTabelaFolha = QStringLiteral("MET_COMISSAO");
const QString kTabelaExportacao = QStringLiteral("MCC_EXPORTACAO_FOLHA");
// How far a scheme's instants move, a second at a time, looking for a key of
// the payroll table nobody holds.
constexpr int kTentativasInstante = 600;
constexpr double kUmSegundo = 1.0 / 86400.0;
// The rows this module writes into the payroll table, as it writes them.
const QString kOperadorFolha = QStringLiteral("Zelt");
const QString kOrigemFolha = QStringLiteral("I");

const QString kLancamentoProcessado = QStringLiteral(
    "O lançamento da folha do CPF %1 na verba %2 (vencimento %3, lançamento %4), exportado do período %5, fórmula "
    "%6, já foi processado pela folha de pagamento (situação %7) e não pode ser substituído.");
const QString kLancamentoDesconhecido = QStringLiteral(
    "O lançamento da folha do CPF %1 na verba %2 (vencimento %3, lançamento %4, valor %5) foi gravado por uma "
    "exportação anterior ao registro das exportações por período e fórmula: não se sabe de que período e fórmula "
    "ele é.");
const QString kDesconhecidoProcessado = QStringLiteral(
    "O lançamento da folha do CPF %1 na verba %2 (vencimento %3, lançamento %4, valor %5) foi gravado por uma "
    "exportação anterior ao registro das exportações por período e fórmula e já foi processado pela folha de "
    "pagamento (situação %6): não pode ser substituído nem excluído.");
const QString kNadaExportado = QStringLiteral(" Nada foi exportado.");
const QString kProcessadosComoSeguir = QStringLiteral(
    "A diferença do novo cálculo destes lançamentos deve ser lançada diretamente na folha de pagamento.");
const QString kDesconhecidosComoSeguir = QStringLiteral(
    "Se estes lançamentos são do período e da fórmula exportados, peça à folha de pagamento que os exclua e "
    "exporte de novo; se são de outro período ou fórmula, exporte em outras datas.");
const QString kDesconhecidosProcessadosComoSeguir = QStringLiteral(
    "Os que a folha de pagamento já processou não podem ser excluídos: se são do período e da fórmula exportados, a "
    "diferença do novo cálculo deve ser lançada diretamente na folha de pagamento; se são de outro período ou "
    "fórmula, exporte em outras datas.");
// Rows no export knows for the export's CPFs and items on other days.
const QString kPerguntaAvulsas = QStringLiteral(
    "Os lançamentos da folha abaixo, dos mesmos CPF e verbas desta exportação, foram gravados por uma exportação "
    "anterior ao registro das exportações por período e fórmula: não se sabe de que período e fórmula eles são.\r%1\r"
    "Se algum deles é do período e da fórmula exportados, a folha de pagamento pagará duas vezes o que ele paga.\r"
    "Exportar assim mesmo?");
const QString kPodemIr = QStringLiteral(
    "As demais fórmulas marcadas (%1) podem ser exportadas: desmarque %2 e exporte de novo.");

QString textoDataHora(TDateTime t)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), t);
}

QString textoValor(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

// "fórmula 1", "fórmulas 1, 2 e 3"
QString nomeFormulas(const QList<int>& formulas)
{
    QStringList codigos;
    for (int f : formulas)
        codigos << QString::number(f);
    if (codigos.size() == 1)
        return QStringLiteral("a fórmula ") + codigos.first();
    const QString ultima = codigos.takeLast();
    return QStringLiteral("as fórmulas ") + codigos.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultima;
}

}  // namespace

MetadadosOnline::MetadadosOnline(TdmConexao& conexao, TAplicacao& aplicacao, TDateTime vencimento, TDateTime lancamento,
                                 const QString& periodo)
    : conexao_(conexao), aplicacao_(aplicacao), vencimento_(segundosInteiros(vencimento)),
      lancamento_(segundosInteiros(lancamento)), periodo_(periodo.trimmed())
{
}

MetadadosOnline::~MetadadosOnline() = default;

MetadadosOnline::Grupo& MetadadosOnline::grupo(int periodo, int empresa, int revenda, int formula)
{
    auto g = std::find_if(grupos_.begin(), grupos_.end(), [&](const Grupo& x) {
        return x.periodo == periodo && x.empresa == empresa && x.revenda == revenda && x.formula == formula;
    });
    if (g == grupos_.end())
        g = grupos_.insert(grupos_.end(), Grupo{periodo, empresa, revenda, formula, {}, {}});
    return *g;
}

void MetadadosOnline::acumula(const TClientDataSet& regra)
{
    // A CPF of blanks or zeros would be written as "00000000000" (one payroll
    // entry for nobody, shared by every salesperson without a CPF), a short
    // one padded into someone else's: the screen refuses both before this.
    const QString cpf = digitosCpf(regra.FieldByName(QStringLiteral("CPF")).AsString().trimmed());
    if (cpf.isEmpty()) {
        CpfsDaFolha sem;
        sem.confere(regra);
        throw ECpfFolha(sem.recusa(kNadaExportado.trimmed()));
    }
    const int vdb = verbaFolha(regra);

    const TField& periodoRegra = regra.FieldByName(QStringLiteral("COD_PERIODO"));
    const QString periodoTexto = periodoRegra.AsString().trimmed().isEmpty() ? periodo_ : periodoRegra.AsString().trimmed();
    int periodo = 0;
    if (!TryStrToInt(periodoTexto, periodo))
        throw Exception(kCalculoNaoExecutado);
    Grupo& g = grupo(periodo, regra.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                     regra.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                     regra.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger());

    const ChaveEntrada chave{cpf, vdb};
    Entrada& e = g.entradas[chave];
    if (e.cpf.isEmpty())
        g.ordem.append(chave);
    e.cpf = cpf;
    e.vdb = vdb;
    e.funcional = regra.FieldByName(QStringLiteral("COD_FUNCIONAL")).AsString();
    if (!e.vendedor)
        e.vendedor = regra.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
    // In cents, as the paid rule rows and the files write each amount: the sum
    // of the rounded amounts, itself rounded so no binary remainder of the sum
    // (0.10 + 0.70 = 0.7999999999999999) reaches the payroll.
    e.valor = data::roundDecimal(
        e.valor + data::roundDecimal(regra.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat(), 2), 2);
}

void MetadadosOnline::retira(int periodo, int empresa, int revenda, int formula)
{
    grupo(periodo, empresa, revenda, formula);
}

void MetadadosOnline::grava()
{
    // Everything that stands in the way is found before anything is written,
    // so the refusal names it all and the table stays as it was.
    QList<QList<Anterior>> antes;
    QStringList processadas;
    QList<Avulsa> desconhecidas;
    QList<int> bloqueadas;
    for (const Grupo& g : grupos_) {
        antes << anteriores(g);
        const qsizetype antesDoGrupo = processadas.size() + desconhecidas.size();
        for (const Anterior& a : antes.last())
            if (!a.situacao.isEmpty())
                processadas << kLancamentoProcessado.arg(a.cpf)
                                   .arg(a.vdb)
                                   .arg(textoDataHora(a.vencimento), textoDataHora(a.lancamento))
                                   .arg(g.periodo)
                                   .arg(g.formula)
                                   .arg(a.situacao);
        desconhecidas << avulsas(g, true);
        if (processadas.size() + desconhecidas.size() > antesDoGrupo && !bloqueadas.contains(g.formula))
            bloqueadas << g.formula;
    }
    if (!bloqueadas.isEmpty())
        throw Exception(recusa(processadas, desconhecidas, bloqueadas));
    // On other days such rows are written beside only once the bookkeeper,
    // asked with no write turn held, accepted every one of them: a row that
    // came since is asked about again.
    QStringList chaves, linhas;
    bool novas = false;
    for (const Grupo& g : grupos_)
        for (const Avulsa& a : avulsas(g, false)) {
            if (chaves.contains(a.chave()))
                continue;
            chaves << a.chave();
            linhas << a.resumo();
            novas = novas || !avulsasAceitas_.contains(a.chave());
        }
    if (novas)
        throw EAvulsasNaFolha(kPerguntaAvulsas.arg(linhas.join(u'\r')), chaves);
    for (qsizetype i = 0; i < grupos_.size(); ++i)
        gravaGrupo(grupos_[i], antes[i]);
}

QString MetadadosOnline::recusa(const QStringList& processadas, const QList<Avulsa>& desconhecidas,
                                const QList<int>& bloqueadas) const
{
    QStringList linhas = processadas;
    bool pendentes = false, jaProcessadas = false;
    for (const Avulsa& a : desconhecidas) {
        linhas << a.texto();
        (a.situacao.isEmpty() ? pendentes : jaProcessadas) = true;
    }
    QStringList texto;
    texto << linhas.join(u'\r') + kNadaExportado;
    if (!processadas.isEmpty())
        texto << kProcessadosComoSeguir;
    if (pendentes)
        texto << kDesconhecidosComoSeguir;
    if (jaProcessadas)
        texto << kDesconhecidosProcessadosComoSeguir;
    // The schemes of the export nothing stands in the way of can still go.
    QList<int> livres;
    for (const Grupo& g : grupos_)
        if (!bloqueadas.contains(g.formula) && !livres.contains(g.formula))
            livres << g.formula;
    if (!livres.isEmpty()) {
        QStringList codigos;
        for (int f : livres)
            codigos << QString::number(f);
        texto << kPodemIr.arg(codigos.join(QStringLiteral(", ")), nomeFormulas(bloqueadas));
    }
    return texto.join(u'\r');
}

bool MetadadosOnline::temExportacao(TdmConexao& conexao, int periodo, int empresa, int revenda, int formula,
                                    int vendedor)
{
    const QString doVendedor =
        vendedor ? QStringLiteral("   and (VENDEDOR = %1 or VENDEDOR is null)").arg(vendedor) : QString();
    return conexao.ExecutaSQLInteger(
               QStringLiteral("select count(*) from MCC_EXPORTACAO_FOLHA where COD_PERIODO = %1   and EMPRESA = %2   "
                              "and REVENDA = %3   and COD_COMISSAO = %4")
                   .arg(periodo)
                   .arg(empresa)
                   .arg(revenda)
                   .arg(formula) +
               doVendedor) > 0;
}

namespace {

// The payroll row of one CPF and item at two instants.
QString ondeFolha(const QString& banco, const QString& cpf, int vdb, TDateTime vencimento, TDateTime lancamento)
{
    return QStringLiteral(" where CPF = ") + QuotedStr(cpf) + QStringLiteral("   and VDB = ") + QString::number(vdb) +
           QStringLiteral("   and TIPOLANCAMENTO = '1' ") + QStringLiteral("   and DATAVENCIMENTO = ") +
           DataHoraPSql(banco, vencimento) + QStringLiteral("   and DATALANCAMENTO = ") + DataHoraPSql(banco, lancamento);
}

}  // namespace

void MetadadosOnline::executa(const QString& sql)
{
    if (!conexao_.ExecutaDML(sql, false))
        throw EDatabaseError(session::textoParaUsuario(conexao_.GetMensagemErro()));
}

QList<MetadadosOnline::Anterior> MetadadosOnline::anteriores(const Grupo& g)
{
    const QString banco = aplicacao_.BancoDados();
    const std::unique_ptr<TClientDataSet> gravadas =
        consulta(conexao_, QStringLiteral("select CPF, VDB, DATAVENCIMENTO, DATALANCAMENTO, VALOR  from ") +
                               kTabelaExportacao + ondeFormulaDoPeriodo(g.periodo, g.empresa, g.revenda, g.formula));
    QList<Anterior> lista;
    for (gravadas->First(); !gravadas->Eof(); gravadas->Next()) {
        Anterior a{gravadas->FieldByName(QStringLiteral("CPF")).AsString().trimmed(),
                   gravadas->FieldByName(QStringLiteral("VDB")).AsInteger(),
                   segundosInteiros(gravadas->FieldByName(QStringLiteral("DATAVENCIMENTO")).AsDateTime()),
                   segundosInteiros(gravadas->FieldByName(QStringLiteral("DATALANCAMENTO")).AsDateTime()),
                   gravadas->FieldByName(QStringLiteral("VALOR")).AsFloat()};
        const std::unique_ptr<TClientDataSet> linha = consulta(
            conexao_, QStringLiteral("select SITUACAOLANCAMENTO from MET_COMISSAO") +
                          ondeFolha(banco, a.cpf, a.vdb, a.vencimento, a.lancamento));
        // The row there now is another export's when the payroll deleted
        // this one and another period or scheme took its key: it is neither
        // rewritten nor withdrawn as this scheme's.
        a.naFolha = !linha->IsEmpty() && !deOutraExportacao(g, a.cpf, a.vdb, a.vencimento, a.lancamento);
        // Once the payroll has paid from it, replacing it would pay the period
        // twice or take back what was paid, without anybody knowing.
        if (a.naFolha)
            a.situacao = linha->FieldByName(QStringLiteral("SITUACAOLANCAMENTO")).AsString().trimmed();
        lista << a;
    }
    return lista;
}

QString MetadadosOnline::Avulsa::chave() const
{
    return QStringLiteral("%1|%2|%3|%4").arg(cpf).arg(vdb).arg(textoDataHora(vencimento), textoDataHora(lancamento));
}

QString MetadadosOnline::Avulsa::texto() const
{
    if (situacao.isEmpty())
        return kLancamentoDesconhecido.arg(cpf).arg(vdb).arg(textoDataHora(vencimento), textoDataHora(lancamento),
                                                            textoValor(valor));
    return kDesconhecidoProcessado.arg(cpf).arg(vdb).arg(textoDataHora(vencimento), textoDataHora(lancamento),
                                                        textoValor(valor), situacao);
}

QString MetadadosOnline::Avulsa::resumo() const
{
    return QStringLiteral("CPF %1 na verba %2 (vencimento %3, lançamento %4, valor %5)")
               .arg(cpf)
               .arg(vdb)
               .arg(textoDataHora(vencimento), textoDataHora(lancamento), textoValor(valor)) +
           (situacao.isEmpty() ? QString()
                               : QStringLiteral(", já processado pela folha de pagamento (situação %1)").arg(situacao)) +
           u'.';
}

QList<MetadadosOnline::Avulsa> MetadadosOnline::avulsas(const Grupo& g, bool noDia)
{
    if (g.entradas.isEmpty())
        return {};
    // Before exports were kept, an export again wrote its entries beside the
    // earlier ones; which period and scheme such a row paid is not known, so
    // it is neither replaced nor doubled unasked.
    if (!desconhecidas_) {
        desconhecidas_ = consulta(
            conexao_,
            QStringLiteral("select m.CPF, m.VDB, m.DATAVENCIMENTO, m.DATALANCAMENTO, m.QUANTIDADEVALOR, "
                           "m.SITUACAOLANCAMENTO  from MET_COMISSAO m  where m.TIPOLANCAMENTO = '1'   and "
                           "m.ORIGEMLANCAMENTO = ") +
                QuotedStr(kOrigemFolha) + QStringLiteral("   and m.OPERADOR = ") + QuotedStr(kOperadorFolha) +
                QStringLiteral("   and not exists (select 1 from ") + kTabelaExportacao +
                QStringLiteral(" e  where e.CPF = m.CPF and e.VDB = m.VDB and e.DATAVENCIMENTO = m.DATAVENCIMENTO "
                               "and e.DATALANCAMENTO = m.DATALANCAMENTO)  order by m.CPF, m.VDB, m.DATAVENCIMENTO"));
    }
    QList<Avulsa> lista;
    TClientDataSet& d = *desconhecidas_;
    for (d.First(); !d.Eof(); d.Next()) {
        Avulsa a{d.FieldByName(QStringLiteral("CPF")).AsString().trimmed(),
                 d.FieldByName(QStringLiteral("VDB")).AsInteger(),
                 segundosInteiros(d.FieldByName(QStringLiteral("DATAVENCIMENTO")).AsDateTime()),
                 segundosInteiros(d.FieldByName(QStringLiteral("DATALANCAMENTO")).AsDateTime()),
                 d.FieldByName(QStringLiteral("QUANTIDADEVALOR")).AsFloat(),
                 d.FieldByName(QStringLiteral("SITUACAOLANCAMENTO")).AsString().trimmed()};
        const bool dia = DateOf(a.vencimento) == DateOf(vencimento_) && DateOf(a.lancamento) == DateOf(lancamento_);
        if (dia == noDia && g.entradas.contains({a.cpf, a.vdb}))
            lista << a;
    }
    return lista;
}

bool MetadadosOnline::deOutraExportacao(const Grupo& g, const QString& cpf, int vdb, TDateTime vencimento,
                                        TDateTime lancamento)
{
    const QString banco = aplicacao_.BancoDados();
    return !consulta(conexao_, QStringLiteral("select COD_PERIODO from ") + kTabelaExportacao +
                                   QStringLiteral(" where CPF = ") + QuotedStr(cpf) +
                                   QStringLiteral("   and VDB = ") + QString::number(vdb) +
                                   QStringLiteral("   and DATAVENCIMENTO = ") + DataHoraPSql(banco, vencimento) +
                                   QStringLiteral("   and DATALANCAMENTO = ") + DataHoraPSql(banco, lancamento) +
                                   QStringLiteral("   and not (COD_PERIODO = %1 and EMPRESA = %2 and REVENDA = %3 and "
                                                  "COD_COMISSAO = %4)")
                                       .arg(g.periodo)
                                       .arg(g.empresa)
                                       .arg(g.revenda)
                                       .arg(g.formula))
                ->IsEmpty();
}

bool MetadadosOnline::livre(const Grupo& g, const QList<Anterior>& antes, TDateTime vencimento, TDateTime lancamento)
{
    const QString banco = aplicacao_.BancoDados();
    for (const ChaveEntrada& chave : g.ordem) {
        // A row the payroll deleted stays its export's: another scheme
        // writing there would have its row taken for that export's.
        if (deOutraExportacao(g, chave.first, chave.second, vencimento, lancamento))
            return false;
        const bool propria = std::any_of(antes.cbegin(), antes.cend(), [&](const Anterior& a) {
            return a.cpf == chave.first && a.vdb == chave.second && a.vencimento == vencimento &&
                   a.lancamento == lancamento;
        });
        if (propria)
            continue;
        if (!consulta(conexao_, QStringLiteral("select CPF from MET_COMISSAO") +
                                    ondeFolha(banco, chave.first, chave.second, vencimento, lancamento))
                 ->IsEmpty())
            return false;
    }
    return true;
}

QPair<TDateTime, TDateTime> MetadadosOnline::instantes(const Grupo& g, const QList<Anterior>& antes)
{
    // The same days as the earlier export: its rows, rewritten where they are.
    if (!antes.isEmpty() && DateOf(antes.first().vencimento) == DateOf(vencimento_) &&
        DateOf(antes.first().lancamento) == DateOf(lancamento_) &&
        livre(g, antes, antes.first().vencimento, antes.first().lancamento))
        return {antes.first().vencimento, antes.first().lancamento};
    // The key of the payroll table holds both instants: another scheme's or
    // period's row of the same CPF and item on these instants is left alone,
    // and this scheme's rows take the next free second. A second that would
    // fall on the next day (an export at 23:59:59) is sought before the
    // chosen instant instead: the payroll reads the days chosen.
    const auto noDia = [this](int segundos) {
        const TDateTime v = segundosInteiros(vencimento_ + segundos * kUmSegundo);
        const TDateTime l = segundosInteiros(lancamento_ + segundos * kUmSegundo);
        return DateOf(v) == DateOf(vencimento_) && DateOf(l) == DateOf(lancamento_);
    };
    for (int i = 0, passo = 0; i < kTentativasInstante; ++i) {
        const TDateTime vencimento = segundosInteiros(vencimento_ + passo * kUmSegundo);
        const TDateTime lancamento = segundosInteiros(lancamento_ + passo * kUmSegundo);
        if (livre(g, antes, vencimento, lancamento))
            return {vencimento, lancamento};
        const int proximo = passo >= 0 && noDia(passo + 1) ? passo + 1 : passo >= 0 ? -1 : passo - 1;
        if (!noDia(proximo))
            break;
        passo = proximo;
    }
    throw Exception(QStringLiteral("Não há horário livre na folha para os lançamentos da fórmula %1 no período %2.")
                        .arg(g.formula)
                        .arg(g.periodo));
}

void MetadadosOnline::gravaGrupo(const Grupo& g, const QList<Anterior>& antes)
{
    const QString banco = aplicacao_.BancoDados();
    // An entry of the earlier export that this one no longer sends leaves the
    // payroll, and the bookkeeper is told which.
    const auto retira = [&](const Anterior& a) {
        executa(QStringLiteral("delete from MET_COMISSAO") + ondeFolha(banco, a.cpf, a.vdb, a.vencimento, a.lancamento));
        retiradas_ << QStringLiteral("fórmula %1, período %2: CPF %3 na verba %4, valor %5")
                          .arg(g.formula)
                          .arg(g.periodo)
                          .arg(a.cpf)
                          .arg(a.vdb)
                          .arg(textoValor(a.valor));
    };
    if (g.entradas.isEmpty()) {
        // Nothing to send any more: what the earlier export wrote leaves.
        for (const Anterior& a : antes)
            if (a.naFolha)
                retira(a);
        if (!antes.isEmpty())
            executa(QStringLiteral("delete from ") + kTabelaExportacao + ondeFormulaDoPeriodo(g.periodo, g.empresa, g.revenda, g.formula));
        return;
    }
    const auto [vencimento, lancamento] = instantes(g, antes);
    // The earlier export's rows this one does not rewrite in place leave the
    // payroll table: moved to other instants, or an entry no longer due.
    for (const Anterior& a : antes) {
        if (!a.naFolha)
            continue;
        const bool devida = g.entradas.contains({a.cpf, a.vdb});
        if (!devida)
            retira(a);
        else if (a.vencimento != vencimento || a.lancamento != lancamento)
            executa(QStringLiteral("delete from MET_COMISSAO") + ondeFolha(banco, a.cpf, a.vdb, a.vencimento, a.lancamento));
    }
    for (const ChaveEntrada& chave : g.ordem)
        gravaEntrada(g.entradas[chave], vencimento, lancamento);

    const QString agora = DataHoraPSql(banco, aplicacao_.DataHora(false, true));
    executa(QStringLiteral("delete from ") + kTabelaExportacao + ondeFormulaDoPeriodo(g.periodo, g.empresa, g.revenda, g.formula));
    for (const ChaveEntrada& chave : g.ordem) {
        const Entrada& e = g.entradas[chave];
        executa(QStringLiteral("insert into %1 (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, CPF, VDB, DATAVENCIMENTO, "
                               "DATALANCAMENTO, VALOR, DTA_EXPORTACAO, VENDEDOR) values (%2, %3, %4, %5, %6, %7, %8, %9, "
                               "%10, %11, %12)")
                    .arg(kTabelaExportacao)
                    .arg(g.periodo)
                    .arg(g.empresa)
                    .arg(g.revenda)
                    .arg(g.formula)
                    .arg(QuotedStr(e.cpf))
                    .arg(e.vdb)
                    .arg(DataHoraPSql(banco, vencimento), DataHoraPSql(banco, lancamento),
                         FormatFloat(QStringLiteral("0.00"), e.valor).replace(u',', u'.'), agora)
                    .arg(e.vendedor));
    }
}

void MetadadosOnline::gravaEntrada(const Entrada& e, TDateTime vencimento, TDateTime lancamento)
{
    const QString sql = QStringLiteral("select * from MET_COMISSAO") +
                        ondeFolha(aplicacao_.BancoDados(), e.cpf, e.vdb, vencimento, lancamento);
    const std::unique_ptr<TClientDataSet> linha = consulta(conexao_, sql);

    const auto campo = [&](const char* nome) -> TField& { return linha->FieldByName(QString::fromLatin1(nome)); };
    if (!linha->IsEmpty()) {
        linha->Edit();
    } else {
        linha->Append();
        campo("CPF").SetAsString(e.cpf);
        campo("VDB").SetAsInteger(e.vdb);
        campo("TIPOLANCAMENTO").SetAsString(QStringLiteral("1"));
        campo("DATAVENCIMENTO").SetAsDateTime(vencimento);
        campo("DATALANCAMENTO").SetAsDateTime(lancamento);
    }
    campo("CONTRATO").SetAsInteger(StrToIntDef(e.funcional.mid(4, 6), 0));
    campo("UNIDADE").SetAsString(e.funcional.left(4));
    campo("ORIGEMLANCAMENTO").SetAsString(kOrigemFolha);
    campo("TIPOINFOLANCAMENTO").SetAsString(QStringLiteral("0"));
    campo("QUANTIDADEVALOR").SetAsFloat(e.valor);
    campo("LANCAMENTOFIXO").SetAsString(QStringLiteral("N"));
    campo("OPERADOR").SetAsString(kOperadorFolha);
    campo("DATAHORAALTERACAO").SetAsDateTime(aplicacao_.DataHora(false, true));
    for (const char* nulo : {"SITUACAOLANCAMENTO", "NROPRESTACAO", "NROTOTALPRESTACOES", "DESCRICAO250", "MSGERRO"})
        campo(nulo).Clear();
    linha->Post();
    if (!conexao_.ApplyUpdatesMem(*linha, kTabelaFolha, 0, QString()))
        throw EDatabaseError(session::textoParaUsuario(conexao_.GetMensagemErro(), linha.get()));
}

}  // namespace commissions
