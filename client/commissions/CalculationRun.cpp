// The run over the marked schemes (btnExecutarClick), the scheme list, the
// summary rows of a scheme's salespeople, the reload of a paid scheme and the
// preparation and end-of-scheme adjustment of the result datasets.
#include "client/commissions/CalculationEngine.h"

#include "client/commissions/ExportacaoFolha.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/Formats.h"

namespace commissions {

namespace {

// These field lists serve as index definitions in PreparaDataset. This one is also the Locate key
// in MontaResumoVendedores, where the list of values must follow the same order: company,
// dealership, scheme, salesperson.
const QString kIndiceResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");
const QString kIndiceRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");
const QString kIndiceAnalitico = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA;DES_TIPO_VENDA;DTA_VENDA");
// runScheme raises this only above the limit: a scheme with 1000 salespeople still runs, one with
// 1001 ends the whole run with this text.
const QString kMaximoVendedores = QStringLiteral("Fórmula %1 possui mais de 1000 vendedores associados!\r\n"
                                                 "Altere a fórmula para limitar o número de vendedores.");

// Not an error: Executar joins the names with a carriage return and returns this text with an Ok
// result, because the other salespeople of those schemes were computed.
const QString kSemCadastro = QStringLiteral(
    "Estes vendedores das fórmulas calculadas não têm cadastro de usuário e ficaram fora do cálculo:\r%1\r"
    "Cadastre-os ou retire-os da fórmula e execute o cálculo novamente.");

// A message that ends the run as it stands, without the "Erro ao executar
// fórmula: " prefix.
class EFimCalculo : public Exception {
public:
    using Exception::Exception;
};

// Copies every column of the current row of `origem` whose name exists in
// `destino` (in insert or edit state).
void copiaColunas(const TClientDataSet& origem, TClientDataSet& destino)
{
    // Columns are matched by name, so the order and number of columns in the two datasets may
    // differ. A column that exists only in the source is skipped, and one that exists only in the
    // destination is left as the caller's insert or edit has it.
    for (int i = 0; i < origem.FieldCount(); ++i) {
        const TField& f = origem.Fields(i);
        if (TField* d = destino.FindField(f.FieldName))
            d->SetAsVariant(f.AsVariant());
    }
}

// The salesperson's identity as a paid summary row keeps it, in the form a
// computed rule row carries it: the CPF without its mask, and no CPF or
// functional code where the summary keeps zeros for none (the summary reads
// a user without them as 0).
DadosUsuario identidadePaga(const TClientDataSet& resumo)
{
    DadosUsuario d;
    // The stored payment stands in for the user record, so the identity counts as found without
    // asking the user table.
    d.encontrado = true;
    d.NOME = resumo.FieldByName(QStringLiteral("NOME")).AsString();
    d.CPF = cpfDoCadastro(resumo.FieldByName(QStringLiteral("CPF")).AsString());
    d.CODIGO_FUNCIONAL = resumo.FieldByName(QStringLiteral("COD_FUNCIONAL")).AsString();
    // Only a code that is exactly "0" after trimming means none; a code such as "10" or "00" is
    // kept as stored.
    if (d.CODIGO_FUNCIONAL.trimmed() == u"0")
        d.CODIGO_FUNCIONAL.clear();
    return d;
}

// Together with ehFlutuante this decides two things: the display format PreparaDataset gives a
// column, and whether AjustaResultado may turn its empty value into 0. A type missing from both
// lists gets neither.
bool ehInteiro(TFieldType t)
{
    return t == ftInteger || t == ftSmallint || t == ftLargeint || t == ftWord || t == ftAutoInc;
}

// The BCD kinds count as floating here because AjustaResultado fills them through SetAsFloat,
// while the whole-number kinds go through SetAsInteger.
bool ehFlutuante(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}

// These columns identify something rather than measure it. They get no thousands separators, and
// AjustaResultado leaves them as they are even when they are null, instead of writing a 0 that
// would read as a code.
bool mantemFormato(const QString& nome)
{
    return nome == QLatin1String("COD_FUNCIONAL") || nome == QLatin1String("EMPRESA_USUARIO") ||
           nome == QLatin1String("REVENDA_USUARIO");
}

}  // namespace

// --- Result datasets -------------------------------------------------------------

void CalculationEngine::PreparaDataset(TClientDataSet& cds, const QString& indexFields)
{
    // The dataset is created once per run, by the first scheme that needs it. Later schemes find
    // it active and append to the rows already there, so only the filter and the field settings
    // below are applied again. LimpaResultado closes the result datasets, which is what makes the
    // next run start empty.
    if (!cds.Active()) {
        // The definitions outlive a closed dataset, so they are cleared before IDX_NOME is added;
        // otherwise a second run would define the same index name twice.
        cds.IndexDefs.Clear();
        if (!indexFields.isEmpty())
            cds.IndexDefs.Add(QStringLiteral("IDX_NOME"), indexFields);
        cds.CreateDataSet();
        if (!indexFields.isEmpty())
            cds.SetIndexName(QStringLiteral("IDX_NOME"));
        cds.SetLogChanges(true);
    }
    // fechaFormula leaves display filters on when a scheme ends. They must be off before the next
    // scheme writes, or new rows whose totals are still empty would drop out of sight as soon as
    // they are posted, and look-ups would miss them.
    cds.SetFiltered(false);
    cds.SetFilter(QString());
    for (int i = 0; i < cds.FieldCount(); ++i) {
        TField& f = cds.Fields(i);
        // Rows are posted in stages: MontaResumoVendedores posts a summary row with identity and
        // keys only, before any total exists, so no column may be mandatory.
        f.Required = false;
        if (mantemFormato(f.FieldName))
            continue;
        // Percentages show three decimals and other fractional values two, with thousands grouped:
        // 12.5 in a PER_ column shows as 12.500, and 1234.5 elsewhere as 1,234.50, with the
        // separators of the locale. VENDEDOR is a whole number too, but as a code it is left
        // ungrouped.
        if (ehFlutuante(f.DataType()))
            f.DisplayFormat = f.FieldName.contains(QLatin1String("PER_")) ? QStringLiteral("##0.000")
                                                                          : QStringLiteral("###,###,##0.00");
        else if (ehInteiro(f.DataType()) && f.FieldName != QLatin1String("VENDEDOR"))
            f.DisplayFormat = QStringLiteral("###,###,##0");
    }
}

// Turns the empty numbers of a finished dataset into 0, where empty means null or exactly -1, and
// then hides the rows without pay if the user asked for that. It walks the rows of earlier schemes
// as well; those were already adjusted, so they need no edit the second time.
void CalculationEngine::AjustaResultado(TClientDataSet& cds)
{
    // The walk must reach the rows an earlier scheme's filter hid, and an active filter on
    // TOTAL_SALARIO could also make a row vanish while it is being posted.
    cds.SetFiltered(false);
    cds.SetFilter(QString());
    cds.DisableControls();
    try {
        cds.First();
        while (!cds.Eof()) {
            bool editando = false;
            // Asked for each row and not once for the dataset, because the summary can hold
            // computed and reloaded schemes side by side.
            const bool recarregada = ehFormulaRecarregada(cds);
            for (int i = 0; i < cds.FieldCount(); ++i) {
                TField& f = cds.Fields(i);
                if (mantemFormato(f.FieldName))
                    continue;
                // A paid row reloaded shows its commission by kind as stored:
                // empty when it was paid before those figures were kept.
                if (recarregada && resumoPorTipo().contains(f.FieldName))
                    continue;
                const bool numero = ehFlutuante(f.DataType()) || ehInteiro(f.DataType());
                if (!numero || !(f.IsNull() || f.AsFloat() == -1))
                    continue;
                // The row enters edit state at its first empty number, so a row with nothing to
                // fill is neither edited nor posted.
                if (!editando) {
                    cds.Edit();
                    editando = true;
                }
                if (ehInteiro(f.DataType()))
                    f.SetAsInteger(0);
                else
                    f.SetAsFloat(0);
            }
            if (editando)
                cds.Post();
            cds.Next();
        }
    } catch (...) {
        // A half-edited row is cancelled and the controls are enabled again before the exception
        // goes on; otherwise the grid bound to this dataset would stay frozen after the error.
        if (cds.State() == dsEdit)
            cds.Cancel();
        cds.EnableControls();
        throw;
    }
    cds.EnableControls();
    // The rows without pay are only hidden, not deleted. PreparaDataset lifts the filter when the
    // next scheme starts.
    if (cds.FindField(QStringLiteral("TOTAL_SALARIO")) && !inputs.chkMostrarZerados) {
        cds.SetFilter(QStringLiteral("(TOTAL_SALARIO <> 0) "));
        cds.SetFiltered(true);
    }
}

// Drops everything the previous run left: rows, caches, the record of which schemes and payments
// are on screen, and the outcome flags. The scheme list keeps its rows and the user's marks, but
// loses its permission to be paid (GRAVAR) until the new run gives it back.
void CalculationEngine::LimpaResultado()
{
    for (TClientDataSet* cds : {&cdsResumo, &cdsAnaliticoVeiculo, &cdsAnaliticoPecas, &cdsAnaliticoOficina,
                                &cdsAnaliticoBoqueta, &cdsAnaliticoAgendamento, &cdsRegraComissao})
        cds->Close();
    ctx.cdsRegraAux.reset();
    ctx.cdsBusca.reset();
    regras_.reset();
    regrasDaFormula_.clear();
    orfaosTomados_.clear();
    creditosLinhaPecas.clear();
    tomadasLinhaPecas.clear();
    creditosLinhaPendentes.clear();
    creditosVeiculo.clear();
    usuarios_.clear();
    diasDSR_.clear();
    leiturasDaExecucao_.clear();
    montadosDaExecucao_.clear();
    recarregadas_.clear();
    formulasDoResultado_.clear();
    pagamentosDoResultado_.clear();
    reabertasNoResultado_.clear();
    // With no result period VerificaPagamento refuses to pay, since it compares this with the
    // period typed in. Executar sets it again right after this reset.
    periodoResultado_.clear();
    resultadoDefasado_ = false;
    execucaoConcluida_ = false;
    execucaoFalhou_ = false;
    // A scheme whose run fails midway must never be paid from partial rows:
    // only a scheme the run completes is marked again.
    if (cdsFormula.Active()) {
        const TBookmark b = cdsFormula.GetBookmark();
        cdsFormula.DisableControls();
        cdsFormula.First();
        while (!cdsFormula.Eof()) {
            TField& gravar = cdsFormula.FieldByName(QStringLiteral("GRAVAR"));
            // A null flag is written as false too, so that no row is left undefined; rows already
            // false are not edited.
            if (gravar.IsNull() || gravar.AsBoolean()) {
                cdsFormula.Edit();
                gravar.SetAsBoolean(false);
                cdsFormula.Post();
            }
            cdsFormula.Next();
        }
        // Resetting the flags walks the whole list, so the cursor goes back to the row the user
        // was on, if that row can still be found.
        if (b.IsValid() && cdsFormula.BookmarkValid(b))
            cdsFormula.GotoBookmark(b);
        cdsFormula.EnableControls();
    }
}

QString campoObrigatorio(const QString& campo)
{
    return QStringLiteral("O campo %1 deve ser preenchido.").arg(campo);
}

// --- Scheme list -------------------------------------------------------------------

QString periodoSql(const QString& periodo)
{
    // The period goes into the statements as text, so it is converted to a number and back first:
    // " 15 " becomes 15 and "007" becomes 7. Empty, non-numeric or overflowing text raises the
    // error before a statement is built.
    bool ok = false;
    const int p = periodo.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Período de cálculo inválido: '%1'.").arg(periodo));
    return QString::number(p);
}

// Answers "R" when the scheme has a payment row in the period typed in, and "C" when it still has
// to be computed. It asks the database each time, which is how recarregaSituacoesMudadas and
// marcadasPagas notice that the status loaded into the list is out of date.
QString CalculationEngine::VerificaComissaoPaga(int empresa, int revenda, int comissao)
{
    const auto cds = consulta(QStringLiteral("select COD_COMISSAO  from MCC_COMISSAO_PERIODO  where EMPRESA = ") +
                              QString::number(empresa) + QStringLiteral("   and REVENDA = ") + QString::number(revenda) +
                              QStringLiteral("   and COD_COMISSAO = ") + QString::number(comissao) +
                              QStringLiteral("   and COD_PERIODO = ") + periodoSql(inputs.periodo));
    return cds->IsEmpty() ? QStringLiteral("C") : QStringLiteral("R");
}

// Renders a stored payment as one text, so that two readings can be compared with a plain string
// comparison. The first line is the payment date and id, followed by one line of figures per rule
// row: a payment with two rule rows gives three lines. An unpaid scheme gives an empty text.
QString CalculationEngine::pagamentoGravado(int empresa, int revenda, int comissao)
{
    const QString chave = QStringLiteral("   and EMPRESA = ") + QString::number(empresa) +
                          QStringLiteral("   and REVENDA = ") + QString::number(revenda) +
                          QStringLiteral("   and COD_COMISSAO = ") + QString::number(comissao);
    const QString periodo = periodoSql(inputs.periodo);
    const auto marcador = consulta(
        QStringLiteral("select DTA_PAGAMENTO, ID_PAGAMENTO  from MCC_COMISSAO_PERIODO  where COD_PERIODO = ") + periodo +
        chave);
    if (marcador->IsEmpty())
        return {};
    QStringList texto{marcador->FieldByName(QStringLiteral("DTA_PAGAMENTO")).AsString() + u'|' +
                      marcador->FieldByName(QStringLiteral("ID_PAGAMENTO")).AsString()};
    // The order is part of the result: without it the database may return the same rows in another
    // sequence, and an unchanged payment would read as a different one.
    const auto regras = consulta(
        QStringLiteral("select VENDEDOR, COD_REGRA, TOTAL_VENDAS, TOTAL_LUCRO, TOTAL_QTDE, TOTAL_COMISSAO, TOTAL_SALARIO "
                       "  from MCC_REGRA_COMISSAO_PERIODO  where COD_PERIODO = ") +
        periodo + chave + QStringLiteral("  order by VENDEDOR, COD_REGRA"));
    for (regras->First(); !regras->Eof(); regras->Next()) {
        QStringList linha;
        for (int i = 0; i < regras->FieldCount(); ++i)
            linha << regras->Fields(i).AsString();
        texto << linha.join(u'|');
    }
    return texto.join(u'\n');
}

// Rebuilds the scheme list from the database for the current user and period. The mode "L" leaves
// the list open but empty; another mode fills it. The old rows are discarded with their marks, so
// a caller that must keep the marks goes through recarregaMantendoMarcas.
void CalculationEngine::CarregaFormulas(const QString& modo)
{
    // The views let go before the dataset is closed and rebuilt, and are attached again both at
    // the normal end and in the catch block.
    if (views_)
        views_->detachFormulas();
    try {
        cdsFormula.Close();
        pagamentosNaLista_.clear();
        cdsFormula.IndexDefs.Clear();
        cdsFormula.CreateDataSet();
        cdsFormula.SetIndexFieldNames(QStringLiteral("EMPRESA;REVENDA;FORMULA"));
        if (modo != QLatin1String("L")) {
            const int usuario = apl().Usuario();
            QString filtro;
            bool semRevenda = false;
            // Without a positive user number no dealership filter is built and the query reads
            // every scheme; the permission check on each row below still applies.
            if (usuario > 0) {
                const QString lista = dm().PermissaoRevenda(usuario);
                TdmFuncoesGerais* fg = dmFuncoesGerais;
                // Declared outside the if so that a module created here lives until
                // SQLEmpresaRevenda has been called through fg.
                std::unique_ptr<TdmFuncoesGerais> proprio;
                if (!fg) {
                    proprio = std::make_unique<TdmFuncoesGerais>(&conexao(), &apl());
                    fg = proprio.get();
                }
                const QString condicao =
                    fg->SQLEmpresaRevenda(lista, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), 0, QStringLiteral(","));
                // A user allowed in no dealership is offered no scheme.
                semRevenda = condicao.trimmed().isEmpty();
                filtro = QStringLiteral("\t where (") + condicao + u')';
            }
            if (!semRevenda) {
                const auto cds = consulta(
                    QStringLiteral("select EMPRESA, REVENDA, COD_COMISSAO FORMULA, DES_COMISSAO DESCRICAO,        "
                                   "VENDEDOR, PERMISSAO, CALC_DSR, DSR_EMBUTIDO  from MCC_COMISSAO ") +
                    filtro);
                for (cds->First(); !cds->Eof(); cds->Next()) {
                    // PERMISSAO "N" opens the scheme to every user who passes the dealership
                    // filter. Any other value, null included, makes the scheme depend on what
                    // PermissaoUsuario answers for its salesperson list.
                    if (cds->FieldByName(QStringLiteral("PERMISSAO")).AsString() != QLatin1String("N") &&
                        !dm().PermissaoUsuario(usuario, cds->FieldByName(QStringLiteral("VENDEDOR")).AsString()))
                        continue;
                    const int e = cds->FieldByName(QStringLiteral("EMPRESA")).AsInteger();
                    const int r = cds->FieldByName(QStringLiteral("REVENDA")).AsInteger();
                    const int f = cds->FieldByName(QStringLiteral("FORMULA")).AsInteger();
                    const QString tipo = VerificaComissaoPaga(e, r, f);
                    // Keeps what the payment looked like when the list was loaded, so that a
                    // payment replaced later can be told from the one the user saw. Unpaid schemes
                    // get no entry.
                    if (tipo == QLatin1String("R"))
                        pagamentosNaLista_[{e, r, f}] = pagamentoGravado(e, r, f);
                    cdsFormula.Append();
                    cdsFormula.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(e);
                    cdsFormula.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(r);
                    cdsFormula.FieldByName(QStringLiteral("FORMULA")).SetAsInteger(f);
                    cdsFormula.FieldByName(QStringLiteral("DESCRICAO"))
                        .SetAsString(cds->FieldByName(QStringLiteral("DESCRICAO")).AsString());
                    cdsFormula.FieldByName(QStringLiteral("CALC_DSR"))
                        .SetAsString(cds->FieldByName(QStringLiteral("CALC_DSR")).AsString());
                    cdsFormula.FieldByName(QStringLiteral("DSR_EMBUTIDO"))
                        .SetAsString(cds->FieldByName(QStringLiteral("DSR_EMBUTIDO")).AsString());
                    cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).SetAsString(tipo);
                    cdsFormula.FieldByName(QStringLiteral("DES_TIPO_CALCULO"))
                        .SetAsString(tipo == QLatin1String("C") ? QStringLiteral("Calcular Período")
                                                                : QStringLiteral("Comissão Paga"));
                    // A freshly loaded scheme is neither marked nor payable: the user sets the
                    // mark, and only a completed computation in Executar sets GRAVAR.
                    cdsFormula.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("N"));
                    cdsFormula.FieldByName(QStringLiteral("GRAVAR")).SetAsBoolean(false);
                    cdsFormula.Post();
                }
            }
            cdsFormula.First();
        }
    } catch (...) {
        // A row only partly filled must be cancelled before the views come back, or they would
        // attach to a dataset still in insert state.
        if (cdsFormula.State() == dsInsert)
            cdsFormula.Cancel();
        if (views_)
            views_->reattachFormulas();
        throw;
    }
    if (views_)
        views_->reattachFormulas();
}

