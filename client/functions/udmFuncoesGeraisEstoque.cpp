// SQL of the vehicle stock report and its companions: the vehicles on hand
// now or at an inventory date rebuilt from the invoice movements, the vehicles
// held by or for others at that date, and the cost and profit expressions of a
// sale proposal. The builders only write text; the caller runs it. The stock
// builder leaves its pieces in the module's fields for the third-party builder.
#include "client/functions/udmFuncoesGerais.h"

#include "client/session/uAplicacao.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Exceptions.h"

#include <QRegularExpression>

namespace functions {

// Walks the list once as a small state machine: blanks, one value, blanks, then a comma or the
// end. A value is either a quoted text or a plain number. The list comes back exactly as received,
// so the caller can paste it between the parentheses of an IN. For example, "1, 'O''Neil' ,-2.5"
// passes, while "1," and "1 or 1=1" throw EConvertError.
QString listaValoresSQL(const QString& lista, const QString& nome)
{
    // Throws each time it is called, so the code after a call to it can rely on the condition just
    // tested, such as i being inside the text.
    const auto recusa = [&] {
        throw EConvertError(QStringLiteral("Lista de valores inválida em %1: %2").arg(nome, lista));
    };
    // Accepts an optional sign, digits and an optional decimal part with a point: "12", "-3" and
    // "2.50" match, while ".5", "1e3" and "2,5" as one value do not. It is static so that the
    // pattern is built once.
    static const QRegularExpression numero(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
    const qsizetype n = lista.size();
    qsizetype i = 0;
    const auto brancos = [&] {
        while (i < n && lista.at(i).isSpace())
            ++i;
    };
    // Each turn consumes one value and the comma after it. The loop is left by the return when the
    // text ends after a value, or by a refusal.
    while (true) {
        brancos();
        if (i >= n)
            recusa();  // an empty list, or an empty value after a comma
        if (lista.at(i) == QLatin1Char('\'')) {
            ++i;
            while (true) {
                if (i >= n)
                    recusa();  // the text is not closed
                if (lista.at(i) == QLatin1Char('\'')) {
                    // A doubled quote is a quote inside the text, not its end. In 'O''Neil' the
                    // scan skips both characters after the O and goes on; without this the value
                    // would end at 'O' and the rest would be refused.
                    if (i + 1 < n && lista.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else {
            const qsizetype inicio = i;
            // A bare value ends at a comma or a blank, so a blank cannot be part of a number;
            // whatever stands between is then tested as a whole.
            while (i < n && lista.at(i) != QLatin1Char(',') && !lista.at(i).isSpace())
                ++i;
            if (!numero.match(lista.mid(inicio, i - inicio)).hasMatch())
                recusa();
        }
        brancos();
        if (i >= n)
            return lista;
        // After a value and its blanks only a comma may follow. This is what refuses "1 2" and
        // "'a' 'b'", whose single values are well formed.
        if (lista.at(i) != QLatin1Char(','))
            recusa();
        ++i;
    }
}

// Lets a table alias be written into SQL text unquoted. The name must start with a letter or
// underscore and go on with letters, digits or underscores, so an empty name, "P.X" or "P X"
// throws; papel only tells the message which argument was wrong.
QString nomeSQL(const QString& nome, const QString& papel)
{
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identificador.match(nome).hasMatch())
        throw EConvertError(QStringLiteral("Nome inválido em %1: %2").arg(papel, nome));
    return nome;
}

// Checks a date that arrives already written as SQL and returns it unchanged. The whole text has
// to be one literal, apart from blanks around it, so nothing can follow the date. For example,
// to_date('15/03/2024','dd/mm/yyyy') passes, and the same text followed by " or 1=1" throws
// EConvertError.
QString dataSQL(const QString& literal, const QString& papel)
{
    // The three forms DataPSql and DataHoraPSql write, with or without the time.
    static const QRegularExpression data(QStringLiteral(
        "^\\s*(to_date\\('\\d{2}/\\d{2}/\\d{4}( \\d{2}:\\d{2}:\\d{2})?','dd/mm/yyyy( hh24:mi:ss)?'\\)"
        "|convert\\(datetime,'\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?',120\\)"
        "|'\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?')\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!data.match(literal).hasMatch())
        throw EConvertError(QStringLiteral("Data inválida em %1: %2").arg(papel, literal));
    return literal;
}

}  // namespace functions

namespace {

enum class Banco { Oracle, Interbase, SqlServer };

// Ignores case and outer blanks. A name that is neither Oracle nor Interbase, an empty one
// included, is treated as SQL Server.
Banco tipoBanco(const QString& bancoDados)
{
    const QString b = bancoDados.trimmed().toUpper();
    if (b == QLatin1String("ORACLE"))
        return Banco::Oracle;
    if (b == QLatin1String("INTERBASE"))
        return Banco::Interbase;
    return Banco::SqlServer;
}

// The six columns that tie an item table to its invoice header.
QString chaveNota(const QString& capa, const QString& item)
{
    QStringList partes;
    // Builds one equality per column, so chaveNota("MC", "MV") begins "MC.EMPRESA = MV.EMPRESA AND
    // MC.REVENDA = MV.REVENDA". The columns are used together because the invoice number alone
    // does not identify a header: the builders rely on the join giving each item its own header.
    for (const char* c : {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"})
        partes << QStringLiteral("%1.%2 = %3.%2").arg(capa, QLatin1String(c), item);
    return partes.join(QStringLiteral(" AND "));
}

// The vehicle's own entry invoice, as seen from an invoice header alias.
QString notaEntradaVeiculo(const QString& capa)
{
    // The text refers to VV, so it can only be used where the vehicle table is in scope under that
    // alias, either in the same query or in an enclosing one.
    return QStringLiteral(
               "%1.EMPRESA = VV.EMPRESA_NFENTRADA AND %1.REVENDA = VV.REVENDA_NFENTRADA AND %1.NUMERO_NOTA_FISCAL = "
               "VV.NUMERO_NOTA_NFENTRADA AND %1.SERIE_NOTA_FISCAL = VV.SERIE_NOTA_NFENTRADA AND %1.TIPO_TRANSACAO = "
               "VV.TIPO_TRANSACAO_NFENTRADA AND %1.CONTADOR = VV.CONTADOR_NFENTRADA")
        .arg(capa);
}

// The largest CFOP of the vehicle on its entry invoice.
QString cfopEntrada()
{
    // MAX makes the subquery return one row even when the invoice has several items for the
    // vehicle, as a value in a select list must. Without a matching item it gives NULL. VV has to
    // be in scope.
    return QStringLiteral(
        "(SELECT MAX(MVE.CODFISCAL_OPERACAO) FROM FAT_MOVIMENTO_VEICULO MVE WHERE MVE.EMPRESA = VV.EMPRESA_NFENTRADA AND "
        "MVE.REVENDA = VV.REVENDA_NFENTRADA AND MVE.NUMERO_NOTA_FISCAL = VV.NUMERO_NOTA_NFENTRADA AND MVE.SERIE_NOTA_FISCAL = "
        "VV.SERIE_NOTA_NFENTRADA AND MVE.TIPO_TRANSACAO = VV.TIPO_TRANSACAO_NFENTRADA AND MVE.CONTADOR = VV.CONTADOR_NFENTRADA "
        "AND MVE.VEICULO = VV.VEICULO)");
}

// The book cost of the vehicle at the date literal `d` (stock at a date and
// vehicles held by others).
QString custoContabil(const QString& d, bool consideraDespesas)
{
    // Left without a closing parenthesis or end on purpose: the same text is used once as it is
    // and once with a further date condition appended, each time inside EXISTS (...).
    const QString consignacao = QStringLiteral(
        "SELECT 1 FROM FAT_MOVIMENTO_VEICULO V1 INNER JOIN FAT_MOVIMENTO_CAPA C1 ON (") + chaveNota(QStringLiteral("C1"), QStringLiteral("V1")) +
        QStringLiteral(") WHERE V1.EMPRESA = VV.EMPRESA AND V1.VEICULO = VV.VEICULO AND C1.STATUS = 'F' AND C1.MODALIDADE = 'C' AND "
                       "C1.SERIE_NOTA_FISCAL <> 'EV'");
    // Sums the vehicle's entry items up to the date, taking VAL_TOTAL for an item whose VAL_CUSTO
    // is 0. Items of 0 cost and 40000 total, and of 500 cost, give 40500.
    const QString entradas = QStringLiteral(
        "(SELECT SUM(CASE WHEN V1.VAL_CUSTO = 0 THEN V1.VAL_TOTAL ELSE V1.VAL_CUSTO END) FROM FAT_MOVIMENTO_VEICULO V1 INNER JOIN "
        "FAT_MOVIMENTO_CAPA C1 ON (") + chaveNota(QStringLiteral("C1"), QStringLiteral("V1")) +
        QStringLiteral(") INNER JOIN FAT_TIPO_TRANSACAO T1 ON (T1.TIPO_TRANSACAO = C1.TIPO_TRANSACAO) WHERE V1.EMPRESA = VV.EMPRESA AND "
                       "V1.VEICULO = VV.VEICULO AND C1.STATUS = 'F' AND C1.SERIE_NOTA_FISCAL <> 'EV' AND T1.SUBTIPO_TRANSACAO = 'N' AND "
                       "T1.TIPO = 'E' AND C1.DTA_ENTRADA_SAIDA <= ") + d + QLatin1Char(')');
    // COALESCE matters because this is added to the cost: a vehicle without freight notes would
    // otherwise turn the whole sum into NULL.
    const QString frete = QStringLiteral(
        "COALESCE((SELECT SUM(NF.VAL_FRETE) FROM VEI_NOTA_FRETE NF WHERE NF.EMPRESA = VV.EMPRESA AND NF.VEICULO = VV.VEICULO AND "
        "NF.DTA_EMISSAO <= ") + d + QStringLiteral("), 0)");
    QString movimento;
    if (consideraDespesas) {
        // Starts from the movement's cost and applies the expenses dated up to `d`, a SINAL of '-'
        // adding the value and '+' taking it off. With a cost of 50000, a '-' expense of 1000 and
        // a '+' expense of 200 the result is 50800. The EXISTS makes the expenses count only if
        // the vehicle has an active formula line with INCIDENCIA 'O' and CUSTO_CONTABIL '+';
        // otherwise COALESCE leaves the cost alone.
        movimento = QStringLiteral(
            "MV.VAL_CUSTO + COALESCE((SELECT SUM(CASE WHEN VD.SINAL = '-' THEN DV.VAL_DESPESA WHEN VD.SINAL = '+' THEN -DV.VAL_DESPESA "
            "ELSE 0 END) FROM VEI_DESPESA_VEICULO DV INNER JOIN VEI_DESPESA VD ON (VD.EMPRESA = DV.EMPRESA AND VD.DESPESA = DV.DESPESA) "
            "WHERE DV.EMPRESA = VV.EMPRESA AND DV.VEICULO = VV.VEICULO AND DV.COMPOE_CUSTO_CONTABIL = 'S' AND DV.DTA_DESPESA <= ") + d +
            QStringLiteral(" AND EXISTS (SELECT 1 FROM VEI_VEICULO_CUSTEIO VC INNER JOIN VEI_FORMULA_LINHA FL ON (FL.EMPRESA = VC.EMPRESA AND "
                           "FL.FORMULA = VC.FORMULA AND FL.LINHA_FORMULA = VC.LINHA_FORMULA) WHERE VC.EMPRESA = VV.EMPRESA AND VC.VEICULO = "
                           "VV.VEICULO AND FL.INCIDENCIA = 'O' AND FL.CUSTO_CONTABIL = '+' AND FL.STATUS = 'A')), 0)");
    } else {
        movimento = QStringLiteral("CASE WHEN MV.VAL_CUSTO = 0 THEN MV.VAL_TOTAL ELSE MV.VAL_CUSTO END");
    }
    // Decides in order. If the vehicle's current book cost equals the movement's cost, it is used
    // as it stands. Otherwise, a vehicle with an invoice of MODALIDADE 'C' takes the sum of its
    // entries when such an invoice is dated after `d`, or the current book cost when none is, plus
    // freight in both cases. The remaining vehicles take the movement's cost. The expression reads
    // both VV and MV, so the query around it must join the two under these names.
    return QStringLiteral("(CASE WHEN VV.VAL_CUSTO_CONTABIL = MV.VAL_CUSTO THEN VV.VAL_CUSTO_CONTABIL ELSE CASE WHEN EXISTS (") +
           consignacao + QStringLiteral(") THEN (CASE WHEN EXISTS (") + consignacao + QStringLiteral(" AND C1.DTA_ENTRADA_SAIDA > ") + d +
           QStringLiteral(") THEN ") + entradas + QStringLiteral(" ELSE VV.VAL_CUSTO_CONTABIL END) + ") + frete + QStringLiteral(" ELSE ") +
           movimento + QStringLiteral(" END END)");
}

// Payment situation of the vehicle's entry invoice: "Pend." while its
// payables are not paid in full (a title without payments counts as unpaid).
QString situacaoPagar(bool referencia, const QString& d)
{
    // Shared by the three subqueries below, so that the existence test, the sum of titles and the
    // sum of payments look at the same titles.
    const QString titulos = QStringLiteral("FROM FAT_MOVIMENTO_CAPA FC INNER JOIN FIN_TITULO FI ON (FI.EMPRESA = FC.EMPRESA AND "
                                           "FI.REVENDA = FC.REVENDA AND FI.OPERACAO = FC.OPERACAO)");
    const QString nota = QStringLiteral(" WHERE ") + notaEntradaVeiculo(QStringLiteral("FC"));
    // Titles and payments are summed in separate subqueries, since joining payments to titles
    // would count a title once per payment. Titles of 30000 and 20000 with 30000 paid give 50000 >
    // 30000, hence "Pend."; an invoice without titles gives an empty text. With `referencia` only
    // payments up to `d` count, so a title settled later is still pending at that date. The casts
    // give the three results the same type.
    return QStringLiteral("CASE WHEN EXISTS (SELECT 1 ") + titulos + nota + QStringLiteral(") THEN CASE WHEN (SELECT SUM(FI.VAL_TITULO) ") +
           titulos + nota + QStringLiteral(") > (SELECT COALESCE(SUM(FP.VAL_PAGAMENTO), 0) ") + titulos +
           QStringLiteral(" INNER JOIN FIN_TITULO_PAGAMENTO FP ON (FP.EMPRESA = FI.EMPRESA AND FP.REVENDA = FI.REVENDA AND FP.TITULO = "
                          "FI.TITULO AND FP.DUPLICATA = FI.DUPLICATA AND FP.TIPO = FI.TIPO AND FP.CLIENTE = FI.CLIENTE)") +
           nota + (referencia ? QStringLiteral(" AND FP.DTA_PAGAMENTO <= ") + d : QString()) +
           QStringLiteral(") THEN cast('Pend.' as varchar(5)) ELSE cast('Pago ' as varchar(5)) END ELSE cast('' as varchar(5)) END");
}

QString cestClasse(bool coalesceSegmento)
{
    // With coalesceSegmento a vehicle without a segment is looked up under segment 1; without it
    // the comparison with NULL matches nothing and the CEST is NULL. As this is used as a single
    // value, a classification and segment must lead to at most one row.
    return QStringLiteral("(SELECT CEST FROM PEC_CLASS_FISCAL WHERE CLASSIFICACAO = VV.POSICAO_FISCAL AND COD_SEGMENTO_NCM = ") +
           (coalesceSegmento ? QStringLiteral("COALESCE(VV.COD_SEGMENTO_NCM, 1))") : QStringLiteral("VV.COD_SEGMENTO_NCM)"));
}

QString identificacao(bool mostra)
{
    // The column is present either way, empty when not wanted, so the reader of the result finds
    // the same column names in both cases.
    return mostra ? QStringLiteral(", (select IDENTIFICACAO from OFI_FICHA_SEGUIMENTO where CHASSI = VV.CHASSI) IDENTIFICACAO")
                  : QStringLiteral(", '' IDENTIFICACAO");
}

QString tipoVeiculo(int iPfTipoVeiculo)
{
    // 0 keeps the vehicles marked 'N' and 1 those marked 'U'; another value adds no condition and
    // keeps both. The text starts with " and ", so it has to follow an existing condition.
    if (iPfTipoVeiculo == 0)
        return QStringLiteral(" and VV.NOVO_USADO = 'N'");
    if (iPfTipoVeiculo == 1)
        return QStringLiteral(" and VV.NOVO_USADO = 'U'");
    return {};
}

QString marcaBiMarca(bool biMarca, const QString& marca)
{
    // The plain choices select one brand, while the "_OUTROS" choices exclude the opposite one:
    // they keep the brand they are named after as well as the remaining brands. A choice not
    // listed here adds no condition.
    if (!biMarca)
        return {};
    if (marca == QLatin1String("CITR"))
        return QStringLiteral(" and VF.MARCA = 'CITR'");
    if (marca == QLatin1String("CITR_OUTROS"))
        return QStringLiteral(" and VF.MARCA <> 'PEUG'");
    if (marca == QLatin1String("PEUG"))
        return QStringLiteral(" and VF.MARCA = 'PEUG'");
    if (marca == QLatin1String("PEUG_OUTROS"))
        return QStringLiteral(" and VF.MARCA <> 'CITR'");
    return {};
}

QString filtroVeiculos(const QString& campo, const QString& lista)
{
    // An empty list means no restriction, not an empty result.
    return lista.isEmpty() ? QString() : QStringLiteral(" and ") + MontaFiltroIn(campo, lista, 900, true);
}

// One of the four cost and profit expressions of a proposal.
QString valorCusteio(const QString& p, const QString& v, const QString& coluna, const QString& mais, const QString& menos,
                     const QString& condicao, bool agrupa)
{
    // Both aliases go into the text several times without quotes, so they are checked before
    // anything is built.
    const QString pr = functions::nomeSQL(p, QStringLiteral("proposta"));
    const QString ve = functions::nomeSQL(v, QStringLiteral("veículo"));
    // Sums one set of formula lines of one costing table. `condicao` has to bring its own leading
    // AND because it is placed straight after `linhas`. The outer COALESCE gives 0 when no line
    // matches, both when SUM yields NULL and when GROUP BY yields no row at all, so the
    // subtraction below cannot become NULL.
    const auto soma = [&](const QString& tabela, const QString& chave, const QString& linhas) {
        return QStringLiteral("COALESCE((SELECT SUM(VVC.%1) FROM %2 VVC INNER JOIN VEI_FORMULA_LINHA VFL ON (VFL.EMPRESA = VVC.EMPRESA "
                              "AND VFL.FORMULA = VVC.FORMULA AND VFL.LINHA_FORMULA = VVC.LINHA_FORMULA) WHERE %3 AND %4%5%6), 0)")
            .arg(coluna, tabela, chave, linhas, condicao,
                 agrupa ? QStringLiteral(" GROUP BY VVC.EMPRESA, VVC.VEICULO") : QString());
    };
    // The current costing is kept per vehicle, whereas the history is also tied to the dealership
    // and the proposal; hence the two different keys.
    const QString veiculo = QStringLiteral("VVC.EMPRESA = %1.EMPRESA AND VVC.VEICULO = %1.VEICULO").arg(ve);
    const QString proposta =
        QStringLiteral("VVC.EMPRESA = %1.EMPRESA_VEICULO AND VVC.VEICULO = %1.VEICULO AND VVC.REVENDA = %1.REVENDA AND VVC.PROPOSTA = "
                       "%1.PROPOSTA")
            .arg(pr);
    const QString atual = QStringLiteral("VEI_VEICULO_CUSTEIO");
    const QString historico = QStringLiteral("VEI_VEICULO_CUSTEIO_HISTORICO");
    // A proposal without DTA_CALCULO_CUSTEIO is valued from the vehicle's current costing, and one
    // that has the date from the history stored for that proposal. In either case the result is
    // the plus lines less the minus lines: plus lines of 1000 and 200 and a minus line of 150 give
    // 1050.
    return QStringLiteral(" CASE WHEN %1.DTA_CALCULO_CUSTEIO IS NULL THEN (").arg(pr) + soma(atual, veiculo, mais) + QStringLiteral(" - ") +
           soma(atual, veiculo, menos) + QStringLiteral(") ELSE (") + soma(historico, proposta, mais) + QStringLiteral(" - ") +
           soma(historico, proposta, menos) + QStringLiteral(") END ");
}

// The outer parentheses are needed: the text is joined to other conditions with AND, which binds
// tighter than OR, so without them the company and vehicle key would apply to only one side.
const QString kCustoMais = QStringLiteral("(VFL.CUSTO_TOTAL = '+' or (VFL.TIPO = 'B' AND (VFL.INCIDENCIA = '(' OR VFL.INCIDENCIA = ')')))");
const QString kCustoMenos = QStringLiteral("VFL.CUSTO_TOTAL = '-'");
const QString kStatusAtivo = QStringLiteral(" AND VFL.STATUS = 'A'");

}  // namespace

// Turns the single dealership into a list of one, so 3 becomes "3", and leaves the work to the
// list form.
QString TdmFuncoesGerais::MontaSQL(int iPfEmpresa, int iPfRevenda, int iPfSelecao, int iPfTipoVeiculo, bool bPfSituacaoPagar,
                                   bool bPfIdentificacao, bool bPfDatasPassadas, TDateTime tPfDataInventario,
                                   const QString& sPfTipoTransacao, const QString& sPfSituacoes, const QString& sPfCategoriaVeiculo,
                                   const QString& sPfModelos, bool bPfOrdenar, bool bPfSituacaoPagarReferencia,
                                   bool bPfConsideraDespesas, const QString& sPfCategoriaVeiculoDesconsiderar,
                                   const QString& sPfOutrasMarcas, const QString& sPfVeiculos, bool bPfRevendaBiMarca,
                                   const QString& sPfMarca, bool bCat42, bool bPfDesconsideraServicos, const QString& sPfComb,
                                   const QString& sPfFamilia)
{
    return MontaSQL(iPfEmpresa, QString::number(iPfRevenda), iPfSelecao, iPfTipoVeiculo, bPfSituacaoPagar, bPfIdentificacao,
                    bPfDatasPassadas, tPfDataInventario, sPfTipoTransacao, sPfSituacoes, sPfCategoriaVeiculo, sPfModelos, bPfOrdenar,
                    bPfSituacaoPagarReferencia, bPfConsideraDespesas, sPfCategoriaVeiculoDesconsiderar, sPfOutrasMarcas, sPfVeiculos,
                    bPfRevendaBiMarca, sPfMarca, bCat42, bPfDesconsideraServicos, sPfComb, sPfFamilia);
}

// Checks the lists, fills the module's fields and then writes one of two queries: stock at a past
// date, rebuilt from the invoice movements, or stock as the vehicle table has it now.
// MontaSQLQtdVeicTerceiros reads the fields left here, so a call to it takes its order, type
// column and expense option from the latest call to this one.
QString TdmFuncoesGerais::MontaSQL(int iPfEmpresa, const QString& sPfRevendas, int iPfSelecao, int iPfTipoVeiculo, bool bPfSituacaoPagar,
                                   bool bPfIdentificacao, bool bPfDatasPassadas, TDateTime tPfDataInventario,
                                   const QString& sPfTipoTransacao, const QString& sPfSituacoes, const QString& sPfCategoriaVeiculo,
                                   const QString& sPfModelos, bool bPfOrdenar, bool bPfSituacaoPagarReferencia,
                                   bool bPfConsideraDespesas, const QString& sPfCategoriaVeiculoDesconsiderar,
                                   const QString& sPfOutrasMarcas, const QString& sPfVeiculos, bool bPfRevendaBiMarca,
                                   const QString& sPfMarca, bool bCat42, bool bPfDesconsideraServicos, const QString& sPfComb,
                                   const QString& sPfFamilia)
{
    // Every list pasted into an IN (...) is checked before any field changes.
    const auto lista = [](const QString& valor, const char* nome) {
        // An empty optional list is let through and later means that its filter is not written;
        // listaValoresSQL itself would refuse it.
        return valor.isEmpty() ? valor : functions::listaValoresSQL(valor, QString::fromLatin1(nome));
    };
    // The dealerships are not optional: the list goes into an IN (...) in both queries, and an
    // empty one would make invalid SQL, so it throws here.
    const QString revendas = functions::listaValoresSQL(sPfRevendas, QStringLiteral("revendas"));
    const QString transacoes = lista(sPfTipoTransacao, "tipos de transação");
    const QString situacoes = lista(sPfSituacoes, "situações");
    const QString categorias = lista(sPfCategoriaVeiculo, "categorias");
    const QString categoriasFora = lista(sPfCategoriaVeiculoDesconsiderar, "categorias a desconsiderar");
    const QString modelos = lista(sPfModelos, "modelos");
    const QString combustiveis = lista(sPfComb, "combustíveis");
    const QString familias = lista(sPfFamilia, "famílias");

    // Kept for the third-party builder, which has no parameter for it and must compute the cost by
    // the same rule.
    bPvConsideraDespesas = bPfConsideraDespesas;
    bPvDesconsideraServicos = bPfDesconsideraServicos;
    const Banco banco = tipoBanco(session().BancoDados());
    const QString empresa = QString::number(iPfEmpresa);
    const QString d = DataPSql(session().BancoDados(), tPfDataInventario);

    // At a past date the company and dealership are those of the movement; for current stock they
    // are the vehicle's own company and its REVENDA_ORIGEM.
    const QString prefixo = bPfDatasPassadas ? QStringLiteral("MC.EMPRESA, MC.REVENDA, ") : QStringLiteral("VV.EMPRESA, VV.REVENDA_ORIGEM, ");
    const QString quebra = bPfDatasPassadas ? QStringLiteral(", MC.EMPRESA QUEBRA_EMPRESA, MC.REVENDA QUEBRA_REVENDA ")
                                            : QStringLiteral(", VV.EMPRESA QUEBRA_EMPRESA, VV.REVENDA_ORIGEM QUEBRA_REVENDA ");
    // The chosen text serves as part of the SELECT list, as the start of the GROUP BY and, without
    // aliases, as the ORDER BY. It must therefore hold plain columns only: an alias or an
    // aggregate added here would break the GROUP BY. The choices that set it are 0 to 3.
    switch (iPfSelecao) {
    case 0: sPvOrdem = prefixo + QStringLiteral("VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL, VV.COD_SEGMENTO_NCM"); break;
    case 1: sPvOrdem = prefixo + QStringLiteral("VV.NOVO_USADO, VV.CHASSI, VV.VEICULO, VV.POSICAO_FISCAL, VV.COD_SEGMENTO_NCM"); break;
    case 2:
        sPvOrdem = prefixo + (bPfDatasPassadas ? QStringLiteral("VV.NOVO_USADO, MC.DTA_ENTRADA_SAIDA, ") : QStringLiteral("VV.NOVO_USADO, VV.DTA_ENTRADA, ")) +
                   QStringLiteral("VV.CHASSI, VV.VEICULO, VV.POSICAO_FISCAL, VV.COD_SEGMENTO_NCM");
        break;
    case 3:
        sPvOrdem = prefixo + QStringLiteral("VV.SITUACAO, VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL, VV.COD_SEGMENTO_NCM");
        break;
    default: break;
    }
    // The final sort refers to the result's columns, so the table aliases are dropped:
    // "MC.EMPRESA, VV.CHASSI" becomes "EMPRESA, CHASSI". CEST is the name both queries give to the
    // classification lookup.
    QString ordemResultado = sPvOrdem;
    ordemResultado.remove(QStringLiteral("MC.")).remove(QStringLiteral("VV."));
    ordemResultado += QStringLiteral(", CEST");

    // Oracle and SQL Server write the date as year/month/day text, so that comparing texts also
    // compares dates: '2024/03/15' is below '2024/12/01'. The MAX taken over these texts depends
    // on this.
    switch (banco) {
    case Banco::Oracle:
        sPvDtaEntr = QStringLiteral("TO_CHAR(VV.DTA_ENTRADA,'YYYY/MM/DD')");
        sPvDtaEntrSai = QStringLiteral("TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')");
        break;
    case Banco::Interbase:
        sPvDtaEntr = QStringLiteral("CAST(VV.DTA_ENTRADA AS DATE)");
        sPvDtaEntrSai = QStringLiteral("CAST(MC.DTA_ENTRADA_SAIDA AS DATE)");
        break;
    case Banco::SqlServer:
        sPvDtaEntr = QStringLiteral("convert(varchar, VV.DTA_ENTRADA, 111)");
        sPvDtaEntrSai = QStringLiteral("convert(varchar, MC.DTA_ENTRADA_SAIDA, 111)");
        break;
    }
    // DADOS packs date, type and invoice number into one text, such as '2024/03/15E1234', so that
    // a single MAX brings the number along with the latest date. SQL Server joins text with + and
    // would try to add a bare number, hence the cast; the others use ||. sPvTipo is an aggregate
    // over movements, while sPvTipo1 has a fixed 'E' and reads the vehicle's own entry columns.
    if (banco == Banco::SqlServer) {
        sPvTipo = QStringLiteral("MAX(") + sPvDtaEntrSai + QStringLiteral(" + TT.TIPO + cast(MC.NUMERO_NOTA_FISCAL as varchar)) DADOS, TT.TIPO");
        sPvTipo1 = sPvDtaEntr + QStringLiteral(" + 'E' + cast(VV.NUMERO_NOTA_NFENTRADA as varchar) DADOS, 'E' TIPO");
    } else {
        sPvTipo = QStringLiteral("MAX(") + sPvDtaEntrSai + QStringLiteral("||TT.TIPO||MC.NUMERO_NOTA_FISCAL) DADOS, TT.TIPO");
        sPvTipo1 = sPvDtaEntr + QStringLiteral("||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS, 'E' TIPO");
    }
    // A movement that carries an original operation is ranked by it instead of its own number. The
    // two texts are the same rule under the outer and inner aliases and must stay alike, since
    // they are compared with each other.
    const QString operacao = QStringLiteral("COALESCE(MC.OPERACAO_ORIGINAL, MC.OPERACAO)");
    const QString operacao2 = QStringLiteral("COALESCE(MC2.OPERACAO_ORIGINAL, MC2.OPERACAO)");
    const QString situacao = bPfSituacaoPagar ? situacaoPagar(bPfSituacaoPagarReferencia, d) : QString();
    const QString deducao = DesconsideraServicos(QStringLiteral("VV.EMPRESA"), QStringLiteral("VV.REVENDA_ORIGEM"), QStringLiteral("VV.CHASSI"));
    // Goes into both the SELECT and, at a past date, the GROUP BY; adding it to just one of them
    // would make the aggregate query invalid.
    const QString marcaSelect = bPbMontaSQLMostraMarca ? QStringLiteral(", VF.MARCA") : QString();
    const QString outrasMarcas = sPfOutrasMarcas == QLatin1String("N") ? QStringLiteral(" = ") : QStringLiteral(" <> ");

    QString sql;
    if (bPfDatasPassadas) {
        // With bCat42 movements dated on the inventory date itself are left out. The same operator
        // is used for the movement join, the adjustments and the search for the last operation: if
        // the search reached further than the join, its highest operation could be one that the
        // join lacks and the vehicle would vanish.
        const QString cmp = bCat42 ? QStringLiteral(" < ") : QStringLiteral(" <= ");
        // The adjustment and the deduction are the vehicle's own, so they go
        // inside the aggregate with the cost.
        sPbSQLValCustoContabil = QStringLiteral(", MAX(") + custoContabil(d, bPfConsideraDespesas) +
                                 QStringLiteral(" + COALESCE(AJST.VAL_AJUSTE_POSTERIOR,0) - ") + deducao +
                                 QStringLiteral(") VAL_CUSTO_CONTABIL, MAX(") + cfopEntrada() + QStringLiteral(") CFOP_ENTRADA");
        // The cost is inside an aggregate here, so it adds nothing to group by. The third-party
        // builder takes the empty field as the sign not to add the entry invoice columns to its
        // GROUP BY.
        sPvSQLValCustoContabilGoupBy.clear();
        sql = QStringLiteral("SELECT 0 INDICA_PROPRIEDADE, ") + sPvOrdem + quebra + QStringLiteral(", ") + cestClasse(true) +
              QStringLiteral(" CEST, VV.CEST CEST_ITEM") + identificacao(bPfIdentificacao) +
              QStringLiteral(", cast(MO.DES_MODELO as varchar (50)) DES_MODELO, VV.FORMULA, VV.CATEGORIA_VEICULO, MO.MODELO") + marcaSelect +
              (bPfSituacaoPagar ? QStringLiteral(", MAX(") + situacao + QStringLiteral(") SITUACAO_PAGAR")
                                : QStringLiteral(", cast('' as varchar(1)) SITUACAO_PAGAR")) +
              sPbSQLValCustoContabil + QStringLiteral(", ") + sPvTipo;
        // Counts only invoices of STATUS 'F', outside series 'EV' and not of MODALIDADE 'C'.
        // Adjustment invoices (subtype 'A') are summed per vehicle in AJST, exits positive and the
        // rest negative: an exit of 500 and an entry of 200 give 300. They are summed before the
        // join so that they do not multiply the movement rows. A vehicle without a row in
        // OFI_FICHA_SEGUIMENTO is not returned. The closing 1=1 lets each optional filter start
        // with AND.
        sql += QStringLiteral(" FROM VEI_VEICULO VV INNER JOIN FAT_MOVIMENTO_VEICULO MV ON (MV.EMPRESA = VV.EMPRESA AND MV.VEICULO = VV.VEICULO)"
                              " INNER JOIN FAT_MOVIMENTO_CAPA MC ON (") +
               chaveNota(QStringLiteral("MC"), QStringLiteral("MV")) + QStringLiteral(" AND MC.EMPRESA = ") + empresa +
               QStringLiteral(" AND MC.REVENDA IN (") + revendas +
               QStringLiteral(") AND MC.SERIE_NOTA_FISCAL <> 'EV' AND MC.STATUS = 'F' AND MC.MODALIDADE <> 'C' AND MC.DTA_ENTRADA_SAIDA") + cmp + d +
               QStringLiteral(") INNER JOIN VEI_MODELO MO ON (MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO)"
                              " INNER JOIN VEI_FAMILIA VF ON (VF.EMPRESA = MO.EMPRESA AND VF.FAMILIA = MO.FAMILIA)"
                              " INNER JOIN FAT_TIPO_TRANSACAO TT ON (TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO)"
                              " LEFT JOIN (SELECT V.EMPRESA, V.VEICULO, SUM(V.VAL_TOTAL * CASE WHEN T.TIPO = 'S' THEN 1 ELSE -1 END)"
                              " VAL_AJUSTE_POSTERIOR FROM FAT_MOVIMENTO_VEICULO V INNER JOIN FAT_MOVIMENTO_CAPA C ON (") +
               chaveNota(QStringLiteral("C"), QStringLiteral("V")) +
               QStringLiteral(") INNER JOIN FAT_TIPO_TRANSACAO T ON (T.TIPO_TRANSACAO = C.TIPO_TRANSACAO AND T.SUBTIPO_TRANSACAO = 'A')"
                              " WHERE C.SERIE_NOTA_FISCAL <> 'EV' AND C.STATUS = 'F' AND C.MODALIDADE <> 'C' AND C.DTA_ENTRADA_SAIDA") + cmp + d +
               QStringLiteral(" GROUP BY V.EMPRESA, V.VEICULO) AJST ON (AJST.EMPRESA = VV.EMPRESA AND AJST.VEICULO = VV.VEICULO)"
                              " INNER JOIN OFI_FICHA_SEGUIMENTO OFI ON (VV.CHASSI = OFI.CHASSI) WHERE 1=1");
        if (!combustiveis.isEmpty())
            sql += QStringLiteral(" AND OFI.COMBUSTIVEL IN (") + combustiveis + QLatin1Char(')');
        if (!familias.isEmpty())
            sql += QStringLiteral(" AND VF.FAMILIA IN (") + familias + QLatin1Char(')');
        if (!transacoes.isEmpty())
            sql += QStringLiteral(" AND MC.TIPO_TRANSACAO IN (") + transacoes + QLatin1Char(')');
        // When particular vehicles are asked for, their situation does not matter, so they are
        // found whatever it is.
        if (!situacoes.isEmpty() && sPfVeiculos.isEmpty())
            sql += QStringLiteral(" AND VV.SITUACAO IN (") + situacoes + QLatin1Char(')');
        if (!categorias.isEmpty())
            sql += QStringLiteral(" AND VV.CATEGORIA_VEICULO IN (") + categorias + QLatin1Char(')');
        if (!categoriasFora.isEmpty())
            sql += QStringLiteral(" AND VV.CATEGORIA_VEICULO NOT IN (") + categoriasFora + QLatin1Char(')');
        // The comparison is with the brand of the row's own dealership, so with several
        // dealerships each movement is judged by the one that issued it.
        if (!sPfOutrasMarcas.isEmpty())
            sql += QStringLiteral(" AND VF.MARCA") + outrasMarcas +
                   QStringLiteral("(SELECT GR.MARCA FROM GER_REVENDA GR WHERE GR.EMPRESA = MC.EMPRESA AND GR.REVENDA = MC.REVENDA)");
        sql += marcaBiMarca(bPfRevendaBiMarca, sPfMarca);
        if (!sPfModelos.isEmpty())
            sql += QStringLiteral(" and ") + MontaFiltroIn(QStringLiteral("VV.MODELO"), sPfModelos, 995, true);
        sql += tipoVeiculo(iPfTipoVeiculo);
        sql += filtroVeiculos(QStringLiteral("VV.VEICULO"), sPfVeiculos);
        // Keeps only the vehicle's last movement: with operations 10 and 25 in range, the row of
        // 25 stays; if 25 is after the date, that of 10. The search repeats the outer query's
        // company, dealerships, dates and transaction types so that its maximum is a row the outer
        // query can hold. Adjustments are excluded, or one could pass for the last movement. The
        // movement may be an exit, so the caller needs the TIPO column to tell.
        sql += QStringLiteral(" AND ") + operacao + QStringLiteral(" = (SELECT MAX(") + operacao2 +
               QStringLiteral(") FROM FAT_MOVIMENTO_VEICULO MV2 INNER JOIN FAT_MOVIMENTO_CAPA MC2 ON (") +
               chaveNota(QStringLiteral("MC2"), QStringLiteral("MV2")) +
               QStringLiteral(") INNER JOIN FAT_TIPO_TRANSACAO TT2 ON (TT2.TIPO_TRANSACAO = MC2.TIPO_TRANSACAO) WHERE MV2.EMPRESA = VV.EMPRESA"
                              " AND MV2.VEICULO = VV.VEICULO AND MC2.EMPRESA = ") + empresa + QStringLiteral(" AND MC2.REVENDA IN (") + revendas +
               QStringLiteral(") AND MC2.SERIE_NOTA_FISCAL <> 'EV' AND MC2.STATUS = 'F' AND MC2.MODALIDADE <> 'C' AND TT2.SUBTIPO_TRANSACAO <> 'A'"
                              " AND MC2.DTA_ENTRADA_SAIDA") + cmp + d +
               (transacoes.isEmpty() ? QString() : QStringLiteral(" AND MC2.TIPO_TRANSACAO IN (") + transacoes + QLatin1Char(')')) +
               QLatin1Char(')');
        sql += QStringLiteral(" AND 1=1 GROUP BY ") + sPvOrdem +
               QStringLiteral(", MO.DES_MODELO, VV.EMPRESA, VV.FORMULA, TT.TIPO, VV.CEST, VV.CATEGORIA_VEICULO, MO.MODELO") + marcaSelect;
    } else {
        // Works on one row per vehicle, with no movement joined and no GROUP BY, so the cost is
        // the stored one less the deduction, without MAX.
        sPbSQLValCustoContabil = QStringLiteral(", (VV.VAL_CUSTO_CONTABIL - ") + deducao + QStringLiteral(") VAL_CUSTO_CONTABIL, ") + cfopEntrada() +
                                 QStringLiteral(" CFOP_ENTRADA");
        // For the third-party builder only the fact that this is not empty counts: it replaces the
        // text with its own column list before use.
        sPvSQLValCustoContabilGoupBy = sPbSQLValCustoContabil;
        const QString dc = banco == Banco::SqlServer ? QStringLiteral(" + ") : QStringLiteral("||");
        const QString nf = banco == Banco::SqlServer ? QStringLiteral("cast(VV.NUMERO_NOTA_NFENTRADA as varchar)")
                                                     : QStringLiteral("VV.NUMERO_NOTA_NFENTRADA");
        const QString nfMc = banco == Banco::SqlServer ? QStringLiteral("cast(MC.NUMERO_NOTA_FISCAL as varchar)")
                                                       : QStringLiteral("MC.NUMERO_NOTA_FISCAL");
        // Takes date and number from the vehicle's entry columns when that invoice header exists,
        // giving for example '2024/03/15E1234'. Otherwise it looks for the latest entry of subtype
        // 'T' at the vehicle's REVENDA_ORIGEM. The text opens with a parenthesis because the
        // third-party builder puts MAX directly in front of it.
        sPvDados = QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FC WHERE ") + notaEntradaVeiculo(QStringLiteral("FC")) +
                   QStringLiteral(") THEN ") + sPvDtaEntr + dc + QStringLiteral("'E'") + dc + nf + QStringLiteral(" ELSE (SELECT MAX(") + sPvDtaEntrSai +
                   dc + QStringLiteral("'E'") + dc + nfMc +
                   QStringLiteral(") FROM FAT_MOVIMENTO_CAPA MC INNER JOIN FAT_MOVIMENTO_VEICULO MV ON (") + chaveNota(QStringLiteral("MC"), QStringLiteral("MV")) +
                   QStringLiteral(") INNER JOIN FAT_TIPO_TRANSACAO TT ON (TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO) WHERE MV.EMPRESA = VV.EMPRESA AND"
                                  " MV.VEICULO = VV.VEICULO AND MC.EMPRESA = VV.EMPRESA AND MC.REVENDA = VV.REVENDA_ORIGEM AND MC.STATUS = 'F' AND"
                                  " TT.TIPO = 'E' AND TT.SUBTIPO_TRANSACAO = 'T') END) DADOS");
        sql = QStringLiteral("SELECT 0 INDICA_PROPRIEDADE, ") + sPvOrdem + quebra + QStringLiteral(", COALESCE(") + cestClasse(false) +
              QStringLiteral(", Null) CEST, VV.CEST CEST_ITEM") + identificacao(bPfIdentificacao) +
              QStringLiteral(", cast(MO.DES_MODELO as varchar (50)) DES_MODELO, VV.FORMULA, VV.CATEGORIA_VEICULO, MO.MODELO") + marcaSelect +
              sPbSQLValCustoContabil +
              (bPfSituacaoPagar ? QStringLiteral(", ") + situacao + QStringLiteral(" SITUACAO_PAGAR")
                                : QStringLiteral(", cast('' as varchar(1)) SITUACAO_PAGAR")) +
              QStringLiteral(", ") + sPvDados + QStringLiteral(", ") + sPvTipo1;
        // The tables are joined by conditions in the WHERE, so a vehicle lacking its model, family
        // or OFI_FICHA_SEGUIMENTO row is not returned. The filters below add to this same WHERE.
        sql += QStringLiteral(" FROM VEI_VEICULO VV, VEI_MODELO MO, VEI_FAMILIA VF, OFI_FICHA_SEGUIMENTO OFI WHERE MO.EMPRESA = VV.EMPRESA AND"
                              " MO.MODELO = VV.MODELO AND VF.EMPRESA = MO.EMPRESA AND VF.FAMILIA = MO.FAMILIA AND OFI.CHASSI = VV.CHASSI AND"
                              " VV.EMPRESA = ") + empresa + QStringLiteral(" AND VV.REVENDA_ORIGEM IN (") + revendas + QLatin1Char(')');
        if (!situacoes.isEmpty())
            sql += QStringLiteral(" AND VV.SITUACAO IN (") + situacoes + QLatin1Char(')');
        if (!categorias.isEmpty())
            sql += QStringLiteral(" AND VV.CATEGORIA_VEICULO IN (") + categorias + QLatin1Char(')');
        if (!categoriasFora.isEmpty())
            sql += QStringLiteral(" AND VV.CATEGORIA_VEICULO NOT IN (") + categoriasFora + QLatin1Char(')');
        if (!combustiveis.isEmpty())
            sql += QStringLiteral(" AND OFI.COMBUSTIVEL IN (") + combustiveis + QLatin1Char(')');
        if (!familias.isEmpty())
            sql += QStringLiteral(" AND VF.FAMILIA IN (") + familias + QLatin1Char(')');
        // Uses IN because the subquery can return one brand for each chosen dealership. With
        // dealerships of brands A and B, "N" keeps vehicles of either brand, and another non-empty
        // value keeps those of neither.
        if (!sPfOutrasMarcas.isEmpty())
            sql += QStringLiteral(" AND VF.MARCA") + (sPfOutrasMarcas == QLatin1String("N") ? QStringLiteral(" IN ") : QStringLiteral(" NOT IN ")) +
                   QStringLiteral("(SELECT GR2.MARCA FROM GER_REVENDA GR2 WHERE GR2.EMPRESA = ") + empresa +
                   QStringLiteral(" AND GR2.REVENDA IN (") + revendas + QStringLiteral("))");
        sql += marcaBiMarca(bPfRevendaBiMarca, sPfMarca);
        if (!modelos.isEmpty())
            sql += QStringLiteral(" AND VV.MODELO IN (") + modelos + QLatin1Char(')');
        sql += tipoVeiculo(iPfTipoVeiculo);
        sql += filtroVeiculos(QStringLiteral("VV.VEICULO"), sPfVeiculos);
    }
    if (bPfOrdenar)
        sql += QStringLiteral(" order by ") + ordemResultado;
    return sql;
}

// Lists the vehicles whose latest movement at a dealership, up to the given date, is of one of the
// third-party transaction types. Order, type column and expense option come from the fields
// MontaSQL filled, so it is normally called after it; empty fields are replaced by defaults for
// the order and the type. The arguments are checked before a field is changed.
QString TdmFuncoesGerais::MontaSQLQtdVeicTerceiros(int PEmpresa, const QString& PRevenda, const QString& PTransaPoderTerceiros,
                                                   const QString& PDataInvVeiculo, const QString& /*PDataIniTerc*/,
                                                   const QString& /*PDataFimTerc*/, const QString& /*PSQLValCustoContabil*/,
                                                   const QString& PIndicaPropriedade, const QString& sPfVeiculos)
{
    const QString revendas = functions::listaValoresSQL(PRevenda, QStringLiteral("revendas"));
    const QString transacoes = functions::listaValoresSQL(PTransaPoderTerceiros, QStringLiteral("transações de terceiros"));
    const QString d = functions::dataSQL(PDataInvVeiculo, QStringLiteral("data do inventário"));
    const QString indica = functions::codigoSQL(PIndicaPropriedade);

    // Lists the bare vehicle columns that the entry CFOP and the cost read. The text ends in a
    // comma because it is placed before further columns in the GROUP BY; when the field is empty
    // nothing is inserted there and the list still reads correctly. Repeating the call gives the
    // same text.
    if (!sPvSQLValCustoContabilGoupBy.isEmpty())
        sPvSQLValCustoContabilGoupBy = QStringLiteral(
            "VV.EMPRESA_NFENTRADA, VV.REVENDA_NFENTRADA, VV.NUMERO_NOTA_NFENTRADA, VV.TIPO_TRANSACAO_NFENTRADA, VV.SERIE_NOTA_NFENTRADA, "
            "VV.CONTADOR_NFENTRADA, VV.VAL_CUSTO_CONTABIL,");
    // The key ranks a vehicle's movements as text: date first, then type, then operation. On the
    // same day 'S' sorts after 'E', so '2024/03/15S900' beats '2024/03/15E950' and the exit counts
    // as the later movement.
    QString chave, chave1;
    const QString banco = session().BancoDados().trimmed().toUpper();
    if (banco == QLatin1String("ORACLE") && indica == QLatin1String("1")) {
        // Ranks by the minute of processing instead of the invoice date. The operation is padded
        // with zeros to ten digits so that 900 stays below 1000 when the two are compared as text.
        chave = QStringLiteral("TO_CHAR(MC.DTA_PROCESSAMENTO,'YYYY/MM/DD HH24:MI')||TT.TIPO||to_char(MC.OPERACAO,'0000000000') ");
    } else if (banco == QLatin1String("ORACLE")) {
        chave = QStringLiteral("TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT.TIPO||MC.OPERACAO ");
    } else if (banco == QLatin1String("INTERBASE")) {
        chave = QStringLiteral("CAST(MC.DTA_ENTRADA_SAIDA AS DATE)||TT.TIPO||MC.OPERACAO ");
    } else if (banco == QLatin1String("SQLSERVER")) {
        chave = QStringLiteral("convert(varchar, MC.DTA_ENTRADA_SAIDA, 111) + TT.TIPO + CAST(MC.OPERACAO AS VARCHAR(10)) ");
    }
    // Derived from the first key by changing the aliases, so that both sides of the comparison
    // stay the same expression. A table added to the key under another alias would need its own
    // replacement here.
    chave1 = chave;
    chave1.replace(QStringLiteral("MC."), QStringLiteral("FMC1.")).replace(QStringLiteral("TT."), QStringLiteral("TT1."));

    const QString ordem = sPvOrdem.isEmpty() ? QStringLiteral("VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL") : sPvOrdem;
    const QString tipo = sPvTipo.isEmpty() && sPvTipo1.isEmpty() ? QStringLiteral("TT.TIPO") : sPvTipo;
    // The query has a GROUP BY, so the text is wrapped in MAX. The change is stored in the field,
    // and a second call without a new MontaSQL would produce " MAX MAX(CASE"; the loop brings that
    // back to " MAX(CASE".
    if (!sPvDados.isEmpty()) {
        sPvDados = QStringLiteral(" MAX") + sPvDados;
        while (sPvDados.contains(QStringLiteral(" MAX MAX")))
            sPvDados.replace(QStringLiteral(" MAX MAX"), QStringLiteral(" MAX"));
    }
    // Replaces the cost text left by MontaSQL with one for the date received here, using the
    // stored expense option. It includes neither the later adjustments nor the service deduction
    // that the stock query applies.
    sPbSQLValCustoContabil = QStringLiteral(", MAX(") + custoContabil(d, bPvConsideraDespesas) + QStringLiteral(") VAL_CUSTO_CONTABIL, MAX(") +
                             cfopEntrada() + QStringLiteral(") CFOP_ENTRADA");

    // Columns added here outside an aggregate also have to be added to the GROUP BY at the end,
    // apart from constants and lookups that read only grouped columns.
    QString sql = QStringLiteral("SELECT ") + indica + QStringLiteral(" INDICA_PROPRIEDADE, ") + ordem +
                  QStringLiteral(", MC.DTA_ENTRADA_SAIDA, MC.TIPO_TRANSACAO, MC.EMPRESA, MC.REVENDA, MC.CLIENTE, MC.OPERACAO,"
                                 " MV.VAL_BASE_ICMS_RETIDO, MV.VAL_ICMS_RETIDO, MV.BC_OPER_PROPRIA, VV.FORMULA, VV.CATEGORIA_VEICULO,"
                                 " MC.NUMERO_NOTA_FISCAL, GCT.ORIGEM ORIGEM_CST, GCT.CODIGO_CST, GCT.OPERACAO_FISCAL") +
                  identificacao(true) + QStringLiteral(", cast('' as varchar(1)) SITUACAO_PAGAR, VV.CEST CEST_ITEM, ") + cestClasse(true) +
                  QStringLiteral(" CEST") + sPbSQLValCustoContabil + (sPvDados.isEmpty() ? QString() : QStringLiteral(",") + sPvDados) +
                  QStringLiteral(", cast(MO.DES_MODELO as varchar (50)) DES_MODELO, ") + tipo;
    // The search for the latest key deliberately ignores the transaction type, which is tested
    // only on the row found. A vehicle sent out on 10/03 by a listed transaction and returned on
    // 20/03 by an unlisted one is therefore listed at 15/03 but not at 25/03. Putting the type
    // list inside the search would keep returned vehicles in the result.
    sql += QStringLiteral(" FROM FAT_MOVIMENTO_VEICULO MV INNER JOIN FAT_MOVIMENTO_CAPA MC ON (") + chaveNota(QStringLiteral("MC"), QStringLiteral("MV")) +
           QStringLiteral(") INNER JOIN FAT_TIPO_TRANSACAO TT ON (TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO)"
                          " INNER JOIN VEI_VEICULO VV ON (VV.EMPRESA = MV.EMPRESA AND VV.VEICULO = MV.VEICULO)"
                          " INNER JOIN VEI_MODELO MO ON (MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO)"
                          " INNER JOIN GER_CODIGO_TRIBUTACAO GCT ON (GCT.EMPRESA = MV.EMPRESA AND GCT.CODIGO_TRIBUTACAO = MV.CODTRIBUTACAO_VEICULO)"
                          " WHERE MC.EMPRESA = ") + QString::number(PEmpresa) + QStringLiteral(" AND MC.REVENDA IN (") + revendas +
           QStringLiteral(") AND MC.STATUS = 'F' AND MC.DTA_ENTRADA_SAIDA <= ") + d + QStringLiteral(" AND ") + chave +
           QStringLiteral("= (SELECT MAX(") + chave1 + QStringLiteral(") FROM FAT_MOVIMENTO_VEICULO MV1 INNER JOIN FAT_MOVIMENTO_CAPA FMC1 ON (") +
           chaveNota(QStringLiteral("FMC1"), QStringLiteral("MV1")) +
           QStringLiteral(") INNER JOIN FAT_TIPO_TRANSACAO TT1 ON (TT1.TIPO_TRANSACAO = FMC1.TIPO_TRANSACAO) WHERE MV1.EMPRESA = MV.EMPRESA AND"
                          " MV1.VEICULO = MV.VEICULO AND FMC1.EMPRESA = MC.EMPRESA AND FMC1.REVENDA = MC.REVENDA AND FMC1.STATUS = 'F' AND"
                          " FMC1.DTA_ENTRADA_SAIDA <= ") + d + QStringLiteral(") AND TT.TIPO_TRANSACAO IN (") + transacoes + QLatin1Char(')') +
           filtroVeiculos(QStringLiteral("MV.VEICULO"), sPfVeiculos);
    sql += QStringLiteral(" GROUP BY ") + ordem + QStringLiteral(", MC.DTA_ENTRADA_SAIDA, TT.TIPO, ") + sPvSQLValCustoContabilGoupBy +
           QStringLiteral(" MC.TIPO_TRANSACAO, MC.EMPRESA, MC.REVENDA, MC.CLIENTE, MC.OPERACAO, MC.NUMERO_NOTA_FISCAL, MV.VAL_BASE_ICMS_RETIDO,"
                          " MV.VAL_ICMS_RETIDO, MV.BC_OPER_PROPRIA, VV.FORMULA, VV.CATEGORIA_VEICULO, GCT.ORIGEM, GCT.CODIGO_CST,"
                          " GCT.OPERACAO_FISCAL, VV.CEST, VV.NOVO_USADO, MO.DES_MODELO ORDER BY ") + ordem;
    return sql;
}

// Returns an expression for a select list, not a query. The arguments are the aliases under which
// the caller's query has the proposal and the vehicle, and both must be in its FROM.
QString TdmFuncoesGerais::MontaSQLValorCustoHistorico(const QString& vcr_proposta, const QString& vcr_veiculo)
{
    return valorCusteio(vcr_proposta, vcr_veiculo, QStringLiteral("VAL_HISTORICO"), kCustoMais, kCustoMenos, kStatusAtivo, true);
}

// Selects the same formula lines as the historic cost but sums VAL_PRESENTE, so a change to the
// cost line conditions affects both.
QString TdmFuncoesGerais::MontaSQLValorCustoPresente(const QString& vcr_proposta, const QString& vcr_veiculo)
{
    return valorCusteio(vcr_proposta, vcr_veiculo, QStringLiteral("VAL_PRESENTE"), kCustoMais, kCustoMenos, kStatusAtivo, true);
}

// The sign in LUCRO_BRUTO decides which side a line falls on; a line with neither sign is left out
// of the result.
QString TdmFuncoesGerais::MontaSQLValorLucroBruto(const QString& vcr_proposta, const QString& vcr_veiculo)
{
    return valorCusteio(vcr_proposta, vcr_veiculo, QStringLiteral("VAL_PRESENTE"), QStringLiteral("VFL.LUCRO_BRUTO = '+'"),
                        QStringLiteral("VFL.LUCRO_BRUTO = '-'"), kStatusAtivo, true);
}

// Unlike the other three, this one does not look at the line's STATUS and leaves out the lines of
// type 'B' and 'C' instead. It passes no GROUP BY, which makes no difference to the value since
// the key already fixes one company and vehicle.
QString TdmFuncoesGerais::MontaSQLValorLucroGerencial(const QString& vcr_proposta, const QString& vcr_veiculo)
{
    return valorCusteio(vcr_proposta, vcr_veiculo, QStringLiteral("VAL_PRESENTE"), QStringLiteral("VFL.MARGEM_CONTRIBUICAO = '+'"),
                        QStringLiteral("VFL.MARGEM_CONTRIBUICAO = '-'"), QStringLiteral(" AND VFL.TIPO NOT IN ('B', 'C')"), false);
}

// Takes the first value that is not NULL: the proposal's, then the vehicle's, then 0. A proposal
// with NULL and a vehicle with 80000 give 80000, but a proposal holding 0 gives 0, because zero is
// a value.
QString TdmFuncoesGerais::MontaSQLValorPresenteVenda(const QString& vcr_proposta, const QString& vcr_veiculo)
{
    return QStringLiteral(" COALESCE(") + functions::nomeSQL(vcr_proposta, QStringLiteral("proposta")) + QStringLiteral(".VAL_PRESENTE_VENDA, ") +
           functions::nomeSQL(vcr_veiculo, QStringLiteral("veículo")) + QStringLiteral(".VAL_PRESENTE_VENDA, 0) ");
}
