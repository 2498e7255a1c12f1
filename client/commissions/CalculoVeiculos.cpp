// The vehicle calculator: the rule, the four document phases, the profit
// from the cost lines and the stored commissions of returned sales (its
// statements in CalculoVeiculosSql.cpp, its commission phase in
// CalculoVeiculosComissao.cpp).
#include "client/commissions/CalculoVeiculos.h"

#include "client/commissions/ValoresCampo.h"

#include <algorithm>
#include <cmath>

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace veiculos {

// Doubles every quote inside the text before wrapping it, so O'Neil becomes 'O''Neil' and stays
// one literal. Vehicle codes, the seller type and table names go through here before they join a
// statement.
QString aspasSql(const QString& s)
{
    QString t = s;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// "(campo in (v1, v2) or campo in (...))" over literals already written as
// SQL, at most 995 per IN list (Oracle takes 1000 values per list).
QString listaIn(const QString& campo, const QStringList& literais)
{
    // 2000 literals give three lists of 995, 995 and 10, joined by "or". The outer parentheses
    // keep those "or"s together when the caller adds further "and" conditions. The caller must
    // pass at least one literal, since none would leave an empty pair of parentheses in the
    // statement.
    constexpr qsizetype kPorLista = 995;
    QStringList listas;
    for (qsizetype i = 0; i < literais.size(); i += kPorLista)
        listas << campo + QStringLiteral(" in (") + literais.mid(i, kPorLista).join(QStringLiteral(", ")) + u')';
    return u'(' + listas.join(QStringLiteral(" or ")) + u')';
}

// The key of a vehicle document: its invoice and its vehicle.
const QString kChaveDocumento =
    QStringLiteral("EMPRESA;REVENDA;NUMERO_NOTA_FISCAL;SERIE_NOTA_FISCAL;TIPO_TRANSACAO;CONTADOR;VEICULO");

// %1 receives the NRO_DOCUMENTO of the row being written; GravaAnaliticoVeiculo hands the finished
// text to the division that works out the discount percentage.
const QString kDivisaoDescontos = QStringLiteral(
    "Divisão por zero no percentual de descontos: a nota fiscal %1 tem total zero.");

// The ids a vehicle document is credited to. Every statement reads a document
// once per salesperson of its invoice; the team counts it once.
QList<int> creditadosVeiculo(CalculationEngine& e, const TClientDataSet& b, const QString& incidencia)
{
    // The key holds the vehicle as well as the invoice, so two cars on one invoice are two
    // documents, while the same car read once per salesperson is one.
    return e.creditados(incidencia, inteiroCampo(b, QStringLiteral("VENDEDOR")),
                        CalculationEngine::chaveDocumento(b, kChaveDocumento));
}

}  // namespace veiculos

using namespace veiculos;

// The calculator keeps a reference, so the engine must outlive it. The other members hold the
// state of one rule: its filters, the credited documents and the cost-formula amounts.
CalculoVeiculos::CalculoVeiculos(CalculationEngine& engine) : e_(engine) {}

// --- Rule ------------------------------------------------------------------------------

void CalculoVeiculos::CarregaRegra(int codRegra)
{
    TClientDataSet& r = e_.AbreRegraAux(
        QStringLiteral(" select MRV.*, '' IMPOSTOS_SERVICOS, '' IMPOSTOS_PECAS from MCC_REGRA MRE,       "
                       "MCC_REGRA_VEICULO MRV  where MRE.COD_REGRA = ") +
        QString::number(codRegra) + QStringLiteral("   and MRE.COD_REGRA = MRV.COD_REGRA "));
    // Without a vehicle row the filters are left as they were. CalculaComissaoVeiculos tests the
    // same emptiness straight after and stops before a phase could use them.
    if (r.IsEmpty())
        return;
    r.First();
    LeRegra(r);
}

// Turns the rule's row into ready SQL conditions, kept in the engine's context, and into the plain
// choices kept in this object. It has to run before the phases, which build their statements and
// branch on both.
void CalculoVeiculos::LeRegra(const TClientDataSet& r)
{
    CalculationContext& c = e_.ctx;
    auto txt = [&](const char* campo) { return textoCampo(r, QString::fromLatin1(campo)).trimmed(); };

    c.sPvRevendaCalculo = txt("EMPRESA_REVENDA");
    sPvTipoCalculoVeiculos = txt("TIPO_CALCULO");
    const QString tipoComissao = txt("TIPO_COMISSAO");
    if (!tipoComissao.isEmpty())
        c.sPvFiltro_TipoComissao = QStringLiteral(" and FNV.TIPO_VENDEDOR = ") + aspasSql(tipoComissao);
    sPvTransacaoVenda = txt("TRANSACAO_VENDA");
    c.sPvFiltro_TransacaoVenda = filtroTransacaoVenda(QStringLiteral("TT"));
    sPvTransacaoDevolucao = txt("TRANSACAO_DEVOLUCAO");
    c.sPvFiltro_TransacaoDev = filtroTransacaoDevolucao(QStringLiteral("TT"));
    c.sPvFiltro_TransacaoCompra = e_.FiltroLista(QStringLiteral("TT.TIPO_TRANSACAO"), txt("TRANSACAO_COMPRA"));
    sPvDepartamento = txt("DEPARTAMENTO");
    const QString& departamento = sPvDepartamento;
    // One department list filters two sets of columns: the department of the FMC record here, and
    // below that of the vehicle itself, where the middle part of the key is compared with
    // REVENDA_ORIGEM instead of REVENDA.
    c.sPvFiltro_Departamento = e_.FiltroChaveComposta(
        departamento, QStringLiteral("FMC.EMPRESA;FMC.REVENDA;FMC.DEPARTAMENTO"), QStringLiteral("N;N;N"));
    c.sPvFiltro_DepartamentoVeiculo = e_.FiltroChaveComposta(
        departamento, QStringLiteral("VEI.EMPRESA;VEI.REVENDA_ORIGEM;VEI.DEPARTAMENTO"), QStringLiteral("N;N;N"));
    c.sPvFiltro_Modelo =
        e_.FiltroChaveComposta(txt("MODELO"), QStringLiteral("VEI.EMPRESA;VEI.MODELO"), QStringLiteral("N;S"));
    c.sPvFiltro_Veiculo =
        e_.FiltroChaveComposta(txt("VEICULO"), QStringLiteral("VEI.EMPRESA;VEI.VEICULO"), QStringLiteral("N;S"));

    // Years only when both ends are filled; a year is a whole number.
    auto ano = [&](const char* campo) {
        const QString t = txt(campo);
        bool ok = false;
        const int v = t.toInt(&ok);
        // Text that is not a whole number comes back empty, exactly like an unfilled year, and so
        // drops its whole range. Writing the parsed number instead of the typed text also means
        // that nothing but a number reaches the statement.
        return ok ? QString::number(v) : QString();
    };
    // Cleared first because the model-year range is appended to whatever the manufacture-year
    // range left. With 2018 to 2020 in both, the filter holds two conditions; with just the model
    // years filled, it holds the second alone.
    c.sPvFiltro_AnoVeiculo.clear();
    const QString fabIni = ano("ANO_FAB_INI"), fabFim = ano("ANO_FAB_FIM");
    if (!fabIni.isEmpty() && !fabFim.isEmpty())
        c.sPvFiltro_AnoVeiculo = QStringLiteral(" and (OFS.ANO_FABRICACAO >= ") + fabIni +
                                 QStringLiteral(" and OFS.ANO_FABRICACAO <= ") + fabFim + u')';
    const QString modIni = ano("ANO_MOD_INI"), modFim = ano("ANO_MOD_FIM");
    if (!modIni.isEmpty() && !modFim.isEmpty())
        c.sPvFiltro_AnoVeiculo += QStringLiteral(" and (OFS.ANO_MODELO >= ") + modIni +
                                  QStringLiteral(" and OFS.ANO_MODELO <= ") + modFim + u')';

    // Two check marks in one text, new first and used second: "10" asks for new cars, "01" for
    // used ones. Both marked or none marked adds no condition. TIPO_VENDA is coded the same way,
    // with normal sales first and direct sales second.
    const QString novoUsado = txt("NOVO_USADO");
    if (novoUsado == QLatin1String("10"))
        c.sPvFiltro_NovoUsado = QStringLiteral(" and VEI.NOVO_USADO = 'N' ");
    else if (novoUsado == QLatin1String("01"))
        c.sPvFiltro_NovoUsado = QStringLiteral(" and VEI.NOVO_USADO = 'U' ");

    // Every instant of the period's days, whatever the date's time of day:
    // a car released at 23:59:30 on the last day belongs to this period, one
    // released at 00:00:30 on the first day too.
    sPvTipoDataSelecao = txt("TIPO_DATA_SELECAO");
    // "E" selects by the gate release date for both kinds of sale. Any other value selects
    // invoices by DTA_ENTRADA_SAIDA and direct sales by DTA_NOTIFICACAO_CREDITO.
    const bool entrega = sPvTipoDataSelecao == QLatin1String("E");
    c.sPvFiltro_TipoDataVeiculos =
        QStringLiteral("   and ") + e_.PeriodoSql(entrega ? QStringLiteral("FMC.DTA_LIBERACAO_PORTARIA")
                                                        : QStringLiteral("FMC.DTA_ENTRADA_SAIDA"));
    c.sPvFiltro_TipoDataVendaDireta =
        QStringLiteral("   and ") + e_.PeriodoSql(entrega ? QStringLiteral("VPR.DTA_LIBERACAO_PORTARIA")
                                                        : QStringLiteral("VEI.DTA_NOTIFICACAO_CREDITO"));

    // An empty choice means nothing checked: both kinds of sale.
    sPvTipoVenda = txt("TIPO_VENDA");
    c.sPvFiltro_vendedores = e_.FiltroVendedores(txt("INCIDENCIA"), txt("EQUIPE_VENDEDORES"));
    sPvAplicarSobre = txt("APLICAR_SOBRE");
}

// --- Documents ----------------------------------------------------------------------

ValoresCarro CalculoVeiculos::GravaAnaliticoVeiculo(int vendedor, const TClientDataSet& fonte,
                                                    const DocumentoVeiculo& doc, bool soPagamento)
{
    // Takes the document's real sale and profit even when the row is written as payment only, so
    // that credita can keep them for a row whose own columns show zero. The percentages stay 0
    // when the sale is zero.
    ValoresCarro carro{doc.venda, doc.lucro, 0, 0};
    // Starts a row that must end in Post or Cancel. Everything that can fail while it is being
    // filled therefore sits inside the try below.
    TClientDataSet& cds = e_.IniciaAnalitico(QStringLiteral("V"), vendedor, inteiroCampo(fonte, QStringLiteral("VENDEDOR")),
                                             textoCampo(fonte, QStringLiteral("NOME_VENDEDOR")), doc.tipoVenda,
                                             doc.desTipoVenda);
    try {
        auto copia = [&](const char* destino, const char* origem) { copiaCampo(cds, destino, fonte, origem); };
        copia("CLIENTE", "NOME_CLIENTE");
        copia("NOTA", "NRO_DOCUMENTO");
        copia("EMPRESA_FATOPERACAO", "EMPRESA");
        copia("REVENDA_FATOPERACAO", "REVENDA");
        copia("FATOPERACAO", "FATOPERACAO");
        copia("TIPO_TRANSACAO", "TIPO_TRANSACAO");
        copia("DTA_VENDA", "DTA_VENDA");
        copia("DEPARTAMENTO", "DEPARTAMENTO");
        copia("NOME_DEPARTAMENTO", "NOME_DEPARTAMENTO");
        copia("VEICULO", "VEICULO");
        copia("COD_MODELO", "COD_MODELO");
        copia("DES_MODELO", "DES_MODELO");
        copia("ANO_FABRICACAO", "ANO_FABRICACAO");
        copia("ANO_MODELO", "ANO_MODELO");
        copia("TOT_NOTA_FISCAL", "TOT_NOTA_FISCAL");
        // A text given by the phase wins over the source column. The used-car purchases set both
        // PROPOSTA and NOVO_USADO themselves; the other phases leave them empty and the row's own
        // values are copied.
        if (doc.proposta.isEmpty())
            copia("PROPOSTA", "PROPOSTA");
        else
            cds.FieldByName(QStringLiteral("PROPOSTA")).SetAsString(doc.proposta);
        if (doc.novoUsado.isEmpty())
            copia("NOVO_USADO", "NOVO_USADO");
        else
            cds.FieldByName(QStringLiteral("NOVO_USADO")).SetAsString(doc.novoUsado);
        // Guards the division by the sale value. On a return both profit and sale are negative, so
        // the signs cancel: -5000 over -50000 gives the same 10 percent as the sale had.
        if (doc.venda != 0) {
            carro.perLucro = doc.lucro / doc.venda * 100;
            // A return's discount weighs on its sale's invoice total, as it
            // did on the sale: a car returned alone from an invoice of
            // several keeps its sale's percentage and tier.
            const QString transacao = textoCampo(fonte, QStringLiteral("TIPO_TRANSACAO"));
            const QString total = fonte.FindField(QStringLiteral("TOT_NOTA_FISCAL_VENDA"))
                                      ? QStringLiteral("TOT_NOTA_FISCAL_VENDA")
                                      : QStringLiteral("TOT_NOTA_FISCAL");
            // A direct sale weighs its discount on discount plus sale: 2000 off a car sold at
            // 48000 is 2000 / 50000, or 4.00 percent. Other documents use an invoice total, the
            // sale's own when the statement brings that column.
            const double base = transacao == QLatin1String("VD") ? doc.desconto + doc.venda : numeroCampo(fonte, total);
            carro.perDescontos = roundCents(
                CalculationEngine::divide(doc.desconto, base,
                                          kDivisaoDescontos.arg(textoCampo(fonte, QStringLiteral("NRO_DOCUMENTO")))) *
                100);
        }
        // A further payment of a car already credited shows no sale and no profit here, so adding
        // up the rows counts each of them once.
        cds.FieldByName(QStringLiteral("VAL_LUCRO")).SetAsFloat(soPagamento ? 0 : doc.lucro);
        cds.FieldByName(QStringLiteral("VAL_VENDA")).SetAsFloat(soPagamento ? 0 : doc.venda);
        if (doc.venda != 0 && !soPagamento) {
            cds.FieldByName(QStringLiteral("PER_LUCRO")).SetAsFloat(carro.perLucro);
            cds.FieldByName(QStringLiteral("PER_DESCONTOS")).SetAsFloat(carro.perDescontos);
        }
        const bool porVeiculo = sPvTipoCalculoVeiculos == QLatin1String("V");
        // Only the vehicle-by-vehicle calculation carries a commission on the document row at this
        // point; the other types of calculation write 0 here.
        cds.FieldByName(QStringLiteral("VAL_COMISSAO")).SetAsFloat(porVeiculo ? doc.comissao : 0);
        cds.FieldByName(QStringLiteral("PER_COMISSAO")).SetAsFloat(porVeiculo ? doc.percentual : 0);
        const TField* titulo = fonte.FindField(QStringLiteral("TITULO"));
        // The column may be absent from the phase's statement, null or zero. In each of these
        // cases the title and its duplicata are left unfilled instead of showing a zero.
        if (titulo && !titulo->IsNull() && titulo->AsFloat() != 0) {
            copia("TITULO", "TITULO");
            copia("DUPLICATA", "DUPLICATA");
        }
        const TField* pagamento = fonte.FindField(QStringLiteral("DTA_PAGAMENTO"));
        // A date of 0 counts as no payment, like a null one. The amount written is the car's share
        // worked out by the phase, not the source column.
        if (pagamento && !pagamento->IsNull() && pagamento->AsDateTime() != 0) {
            copia("DTA_PAGAMENTO", "DTA_PAGAMENTO");
            cds.FieldByName(QStringLiteral("VAL_PAGAMENTO")).SetAsFloat(doc.pagamento);
            copia("NRO_PAGAMENTO", "NRO_PAGAMENTO");
        }
        const QString veiculo = textoCampo(cds, QStringLiteral("VEICULO"));
        cds.Post();
        // Queues each vehicle once for the cost formula. The first call of
        // ComissaoFormulaCusteioRegra that misses reads the whole queue in one statement; the set
        // answers the duplicate test and the list keeps the order.
        if (!formulaCusteio_.contains(veiculo) && !pendentes_.contains(veiculo)) {
            pendentes_.insert(veiculo);
            veiculosPendentes_ << veiculo;
        }
    } catch (...) {
        // Drops the half-filled row before passing the error on, so the dataset is not left in the
        // middle of an insert.
        cds.Cancel();
        throw;
    }
    return carro;
}

// --- Profit ---------------------------------------------------------------------------------

LucroVeiculo CalculoVeiculos::ValorLinhaCusteio(int empresa, const QString& veiculo, double venda,
                                                double /*vendaPresente*/)
{
    // Stays at zero when the phase read no cost lines or the vehicle has none, and each profit
    // then equals the sale value.
    CusteioLido::Somas somas;
    if (custeio_)
        somas = custeio_->somas.value({empresa, veiculo});
    // The sums are costs, so they are taken off the sale. Lines marked "+" for 42000 and "-" for
    // 500 sum to 41500, and a sale of 50000 leaves a profit of 8500.
    return {addCents(venda, -somas.bruto), addCents(venda, -somas.gerencial), addCents(venda, -somas.custo)};
}

double CalculoVeiculos::lucroDocumento(const TClientDataSet& fonte, double venda, double vendaPresente)
{
    const LucroVeiculo l = ValorLinhaCusteio(inteiroCampo(fonte, QStringLiteral("EMPRESA_VEICULO")),
                                             textoCampo(fonte, QStringLiteral("VEICULO")), venda, vendaPresente);
    // The rule chooses which of the three profits counts: gross, managerial or total cost. Any
    // other value, an empty one included, gives a profit of 0.
    const QString base = textoCampo(*e_.ctx.cdsRegraAux, QStringLiteral("LUCRO_APLICAR_SOBRE")).trimmed();
    if (base == QLatin1String("B"))
        return l.bruto;
    if (base == QLatin1String("G"))
        return l.gerencial;
    if (base == QLatin1String("P"))
        return l.custoTotal;
    return 0;
}

// --- Stored commissions of returned sales ------------------------------------------------

bool CalculoVeiculos::ExisteTabela(const QString& tabela)
{
    // Oracle keeps unquoted names in upper case and compares text by case, so the name is raised
    // before it is looked up. The raised name is also the cache key, which makes both spellings
    // share one answer.
    const QString nome = tabela.toUpper();
    if (const auto it = tabelas_.constFind(nome); it != tabelas_.cend())
        return it.value();
    const auto cds = e_.consulta(QStringLiteral(" select *   from all_objects   where object_type = 'TABLE'  and "
                                                "object_name = ") +
                                 aspasSql(nome));
    const bool existe = !cds->IsEmpty();
    // A missing table is remembered too, so the catalogue is asked once per name during the life
    // of this calculator.
    tabelas_.insert(nome, existe);
    return existe;
}

namespace veiculos {

// The column names are parameters because the same triple goes by different names: a return names
// its sale in FATOPERACAO_ORIGINAL, the stored rows use EMPRESA_FATOPERACAO and its companions.
Operacao Operacao::daLinha(const TClientDataSet& b, const QString& empresa, const QString& revenda,
                           const QString& operacao)
{
    return {inteiroCampo(b, empresa), inteiroCampo(b, revenda), inteiroCampo(b, operacao)};
}

// Begins with a space and ends after "where", so that both readers can put their own start before
// it and their own condition after it. The read-ahead adds the three key columns in front.
const QString kColunasAnalitico = QStringLiteral(" PER_COMISSAO, VAL_COMISSAO, VAL_VENDA,  VAL_LUCRO  from MCC_ANALITICO  where ");

ComissaoAnalitico valoresAnalitico(const TClientDataSet& cds)
{
    ComissaoAnalitico v;
    v.PER_COMISSAO = numeroCampo(cds, QStringLiteral("PER_COMISSAO"));
    v.VAL_COMISSAO = numeroCampo(cds, QStringLiteral("VAL_COMISSAO"));
    v.VAL_VENDA = numeroCampo(cds, QStringLiteral("VAL_VENDA"));
    v.VAL_LUCRO = numeroCampo(cds, QStringLiteral("VAL_LUCRO"));
    return v;
}

}  // namespace veiculos


// Reads the stored commissions of all the phase's returned sales in one statement, so that
// BuscaComissaoAnalitico finds them in memory instead of querying once per row.
void CalculoVeiculos::leComissoesAnalitico(TClientDataSet& b)
{
    Operacoes operacoes;
    for (b.First(); !b.Eof(); b.Next()) {
        const Operacao chave = Operacao::daLinha(b, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                                 QStringLiteral("FATOPERACAO_ORIGINAL"));
        if (analitico_.contains(chave))
            continue;
        // Entered as "nothing stored" before the query. A sale that the statement does not bring
        // keeps this mark, and the later lookup answers at once without reading it again.
        analitico_.insert(chave, std::nullopt);
        operacoes.insere(chave.empresa, chave.revenda, chave.operacao);
    }
    if (operacoes.isEmpty() || !ExisteTabela(QStringLiteral("MCC_ANALITICO")))
        return;
    const auto cds = e_.consulta(
        QStringLiteral(" select EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO,") + kColunasAnalitico +
        operacoes.condicao(QStringLiteral("EMPRESA_FATOPERACAO"), QStringLiteral("REVENDA_FATOPERACAO"),
                           QStringLiteral("FATOPERACAO")));
    for (cds->First(); !cds->Eof(); cds->Next())
        analitico_.insert(Operacao::daLinha(*cds, QStringLiteral("EMPRESA_FATOPERACAO"),
                                            QStringLiteral("REVENDA_FATOPERACAO"), QStringLiteral("FATOPERACAO")),
                          valoresAnalitico(*cds));
}

// Returns false and leaves valores untouched when the sale has no stored commission. The return
// phase then works out sale and profit from its own row.
bool CalculoVeiculos::BuscaComissaoAnalitico(int empresa, int revenda, int operacao, ComissaoAnalitico& valores)
{
    if (!ExisteTabela(QStringLiteral("MCC_ANALITICO")))
        return false;
    const Operacao chave{empresa, revenda, operacao};
    auto it = analitico_.constFind(chave);
    if (it == analitico_.cend()) {
        // An operation the phase did not read ahead: read alone.
        const auto cds = e_.consulta(QStringLiteral(" select") + kColunasAnalitico +
                                     QStringLiteral("EMPRESA_FATOPERACAO = ") + QString::number(empresa) +
                                     QStringLiteral("   and REVENDA_FATOPERACAO = ") + QString::number(revenda) +
                                     QStringLiteral("   and FATOPERACAO = ") + QString::number(operacao));
        std::optional<ComissaoAnalitico> lido;
        if (!cds->IsEmpty()) {
            cds->First();
            lido = valoresAnalitico(*cds);
        }
        // The empty result is stored as well, so a second row of the same sale does not repeat the
        // query.
        it = analitico_.insert(chave, lido);
    }
    if (!it.value())
        return false;
    valores = *it.value();
    return true;
}

// --- Phases ---------------------------------------------------------------------------------

void CalculoVeiculos::abreFase(const QString& fase, const QString& sqlFase, const QString& vendaRetomada)
{
    const CalculationContext& c = e_.ctx;
    QString vendedores = c.sPvFiltro_vendedores;
    const QString incidencia = textoCampo(*c.cdsRegraAux, QStringLiteral("INCIDENCIA")).trimmed();
    // Applies to phases that name their sale's operation, on the paid value, vehicle by vehicle,
    // unless the incidence is "D", and where there is a seller filter to widen. It also lets in
    // documents whose sale was credited, in MCC_CREDITO_VEICULO_PERIODO, to one of the chosen
    // salespeople.
    if (!vendaRetomada.isEmpty() && sPvAplicarSobre == QLatin1String("P") &&
        sPvTipoCalculoVeiculos == QLatin1String("V") && incidencia != QLatin1String("D") &&
        vendedores.startsWith(QLatin1String(" and "))) {
        // mid(5) removes the leading " and " so that the old condition can stand inside the "or":
        // " and X" becomes " and (X or exists (...))". Without the parentheses the "or" would let
        // rows escape the phase's other conditions.
        vendedores = QStringLiteral(" and (") + vendedores.mid(5) +
                     QStringLiteral(" or exists (select 1 from MCC_CREDITO_VEICULO_PERIODO MCV  where "
                                    "MCV.EMPRESA_FATOPERACAO = FMC.EMPRESA   and MCV.REVENDA_FATOPERACAO = FMC.REVENDA   "
                                    "and MCV.FATOPERACAO = ") +
                     vendaRetomada + QStringLiteral("   and MCV.VEICULO = VEI.VEICULO") +
                     e_.FiltroLista(QStringLiteral("MCV.VENDEDOR"), c.sPvVendedores) + QStringLiteral("))");
    }
    // The seller filter is appended at the very end, so each phase's statement must finish where
    // another "and" condition can follow.
    TClientDataSet& busca = e_.AbreBusca(sqlFase + vendedores);
    busca.SetIndexFieldNames(QStringLiteral("VENDEDOR;DTA_VENDA;NRO_DOCUMENTO"));
    if (!contagem_)
        e_.iniciaProgresso(fase, busca.RecordCount());
}

void CalculoVeiculos::abreCusteio()
{
    CusteioLido& lido = e_.montadoNaExecucao<CusteioLido>(QStringLiteral("CalculoVeiculos::CusteioLido"));
    // Set before the early return below: a phase whose vehicles were all read earlier in the run
    // still needs the sums for its profits.
    custeio_ = &lido;
    // The phase's vehicles not read yet in the run, each once.
    TClientDataSet& busca = *e_.ctx.cdsBusca;
    const TField* codigo = busca.FindField(QStringLiteral("VEICULO"));
    QSet<QString> novos;
    sPvVeiculos.clear();
    for (busca.First(); !busca.Eof(); busca.Next()) {
        const QString veiculo = codigo ? codigo->AsString() : QString();
        if (lido.veiculos.contains(veiculo) || novos.contains(veiculo))
            continue;
        novos.insert(veiculo);
        // Builds a list with a comma before each item, such as ,'A1','B2'. The second call of
        // MontaSQLVeiculos below is what brings this list into the cost statement, so it must come
        // after the loop.
        sPvVeiculos += QStringLiteral(",") + aspasSql(veiculo);
    }
    if (sPvVeiculos.isEmpty())
        return;
    MontaSQLVeiculos();
    const std::unique_ptr<TClientDataSet> linhas = e_.consulta(sql.sPvSql_Custeio);
    // Each vehicle's lines in the statement's order, summed to the cent: the
    // lines of an active formula that are not of commission or bonus, by their
    // fixed value ("*") or their historic value, added ("+") or taken off ("-")
    // in the profit each counts against.
    linhas->AddIndex(QStringLiteral("IDX_CHAVE"), QStringLiteral("EMPRESA;VEICULO"));
    linhas->SetIndexName(QStringLiteral("IDX_CHAVE"));
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const TClientDataSet& l = *linhas;
        CusteioLido::Somas& somas =
            lido.somas[{inteiroCampo(l, QStringLiteral("EMPRESA")), textoCampo(l, QStringLiteral("VEICULO"))}];
        // Skipped only after the vehicle's entry was created, so a vehicle with nothing but
        // inactive lines has sums of zero.
        if (textoCampo(l, QStringLiteral("STATUS")) != QLatin1String("A"))
            continue;
        const QString tipo = textoCampo(l, QStringLiteral("TIPO"));
        if (tipo == QLatin1String("C") || tipo == QLatin1String("B"))
            continue;
        const double valor = textoCampo(l, QStringLiteral("INCIDENCIA")) == QLatin1String("*")
                                 ? numeroCampo(l, QStringLiteral("VALOR_FIXO"))
                                 : numeroCampo(l, QStringLiteral("VAL_HISTORICO"));
        // One line can count differently in each of the three sums. A value of 300 flagged "+" for
        // LUCRO_BRUTO and "-" for CUSTO_TOTAL lowers the gross profit by 300 and raises the
        // total-cost profit by 300; any other flag leaves that sum alone.
        auto aplica = [&](const char* flag, double& soma) {
            const QString f = textoCampo(l, QString::fromLatin1(flag));
            if (f == QLatin1String("+"))
                soma = addCents(soma, valor);
            else if (f == QLatin1String("-"))
                soma = addCents(soma, -valor);
        };
        aplica("LUCRO_BRUTO", somas.bruto);
        aplica("MARGEM_CONTRIBUICAO", somas.gerencial);
        aplica("CUSTO_TOTAL", somas.custo);
    }
    // Marked as read only after the sums are complete. Marking them earlier would let an error in
    // the query leave vehicles that look read but have no costs.
    lido.veiculos.unite(novos);
}