// Paid schemes are marked too, since TIPO_CALCULO is not looked at. EXECUTA is not part of the
// list's index, so posting it does not move the row and the walk visits each scheme once. The
// cursor ends on the first row, not on the one the user was on.
void CalculationEngine::MarcaTodas(bool marca)
{
    if (!cdsFormula.Active())
        return;
    const QString valor = marca ? QStringLiteral("S") : QStringLiteral("N");
    cdsFormula.DisableControls();
    for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
        cdsFormula.Edit();
        cdsFormula.FieldByName(QStringLiteral("EXECUTA")).SetAsString(valor);
        cdsFormula.Post();
    }
    cdsFormula.First();
    cdsFormula.EnableControls();
}

// --- Summary rows ------------------------------------------------------------------

void CalculationEngine::MontaResumoVendedores(const QString& lista)
{
    // Only whole numbers reach the statement, whatever the scheme holds.
    const QList<int> ids = vendedoresDaFormula(lista, ctx.iPvCodFormula);
    QStringList textos;
    for (int id : ids)
        textos.append(QString::number(id));
    // One text such as "12,15,20" feeds both queries below. It is built from converted integers,
    // so nothing else from the stored list can enter the statements.
    const QString emLista = textos.join(u',');

    // Cleared first so that a scheme with no usable salesperson reaches the check at the end
    // empty, instead of keeping the list of the scheme before it.
    ctx.sPvVendedores.clear();
    if (!ids.isEmpty()) {
        // The CPF as the record keeps it (with its mask or not, or none):
        // read as text, never converted by the engine.
        const auto usuarios = consulta(
            QStringLiteral("select usuario, nome, coalesce(codigo_funcional, 0) codigo_funcional, cpf"
                           "   from ger_usuario  where usuario in (") +
            emLista + QStringLiteral(") "));
        // The default dealership of every listed user, read once for the scheme
        // (the first row of a user counts, as the one-user look-up would).
        const auto padroes = consulta(QStringLiteral(" select USUARIO, EMPRESA, REVENDA  from GER_USUARIO_REVENDA  "
                                                     "where PADRAO = 'S'    and USUARIO in (") +
                                      emLista + QStringLiteral(") "));
        // Without the contains test a second default row of the same user would overwrite the
        // first: with (1,1) read before (2,1), the user keeps (1,1).
        QHash<int, std::pair<int, int>> padrao;
        for (padroes->First(); !padroes->Eof(); padroes->Next()) {
            const int u = padroes->FieldByName(QStringLiteral("USUARIO")).AsInteger();
            if (!padrao.contains(u))
                padrao.insert(u, {padroes->FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                                  padroes->FieldByName(QStringLiteral("REVENDA")).AsInteger()});
        }

        const int periodo = periodoSql(inputs.periodo).toInt();
        QString vendedores;
        for (usuarios->First(); !usuarios->Eof(); usuarios->Next()) {
            const int usuario = usuarios->FieldByName(QStringLiteral("usuario")).AsInteger();
            // On the summary's index (every row of a run has its period).
            if (cdsResumo.Locate(kIndiceResumo, QVariantList{ctx.iPvEmpresaFormula, ctx.iPvRevendaFormula,
                                                             ctx.iPvCodFormula, usuario}) &&
                cdsResumo.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger() == periodo)
                continue;
            // A user without a default dealership gets 0 and 0, which PreparaDataset and
            // AjustaResultado leave unformatted and untouched.
            const auto p = padrao.value(usuario, {0, 0});
            vendedores += u',' + QString::number(usuario);
            cdsResumo.Append();
            // The totals are not set here. Whatever is still null when the scheme ends is turned
            // into 0 by AjustaResultado.
            cdsResumo.FieldByName(QStringLiteral("DES_COMISSAO")).SetAsString(ctx.sPvDes_formula);
            cdsResumo.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(usuario);
            cdsResumo.FieldByName(QStringLiteral("NOME")).SetAsString(usuarios->FieldByName(QStringLiteral("nome")).AsString());
            cdsResumo.FieldByName(QStringLiteral("COD_FUNCIONAL"))
                .SetAsString(usuarios->FieldByName(QStringLiteral("codigo_funcional")).AsString());
            cdsResumo.FieldByName(QStringLiteral("CPF"))
                .SetAsString(cpfDoResumo(usuarios->FieldByName(QStringLiteral("cpf")).AsString()));
            cdsResumo.FieldByName(QStringLiteral("COD_PERIODO")).SetAsInteger(periodo);
            cdsResumo.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(ctx.iPvEmpresaFormula);
            cdsResumo.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(ctx.iPvRevendaFormula);
            cdsResumo.FieldByName(QStringLiteral("COD_COMISSAO")).SetAsInteger(ctx.iPvCodFormula);
            cdsResumo.FieldByName(QStringLiteral("EMPRESA_USUARIO")).SetAsInteger(p.first);
            cdsResumo.FieldByName(QStringLiteral("REVENDA_USUARIO")).SetAsInteger(p.second);
            cdsResumo.Post();
        }
        // Each number was added with a comma in front, so ",12,15" becomes "12,15"; an empty text
        // stays empty.
        ctx.sPvVendedores = vendedores.mid(1);
        // A salesperson the scheme lists whose user record is gone is left
        // out of the run and of its payment: the run names him.
        QSet<int> achados;
        // The comparison is made against the user records read and not against the rows just
        // added, so a salesperson skipped because he already has a summary row is not reported as
        // unregistered.
        for (usuarios->First(); !usuarios->Eof(); usuarios->Next())
            achados.insert(usuarios->FieldByName(QStringLiteral("usuario")).AsInteger());
        for (int id : ids)
            if (!achados.contains(id))
                semCadastro_ << QStringLiteral("%1 - %2: vendedor %3").arg(ctx.iPvCodFormula).arg(ctx.sPvDes_formula).arg(id);
    }
    // Reached when the list yields no number, when none of the users exists, or when no new
    // summary row was needed. It is a plain Exception, so Executar puts its general error prefix
    // in front of the text.
    if (ctx.sPvVendedores.isEmpty())
        throw Exception(QStringLiteral("Nenhum Vendedor Selecionada na Fórmula : '%1'").arg(lista));
}

