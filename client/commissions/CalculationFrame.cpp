// The frame every calculator works on: the rule's filter fragments, the
// detail rows, the per-rule totals by kind code, the summary accumulation,
// the users' identity and the common end of a per-rule row with the paid
// weekly rest.
#include "client/commissions/CalculationEngine.h"

#include "client/commissions/ExportacaoFolha.h"

#include "client/utils/FiltrosSQL.h"

namespace commissions {

namespace {

// Turns the current rule in ctx into SQL conditions, detail rows, a total row per salesperson and
// summary amounts. Calculators select documents with the filter fragments, open a detail row with
// IniciaAnalitico and add its amounts to cdsRegraComissao through GravaRegraComissao. FechaRegra
// then walks the rows of that rule, lets the calculator adjust each one, and FinalizaLinhaRegra
// posts it and carries its amounts into cdsResumo. The company, dealership, scheme and rule codes
// in ctx are the link between these steps, so they must stay the same until the rule is closed.
// Closing adds to the summary, so a second closing of the same rule would count it twice.
const QString kChaveRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");
// The rule key without COD_REGRA: the rules of one scheme add up in a single summary row per
// salesperson.
const QString kChaveResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");

double valorDe(const TClientDataSet& cds, const QString& campo)
{
    const TField& f = cds.FieldByName(campo);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

// A running total: whole cents stay whole cents (see addCents).
void soma(TClientDataSet& cds, const QString& campo, double valor)
{
    // Null counts as 0. The callers put the dataset in edit or insert state before adding.
    TField& f = cds.FieldByName(campo);
    f.SetAsFloat(addCents(f.IsNull() ? 0.0 : f.AsFloat(), valor));
}

}  // namespace

// --- Filters -----------------------------------------------------------------------

void CalculationEngine::LimpaFiltros()
{
    // A filter fragment or flag added to ctx for one rule has to be listed here as well, or the
    // next rule would inherit it. The salespeople list ctx.sPvVendedores is not part of this
    // reset.
    for (QString* f : {&ctx.sPvFiltro_vendedores, &ctx.sPvFiltro_Departamento, &ctx.sPvFiltro_DepartamentoVeiculo,
                       &ctx.sPvFiltro_TransacaoVenda, &ctx.sPvFiltro_TransacaoDev, &ctx.sPvFiltro_TransacaoCompra,
                       &ctx.sPvFiltro_Modelo, &ctx.sPvFiltro_Veiculo, &ctx.sPvFiltro_AnoVeiculo, &ctx.sPvFiltro_NovoUsado,
                       &ctx.sPvFiltro_TipoDataVeiculos, &ctx.sPvFiltro_TipoComissao,
                       &ctx.sPvFiltro_TipoDataVendaDireta, &ctx.sPvFiltro_Grupo, &ctx.sPvFiltro_Categoria,
                       &ctx.sPvFiltro_CatOS, &ctx.sPvFiltro_CatServico, &ctx.sPvFiltro_IniciativaAge,
                       &ctx.sPvFiltro_StatusAge, &ctx.sPvFiltro_SerPeriodo, &ctx.sPvFiltro_TipoDataAge,
                       &ctx.sPvFiltro_TipoVendaPecas})
        f->clear();
    for (bool* b : {&ctx.bPvMecanico, &ctx.bPvExterno, &ctx.bPvInterno, &ctx.bPvRevisao, &ctx.bPvGarantia,
                    &ctx.bPvFranquia, &ctx.bPvNaoSubtrairFranquia, &ctx.bPvConsideraDesconto,
                    &ctx.bPvFranquiaMecanico})
        *b = false;
    ctx.iPvTipoData = 0;
}

// A vacation's days are whole days: a document at any time of its last day
// is left out, as one at 00:00 of its first day.
QString CalculationEngine::FiltroFerias(const QString& data) const
{
    // The fragment needs a query that gives the user table the alias USU, and data is an SQL
    // expression that replaces both %1 marks. For a vacation from 1 to 10 March, a document of 10
    // March 23:59 is before 11 March 00:00 and is left out, while one of 11 March 00:00 stays.
    return QStringLiteral(" and not exists (select 1   from MCC_FERIAS  where USU.USUARIO = MCC_FERIAS.USUARIO    "
                          "and %1 >= MCC_FERIAS.DTA_FERIAS_INI    "
                          "and %1 < MCC_FERIAS.DTA_FERIAS_FIM + 1)")
        .arg(data);
}

QString CalculationEngine::FiltroLista(const QString& expressao, const QString& lista) const
{
    // An empty list means no restriction, the opposite of FiltroEmpresaRevenda. A filled one
    // starts with " and ", so it must follow an existing condition.
    if (lista.trimmed().isEmpty())
        return {};
    return QStringLiteral(" and ") + MontaFiltroLista(expressao, lista, QStringLiteral("in"), 995, true);
}

QString CalculationEngine::FiltroVendedores(const QString& incidencia, const QString& equipeVendedores) const
{
    // With incidence "D" the documents are picked by the team passed in, while creditados pays
    // them to the people in ctx.sPvVendedores. For other incidences ctx.sPvVendedores itself picks
    // the documents. Either list, when empty, leaves the salespeople unrestricted.
    if (incidencia != QLatin1String("D"))
        return FiltroLista(QStringLiteral("USU.USUARIO"), ctx.sPvVendedores);
    return FiltroLista(QStringLiteral("USU.USUARIO"), equipeVendedores);
}

QString CalculationEngine::FiltroChaveComposta(const QString& lista, const QString& campos, const QString& tipos) const
{
    // As in FiltroLista, an empty list adds no condition.
    if (lista.trimmed().isEmpty())
        return {};
    return QStringLiteral(" and ") +
           MontaFiltroChaveComposta(lista, campos, QStringLiteral("."), QStringLiteral(","), tipos);
}

QString CalculationEngine::FiltroEmpresaRevenda(const QString& lista, const QString& campoEmpresa,
                                                const QString& campoRevenda) const
{
    // An empty list is the condition on company 0 and dealership 0: a rule
    // without dealerships selects no document (never every dealership's).
    return QStringLiteral("and ( ") + MontaFiltroEmpresaRevenda(lista, campoEmpresa, campoRevenda, 2) + u')';
}

// --- Documents -------------------------------------------------------------------------

QList<int> CalculationEngine::creditados(const QString& incidencia, int vendedorDocumento, const QString& documento)
{
    // Outside incidence "D" the document's own salesperson gets the credit. With "D" everyone in
    // ctx.sPvVendedores gets it, once per document however many team members the query returns it
    // for.
    if (incidencia != QLatin1String("D"))
        return {vendedorDocumento};
    if (!documento.isEmpty()) {
        // The first salesperson seen with a document owns it. If document X comes for 7 and then
        // for 9, the call for 7 records 7 and returns the team, and the call for 9 returns nobody.
        // A further row of X for 7 still returns the team, so a document with several lines is
        // credited in full. An empty documento skips this check.
        const auto copia = copiaCreditada_.constFind(documento);
        if (copia == copiaCreditada_.cend())
            copiaCreditada_.insert(documento, vendedorDocumento);
        else if (copia.value() != vendedorDocumento)
            return {};  // another salesperson's copy of a document the team already has
    }
    QList<int> ids;
    for (const QString& item : ctx.sPvVendedores.split(u',', Qt::SkipEmptyParts))
        ids.append(item.trimmed().toInt());
    return ids;
}

QString CalculationEngine::chaveDocumento(const TClientDataSet& fonte, const QString& campos)
{
    // The values are joined with a control character that ordinary field text does not hold, so
    // "1" and "23" give a different key from "12" and "3".
    QStringList valores;
    for (const QString& campo : campos.split(u';'))
        valores << fonte.FieldByName(campo).AsString();
    return valores.join(u'\x1f');
}

// Opens a new detail row, fills the columns common to the rule kinds and returns the dataset still
// in insert state. The caller fills in the rest and posts the row.
TClientDataSet& CalculationEngine::IniciaAnalitico(const QString& letter, int vendedor, int vendedorVenda,
                                                   const QString& nomeVendedor, const QString& tipoVenda,
                                                   const QString& desTipoVenda)
{
    TClientDataSet* cds = detailDataset(letter);
    if (!cds)
        throw Exception(QStringLiteral("Tipo de regra desconhecido: '%1'.").arg(letter));
    // Prepared on first use, so the rows of earlier rules stay when the next rule appends its own.
    if (!cds->Active())
        PreparaDataset(*cds, QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA;DES_TIPO_VENDA;DTA_VENDA"));
    cds->Append();
    cds->FieldByName(QStringLiteral("COD_PERIODO")).SetAsInteger(inputs.periodo.trimmed().toInt());
    cds->FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(ctx.iPvEmpresaFormula);
    cds->FieldByName(QStringLiteral("REVENDA")).SetAsInteger(ctx.iPvRevendaFormula);
    cds->FieldByName(QStringLiteral("COD_COMISSAO")).SetAsInteger(ctx.iPvCodFormula);
    cds->FieldByName(QStringLiteral("COD_REGRA")).SetAsInteger(ctx.iPvCodRegra);
    // The running number tells apart rows of the same rule and salesperson, and is the last part
    // of the key with which paying stores a document row.
    cds->FieldByName(QStringLiteral("ORDEM")).SetAsInteger(++ctx.iPvIdx);
    cds->FieldByName(QStringLiteral("DES_FORMULA")).SetAsString(ctx.sPvDes_formula);
    cds->FieldByName(QStringLiteral("DES_REGRA")).SetAsString(ctx.sPvDes_Regra);
    // VENDEDOR belongs to the key by which paying gets from a rule row to its documents, so it
    // must match the salesperson given to GravaRegraComissao. VENDEDOR_VENDA is not in that key.
    cds->FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(vendedor);
    cds->FieldByName(QStringLiteral("VENDEDOR_VENDA")).SetAsInteger(vendedorVenda);
    cds->FieldByName(QStringLiteral("NOME_VENDEDOR")).SetAsString(nomeVendedor);
    cds->FieldByName(QStringLiteral("TIPO_VENDA")).SetAsString(tipoVenda);
    cds->FieldByName(QStringLiteral("DES_TIPO_VENDA")).SetAsString(desTipoVenda);
    return *cds;
}

// --- Per-rule rows -------------------------------------------------------------------------

void CalculationEngine::GravaRegraComissao(const QString& tipo, int vendedor, double venda, double lucro,
                                           double desconto, double pagamento, int qtde, double servicos,
                                           double pecas, double franquia, double comissao)
{
    // Adds one contribution to the row of the current rule and salesperson, creating the row the
    // first time. Calls with sales of 100.00 and then 50.00 leave TOTAL_VENDAS at 150.00. The
    // general totals are written for every kind, and tipo chooses which kind columns also receive
    // amounts; a code outside the list below changes the general totals alone.
    TClientDataSet& cds = cdsRegraComissao;
    if (!cds.Active())
        PreparaDataset(cds, kChaveRegra);
    // The values must follow the field order of kChaveRegra, with the salesperson before the rule
    // code.
    const bool achou = cds.Locate(kChaveRegra, QVariantList{ctx.iPvEmpresaFormula, ctx.iPvRevendaFormula,
                                                            ctx.iPvCodFormula, vendedor, ctx.iPvCodRegra});
    // The identity is read before the row is opened, so a refused look-up
    // leaves no half-written row.
    DadosUsuario usuario;
    if (!achou)
        usuario = BuscaDadosUsuario(vendedor);

    // Totals are set on a new row and added on an existing one.
    auto poe = [&](const QString& campo, double valor) {
        if (achou)
            soma(cds, campo, valor);
        else
            cds.FieldByName(campo).SetAsFloat(valor);
    };
    try {
        if (achou) {
            cds.Edit();
        } else {
            cds.Append();
            cds.FieldByName(QStringLiteral("COD_PERIODO")).SetAsInteger(inputs.periodo.trimmed().toInt());
            cds.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(ctx.iPvEmpresaFormula);
            cds.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(ctx.iPvRevendaFormula);
            cds.FieldByName(QStringLiteral("COD_COMISSAO")).SetAsInteger(ctx.iPvCodFormula);
            cds.FieldByName(QStringLiteral("COD_REGRA")).SetAsInteger(ctx.iPvCodRegra);
            cds.FieldByName(QStringLiteral("DES_REGRA")).SetAsString(ctx.sPvDes_Regra);
            cds.FieldByName(QStringLiteral("TIPO_REGRA")).SetAsString(ctx.sPvTipo_Regra);
            cds.FieldByName(QStringLiteral("DES_TIPO_REGRA")).SetAsString(ctx.sPvDesTipo_Regra);
            cds.FieldByName(QStringLiteral("VERBA")).SetAsString(ctx.sPvVerba);
            cds.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(vendedor);
            cds.FieldByName(QStringLiteral("COD_FUNCIONAL")).SetAsString(usuario.CODIGO_FUNCIONAL);
            cds.FieldByName(QStringLiteral("NOME")).SetAsString(usuario.NOME);
            cds.FieldByName(QStringLiteral("CPF")).SetAsString(usuario.CPF);
        }
        poe(QStringLiteral("TOTAL_VENDAS"), venda);
        poe(QStringLiteral("TOTAL_DESCONTOS"), desconto);
        poe(QStringLiteral("TOTAL_LUCRO"), lucro);
        poe(QStringLiteral("TOTAL_PAGAMENTO"), pagamento);
        // Read back after the additions, so the percentages describe the whole row and not this
        // call. Sales of 100 with a profit of 10, then 300 with 50, give 60 / 400 = 15%, not the
        // average of the two margins.
        const double vendas = valorDe(cds, QStringLiteral("TOTAL_VENDAS"));
        if (vendas != 0) {
            // Otherwise the percentages keep their last values.
            const double lucros = valorDe(cds, QStringLiteral("TOTAL_LUCRO"));
            const double descontos = valorDe(cds, QStringLiteral("TOTAL_DESCONTOS"));
            cds.FieldByName(QStringLiteral("PER_LUCRO"))
                .SetAsFloat(roundCents(divide(lucros, vendas, QStringLiteral("Divisão por zero no percentual de lucro.")) * 100));
            // A return carries its discount positive against its negative
            // value, so returns alone, or a return against a sale with a
            // discount of the difference, can bring the divisor to 0: the
            // discount percentage then keeps its last value too.
            const double bruto = addCents(descontos, vendas);
            // The discount is measured against the value before it was taken off: sales of 90.00
            // with discounts of 10.00 give 10 / 100 = 10%.
            if (bruto != 0)
                cds.FieldByName(QStringLiteral("PER_DESCONTOS"))
                    .SetAsFloat(roundCents(descontos / bruto * 100));
        }
        TField& quantidade = cds.FieldByName(QStringLiteral("TOTAL_QTDE"));
        quantidade.SetAsInteger((achou ? quantidade.AsInteger() : 0) + qtde);

        if (tipo == QLatin1String("NN")) {
            poe(QStringLiteral("TOTAL_VENDA_NORMAL"), venda);
            poe(QStringLiteral("TOTAL_LUCRO_NORMAL"), lucro);
        } else if (tipo == QLatin1String("ND")) {
            poe(QStringLiteral("TOTAL_VENDA_DIRETA"), venda);
            poe(QStringLiteral("TOTAL_LUCRO_DIRETA"), lucro);
            // For this kind the servicos argument is summed as the commission on direct sales, and
            // TOTAL_SERVICOS is left alone.
            poe(QStringLiteral("TOTAL_COMISSAO_DIRETA"), servicos);
        } else if (tipo == QLatin1String("UN")) {
            poe(QStringLiteral("TOTAL_VENDA_USADOS"), venda);
            poe(QStringLiteral("TOTAL_LUCRO_USADOS"), lucro);
        } else if (tipo == QLatin1String("UC")) {
            // The purchase value has also entered TOTAL_VENDAS above, so the percentages of a
            // purchase rule are based on it.
            poe(QStringLiteral("TOTAL_COMPRA_USADOS"), venda);
        } else if (tipo == QLatin1String("OS") || tipo == QLatin1String("VP") || tipo == QLatin1String("OP") ||
                   tipo == QLatin1String("OF")) {
            poe(QStringLiteral("TOTAL_PECAS"), pecas);
            poe(QStringLiteral("TOTAL_SERVICOS"), servicos);
            poe(QStringLiteral("TOTAL_FRANQUIA"), franquia);
        } else if (tipo == QLatin1String("BP")) {
            poe(QStringLiteral("TOTAL_PECAS"), pecas);
        } else if (tipo == QLatin1String("AG")) {
            poe(QStringLiteral("TOTAL_QTDE_CONTATOS"), qtde);
        }
        poe(QStringLiteral("TOTAL_COMISSAO"), comissao);
        cds.Post();
    } catch (...) {
        // The error may come before the row is open, so the state is checked first. Cancelling
        // drops a new row, or gives an existing one back the totals it had before this call.
        if (cds.State() == dsEdit || cds.State() == dsInsert)
            cds.Cancel();
        throw;
    }
}

// Adds valor to one column of the salesperson's summary row. With flag "S" the same amount also
// goes into TOTAL_COMISSAO and TOTAL_SALARIO, so campo must then be neither of these or it would
// be added twice. Without a matching summary row the amount is dropped silently and
// ctx.sPvNomeVendedor keeps its earlier value.
void CalculationEngine::AcumulaResumo(int vendedor, const QString& campo, double valor, const QString& flag)
{
    TClientDataSet& cds = cdsResumo;
    if (!cds.Active() || cds.IsEmpty())
        return;
    if (!cds.Locate(kChaveResumo, QVariantList{ctx.iPvEmpresaFormula, ctx.iPvRevendaFormula, ctx.iPvCodFormula, vendedor}))
        return;  // summary rows are made by the run only
    ctx.sPvNomeVendedor = cds.FieldByName(QStringLiteral("NOME")).AsString();
    cds.Edit();
    try {
        soma(cds, campo, valor);
        if (flag == QLatin1String("S")) {
            soma(cds, QStringLiteral("TOTAL_COMISSAO"), valor);
            soma(cds, QStringLiteral("TOTAL_SALARIO"), valor);
        }
        cds.Post();
    } catch (...) {
        cds.Cancel();
        throw;
    }
}

DadosUsuario CalculationEngine::BuscaDadosUsuario(int usuario)
{
    // Each user is queried once. A code not found in GER_USUARIO is remembered too, with the
    // default values of DadosUsuario, so it is not looked up again; a query that raises leaves
    // nothing remembered.
    if (const auto it = usuarios_.constFind(usuario); it != usuarios_.cend())
        return it.value();
    const auto cds = consulta(QStringLiteral(" select NOME,CODIGO_FUNCIONAL, CPF  from GER_USUARIO  where USUARIO = ") +
                              QString::number(usuario));
    DadosUsuario d;
    if (!cds->IsEmpty()) {
        cds->First();
        d.encontrado = true;
        d.NOME = cds->FieldByName(QStringLiteral("NOME")).AsString();
        d.CODIGO_FUNCIONAL = cds->FieldByName(QStringLiteral("CODIGO_FUNCIONAL")).AsString();
        // Its digits when the record keeps it masked.
        d.CPF = cpfDoCadastro(cds->FieldByName(QStringLiteral("CPF")).AsString());
    }
    usuarios_.insert(usuario, d);
    return d;
}

// --- End of a rule ---------------------------------------------------------------------------

void CalculationEngine::FechaRegra(const std::function<void(TClientDataSet&)>& calcula)
{
    // Runs after the documents of the rule have been added, once per rule. The row is already in
    // edit state when calcula receives it, and calcula must leave it open, because
    // FinalizaLinhaRegra still writes to it and does the post. An empty calcula is allowed: the
    // totals are then closed as they stand.
    TClientDataSet& cds = cdsRegraComissao;
    if (!cds.Active())
        return;
    cds.SetFilter(QStringLiteral("EMPRESA = %1 and REVENDA = %2 and COD_COMISSAO = %3 and COD_REGRA = %4")
                      .arg(ctx.iPvEmpresaFormula)
                      .arg(ctx.iPvRevendaFormula)
                      .arg(ctx.iPvCodFormula)
                      .arg(ctx.iPvCodRegra));
    cds.SetFiltered(true);
    try {
        for (cds.First(); !cds.Eof(); cds.Next()) {
            cds.Edit();
            if (calcula)
                calcula(cds);
            FinalizaLinhaRegra();
        }
    } catch (...) {
        // FinalizaLinhaRegra can fail after its post, when no edit is open to cancel. Rows closed
        // before the failure stay posted and their amounts stay in the summary. The filter is
        // removed on this path as well, so that the rows of other rules are visible again.
        if (cds.State() == dsEdit)
            cds.Cancel();
        cds.SetFiltered(false);
        cds.SetFilter(QString());
        throw;
    }
    cds.SetFiltered(false);
    cds.SetFilter(QString());
}

void CalculationEngine::FinalizaLinhaRegra()
{
    // Expects the current row in edit state. Take a commission of 1000.00, an extra of 50.00, 25
    // working days and 5 rest days: the row gets a salary of 1050.00 and the rest is 1000 / 25 * 5
    // = 200.00. On top of the pay, the summary receives commission 1000.00 and salary 1250.00;
    // inside the commission, 800.00 and 1050.00. The rule row itself keeps 1050.00 in both cases.
    TClientDataSet& cds = cdsRegraComissao;
    const double comissao = valorDe(cds, QStringLiteral("TOTAL_COMISSAO"));
    const double extra = valorDe(cds, QStringLiteral("TOTAL_EXTRA"));
    const double salario = addCents(comissao, extra);
    cds.FieldByName(QStringLiteral("TOTAL_SALARIO")).SetAsFloat(salario);
    cds.Post();

    const int vendedor = cds.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
    // Flag "N" because salario already contains the extra: "S" would add it to the salary twice
    // and to the commission as well.
    AcumulaResumo(vendedor, QStringLiteral("TOTAL_EXTRA"), extra, QStringLiteral("N"));
    if (ctx.sPvCalcDSR != QLatin1String("S")) {
        // Adding 0 turns a null total into 0.
        AcumulaResumo(vendedor, QStringLiteral("TOTAL_DSR"), 0, QStringLiteral("N"));
        AcumulaResumo(vendedor, QStringLiteral("TOTAL_SALARIO"), salario, QStringLiteral("N"));
        AcumulaResumo(vendedor, QStringLiteral("TOTAL_COMISSAO"), comissao, QStringLiteral("N"));
        return;
    }
    // The rest is worked out on the commission alone; the extra earns none.
    const double dsr = BuscaRegraDSR(comissao);
    AcumulaResumo(vendedor, QStringLiteral("TOTAL_DSR"), dsr, QStringLiteral("N"));
    if (ctx.sPvDSREmbutido != QLatin1String("S")) {
        // The rest on top of the pay.
        AcumulaResumo(vendedor, QStringLiteral("TOTAL_COMISSAO"), comissao, QStringLiteral("N"));
        AcumulaResumo(vendedor, QStringLiteral("TOTAL_SALARIO"), addCents(salario, dsr), QStringLiteral("N"));
    } else {
        // The rest inside the commission.
        AcumulaResumo(vendedor, QStringLiteral("TOTAL_COMISSAO"), addCents(comissao, -dsr), QStringLiteral("N"));
        AcumulaResumo(vendedor, QStringLiteral("TOTAL_SALARIO"), salario, QStringLiteral("N"));
    }
}

// --- Paid weekly rest -------------------------------------------------------------------------

double CalculationEngine::BuscaRegraDSR(double comissao)
{
    // The commission per working day, times the rest days. A calendar without working days in the
    // period reaches divide with a zero divisor, hence the message that names the company and
    // dealership.
    const DiasDSR dias = CalculaDiasDSR(ctx.iPvEmpresaFormula, ctx.iPvRevendaFormula);
    return divide(comissao, dias.uteis,
                  QStringLiteral("Divisão por zero no cálculo do DSR: o período não tem dias úteis no calendário "
                                 "da empresa %1 revenda %2.")
                      .arg(ctx.iPvEmpresaFormula)
                      .arg(ctx.iPvRevendaFormula)) *
           dias.descanso;
}

DiasDSR CalculationEngine::CalculaDiasDSR(int empresa, int revenda)
{
    // The key holds the company and dealership but not the period, so a remembered count is valid
    // for one period and must not outlive a change of it. The point keeps company 1, dealership 23
    // apart from company 12, dealership 3.
    const QString chave = QString::number(empresa) + u'.' + QString::number(revenda);
    if (const auto it = diasDSR_.constFind(chave); it != diasDSR_.cend())
        return it.value();
    DiasDSR dias;
    const auto parametro = consulta(QStringLiteral("SELECT VALOR_MEIO_TURNO FROM PEC_PARAMETRO   WHERE EMPRESA = ") +
                                    QString::number(empresa) + QStringLiteral("    AND REVENDA = ") +
                                    QString::number(revenda));
    // Without a parameter row, or with a null value, half-shift days add nothing to the working
    // days.
    double meioTurno = 0;
    if (!parametro->IsEmpty()) {
        parametro->First();
        meioTurno = valorDe(*parametro, QStringLiteral("VALOR_MEIO_TURNO"));
    }
    const auto calendario = consulta(
        QStringLiteral(" select dta_calendario,         tipo_da_data    from   ger_calendario  where  empresa = ") +
        QString::number(empresa) + QStringLiteral(" and    revenda = ") + QString::number(revenda) +
        QStringLiteral(" and    ") + PeriodoSql(QStringLiteral("dta_calendario")));
    TField& tipo = calendario->FieldByName(QStringLiteral("tipo_da_data"));
    for (calendario->First(); !calendario->Eof(); calendario->Next()) {
        // A day with any other code counts as neither working nor rest. With a half-shift value of
        // 0.5, 20 days "N", 4 days "1" or "2" and 5 days "F" give 22 working days and 5 rest days.
        const QString t = tipo.AsString();
        if (t == QLatin1String("N"))
            dias.uteis += 1;
        else if (t == QLatin1String("1") || t == QLatin1String("2"))
            dias.uteis += meioTurno;
        else if (t == QLatin1String("F"))
            dias.descanso += 1;
    }
    // Stored after both queries have succeeded, so a failed one is tried again on the next call.
    diasDSR_.insert(chave, dias);
    return dias;
}

}  // namespace commissions