// Keeps, in their order, the ids that are among the salespeople chosen for the calculation. The
// chosen list is parsed once, on the first call, so it must not change while this object lives.
QList<int> CalculoVeiculos::doEsquema(const QList<int>& ids)
{
    if (equipe_.isEmpty())
        for (const QString& item : e_.ctx.sPvVendedores.split(u',', Qt::SkipEmptyParts))
            equipe_.insert(item.trimmed().toInt());
    QList<int> deles;
    for (int v : ids)
        if (equipe_.contains(v))
            deles << v;
    return deles;
}

void CalculoVeiculos::percorreFase(const QString& fase, const QString& sqlFase, const QString& vendaRetomada,
                                   bool custeio, const std::function<void(TClientDataSet&, const QString&)>& documento,
                                   const std::function<void(TClientDataSet&)>& prepara)
{
    // sqlFase refers to a member of sql, which this call fills in again. The reference is what
    // makes abreFase see the new text; a parameter taken by value would hold the text from before
    // the call.
    MontaSQLVeiculos();
    abreFase(fase, sqlFase, vendaRetomada);
    // A count needs no profit: the cost lines are read by the run.
    if (custeio && !contagem_)
        abreCusteio();
    TClientDataSet& b = *e_.ctx.cdsBusca;
    // Runs with the phase's rows open and the cost lines read, but before the first document. It
    // may move the cursor freely, because the loop below starts again from the first row.
    if (prepara)
        prepara(b);
    const QString incidencia = textoCampo(*e_.ctx.cdsRegraAux, QStringLiteral("INCIDENCIA")).trimmed();
    for (b.First(); !b.Eof(); b.Next()) {
        documento(b, incidencia);
        if (!contagem_)
            e_.passoProgresso();
    }
}