// Looks at the current row of the dataset passed in. A dataset that lacks one of the three key
// columns answers false, so its empty numbers are filled like those of a computed scheme.
bool CalculationEngine::ehFormulaRecarregada(const TClientDataSet& resumo) const
{
    const TField* e = resumo.FindField(QStringLiteral("EMPRESA"));
    const TField* r = resumo.FindField(QStringLiteral("REVENDA"));
    const TField* f = resumo.FindField(QStringLiteral("COD_COMISSAO"));
    return e && r && f && recarregadas_.contains({e->AsInteger(), r->AsInteger(), f->AsInteger()});
}

// Appends the paid summary rows of the current scheme and returns the identity of each salesperson
// as the payment recorded it. CarregaRegraPaga needs that map, so this has to run first.
QHash<int, DadosUsuario> CalculationEngine::CarregaResumoPago()
{
    // Registered before a row is loaded, because AjustaResultado asks for it in order to leave the
    // commission by kind of paid rows empty where it was stored empty.
    recarregadas_.insert({ctx.iPvEmpresaFormula, ctx.iPvRevendaFormula, ctx.iPvCodFormula});
    // Read before the rows: a payment replaced in between makes the export
    // refuse, never send figures it did not check.
    pagamentosDoResultado_[{ctx.iPvEmpresaFormula, ctx.iPvRevendaFormula, ctx.iPvCodFormula}] =
        pagamentoGravado(ctx.iPvEmpresaFormula, ctx.iPvRevendaFormula, ctx.iPvCodFormula);
    const auto cds = consulta(QStringLiteral("select *   from MCC_RESUMO_PERIODO  where COD_PERIODO  = ") +
                              periodoSql(inputs.periodo) + QStringLiteral("   and EMPRESA      = ") +
                              QString::number(ctx.iPvEmpresaFormula) + QStringLiteral("   and REVENDA      = ") +
                              QString::number(ctx.iPvRevendaFormula) + QStringLiteral("   and COD_COMISSAO = ") +
                              QString::number(ctx.iPvCodFormula));
    QHash<int, DadosUsuario> identidades;
    for (cds->First(); !cds->Eof(); cds->Next()) {
        identidades.insert(cds->FieldByName(QStringLiteral("VENDEDOR")).AsInteger(), identidadePaga(*cds));
        cdsResumo.Append();
        copiaColunas(*cds, cdsResumo);
        // The paid summary keeps no rest of its own, but the pay is the
        // commission plus the extra plus the rest (the rest on top), and an
        // embedded rest was taken out of the commission: either way the
        // difference is the rest, to the cent as both were stored.
        const double extra = cdsResumo.FieldByName(QStringLiteral("TOTAL_EXTRA")).AsFloat();
        // With a commission of 1000.00, an extra of 50.00 and a pay of 1250.00, the rest is 1250 -
        // 1000 - 50 = 200.00. The rounding below removes the binary residue of the subtraction, so
        // the value is in whole cents.
        const double dsr = cdsResumo.FieldByName(QStringLiteral("TOTAL_SALARIO")).AsFloat() -
                           cdsResumo.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat() - extra;
        cdsResumo.FieldByName(QStringLiteral("TOTAL_DSR")).SetAsFloat(data::roundDecimal(dsr, 2));
        cdsResumo.Post();
    }
    return identidades;
}

// Rebuilds the rule rows and document rows of a paid scheme from the payment tables alone. The map
// from CarregaResumoPago supplies the salesperson's identity, and no calculator runs.
void CalculationEngine::CarregaRegraPaga(const QHash<int, DadosUsuario>& identidades)
{
    // The payment itself, not today's rule list: a rule deactivated, detached
    // from the scheme or given another kind since the payment still shows,
    // and exports, what was paid for it.
    const QString chave = QStringLiteral(" where COD_PERIODO  = ") + periodoSql(inputs.periodo) +
                          QStringLiteral("   and EMPRESA      = ") + QString::number(ctx.iPvEmpresaFormula) +
                          QStringLiteral("   and REVENDA      = ") + QString::number(ctx.iPvRevendaFormula) +
                          QStringLiteral("   and COD_COMISSAO = ") + QString::number(ctx.iPvCodFormula);
    const auto regras = consulta(QStringLiteral("select *   from MCC_REGRA_COMISSAO_PERIODO ") + chave);
    for (regras->First(); !regras->Eof(); regras->Next()) {
        const int vendedor = regras->FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
        // The salesperson as the payment keeps them (a CPF or functional code
        // changed or cleared since does not move what was paid); the user
        // only for a rule row without its summary row.
        const auto paga = identidades.constFind(vendedor);
        const DadosUsuario usuario = paga != identidades.cend() ? paga.value() : BuscaDadosUsuario(vendedor);
        // The kind may be unknown and the pointer null. The rule row is loaded all the same; only
        // the detail dataset and the vehicle percentage below depend on the kind.
        const RuleKind* kind = ruleKind(regras->FieldByName(QStringLiteral("TIPO_REGRA")).AsString().left(1));
        // Opened even if the payment has no document of this kind, so a paid rule leaves an
        // active, possibly empty, detail dataset, as a computed one does.
        if (kind)
            if (TClientDataSet& detalhe = *detailDataset(kind->letter); !detalhe.Active())
                PreparaDataset(detalhe, kIndiceAnalitico);
        if (progress_) {
            progress_->setRuleText(QStringLiteral("Regra   => ") + regras->FieldByName(QStringLiteral("DES_REGRA")).AsString());
            progress_->processEvents();
        }
        cdsRegraComissao.Insert();
        try {
            copiaColunas(*regras, cdsRegraComissao);
            // A vehicle rule's profit percentage is its totals' quotient, not
            // rounded; the paid table keeps it to two places, but the totals
            // it comes from in cents, so it is worked out again from them.
            const double vendas = cdsRegraComissao.FieldByName(QStringLiteral("TOTAL_VENDAS")).AsFloat();
            // With sales of 3000.00 and a profit of 1000.00 this gives 33.3333... where the stored
            // column holds 33.33. With sales of 0 the division is skipped and the stored
            // percentage stays.
            if (kind && kind->letter == u"V" && vendas != 0)
                cdsRegraComissao.FieldByName(QStringLiteral("PER_LUCRO"))
                    .SetAsFloat(cdsRegraComissao.FieldByName(QStringLiteral("TOTAL_LUCRO")).AsFloat() / vendas * 100);
            // Written after copiaColunas so that the identity chosen above wins over columns of
            // the same name copied from the payment row.
            cdsRegraComissao.FieldByName(QStringLiteral("CPF")).SetAsString(usuario.CPF);
            cdsRegraComissao.FieldByName(QStringLiteral("COD_FUNCIONAL")).SetAsString(usuario.CODIGO_FUNCIONAL);
            cdsRegraComissao.FieldByName(QStringLiteral("NOME")).SetAsString(usuario.NOME);
            cdsRegraComissao.Post();
        } catch (...) {
            // The unfinished row is cancelled before the error travels on to Executar, which will
            // attach the views to this dataset again.
            if (cdsRegraComissao.State() == dsInsert)
                cdsRegraComissao.Cancel();
            throw;
        }
    }
    // Every paid document row of the scheme, kind table by kind table.
    // Scheduling rules have no paid documents.
    for (const RuleKind& k : ruleKinds()) {
        if (k.paidTable.isEmpty())
            continue;
        const auto documentos = consulta(QStringLiteral("select *   from ") + k.paidTable + chave);
        // A kind without paid documents does not open its dataset here, so it stays closed unless
        // a rule of that kind opened it above.
        if (documentos->IsEmpty())
            continue;
        TClientDataSet& destino = *detailDataset(k.letter);
        if (!destino.Active())
            PreparaDataset(destino, kIndiceAnalitico);
        for (documentos->First(); !documentos->Eof(); documentos->Next()) {
            destino.Append();
            copiaColunas(*documentos, destino);
            destino.Post();
        }
    }
}