void CalculoVeiculos::credita(const TClientDataSet& b, int vendedor, const DocumentoVeiculo& d, const QString& tipo,
                              double desconto, int quantidade, double servicos, bool soPagamento)
{
    // Marks a row that brings a payment and nothing else: its unit, sale and profit were already
    // counted, or belong to someone else.
    bool repetido = soPagamento;
    if (sPvAplicarSobre == QLatin1String("P")) {
        const std::pair<int, QString> chave{vendedor, CalculationEngine::chaveDocumento(b, kChaveDocumento)};
        // On the paid value a car comes once per payment. A sale of 50000 paid as 20000 and 30000
        // counts one car, 50000 sold and 20000 paid on the first row, then just 30000 paid on the
        // second. Payments from before the period make even the first row a repeated one.
        repetido = repetido || creditados_.contains(chave) || numeroCampo(b, QStringLiteral("PAGAMENTOS_ANTERIORES")) > 0;
        creditados_.insert(chave);
    }
    // A count stops here, before anything is written. Repeated payments add 0 and returns subtract
    // their unit, so the total per salesperson is the net number of cars.
    if (contagem_) {
        (*contagem_)[vendedor] += repetido ? 0 : quantidade;
        return;
    }
    const ValoresCarro carro = GravaAnaliticoVeiculo(vendedor, b, d, repetido);
    if (repetido) {
        // Filed under the index of the row just written, so GravaAnaliticoVeiculo must run first.
        // The kept values give the commission phase the real sale, profit and percentages that the
        // row shows as zero or leaves unfilled.
        pagamentosRepetidos_.insert(e_.ctx.iPvIdx, carro);
        e_.GravaRegraComissao(tipo, vendedor, 0, 0, 0, d.pagamento, 0, 0, 0, 0, 0);
        return;
    }
    e_.GravaRegraComissao(tipo, vendedor, d.venda, d.lucro, desconto, d.pagamento, quantidade, servicos, 0, 0, 0);
}