// --- The run -------------------------------------------------------------------------

RunResult CalculationEngine::Executar()
{
    // The run lets pending events through while it reports progress, so a second click can arrive
    // here before the first run has ended. It is turned away without touching the results being
    // built.
    if (running_)
        return {RunResult::Busy, QString()};
    running_ = true;
    // Lowers the flag on every way out, including the early returns and an exception; a flag left
    // up would answer Busy to every later run.
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{running_};

    // Used at the normal end and in each catch block. It attaches the result views only if a
    // scheme failed or ended while they were detached, since fechaFormula normally does it. The
    // early returns below skip it because the panel has not been shown yet.
    auto terminaVistas = [this] {
        if (progress_)
            progress_->hidePanel();
        if (views_ && resultsDetached_)
            views_->reattachResults();
        resultsDetached_ = false;
    };

    QString aviso;
    try {
        // 1. Reset (a mark being edited counts).
        if (cdsFormula.Active())
            cdsFormula.CheckBrowseMode();
        // The reset comes before the checks, so a run refused for having no mark or no dates has
        // already discarded the previous results.
        LimpaResultado();
        semCadastro_.clear();
        // Kept trimmed because VerificaPagamento compares it with the trimmed input. It must
        // follow LimpaResultado, which clears it.
        periodoResultado_ = inputs.periodo.trimmed();

        // 2. The marked schemes.
        QStringList marcadas;
        // Only whether this list is empty matters; the loop that runs the schemes reads the marks
        // again from the dataset.
        if (cdsFormula.Active()) {
            const TBookmark b = cdsFormula.GetBookmark();
            for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next())
                if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() == QLatin1String("S"))
                    marcadas.append(cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsString() + u'.' +
                                    cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsString() + u'.' +
                                    cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsString());
            if (b.IsValid() && cdsFormula.BookmarkValid(b))
                cdsFormula.GotoBookmark(b);
        }
        if (marcadas.isEmpty())
            return {RunResult::Warning, campoObrigatorio(QStringLiteral("código da fórmula "))};
        if (inputs.dataIni == 0 || inputs.dataFim == 0)
            return {RunResult::Warning, campoObrigatorio(QStringLiteral("período "))};
        // A scheme may have been paid or reopened by someone else since the list was loaded. The
        // reload happens before the loop so that runScheme reads the present status and neither
        // recomputes a paid scheme nor looks for a payment that is gone.
        if (const QStringList mudadas = recarregaSituacoesMudadas(); !mudadas.isEmpty())
            aviso = avisoSituacoesMudadas(
                mudadas, QStringLiteral("A lista foi recarregada e o cálculo usou a situação gravada agora."));

        // 3. Every marked scheme.
        for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
            if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S"))
                continue;
            // Running a scheme may move the cursor of the list. Without the return to this row,
            // the flag below could be written to another scheme and the loop would go on from the
            // wrong place.
            const TBookmark linha = cdsFormula.GetBookmark();
            runScheme();
            formulasDoResultado_.insert({ctx.iPvEmpresaFormula, ctx.iPvRevendaFormula, ctx.iPvCodFormula});
            cdsFormula.GotoBookmark(linha);
            // The last sentence of step 10: only a computed scheme is to be paid.
            cdsFormula.Edit();
            // Reached only if runScheme did not throw. When a scheme fails, it and the ones after
            // it stay false, while the schemes completed before it keep their flag. A reloaded
            // payment gets false, so it is not stored a second time.
            cdsFormula.FieldByName(QStringLiteral("GRAVAR")).SetAsBoolean(ctx.sPvTipoCalculo == QLatin1String("C"));
            cdsFormula.Post();
        }
    } catch (const EFimCalculo& e) {
        // This handler has to stand before the one for Exception, its base class, or these
        // messages would get the general prefix as well.
        terminaVistas();
        execucaoFalhou_ = true;
        return {RunResult::Error, e.Message};
    } catch (const Exception& e) {
        terminaVistas();
        execucaoFalhou_ = true;
        return {RunResult::Error, QStringLiteral("Erro ao executar fórmula: ") + e.Message};
    } catch (const std::exception& e) {
        terminaVistas();
        execucaoFalhou_ = true;
        return {RunResult::Error, QStringLiteral("Erro ao executar fórmula: ") + QString::fromUtf8(e.what())};
    }
    // 11. End of the list.
    terminaVistas();
    execucaoConcluida_ = true;
    // The run still ends Ok. The note is added after a possible warning about changed statuses, on
    // a line of its own.
    if (!semCadastro_.isEmpty())
        aviso += (aviso.isEmpty() ? QString() : QStringLiteral("\r")) + kSemCadastro.arg(semCadastro_.join(u'\r'));
    return {RunResult::Ok, aviso};
}