// Looks up the current analytic row by its ORDEM. Null means the row is not a repeated payment;
// otherwise the pointer leads into the table itself and should not be kept across a change to it.
const ValoresCarro* CalculoVeiculos::pagamentoRepetido() const
{
    if (pagamentosRepetidos_.isEmpty())
        return nullptr;
    const auto it = pagamentosRepetidos_.constFind(inteiroCampo(e_.cdsAnaliticoVeiculo, QStringLiteral("ORDEM")));
    return it == pagamentosRepetidos_.cend() ? nullptr : &it.value();
}

void CalculoVeiculos::leCarrosNota(TClientDataSet& b, bool compra)
{
    // Emptied even when the rule is not on the paid value, so that shares from an earlier phase
    // cannot reach this one.
    carrosNota_.clear();
    partesPagamento_.clear();
    if (sPvAplicarSobre != QLatin1String("P"))
        return;
    Operacoes operacoes;
    for (b.First(); !b.Eof(); b.Next()) {
        // A payment has to be divided only when its invoice has two or more cars, so the others
        // are not read here.
        if (inteiroCampo(b, QStringLiteral("CARROS_NOTA")) < 2)
            continue;
        const int empresa = inteiroCampo(b, QStringLiteral("EMPRESA"));
        const int revenda = inteiroCampo(b, QStringLiteral("REVENDA"));
        // The sale's operation is used, also for a return, because payments are divided among the
        // cars of the invoice that was sold.
        operacoes.insere(empresa, revenda, inteiroCampo(b, QStringLiteral("OPERACAO_VENDA")));
    }
    if (operacoes.isEmpty())
        return;
    const auto cds = e_.consulta(SqlCarrosNota(
        operacoes.condicao(QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA"), QStringLiteral("FMC.FATOPERACAO")),
        compra));
    for (cds->First(); !cds->Eof(); cds->Next())
        carrosNota_[Operacao::daLinha(*cds, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                      QStringLiteral("FATOPERACAO"))]
            << CarroNota{textoCampo(*cds, QStringLiteral("VEICULO")), numeroCampo(*cds, QStringLiteral("VALOR_VENDA")),
                         cds->FieldByName(QStringLiteral("DEVOLUCAO")).AsDateTime()};
    // Every payment of those invoices, whatever its period, in the order
    // made: each car's share of one depends on what the earlier ones gave it.
    const auto pagos = e_.consulta(SqlPagamentosNota(
        operacoes.condicao(QStringLiteral("FMC.EMPRESA"), QStringLiteral("FMC.REVENDA"), QStringLiteral("FMC.FATOPERACAO"))));
    QHash<Operacao, QList<PagamentoNota>> pagamentos;
    for (pagos->First(); !pagos->Eof(); pagos->Next())
        pagamentos[Operacao::daLinha(*pagos, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                     QStringLiteral("FATOPERACAO"))]
            << PagamentoNota{tituloPagamento(*pagos), inteiroCampo(*pagos, QStringLiteral("NRO_PAGAMENTO")),
                             pagos->FieldByName(QStringLiteral("DTA_PAGAMENTO")).AsDateTime(),
                             numeroCampo(*pagos, QStringLiteral("VAL_PAGAMENTO"))};
    // Each invoice is divided separately, with its cars and its payments in order. An invoice
    // without payments passes an empty list.
    for (auto it = carrosNota_.cbegin(); it != carrosNota_.cend(); ++it)
        rateiaPagamentos(it.key(), it.value(), pagamentos.value(it.key()));
}

DocumentoVeiculo CalculoVeiculos::documentoVenda(const TClientDataSet& b, const QString& tipo,
                                                 const QString& descricao)
{
    DocumentoVeiculo d;
    d.tipoVenda = tipo;
    d.desTipoVenda = descricao;
    d.venda = numeroCampo(b, QStringLiteral("VALOR_VENDA"));
    const double presente = numeroCampo(b, QStringLiteral("VALOR_VENDA_PRES"));
    d.desconto = numeroCampo(b, QStringLiteral("VAL_DESCONTO"));
    d.pagamento = pagamentoCarro(b);
    // A present value of zero or less means none was informed, and the sale value stands in for
    // it. The profit is worked out last because it needs both values.
    d.lucro = lucroDocumento(b, d.venda, presente > 0 ? presente : d.venda);
    return d;
}

void CalculoVeiculos::vendasNormais()
{
    percorreFase(QStringLiteral("Vendas Normais de Veículos ..."), sql.sPvSql_VendaVeiculos,
                 QStringLiteral("FMC.FATOPERACAO"), true,
                 [&](TClientDataSet& b, const QString& incidencia) {
        DocumentoVeiculo d = documentoVenda(b, QStringLiteral("VV"), QStringLiteral("VENDAS VEÍCULOS"));
        // Gives "NN" for a new car and "UN" for a used one. Direct sales use "ND" and purchases
        // "UC", which keeps the rule's totals apart by kind.
        const QString tipo = textoCampo(b, QStringLiteral("NOVO_USADO")) + QStringLiteral("N");
        for (int v : vendedoresDoEstorno(b, doEsquema(creditadosVeiculo(e_, b, incidencia)))) {
            credita(b, v, d, tipo, d.desconto, 1, 0);
            devolveEstorno(v, b);
        }
    }, [this](TClientDataSet& b) {
        // The order matters: leEstornos comes before the test of the two collections, and the
        // stored credits are read only when either of them has something in it.
        leCarrosNota(b, false);
        leEstornos(b);
        if (!estornados_.isEmpty() || !movimentosCarro_.isEmpty())
            leCreditosPagos(b, QStringLiteral("FATOPERACAO"), true);
    });
}

void CalculoVeiculos::devolucoes()
{
    // A return row takes back what its sale's credit was given: the instants
    // the rule placed the sale's unit and the payment the row takes back,
    // and what a paid period stored for it (vehicle by vehicle the car's
    // commission, on every rule its cost-formula commission).
    const bool porVeiculo = sPvTipoCalculoVeiculos == QLatin1String("V");
    const bool pago = sPvAplicarSobre == QLatin1String("P");
    // These three are filled by the preparation at the end of this call and read by the document
    // step, or filled there row by row. percorreFase runs both before it returns, so holding them
    // by reference is enough.
    QHash<QString, double> primeiroPagamento;
    QSet<QString> carrosDevolvidos;
    QHash<QString, double> liquidoDaVenda;  // the sum of the return's payment rows, by car
    percorreFase(QStringLiteral("Devoluções de Veículos ..."), sql.sPvSql_DevolucaoVeiculos,
                 QStringLiteral("FMC.FATOPERACAO_ORIGINAL"), true,
                 [&](TClientDataSet& b, const QString& incidencia) {
        DocumentoVeiculo d;
        d.tipoVenda = QStringLiteral("DV");
        d.desTipoVenda = QStringLiteral("DEVOLUÇÃO VEÍCULOS");
        ComissaoAnalitico guardado;
        // What was stored for the sale comes first, so the return takes back the figures credited
        // then, even if costs changed since. Without a stored row, sale and profit are worked out
        // as for a sale, and the commission keeps its initial value.
        if (BuscaComissaoAnalitico(inteiroCampo(b, QStringLiteral("EMPRESA")), inteiroCampo(b, QStringLiteral("REVENDA")),
                                   inteiroCampo(b, QStringLiteral("FATOPERACAO_ORIGINAL")), guardado)) {
            d.venda = guardado.VAL_VENDA;
            d.lucro = guardado.VAL_LUCRO;
            d.percentual = guardado.PER_COMISSAO;
            d.comissao = guardado.VAL_COMISSAO;
        } else {
            d.venda = numeroCampo(b, QStringLiteral("VALOR_VENDA"));
            const double presente = numeroCampo(b, QStringLiteral("VALOR_VENDA_PRES"));
            d.lucro = lucroDocumento(b, d.venda, presente > 0 ? presente : d.venda);
        }
        d.pagamento = pagamentoCarro(b);
        // The amounts change sign while the percentage does not: a stored sale of 50000 with a
        // commission of 500 at 1 percent goes back as -50000 and -500, still at 1 percent.
        d.venda = -d.venda;
        d.pagamento = -d.pagamento;
        d.lucro = -d.lucro;
        d.comissao = -d.comissao;
        // The document row shows the return's discount percentage; the totals
        // take none.
        d.desconto = numeroCampo(b, QStringLiteral("VAL_DESCONTO"));
        const QString tipo = textoCampo(b, QStringLiteral("NOVO_USADO")) + QStringLiteral("N");
        CreditoDevolvido credito;
        // value() gives 0 when no payment date was collected, which is the case for every rule
        // that is not on the paid value.
        credito.dataUnidade =
            dataDaVenda(b, primeiroPagamento.value(CalculationEngine::chaveDocumento(b, kChaveDocumento)));
        // On the paid value each payment was credited in its own period.
        credito.dataPagamento =
            pago ? dataDaVenda(b, b.FieldByName(QStringLiteral("DTA_PAGAMENTO")).AsDateTime()) : credito.dataUnidade;
        credito.operacaoVenda = inteiroCampo(b, QStringLiteral("FATOPERACAO_ORIGINAL"));
        // On the paid value the return goes to whom its sale's payment was
        // credited.
        QList<int> vendedores = creditadosVeiculo(e_, b, incidencia);
        if (pago && porVeiculo)
            vendedores = vendedoresDaRetomada({DocumentoCredito::daLinha(b, QStringLiteral("FATOPERACAO_ORIGINAL"))},
                                              DocumentoCredito::daLinha(b, QStringLiteral("FATOPERACAO")),
                                              doEsquema(vendedores));
        for (int v : vendedores) {
            // The unit and sale value go back from whom they credited.
            credita(b, v, d, tipo, 0, -1, 0,
                    pago && porVeiculo &&
                        !titularDoCarro(DocumentoCredito::daLinha(b, QStringLiteral("FATOPERACAO_ORIGINAL"), true), v));
            if (contagem_)
                continue;
            // On the paid value the car's value per car goes back once, on
            // the first of its return's rows, and only while the car has a
            // payment standing (a car whose payments were all cancelled gave
            // it back then).
            const QString documento = CalculationEngine::chaveDocumento(b, kChaveDocumento);
            // The separator keeps the id and the document key from running together: without it,
            // id 1 with a key starting in 23 and id 12 with a key starting in 3 would read the
            // same.
            const QString carro = QString::number(v) + u'\x1f' + documento;
            // Tested before the car is entered in the set, so the first row of a return still
            // carries the value per car. Payments of 20000 and -20000 net to 0, and then even the
            // first row goes without it.
            credito.semValorCarro =
                pago && porVeiculo && (carrosDevolvidos.contains(carro) || liquidoDaVenda.value(documento) <= 0);
            carrosDevolvidos.insert(carro);
            if (porVeiculo)
                credito.comissaoPaga = creditoPago(v, b, credito.dataPagamento, !credito.semValorCarro);
            credito.custeioPago = custeioPago(v, b, credito.dataUnidade);
            // Filed under the row credita has just written, which is why the counting run leaves
            // the loop earlier: it writes no row to file this under.
            creditosDevolvidos_.insert(e_.ctx.iPvIdx, credito);
        }
    }, [&](TClientDataSet& b) {
        leComissoesAnalitico(b);
        leCarrosNota(b, false);
        leCreditosPagos(b);
        // On the paid value a return comes once per payment of its sale: the
        // first of them placed the sale.
        if (!pago)
            return;
        for (b.First(); !b.Eof(); b.Next()) {
            const double pagoEm = b.FieldByName(QStringLiteral("DTA_PAGAMENTO")).AsDateTime();
            const QString documento = CalculationEngine::chaveDocumento(b, kChaveDocumento);
            double& primeiro = primeiroPagamento[documento];
            // 0 stands for "no date yet". Dates 45010 and then 45002 leave 45002, and a row
            // without a payment date changes nothing.
            if (pagoEm != 0 && (primeiro == 0 || pagoEm < primeiro))
                primeiro = pagoEm;
            double& liquido = liquidoDaVenda[documento];
            liquido = addCents(liquido, numeroCampo(b, QStringLiteral("VAL_PAGAMENTO")));
        }
    });
}

// Null means that the current analytic row did not come from the return phase. A repeated payment
// of a return is found both here and in pagamentoRepetido.
const CalculoVeiculos::CreditoDevolvido* CalculoVeiculos::creditoDevolvido() const
{
    if (creditosDevolvidos_.isEmpty())
        return nullptr;
    const auto it = creditosDevolvidos_.constFind(inteiroCampo(e_.cdsAnaliticoVeiculo, QStringLiteral("ORDEM")));
    return it == creditosDevolvidos_.cend() ? nullptr : &it.value();
}

void CalculoVeiculos::vendasDiretas()
{
    const bool propria =
        textoCampo(*e_.ctx.cdsRegraAux, QStringLiteral("COMISSAO_VENDA_DIRETA")).trimmed() == QLatin1String("V");
    percorreFase(QStringLiteral("Vendas Diretas..."), sql.sPvSql_VendaDireta, {}, true,
                 [&](TClientDataSet& b, const QString& incidencia) {
        DocumentoVeiculo d = documentoVenda(b, QStringLiteral("VD"), QStringLiteral("VENDAS DIRETAS"));
        // With "V" in the rule, the commission that the sale itself brings for the seller is used;
        // otherwise 0. The same amount also goes to the rule's totals, as the services argument of
        // credita.
        d.comissao = propria ? numeroCampo(b, QStringLiteral("VAL_COMISSAO_VENDEDOR")) : 0;
        // With incidence "D" the totals take no discount, while the document row still shows its
        // percentage, since that is worked out from d.
        const double desconto = incidencia == QLatin1String("D") ? 0 : d.desconto;
        for (int v : creditadosVeiculo(e_, b, incidencia))
            credita(b, v, d, QStringLiteral("ND"), desconto, 1, d.comissao);
    });
}

void CalculoVeiculos::comprasUsados()
{
    // No profit is set for a purchase, so the cost lines are not read, and no sale operation is
    // named, so the seller filter is never widened. The preparation only gathers the cars of
    // shared invoices.
    percorreFase(QStringLiteral("Compras Usados..."), sql.sPvSql_CompraUsados, {}, false,
                 [&](TClientDataSet& b, const QString& incidencia) {
        DocumentoVeiculo d;
        d.tipoVenda = QStringLiteral("UC");
        d.desTipoVenda = QStringLiteral("COMPRAS USADOS");
        d.venda = numeroCampo(b, QStringLiteral("VALOR_VENDA"));
        d.pagamento = pagamentoCarro(b);
        d.desconto = numeroCampo(b, QStringLiteral("VAL_DESCONTO"));
        d.novoUsado = QStringLiteral("U");
        d.proposta = QStringLiteral("0");
        for (int v : creditadosVeiculo(e_, b, incidencia))
            credita(b, v, d, QStringLiteral("UC"), 0, 1, 0);
    }, [this](TClientDataSet& b) { leCarrosNota(b, true); });
}

// --- Cost formula ------------------------------------------------------------------------------

QString CalculoVeiculos::SqlFormulaCusteio(const QStringList& veiculos) const
{
    const QString colunas = QStringLiteral(
        "select VC.EMPRESA EMPRESA, VC.VEICULO VEICULO, VC.VAL_HISTORICO, VC.VAL_PRESENTE, MFC.TIPO, MFC.TIPO_VALOR, "
        "MFC.PER_COMISSAO   from VEI_VEICULO_CUSTEIO_HISTORICO VC, MCC_REGRA_FORMULA_CUSTEIO MFC  where ");
    const QString juncao = QStringLiteral("   and VC.EMPRESA = MFC.EMPRESA_FORMULA   and VC.FORMULA = MFC.FORMULA   "
                                          "and VC.LINHA_FORMULA = MFC.LINHA_FORMULA   and MFC.COD_REGRA = ") +
                           QString::number(e_.ctx.iPvCodRegra);
    // One vehicle needs no vehicle column in the order. With several, ordering by vehicle first is
    // required: leFormulaCusteio starts a new total whenever the vehicle changes and carries
    // amounts from line to line.
    if (veiculos.size() == 1)
        return colunas + QStringLiteral("VC.VEICULO = ") + aspasSql(veiculos.first()) + juncao +
               QStringLiteral(" order by MFC.FORMULA, MFC.LINHA_FORMULA");
    // Each vehicle's lines come together and in the order they have when read
    // alone.
    QStringList literais;
    literais.reserve(veiculos.size());
    for (const QString& v : veiculos)
        literais << aspasSql(v);
    return colunas + listaIn(QStringLiteral("VC.VEICULO"), literais) + juncao +
           QStringLiteral(" order by VC.VEICULO, MFC.FORMULA, MFC.LINHA_FORMULA");
}

void CalculoVeiculos::leFormulaCusteio(const QStringList& veiculos)
{
    // Every vehicle asked for gets an entry first, so one without formula lines answers 0 from
    // then on instead of being read again at each call.
    for (const QString& v : veiculos)
        formulaCusteio_.insert(v, 0);  // no line: 0
    const auto cds = e_.consulta(SqlFormulaCusteio(veiculos));
    QString atual;
    double valor = 0;
    double* total = nullptr;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        const QString veiculo = textoCampo(*cds, QStringLiteral("VEICULO"));
        // The pointer is renewed at each change of vehicle, so it never stays on the previous
        // vehicle's total. Resetting valor keeps an amount from passing from one vehicle to the
        // next.
        if (!total || veiculo != atual) {
            atual = veiculo;
            total = &formulaCusteio_[veiculo];
            valor = 0;  // a vehicle's first line has no previous amount
        }
        const QString tipoValor = textoCampo(*cds, QStringLiteral("TIPO_VALOR"));
        if (tipoValor == QLatin1String("H"))
            valor = numeroCampo(*cds, QStringLiteral("VAL_HISTORICO"));
        else if (tipoValor == QLatin1String("P"))
            valor = numeroCampo(*cds, QStringLiteral("VAL_PRESENTE"));
        // any other: the previous line's amount
        const QString tipo = textoCampo(*cds, QStringLiteral("TIPO"));
        // A historic amount of 1000 at 2 percent adds 20.00; if the next line is "V" and has no
        // amount type of its own, it reuses the 1000 and the total becomes 1020.00. Other types
        // add nothing, yet their amount still carries to the following line.
        if (tipo == QLatin1String("P"))
            *total = addCents(*total, percentCents(valor, numeroCampo(*cds, QStringLiteral("PER_COMISSAO"))));
        else if (tipo == QLatin1String("V"))
            *total = addCents(*total, valor);
    }
}