// Compares the status shown for each marked scheme with the one in the database, and returns one
// line of text per difference. Unmarked schemes are not checked. The cursor is left wherever the
// walk or the reload ends, so a caller that needs a given row must position itself.
QStringList CalculationEngine::recarregaSituacoesMudadas()
{
    QStringList mudadas;
    for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
        if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() != QLatin1String("S"))
            continue;
        const QString naLista = cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString();
        const QString agora = VerificaComissaoPaga(cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                                                   cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                                                   cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger());
        if (agora == naLista)
            continue;
        const auto descricao = [](const QString& tipo) {
            return tipo == QLatin1String("C") ? QStringLiteral("\"Calcular Período\"") : QStringLiteral("\"Comissão Paga\"");
        };
        mudadas << QStringLiteral("%1 - %2: agora %3 (na lista, %4).")
                       .arg(cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger())
                       .arg(cdsFormula.FieldByName(QStringLiteral("DESCRICAO")).AsString(), descricao(agora),
                            descricao(naLista));
    }
    // The reload waits until the walk is over, because CarregaFormulas closes the very dataset
    // being walked.
    if (!mudadas.isEmpty())
        recarregaMantendoMarcas();
    return mudadas;
}

QString CalculationEngine::avisoSituacoesMudadas(const QStringList& mudadas, const QString& conclusao) const
{
    return QStringLiteral("A situação de pagamento destas fórmulas no período %1 mudou desde que a lista foi "
                          "carregada:\r%2\r%3")
        .arg(inputs.periodo.trimmed(), mudadas.join(u'\r'), conclusao);
}

// Reloads the list and puts the marks back by company, dealership and scheme. Bookmarks would not
// do, since the rows are created anew. A scheme the user is no longer offered loses its mark
// without a message.
void CalculationEngine::recarregaMantendoMarcas()
{
    using Chave = std::tuple<int, int, int>;
    const auto chave = [this] {
        return Chave{cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                     cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                     cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger()};
    };
    std::set<Chave> marcadas;
    if (cdsFormula.Active()) {
        cdsFormula.CheckBrowseMode();
        for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next())
            if (cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() == QLatin1String("S"))
                marcadas.insert(chave());
    }
    // The mode only has to differ from "L", which would leave the list empty.
    CarregaFormulas(QStringLiteral("C"));
    for (cdsFormula.First(); !cdsFormula.Eof(); cdsFormula.Next()) {
        if (!marcadas.count(chave()))
            continue;
        cdsFormula.Edit();
        cdsFormula.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("S"));
        cdsFormula.Post();
    }
}

// Runs the scheme on the list's current row. A paid scheme is reloaded from its payment; an unpaid
// one gets its summary rows and then has its rules calculated one by one. The fields copied into
// ctx come first, because the steps that follow take the scheme's keys from there and not from the
// list.
void CalculationEngine::runScheme()
{
    // 4. The scheme's fields.
    ctx.sPvDes_formula = cdsFormula.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    ctx.iPvEmpresaFormula = cdsFormula.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
    ctx.iPvRevendaFormula = cdsFormula.FieldByName(QStringLiteral("REVENDA")).AsInteger();
    ctx.iPvCodFormula = cdsFormula.FieldByName(QStringLiteral("FORMULA")).AsInteger();
    // Executar reads this copy after the scheme has ended to decide whether it may be paid.
    ctx.sPvTipoCalculo = cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString();
    ctx.sPvCalcDSR = cdsFormula.FieldByName(QStringLiteral("CALC_DSR")).AsString();
    ctx.sPvDSREmbutido = cdsFormula.FieldByName(QStringLiteral("DSR_EMBUTIDO")).AsString();
    if (progress_)
        progress_->showPanel();
    ctx.tPvDataIni = inputs.dataIni;
    ctx.tPvDataFim = inputs.dataFim;

    // A paid scheme is its stored payment: reloaded whole, whatever today's
    // rule list holds.
    const bool calcula = ctx.sPvTipoCalculo == QLatin1String("C");
    if (!calcula) {
        recarregaPagamento();
        return;
    }

    // 5. The rule list (rules of kind "D" never run as rules).
    QString sql = QStringLiteral("select MRE.COD_REGRA, MRE.DES_REGRA, MRE.TIPO_REGRA, MCO.VENDEDOR, MRE.VERBA    "
                                 "from MCC_REGRA MRE,        MCC_COMISSAO_REGRA MCR,        MCC_COMISSAO MCO    "
                                 "where MCO.EMPRESA = ") +
                  QString::number(ctx.iPvEmpresaFormula) + QStringLiteral("    and MCO.REVENDA = ") +
                  QString::number(ctx.iPvRevendaFormula) + QStringLiteral("    and MCO.COD_COMISSAO = ") +
                  QString::number(ctx.iPvCodFormula) + QStringLiteral("    and MCR.COD_REGRA = MRE.COD_REGRA ") +
                  QStringLiteral("    and MCO.EMPRESA = MCR.EMPRESA ") + QStringLiteral("    and MCO.REVENDA = MCR.REVENDA ") +
                  QStringLiteral("    and MCO.COD_COMISSAO = MCR.COD_COMISSAO ") +
                  QStringLiteral("    and MRE.TIPO_REGRA <> 'D'");
    // Without this option inactive rules take part in the calculation as well.
    if (inputs.chkSoAtivas)
        sql += QStringLiteral("    and MRE.ATIVA = 'S'   ");
    regras_ = consulta(sql);
    regrasDaFormula_.clear();
    orfaosTomados_.clear();
    for (regras_->First(); !regras_->Eof(); regras_->Next())
        regrasDaFormula_.insert(regras_->FieldByName(QStringLiteral("COD_REGRA")).AsInteger());
    // A scheme without a rule to run adds no rows and ends normally, before the views are touched,
    // and the run goes on to the next one.
    if (regras_->IsEmpty())
        return;

    // 6. Report and the two datasets every scheme writes.
    if (views_)
        views_->prepareReport();
    // Both must be open and unfiltered before MontaResumoVendedores appends the first salesperson.
    PreparaDataset(cdsResumo, kIndiceResumo);
    PreparaDataset(cdsRegraComissao, kIndiceRegra);

    // 7. Salesperson summary.
    {
        regras_->First();
        // The salesperson list belongs to the scheme and is repeated on each rule row by the join,
        // so the first row is enough.
        const QString lista = regras_->FieldByName(QStringLiteral("VENDEDOR")).AsString();
        const QString codigo = QString::number(ctx.iPvCodFormula);
        if (lista.trimmed().isEmpty())
            throw EFimCalculo(QStringLiteral("Fórmula ") + codigo + QStringLiteral(" não possui vendedor cadastrado !"));
        QList<int> ids;
        // An unreadable list is raised again as EFimCalculo, so the user sees its message without
        // the general prefix.
        try {
            ids = vendedoresDaFormula(lista, ctx.iPvCodFormula);
        } catch (const Exception& e) {
            throw EFimCalculo(e.Message);
        }
        if (ids.size() > 1000)
            throw EFimCalculo(kMaximoVendedores.arg(codigo));
        MontaResumoVendedores(lista);
    }

    // 8. Views let go; progress from 0.
    if (views_) {
        // From here until fechaFormula the rows change without the views following them. The flag
        // lets Executar attach them again if a rule fails in between.
        views_->detachResults();
        resultsDetached_ = true;
    }
    if (progress_)
        progress_->setPosition(0);

    // 9. Rule by rule.
    for (regras_->First(); !regras_->Eof(); regras_->Next()) {
        ctx.sPvDes_Regra = regras_->FieldByName(QStringLiteral("DES_REGRA")).AsString();
        ctx.sPvVerba = regras_->FieldByName(QStringLiteral("VERBA")).AsString();
        ctx.iPvCodRegra = regras_->FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
        if (progress_) {
            progress_->setSchemeText(QStringLiteral("Fórmula => ") + ctx.sPvDes_formula);
            progress_->setRuleText(QStringLiteral("Regra   => ") + ctx.sPvDes_Regra);
            progress_->processEvents();
        }
        LimpaFiltros();
        const RuleKind* kind = ruleKind(regras_->FieldByName(QStringLiteral("TIPO_REGRA")).AsString());
        // An unknown kind skips the rule, not the scheme; its salespeople keep their summary rows.
        if (!kind)
            continue;
        // Done even if no calculator is found for the kind, so the dataset is active and its old
        // filter lifted before a calculator adds documents.
        PreparaDataset(*detailDataset(kind->letter), kIndiceAnalitico);
        ctx.sPvTipo_Regra = kind->letter;
        ctx.sPvDesTipo_Regra = kind->label;
        // A kind whose calculator is not installed is passed over like an
        // unknown one.
        if (const Calculator* calculador = calculators_.find(kind->letter)) {
            // Restarted for each rule, so that a calculator does not begin from the value the
            // previous one left.
            ctx.iPvIdx = 0;
            (*calculador)(*this, ctx.iPvCodRegra);
        }
    }

    fechaFormula();
}