// Answers from memory when it can. The first miss reads every vehicle queued by the written rows
// at once, so a rule with hundreds of cars usually costs one statement, not one per car.
double CalculoVeiculos::ComissaoFormulaCusteioRegra()
{
    const QString veiculo = textoCampo(e_.cdsAnaliticoVeiculo, QStringLiteral("VEICULO"));
    if (const auto it = formulaCusteio_.constFind(veiculo); it != formulaCusteio_.cend())
        return it.value();
    QStringList veiculos = veiculosPendentes_;
    // The current vehicle may not be in the queue, and it must be in the statement for the final
    // lookup to have its amount.
    if (!pendentes_.contains(veiculo))
        veiculos << veiculo;
    veiculosPendentes_.clear();
    pendentes_.clear();
    leFormulaCusteio(veiculos);
    return formulaCusteio_.value(veiculo);
}

// --- The rule -----------------------------------------------------------------------------------

void CalculoVeiculos::percorreFases()
{
    // A rule with a purchase transaction is a purchase rule: it runs that phase alone, whatever
    // its kind of sale says. Otherwise "10" leaves out direct sales, "01" leaves out normal sales
    // with their returns, and any other value runs all three.
    const bool compra = !e_.ctx.sPvFiltro_TransacaoCompra.isEmpty();
    if (!compra && sPvTipoVenda != QLatin1String("01")) {
        vendasNormais();
        devolucoes();
    }
    if (!compra && sPvTipoVenda != QLatin1String("10"))
        vendasDiretas();
    if (compra)
        comprasUsados();
}