// Follows the same stages as a computed scheme, with stored rows in place of calculators: prepare,
// summary, detach, rules, close. The summary comes before the rules because it yields the
// identities the rule rows carry.
void CalculationEngine::recarregaPagamento()
{
    if (views_)
        views_->prepareReport();
    PreparaDataset(cdsResumo, kIndiceResumo);
    PreparaDataset(cdsRegraComissao, kIndiceRegra);
    const QHash<int, DadosUsuario> identidades = CarregaResumoPago();
    if (views_) {
        views_->detachResults();
        resultsDetached_ = true;
    }
    if (progress_) {
        progress_->setPosition(0);
        progress_->setSchemeText(QStringLiteral("Fórmula => ") + ctx.sPvDes_formula);
    }
    CarregaRegraPaga(identidades);
    fechaFormula();
}

// Ends both computed and reloaded schemes. With an empty summary nothing happens here, not even
// attaching the views; the flag then stays set and Executar attaches them when the run ends.
void CalculationEngine::fechaFormula()
{
    // 10. End of the scheme.
    if (cdsResumo.Active() && !cdsResumo.IsEmpty()) {
        // Runs before the totals are made, so that these are taken over zeros and not over nulls
        // or -1.
        AjustaResultado(cdsResumo);
        if (views_)
            views_->totalize();
        cdsResumo.First();
        for (const RuleKind& k : ruleKinds())
            if (TClientDataSet* d = detailDataset(k.letter); d->Active())
                d->First();
        // Of the document lists only vehicles and parts are filtered; the other kinds keep showing
        // their zero rows. The hidden rule rows still belong to the payment, which is why
        // conferePagamento walks an independent clone and not this filtered cursor.
        if (!inputs.chkMostrarRegrasZeradas) {
            for (TClientDataSet* d : {&cdsAnaliticoVeiculo, &cdsAnaliticoPecas})
                if (d->Active()) {
                    d->SetFilter(QStringLiteral("(VAL_COMISSAO <> 0)"));
                    d->SetFiltered(true);
                }
            if (cdsRegraComissao.Active()) {
                cdsRegraComissao.SetFilter(QStringLiteral("(TOTAL_SALARIO <> 0)"));
                cdsRegraComissao.SetFiltered(true);
            }
        }
        if (views_) {
            views_->reattachResults();
            // Cleared here so that Executar does not attach the views a second time at the end of
            // the run.
            resultsDetached_ = false;
            views_->expandAll();
        }
    }
}

}  // namespace commissions