// Reads the rule, lets the phases write the document rows and totals, and only then works out the
// commission, through the callback given to FechaRegra. The order is fixed, because the commission
// step looks up what the phases filed by row index.
void CalculoVeiculos::CalculaComissaoVeiculos(int codRegra)
{
    CarregaRegra(codRegra);
    if (e_.ctx.cdsRegraAux->IsEmpty())
        return;  // a rule without its vehicle row computes nothing
    // The index restarts with each rule. The repeated payments and returned credits are filed
    // under it and later found by ORDEM.
    e_.ctx.iPvIdx = 0;
    percorreFases();
    // The cost sums belong to the run, not to this object, and serve only the phases. From here on
    // a profit lookup would find no costs.
    custeio_ = nullptr;
    e_.iniciaProgresso(QStringLiteral("Calculando Comissão..."), 0);
    e_.FechaRegra([this](TClientDataSet& r) { comissao(r); });
}

void registraCalculoVeiculos(CalculatorRegistry& registry)
{
    // Each rule gets a fresh calculator. The cost-formula amounts depend on the rule code and the
    // credited documents on its filters, so neither may pass from one rule to the next.
    registry.add(QStringLiteral("V"), [](CalculationEngine& engine, int codRegra) {
        CalculoVeiculos(engine).CalculaComissaoVeiculos(codRegra);
    });
}

}  // namespace commissions
