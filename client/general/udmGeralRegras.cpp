// The general data module's business lookups and rules that run on the
// client: folders and tax-transaction maps, discount blocks, profitability
// minimums, the transactions a user group may invoice, remanufactured-part
// terms, warranty work completion, the stock-classification check, the menu
// access log, duplicated entry invoices, the e-commerce change marks,
// approvals, storage documents and the text export of a grid.
#include "client/general/udmGeral.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QVariant>
#include <cmath>

#include "client/components/DBGridVKR.h"
#include "client/components/TDatePicker.h"
#include "client/general/TfrmBuscaDiretorioExportacao.h"
#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uDlgFrontend.h"
#include "client/utils/uMensagem.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/data/SqlIdentifier.h"
#include "platform/data/Win1252.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Dialogs.h"
#include "proxy/TdmGeralServerClient.h"

namespace {

// Gives plain digits with no locale separators, so a number can be joined to SQL text unquoted.
QString num(qint64 v)
{
    return QString::number(v);
}

// The value of the first column of the first row, empty when there is none.
QVariant primeiro(const TClientDataSet& ds)
{
    // The column test guards Fields(0). An empty QVariant turns into "" or 0 in the callers, so
    // they treat a missing row like a blank value.
    if (ds.IsEmpty() || ds.FieldCount() == 0)
        return {};
    return ds.Fields(0).Value();
}

// An empty dataset with the data fields of `origem` (names, types, sizes).
void criaEstruturaDe(TClientDataSet& copia, const TClientDataSet& origem)
{
    // Close and Clear come first so that definitions from an earlier use do not mix with the new
    // ones.
    copia.Close();
    copia.FieldDefs.Clear();
    for (int i = 0; i < origem.FieldCount(); ++i) {
        const TField& f = origem.Fields(i);
        // Calculated and lookup fields hold no stored value, so they are left out; the copy has
        // just the columns that can be sent and written back.
        if (f.FieldKind != fkData)
            continue;
        TFieldDef& def = copia.FieldDefs.AddFieldDef();
        def.Name = f.FieldName;
        def.DataType = f.DataType();
        def.Size = f.Size;
        def.Precision = f.Precision;
    }
    // Creates the dataset open and empty from the definitions above, which must therefore be
    // complete by now.
    copia.CreateDataSet();
}

// Appends the current record of `origem` to `copia` (same field names).
void copiaRegistroAtual(const TClientDataSet& origem, TClientDataSet& copia)
{
    // The loop follows the fields of the copy, so `origem` must have each of them; that holds when
    // criaEstruturaDe built the copy from it.
    copia.Append();
    for (int i = 0; i < copia.FieldCount(); ++i) {
        TField& destino = copia.Fields(i);
        const TField& valor = origem.FieldByName(destino.FieldName);
        // A null is copied as a null, because a converted value could arrive as 0 or as empty text
        // and change its meaning for the reader.
        if (valor.IsNull())
            destino.Clear();
        else
            destino.SetAsVariant(valor.AsVariant());
    }
    copia.Post();
}

// The keys of an invoice: the server's answer never replaces them.
bool chaveDaNota(const QString& campo)
{
    static const QStringList chaves{QStringLiteral("EMPRESA"),           QStringLiteral("REVENDA"),
                                    QStringLiteral("NUMERO_NOTA_FISCAL"), QStringLiteral("SERIE_NOTA_FISCAL"),
                                    QStringLiteral("TIPO_TRANSACAO"),     QStringLiteral("CONTADOR")};
    // Case is ignored because field names may come back from the server in another case than the
    // one written here.
    return chaves.contains(campo, Qt::CaseInsensitive);
}

}  // namespace

// ---------------------------------------------------------------------------
// Simple lookups

QString TdmGeral::BuscaDirArquivo(int pfEmpresa, int pfRevenda)
{
    // Three results are possible: empty when the branch does not exist, the trimmed folder when
    // one is set, and the program's own folder when the column is blank. The last one ends with a
    // separator, while the configured folder is returned without one being added.
    const auto ds = consulta(QStringLiteral("select DIR_ARQUIVOS from GER_REVENDA where EMPRESA = ") + num(pfEmpresa) +
                             QStringLiteral(" and REVENDA = ") + num(pfRevenda));
    if (ds->IsEmpty())
        return {};
    const QString dir = ds->Fields(0).AsString().trimmed();
    if (!dir.isEmpty())
        return dir;
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

QString TdmGeral::ObterDirFotoVei(int pEmpresa)
{
    return conexao().ExecutaSQLString(QStringLiteral("select DIR_FOTO_VEI from GER_EMPRESA where EMPRESA = ") + num(pEmpresa));
}

QString TdmGeral::RetornaCNPJAPlicacao()
{
    return session().CNPJ();
}

// The map is stored under the destination branch: a transfer from branch 1 to branch 2 reads the
// row with REVENDA = 2 and REVENDA_ORIGEM = 1. An unmapped transaction gives an empty text, not
// the original code.
QString TdmGeral::RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino, const QString& pfTipoTransacaoOrigem)
{
    const auto ds = consulta(QStringLiteral("select TIPO_TRANSACAO_DESTINO from FAT_MAPA_TIPO_TRANSACAO where EMPRESA = ") +
                             num(pfEmpresa) + QStringLiteral(" and REVENDA = ") + num(pfRevendaDestino) +
                             QStringLiteral(" and REVENDA_ORIGEM = ") + num(pfRevendaOrigem) +
                             QStringLiteral(" and TIPO_TRANSACAO_ORIGEM = ") + QuotedStr(pfTipoTransacaoOrigem));
    return primeiro(*ds).toString();
}

QString TdmGeral::SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                                    int Opcao)
{
    return MontaFiltroEmpresaRevenda(PListaEmpresas, PCampoEmpresa, PCampoRevenda, Opcao);
}

bool TdmGeral::ValidaClienteBloqueadoParaDesconto(int Cliente)
{
    // With no customer chosen yet there is nothing to block, and the query is saved.
    if (Cliente <= 0)
        return false;
    const auto ds = consulta(QStringLiteral("select BLOQUEADO_PARA_DESCONTO from FAT_CLIENTE where CLIENTE = ") + num(Cliente));
    // Null, blank or a missing customer all count as not blocked; the flag has to be exactly "S"
    // after trimming.
    return primeiro(*ds).toString().trimmed() == u"S";
}

// Shows the warning and returns nothing. A caller that must refuse the discount has to ask
// ValidaClienteBloqueadoParaDesconto itself.
void TdmGeral::ValidaClienteBloqueadoParaDescontoAviso(int Cliente)
{
    if (ValidaClienteBloqueadoParaDesconto(Cliente))
        MostraMensagemDlg(QStringLiteral("Cliente Bloqueado Para Desconto!\rFaturamento > Manutenção de Clientes > Cadastro de "
                                         "Clientes, aba Crédito"),
                          mtWarning, {mbOK});
}

void TdmGeral::RentabilidadeMinAtacVarejPorUsuario(int iPfUsuario, double& dPfPerMargemMinRentAtacadoUsuario,
                                                   double& dPfPerMargemMinRentVarejoUsuario)
{
    // Both results are reset first, so values left from an earlier user cannot survive when this
    // user has no row or no margin.
    dPfPerMargemMinRentAtacadoUsuario = 0;
    dPfPerMargemMinRentVarejoUsuario = 0;
    const auto ds = consulta(QStringLiteral("select PER_MARGEM_MIN_RENT_ATACADO, PER_MARGEM_MIN_RENT_VAREJO from GER_USUARIO "
                                            "where USUARIO = ") +
                             num(iPfUsuario));
    if (ds->IsEmpty())
        return;
    const TField& atacado = ds->FieldByName(QStringLiteral("PER_MARGEM_MIN_RENT_ATACADO"));
    const TField& varejo = ds->FieldByName(QStringLiteral("PER_MARGEM_MIN_RENT_VAREJO"));
    // The two margins are judged one by one: null, zero or a negative value leaves that margin at
    // 0 without touching the other.
    if (!atacado.IsNull() && atacado.AsFloat() > 0)
        dPfPerMargemMinRentAtacadoUsuario = atacado.AsFloat();
    if (!varejo.IsNull() && varejo.AsFloat() > 0)
        dPfPerMargemMinRentVarejoUsuario = varejo.AsFloat();
}

// Reads both margins of the user and lets the department choose. With margins of 5 and 8, a
// department of the session's branch with MODALIDADE "A" gives 5; another value, or a department
// that is not found, gives 8.
double TdmGeral::RentabilidadeMinUsuarioDepartamento(int iPfUsuario, int iPfDepartamento)
{
    double atacado = 0;
    double varejo = 0;
    RentabilidadeMinAtacVarejPorUsuario(iPfUsuario, atacado, varejo);
    const auto ds = consulta(QStringLiteral("select MODALIDADE from GER_DEPARTAMENTO where EMPRESA = ") + num(session().Empresa()) +
                             QStringLiteral(" and REVENDA = ") + num(session().Revenda()) +
                             QStringLiteral(" and DEPARTAMENTO = ") + num(iPfDepartamento));
    return primeiro(*ds).toString().trimmed() == u"A" ? atacado : varejo;
}

bool TdmGeral::UtilizaServicoAutomatico(int AEmpresa, int ARevenda, bool AVeiculoNovo)
{
    // Both conditions are known without the database, so other brands and used vehicles are
    // answered without a query.
    if (session().Marca() != u"RENA" || !AVeiculoNovo)
        return false;
    const auto ds = consulta(QStringLiteral("select SN_UTILIZA_SERVICO_CONECTADO from VEI_PARAMETRO where EMPRESA = ") +
                             num(AEmpresa) + QStringLiteral(" and REVENDA = ") + num(ARevenda));
    return primeiro(*ds).toString().trimmed() == u"S";
}

// ---------------------------------------------------------------------------
// Transactions a user group may invoice

bool TdmGeral::listaTransacoesUsuario(int piUsuario, QString& lista)
{
    // RetornaDataset hands over a raw pointer. It goes into a unique_ptr before the result is
    // tested, so the dataset is released on the throw as well.
    TClientDataSet* ds = nullptr;
    const bool ok = conexao().RetornaDataset(
        ds, QStringLiteral("select U.TRANSACOES_EMITIR_NOTA as TRANSACOES_USUARIO, G.TRANSACOES_EMITIR_NOTA as TRANSACOES_GRUPO "
                           "from GER_USUARIO U left join GER_GRUPO G on G.GRUPO = U.GRUPO where U.USUARIO = ") +
                num(piUsuario) +
                QStringLiteral(" and (U.TRANSACOES_EMITIR_NOTA is not null or G.TRANSACOES_EMITIR_NOTA is not null)"));
    std::unique_ptr<TClientDataSet> dono(ds);
    if (!ok || !dono)
        throw Exception(conexao().GetMensagemErro());
    // The query keeps just a user for whom at least one of the two columns is not null. No row
    // therefore means that no list was set up, and both callers read false as "no restriction".
    if (dono->IsEmpty())
        return false;
    lista = dono->FieldByName(QStringLiteral("TRANSACOES_USUARIO")).AsString().trimmed();
    // The user's own list replaces the group's; the two are not merged. With "V21 P21" on the user
    // and "O21" on the group the result is "V21 P21", and the group's list counts when the user's
    // is blank.
    if (lista.isEmpty())
        lista = dono->FieldByName(QStringLiteral("TRANSACOES_GRUPO")).AsString().trimmed();
    return true;
}

QString TdmGeral::TransacoesPermitidasGrupoUsuario(int piUsuario, const QString& psCampoTransacao, bool pbIncluirAndNoWhere)
{
    // The column name is written into the condition as it is: a plain name,
    // optionally after a table alias.
    for (const QString& parte : psCampoTransacao.split(QLatin1Char('.')))
        if (!data::isSqlIdentifier(parte))
            throw Exception(QStringLiteral("Nome de campo inválido: [%1].").arg(psCampoTransacao));
    // The field name is checked before this point, so a wrong name throws even for a user without
    // restrictions. An empty return adds no condition to the caller's SQL, which then shows all
    // transactions.
    QString lista;
    if (piUsuario <= 0 || !listaTransacoesUsuario(piUsuario, lista))
        return {};
    QStringList codigos;
    // Codes are separated by blanks, and repeated blanks are skipped so that no empty code enters
    // the condition.
    for (const QString& codigo : lista.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        codigos << QuotedStr(codigo);
    // An empty list would produce "in ()", which is not valid SQL.
    if (codigos.isEmpty())
        return {};
    // A list "V21 P21" for the field M.TIPO_TRANSACAO gives " and M.TIPO_TRANSACAO in
    // ('V21','P21')". With pbIncluirAndNoWhere false the text starts with a single blank, for a
    // caller that writes its own "where" or "and".
    return (pbIncluirAndNoWhere ? QStringLiteral(" and ") : QStringLiteral(" ")) + psCampoTransacao + QStringLiteral(" in (") +
           codigos.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool TdmGeral::ValidaTransacaoGrupoUsuario(int piUsuario, const QString& psTransacoes, bool pbMostratrMensagem,
                                           const QString& psComplementoMsg)
{
    const QString pedidas = psTransacoes.trimmed();
    QString lista;
    // No user, nothing asked for and no list set up all count as permitted; the list is read last
    // because it needs a query.
    if (piUsuario <= 0 || pedidas.isEmpty() || !listaTransacoesUsuario(piUsuario, lista))
        return true;
    const QStringList permitidas = lista.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A set of whole codes, so "V2" does not pass just because "V21" is in the list.
    const QSet<QString> conjunto(permitidas.begin(), permitidas.end());
    for (const QString& codigo : pedidas.split(QLatin1Char(' '))) {
        // All the requested codes must be permitted. The first one that is not ends the check, so
        // the message names that code alone. The requested codes must be separated by single
        // blanks, since an empty part does not count as permitted.
        if (!codigo.isEmpty() && conjunto.contains(codigo))
            continue;
        if (pbMostratrMensagem) {
            // The description is read just for the message; without a row for the code, the bare
            // code is shown.
            const auto ds = consulta(QStringLiteral("select DES_TIPO_TRANSACAO from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = ") +
                                     QuotedStr(codigo));
            QString descricao = codigo;
            if (!ds->IsEmpty())
                descricao += QStringLiteral(" - ") + ds->Fields(0).AsString();
            QString texto = QStringLiteral("Usuário não possui permissão para utilização da transação '") + descricao +
                            QStringLiteral("'!");
            if (!psComplementoMsg.isEmpty())
                texto += QStringLiteral("\r\r") + psComplementoMsg;
            MensagemDlg(texto, mtError, {mbOK});
        }
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Remanufactured parts, warranty work and stock classification

int TdmGeral::VerificaRecon(int Empresa, int Revenda, int Cliente, int Contato, const QString& tipo)
{
    const QString empRev = QStringLiteral(" where EMPRESA = ") + num(Empresa) + QStringLiteral(" and REVENDA = ") + num(Revenda);
    QString sql;
    if (tipo == u"P")
        sql = QStringLiteral("select count(ITEM_ESTOQUE_CUMMINS) from CUM_TRELIND") + empRev + QStringLiteral(" and PEDIDO = ") +
              num(Contato) + QStringLiteral(" and ITEM_RECON = 'S'");
    else if (tipo == u"C")
        sql = QStringLiteral("select count(ITEM_ESTOQUE_CUMMINS) from CUM_CUMPAS_PEDIDO_ITENS") + empRev +
              QStringLiteral(" and PEDIDO = ") + num(Contato) + QStringLiteral(" and ITEM_RECON = 'S'");
    else if (tipo == u"B")
        sql = QStringLiteral("select count(ITEM_ESTOQUE) from pec_peca_balcao where atende_balcao = ") + num(Contato) +
              QStringLiteral(" and ITEM_RECON = 'S'");
    else if (tipo == u"O")
        sql = QStringLiteral("select count(ITEM_ESTOQUE) from ofi_peca_os where contato = ") + num(Contato) +
              QStringLiteral(" and ITEM_RECON = 'S'");
    // For a type with no query of its own, such as A or F, the text is empty and the check counts
    // as passed without touching the database.
    const bool recon = sql.isEmpty() || primeiro(*consulta(sql)).toLongLong() > 0;
    if (!recon && tipo != u"A" && tipo != u"F")
        return 999;
    const int diasCliente =
        primeiro(*consulta(QStringLiteral("select DIASFAT_RECON from FAT_CLIENTE where CLIENTE = ") + num(Cliente))).toInt();
    // Zero, null and an unknown customer all read as 0 and mean that the customer has no term of
    // its own.
    if (diasCliente != 0)
        return diasCliente;
    // Type A differs from the others just here, in the branch column it reads. With 0 days on the
    // customer and DIASAVISO_RECON = 15, type A returns 15.
    const QString coluna = tipo == u"A" ? QStringLiteral("DIASAVISO_RECON") : QStringLiteral("DIASFAT_RECON");
    return primeiro(*consulta(QStringLiteral("select ") + coluna + QStringLiteral(" from PEC_PARAMETRO") + empRev)).toInt();
}

// An empty result means that the time entry may be closed; a text is the reason why it may not.
// The text is returned whether or not pPfMsg also shows it, so the caller has to test the result.
QString TdmGeral::VerificaTempoServicoGarantia(int iPfEmpresa, int iPfRevenda, int iPfNroOS, int iPfServico, double dPfTPR,
                                               double dPfTempoAtual, const QString& sPfTipoServ, bool pPfMsg,
                                               const QString& sPfModelo, const QString& sPfMo)
{
    const QString empRev =
        QStringLiteral(" where EMPRESA = ") + num(iPfEmpresa) + QStringLiteral(" and REVENDA = ") + num(iPfRevenda);
    const QString tipo = primeiro(*consulta(QStringLiteral("select TIPO_SERVICO_OS from OFI_TIPO_SERVICO") + empRev +
                                            QStringLiteral(" and TIPO_SERVICO = ") + QuotedStr(sPfTipoServ)))
                             .toString()
                             .trimmed();
    // Type "G" is checked for every brand, type "C" just for the brand "SCA". Other services leave
    // here without further queries.
    if (!(tipo == u"G" || (session().Marca() == u"SCA" && tipo == u"C")))
        return {};
    const double minimo =
        primeiro(*consulta(QStringLiteral("select PERC_MIN_TRAB_OS_GAR from OFI_PARAMETRO_CDT") + empRev)).toDouble();
    // A branch without a minimum, or with zero, does not use this rule. The test stands before the
    // TPR check so that such a branch is not stopped by a missing TPR.
    if (minimo <= 0)
        return {};
    // The TPR is the divisor below, so zero cannot give a percentage.
    if (dPfTPR == 0)
        throw Exception(QStringLiteral("Tempo padrão de reparo (TPR) do serviço não informado. Não é possível calcular o percentual "
                                       "de conclusão do serviço em garantia."));
    // The sum of no rows is null and reads as 0, so a service without earlier entries counts just
    // the current time.
    const double apontado = primeiro(*consulta(QStringLiteral("select sum(HORA_REAL) from OFI_CDT") + empRev +
                                               QStringLiteral(" and NRO_OS = ") + num(iPfNroOS) +
                                               QStringLiteral(" and SERVICO = ") + num(iPfServico)))
                                .toDouble();
    // The current time is added to the entries already stored, and both must be in the unit of the
    // TPR. With 2 now, 5 stored and a TPR of 10 the result is 70; against a minimum of 80 the gap
    // is 10 and the entry is refused.
    const double concluido = (dPfTempoAtual + apontado) * 100 / dPfTPR;
    // The margin of 0.001 keeps a rounding difference in the floating-point result from refusing a
    // service that has just reached the minimum.
    if (minimo - concluido <= 0.001)
        return {};
    const QString mensagem = QStringLiteral("Percentual mínimo de conclusão do serviço em garantia não foi atingido.\r\n") +
                             QStringLiteral("Parametrizado [%1] - Concluído [%2].\r\n")
                                 .arg(FormatFloat(QStringLiteral("0.00"), minimo), FormatFloat(QStringLiteral("0.00"), concluido)) +
                             QStringLiteral("Apontamento não pode ser encerrado.");
    if (pPfMsg) {
        QString texto = mensagem;
        if (!sPfModelo.isEmpty())
            texto = QStringLiteral("Modelo [") + sPfModelo + QStringLiteral("] Mão-de-obra [") + sPfMo + QStringLiteral("]\r\n\r\n") +
                    texto;
        MensagemDlg(texto, mtWarning, {mbOK});
    }
    QString resultado = mensagem;
    // The first line break becomes a blank in the returned text, while the dialog above keeps its
    // own layout. The message always contains a break, so indexOf finds one.
    resultado.replace(resultado.indexOf(QStringLiteral("\r\n")), 2, QStringLiteral(" "));
    return resultado;
}

// Returns the text that blocks the report, or an empty one when the classification is up to date.
// A branch is late when the month of its DATA_ENCERRAMENTO lies before the month of the end date;
// days are not compared.
QString TdmGeral::BloqueiaRelPecas(TDateTime PDataFim, const QString& PRevendaRel, const QString& PTipoRel)
{
    // Type B needs the month after the end date to be classified too. An end date in December
    // moves to January of the next year, which is why the comparison below looks at the year
    // first.
    const TDateTime fim = PTipoRel == u"B" ? IncMonth(PDataFim, 1) : PDataFim;
    QString revendas = PRevendaRel;
    revendas.remove(QLatin1Char(' '));
    if (revendas.isEmpty())
        return {};
    QString pares = revendas;
    // A dot anywhere means that the list already holds company.branch pairs. Otherwise the
    // session's company is put before each branch: "1,2" in company 3 becomes "3.1,3.2".
    if (!revendas.contains(QLatin1Char('.'))) {
        QStringList lista;
        for (const QString& revenda : revendas.split(QLatin1Char(','), Qt::SkipEmptyParts))
            lista << num(session().Empresa()) + QLatin1Char('.') + revenda;
        pares = lista.join(QLatin1Char(','));
    }
    QString sql = QStringLiteral("select EMPRESA, REVENDA, DATA_ENCERRAMENTO from PEC_PARAMETRO where ");
    // Type A looks at all the branches of the session's company and ignores the list, although an
    // empty list has already ended the method above.
    if (PTipoRel == u"A")
        sql += QStringLiteral("EMPRESA = ") + num(session().Empresa());
    else
        sql += SQLEmpresaRevenda(pares, QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), 2);
    const auto ds = consulta(sql);
    QStringList atrasadas;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const TDateTime encerramento = ds->FieldByName(QStringLiteral("DATA_ENCERRAMENTO")).AsDateTime();
        // The month counts just when the years are equal: November of last year is late against
        // January of this year, although 11 is greater than 1.
        if (Ano(encerramento) < Ano(fim) || (Ano(encerramento) == Ano(fim) && Mes(encerramento) < Mes(fim)))
            atrasadas << ds->FieldByName(QStringLiteral("EMPRESA")).AsString() + QLatin1Char('.') +
                             ds->FieldByName(QStringLiteral("REVENDA")).AsString();
    }
    if (atrasadas.isEmpty())
        return {};
    QString texto = QStringLiteral("A classificação de itens referente ao período informado não foi realizada na(s) revenda(s) "
                                   "[%1]. Esse processo deve ser realizado em Peças > Gerenciamento do Estoque > Planejamento > "
                                   "Classificação por Freqüencia e Valor.")
                        .arg(atrasadas.join(QLatin1Char(',')));
    // Type B names the month it checked, since it is not the one the user typed.
    if (PTipoRel == u"B")
        texto += QStringLiteral(" É necessário a classificação do período ") + num(Mes(fim)) + QLatin1Char('/') + num(Ano(fim)) +
                 QLatin1Char('.');
    return texto;
}

bool TdmGeral::PeriodoOK(TDatePicker& DatePicker)
{
    const QString texto = DatePicker.EditText();
    // This is the empty edit mask. An empty date is not accepted, but it brings no message either.
    if (texto == u"  /  /    ")
        return false;
    if (IsDate(texto))
        return true;
    // The Tag on the control remembers between calls whether the message was shown. A control
    // without that property reads as 0, so the first invalid date brings the message.
    const int tag = DatePicker.property("Tag").toInt();
    if (tag == 0) {
        MensagemDlg(QStringLiteral("Data da geração inválida."), mtInformation, {mbOK});
        DatePicker.SetFocus();
        DatePicker.setProperty("Tag", 1);
        return false;
    }
    // The second failure in a row just returns the focus and sets the Tag back to 0, so the
    // message does not open again at once when leaving the field repeats the check.
    if (tag == 1) {
        DatePicker.SetFocus();
        DatePicker.setProperty("Tag", 0);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Logs, entry invoices and e-commerce marks

void TdmGeral::GravaLogAcessoMenu(int Menu)
{
    try {
        // The session and clock look-ups stand inside the try as well, so a failure in building
        // the command is swallowed along with one in running it.
        TAplicacao& apl = session();
        conexao().ExecutaDML(QStringLiteral("insert into GER_LOG_ACESSO_MENU (USUARIO, EMPRESA, REVENDA, MENU, DATAHORA_ACESSO) "
                                            "values (") +
                             num(apl.Usuario()) + QStringLiteral(", ") + num(apl.Empresa()) + QStringLiteral(", ") +
                             num(apl.Revenda()) + QStringLiteral(", ") + num(Menu) + QStringLiteral(", ") +
                             DataHoraPSql(apl.BancoDados(), apl.DataHora(false, true)) + QLatin1Char(')'));
    } catch (...) {
        // The access log never stops the menu from opening.
    }
}

// True means that the new invoice must not be recorded. The server looks for the duplicate and
// fills the three output values, which stay available to the caller; the company and branch text
// is used just in the message.
bool TdmGeral::ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                                     const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                                     QString& pSerieExistente, QString& pCodFornecNotaExistente)
{
    QString empRevenda;
    if (!proxy().ExisteNFMesmaNumeracaoSerieFornecedor(pNroNotaDigitada, pSerieNotaDigitada, pClienteNotaDigitada,
                                                        pNroNotaExistente, pSerieExistente, pCodFornecNotaExistente, empRevenda))
        return false;
    const QString formato = QStringList{QStringLiteral("Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF)."),
                                        QStringLiteral("Nota Fiscal [%1 - %2]"),
                                        QStringLiteral("Fornecedor  [%3]"),
                                        QStringLiteral("Empresa/Revenda [%4] %5"),
                                        QString(),
                                        QStringLiteral("Não será possível cadastrar a nova nota"),
                                        QStringLiteral("O usuário deve possuir a função 456 para incluir uma nova nota com a mesma "
                                                       "numeração.")}
                                .join(QStringLiteral("\r\n"));
    const auto mensagem = [&](const QString& fecho) {
        // All five values go into one arg() call, which replaces them in a single pass. A "%1"
        // inside a supplier's text is then not taken for another place to fill.
        return formato.arg(pNroNotaExistente, pSerieExistente, pCodFornecNotaExistente, empRevenda, fecho);
    };
    // A user with function 456 may decide. Anything but Yes, closing the dialog included, keeps
    // the invoice from being recorded.
    if (PermissaoFuncao(session().Usuario(), 456))
        return MensagemDlg(mensagem(QStringLiteral(". Prosseguir?")), mtConfirmation, {mbYes, mbNo}) != mrYes;
    MensagemDlg(mensagem(QString()), mtWarning, {mbOK});
    return true;
}

// Stamps three groups of records with the change time: integrated stock items, active integrated
// kits and integrated groups. Items and groups are chosen by the session's branch, kits by the
// company alone. The three updates take effect together or not at all.
void TdmGeral::MarcaItensIntegradosAlterados()
{
    TAplicacao& apl = session();
    TdmConexao& con = conexao();
    const QString empresa = num(apl.Empresa());
    const QString revenda = num(apl.Revenda());
    // The time is read once, so the three updates carry the same mark.
    const QString agora = DataHoraPSql(apl.BancoDados(), DataHoraBD(false, true));
    const QStringList comandos = {
        QStringLiteral("update PEC_ITEM_ESTOQUE set DTA_ALTER_PRECO_ECOMMERCE = ") + agora +
            QStringLiteral(" where EMPRESA = ") + empresa +
            QStringLiteral(" and (INDICE_VIVUZUZARUDO is null or INDICE_VIVUZUZARUDO = 0)"
                           " and ITEM_ESTOQUE in (select IR.ITEM_ESTOQUE from PEC_ITEM_REVENDA IR"
                           " left join PEC_ITEM_ESTOQUE IE on IE.EMPRESA = IR.EMPRESA and IE.ITEM_ESTOQUE = IR.ITEM_ESTOQUE"
                           " inner join PEC_ITENS_INTEGRADOS II on II.EMPRESA = IR.EMPRESA and II.REVENDA = IR.REVENDA"
                           " and II.ITEM_ESTOQUE = IR.ITEM_ESTOQUE and II.INTEGRADO = 'S'"
                           " where IR.EMPRESA = ") +
            empresa + QStringLiteral(" and IR.REVENDA = ") + revenda + QLatin1Char(')'),
        QStringLiteral("update PEC_KIT set DTA_ULTIMA_ALTERACAO = ") + agora + QStringLiteral(" where EMPRESA = ") + empresa +
            QStringLiteral(" and KIT_ATIVO = 'S' and KIT in (select KIT from PEC_KITS_INTEGRADOS where EMPRESA = ") + empresa +
            QStringLiteral(" and INTEGRADO = 'S')"),
        QStringLiteral("update PEC_GRUPOS_INTEGRADOS set DTA_ALTERACAO = ") + agora + QStringLiteral(" where EMPRESA = ") + empresa +
            QStringLiteral(" and REVENDA = ") + revenda,
    };
    // Read before the "I" call, which could change the answer. All the calls that follow get this
    // first state, so a transaction opened by the caller can be told from one opened here.
    const bool emTransacao = con.EmTransacao();
    con.TratarTransacao(QStringLiteral("I"), emTransacao);
    for (const QString& comando : comandos) {
        if (con.ExecutaDML(comando))
            continue;
        // The message is fetched before the rollback, which is another call on the same connection
        // and could replace it.
        const QString erro = con.GetMensagemErro();
        con.TratarTransacao(QStringLiteral("R"), emTransacao);
        MensagemDlg(erro, mtError, {mbOK});
        // Abort must leave the method here: otherwise the loop would go on with the next update
        // and reach the commit below.
        Abort();
    }
    con.TratarTransacao(QStringLiteral("C"), emTransacao);
}

// ---------------------------------------------------------------------------
// Approvals

int TdmGeral::BuscaUsuarioAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int Aprovacao)
{
    const auto ds = consulta(QStringLiteral("select USUARIO_APROV from GER_APROVACAO where EMPRESA = ") + num(Empresa) +
                             QStringLiteral(" and REVENDA = ") + num(Revenda) + QStringLiteral(" and CONTATO = ") + num(Contato) +
                             QStringLiteral(" and FUNCAO = ") + num(Funcao) + QStringLiteral(" and APROVACAO = ") + num(Aprovacao));
    // The approval should exist and have an approver, because a missing row or a null reaches
    // StrToInt as an empty text.
    return StrToInt(primeiro(*ds).toString().trimmed());
}

// Compares the value with the one approved under this approval number and warns the user when it
// is higher. With 500 approved, 500 passes and 500.01 is refused; equal values are accepted.
bool TdmGeral::AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int pCondicao, double pValor)
{
    Q_UNUSED(pCondicao);
    const auto ds = consulta(
        QStringLiteral("select A.VAL_APROVADO, A.CONDICAO || ' - ' || C.DES_CONDICAO as CONDICAO from GER_APROVACAO A "
                       "join FAT_CONDICAO_PAGAMENTO C on C.EMPRESA = A.EMPRESA and C.CONDICAO = A.CONDICAO where A.EMPRESA = ") +
        num(pEmpresa) + QStringLiteral(" and A.REVENDA = ") + num(pRevenda) + QStringLiteral(" and A.APROVACAO = ") + num(pAprovacao));
    // The pointer belongs to ds and is valid just as long as ds lives. Without a row the approved
    // value counts as 0, so a positive pValor is refused and the message shows empty brackets.
    const TField* aprovado = ds->IsEmpty() ? nullptr : &ds->FieldByName(QStringLiteral("VAL_APROVADO"));
    const double valorAprovado = aprovado ? aprovado->AsFloat() : 0;
    if (valorAprovado >= pValor)
        return true;
    MensagemDlg(QStringLiteral("Valor selecionado [%1] é maior que o último valor aprovado [%2] para a condição [%3].")
                    .arg(FloatToStr(pValor), aprovado ? aprovado->AsString() : QString(),
                         ds->IsEmpty() ? QString() : ds->FieldByName(QStringLiteral("CONDICAO")).AsString()),
                mtWarning, {mbOK});
    return false;
}

// Judges the latest request alone; an older approval does not count once a newer request exists.
// True needs "S" on that request and the same amounts as asked for now. bPfAguardandoAprovacao
// separates the two kinds of false: when it is true, a request is already waiting and the user has
// been told.
bool TdmGeral::SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                                   bool& bPfAguardandoAprovacao, double dPfVlrSolicitado, double dPfVlrSolicitadoMO,
                                   double dPfPerSolicitado, double dPfPerSolicitadoMO, bool bPfVerificaTipoTela)
{
    // Reset first, so that each early return below leaves a defined answer.
    bPfAguardandoAprovacao = false;
    if (bPfVerificaTipoTela) {
        const auto tela =
            consulta(QStringLiteral("select TIPO_TELA_SOLICITACAO from GER_USUARIO where USUARIO = ") + num(iPfUsuario));
        // When the screen type is checked, a user with a type other than "L" ends here, before the
        // requests are read.
        if (primeiro(*tela).toString().trimmed() != u"L")
            return false;
    }
    // The same condition serves the outer query and the one that finds the highest APROVACAO. Both
    // use the alias A; inside the subquery it means the subquery's own table.
    const QString chave = QStringLiteral(" where A.EMPRESA = ") + num(iPfEmpresa) + QStringLiteral(" and A.REVENDA = ") +
                          num(iPfRevenda) + QStringLiteral(" and A.CONTATO = ") + num(iPfContato) +
                          QStringLiteral(" and A.FUNCAO = ") + num(iPfFuncao);
    const auto ds = consulta(QStringLiteral("select A.APROVADO, A.VAL_SOLICITADO, A.VAL_SOLICITADO_MO, A.PER_SOLICITADO, "
                                            "A.PER_SOLICITADO_MO, U.NOME from GER_APROVACAO A "
                                            "left join GER_USUARIO U on U.USUARIO = A.USUARIO_APROV") +
                             chave + QStringLiteral(" and A.APROVACAO = (select max(APROVACAO) from GER_APROVACAO A") + chave +
                             QLatin1Char(')'));
    if (ds->IsEmpty())
        return false;
    const TField& aprovado = ds->FieldByName(QStringLiteral("APROVADO"));
    // A null APROVADO means that no answer was given yet. Without the screen check there is no
    // message, and the null ends as false in the last line.
    if (bPfVerificaTipoTela && aprovado.IsNull()) {
        MensagemDlg(QStringLiteral("Solicitação já enviada para o usuário:\r\n[") + ds->FieldByName(QStringLiteral("NOME")).AsString() +
                        QStringLiteral("].\r\nAguarde aprovação."),
                    mtWarning, {mbOK});
        bPfAguardandoAprovacao = true;
        return false;
    }
    // Pairs each amount asked for with its column, so the four share one comparison.
    const struct {
        double pedido;
        const char* campo;
    } valores[] = {{dPfVlrSolicitado, "VAL_SOLICITADO"},
                   {dPfVlrSolicitadoMO, "VAL_SOLICITADO_MO"},
                   {dPfPerSolicitado, "PER_SOLICITADO"},
                   {dPfPerSolicitadoMO, "PER_SOLICITADO_MO"}};
    for (const auto& v : valores)
        if (v.pedido > 0 && std::fabs(v.pedido - ds->FieldByName(QString::fromLatin1(v.campo)).AsFloat()) > 0.001)
            return false;
    return aprovado.AsString().trimmed() == u"S";
}

// ---------------------------------------------------------------------------
// Storage documents and the workshop parameters

QString TdmGeral::VerificaArmazem(int Contato, int item, const QString& tipo)
{
    Q_UNUSED(Contato);
    Q_UNUSED(tipo);
    const QString empresa = num(session().Empresa());
    const QString revenda = num(session().Revenda());
    const QString itemTexto = num(item);
    // The quantities that point back to the storage document A.
    const QString referencia = QStringLiteral(
        "EMPRESA_REFERENCIAL_ARMAZ = A.EMPRESA and %1REVENDA_REFERENCIAL_ARMAZ = A.REVENDA and "
        "%1NOTA_FISCAL_REFERENCIAL_ARMAZ = A.NUMERO_NOTA_FISCAL and %1SERIE_REFERENCIAL_ARMAZ = A.SERIE_NOTA_FISCAL and "
        "%1TRANSACAO_REFERENCIAL_ARMAZ = A.TIPO_TRANSACAO and %1CONTADOR_REFERENCIAL_ARMAZ = A.CONTADOR");
    // The first column in referencia has no %1, because the alias is written by the text just
    // before it; arg() fills in the others. The coalesce matters: without rows the sum is null,
    // and a null would make the whole subtraction null and lose the document.
    const QString balcao = QStringLiteral("(select coalesce(sum(B.QUANTIDADE), 0) from pec_peca_balcao B where B.EMPRESA = ") +
                           empresa + QStringLiteral(" and B.REVENDA = ") + revenda + QStringLiteral(" and B.ITEM_ESTOQUE = ") +
                           itemTexto + QStringLiteral(" and B.") + referencia.arg(QStringLiteral("B.")) + QLatin1Char(')');
    // Items count just when the header of their invoice has status "F", hence the join over the
    // full invoice key.
    const QString faturado = QStringLiteral("(select coalesce(sum(I.QUANTIDADE), 0) from FAT_MOVIMENTO_ITEM I "
                                            "join Fat_Movimento_Capa M on M.EMPRESA = I.EMPRESA and M.REVENDA = I.REVENDA and "
                                            "M.NUMERO_NOTA_FISCAL = I.NUMERO_NOTA_FISCAL and M.SERIE_NOTA_FISCAL = "
                                            "I.SERIE_NOTA_FISCAL and M.TIPO_TRANSACAO = I.TIPO_TRANSACAO and M.CONTADOR = "
                                            "I.CONTADOR and M.STATUS = 'F' where I.REVENDA = ") +
                             revenda + QStringLiteral(" and I.ITEM_ESTOQUE = ") + itemTexto + QStringLiteral(" and I.") +
                             referencia.arg(QStringLiteral("I.")) + QLatin1Char(')');
    // Here the line itself decides: it must have TIPO_LANCAMENTO 1 and situation "R" or "T".
    const QString oficina = QStringLiteral("(select coalesce(sum(O.QUANTIDADE), 0) from OFI_PECA_OS O where O.EMPRESA = ") + empresa +
                            QStringLiteral(" and O.REVENDA = ") + revenda + QStringLiteral(" and O.ITEM_ESTOQUE = ") + itemTexto +
                            QStringLiteral(" and O.TIPO_LANCAMENTO = 1 and O.SITUACAO in ('R', 'T') and O.") +
                            referencia.arg(QStringLiteral("O.")) + QLatin1Char(')');
    // The inner select gets a name, D, because its computed column QUANTIDADE_DISP cannot be used
    // in the where clause of the same select. Documents of up to 0.009 count as empty and are left
    // out before the balance is taken.
    return QStringLiteral("select * from (select A.EMPRESA, A.REVENDA, A.NUMERO_NOTA_FISCAL, A.SERIE_NOTA_FISCAL, "
                          "A.TIPO_TRANSACAO, A.CONTADOR, A.DTA_VENDA as DTA_ENTRADA_SAIDA, A.QTDE_VENDIDA as QUANTIDADE, "
                          "A.QTDE_VENDIDA - ") +
           balcao + QStringLiteral(" - ") + faturado + QStringLiteral(" - ") + oficina +
           QStringLiteral(" as QUANTIDADE_DISP from PEC_ARMAZENAGEM A "
                          "join FAT_CLIENTE C on C.CLIENTE = A.CLIENTE "
                          "join FAT_TIPO_TRANSACAO T on T.TIPO_TRANSACAO = A.TIPO_TRANSACAO and T.ARMAZENAGEM = 'S' "
                          "where A.EMPRESA = ") +
           empresa + QStringLiteral(" and A.REVENDA = ") + revenda + QStringLiteral(" and A.ITEM_ESTOQUE = ") + itemTexto +
           QStringLiteral(" and A.QTDE_VENDIDA > 0.009) D where D.QUANTIDADE_DISP > 0");
}

// The four dates are input as well as output. The server call takes them as text, so they are
// converted before it and read back after it, and both directions must use the same date format.
void TdmGeral::AtualizaParametros(int& pClienteOSGarantiaFabrica, int& iDiasLembrar, int& iDiasPreAgendado, int& iDiasToleranciaPre,
                                  int& iDiasToleranciaLem, bool& pBuscarDados, TDateTime& pDataLembrar,
                                  TDateTime& pDataPreAgendado, TDateTime& pDataToleranciaPre, TDateTime& pDataToleranciaLem)
{
    QString lembrar = DateTimeToStr(pDataLembrar);
    QString preAgendado = DateTimeToStr(pDataPreAgendado);
    QString toleranciaPre = DateTimeToStr(pDataToleranciaPre);
    QString toleranciaLem = DateTimeToStr(pDataToleranciaLem);
    proxy().AtualizaParametros(pClienteOSGarantiaFabrica, iDiasLembrar, iDiasPreAgendado, iDiasToleranciaPre, iDiasToleranciaLem,
                               pBuscarDados, lembrar, preAgendado, toleranciaPre, toleranciaLem, general::callbackGeral.get());
    pDataLembrar = StrToDateTime(lembrar);
    pDataPreAgendado = StrToDateTime(preAgendado);
    pDataToleranciaPre = StrToDateTime(toleranciaPre);
    pDataToleranciaLem = StrToDateTime(toleranciaLem);
}

// ---------------------------------------------------------------------------
// Entry-invoice validation on the server

bool TdmGeral::ValidaItensNotaEntrada(TDataSource& dtsNota, TDataSource& dtsItens, TDataSource& dtsNCMsDaDI, bool GravarDados,
                                      bool ImprimeNota, bool EstPecas_ST, bool Soma_FretePF_ICMRet, bool PedeCodTributacao,
                                      int Tipo_Desconto, double Margem_Lucro, bool Nota_Devolvida, bool Conferencia,
                                      double TotMercadoria_devol, bool UsarEstesVlrsICMSRet, bool CalculaICMSRetARessarcir,
                                      bool UsarEstesVlrsICMSNormal, bool UsarEstesVlrsPisCofins, bool UsarEsteVlrFreteRateio,
                                      bool UsarEstesVlrsICMSOutros, bool UsarBasePisCofinsInformada,
                                      bool UsarEstesVlrsICMSRetRecol, bool bPbUsarCustoMedio, bool PAjustarDiferencas,
                                      double AliqICMSDiferRev, TDlgFrontend& MsgFront)
{
    Q_UNUSED(dtsItens);  // the server reads the items itself
    const int usuario = session().Usuario();
    // The dataset belongs to the screen. The method reads its current record, and later edits and
    // posts that same record, so the position must not change in between.
    TClientDataSet* nota = dtsNota.DataSet();
    try {
        if (!nota)
            throw EDatabaseError(QStringLiteral("Nota fiscal sem conjunto de dados."));
        const QString status = nota->FieldByName(QStringLiteral("STATUS")).AsString();
        // The check stands before the server call, so an invoice with status "F" or "C" is neither
        // validated again nor changed.
        if (status == QLatin1String("F") || status == QLatin1String("C")) {
            MsgFront.DialogoAviso(QStringLiteral("NF já consolidada, não permite alteração!"), usuario, itSemInterrupcao, 0);
            return false;
        }
    } catch (const Exception& e) {
        MsgFront.DialogoAviso(QStringLiteral("Erro ao acessar os dados da nota - ") + e.Message, usuario, itSemInterrupcao, 0);
        return false;
    }

    const ui::HourglassCursor ampulheta;
    // Just the server call sets this, so an error in the steps before it returns false.
    bool resultado = false;
    // Names the step in progress. It goes into the error text, so each label has to be set before
    // the work it describes.
    QString passo;
    try {
        passo = QStringLiteral("01");
        TClientDataSet cdsNota(QStringLiteral("cdsNotaValidacao"));
        // The server gets a dataset with one record, not the whole invoice list that the screen
        // may have open.
        criaEstruturaDe(cdsNota, *nota);
        copiaRegistroAtual(*nota, cdsNota);
        passo = QStringLiteral("02");
        // poNota carries data both ways: the server call receives the record in it, and the answer
        // is read from it in step 05.
        QVariant poNota = cdsNota.Data().ToBytes();

        passo = QStringLiteral("03");
        TClientDataSet cdsNCMs(QStringLiteral("cdsNCMsDaDIValidacao"));
        // The NCM list is optional. With no open dataset the copy stays without fields or rows,
        // and its data is sent as it is.
        if (TClientDataSet* ncms = dtsNCMsDaDI.DataSet(); ncms && ncms->Active()) {
            criaEstruturaDe(cdsNCMs, *ncms);
            // The loop below moves the screen's own cursor. The bookmark and the disabled controls
            // keep this from the user, and the guard puts both back even if a copy throws. The
            // position is restored before the controls are enabled, so they come back on the
            // original row.
            const TBookmark marca = ncms->GetBookmark();
            ncms->DisableControls();
            const auto volta = qScopeGuard([&] {
                if (ncms->BookmarkValid(marca))
                    ncms->GotoBookmark(marca);
                ncms->EnableControls();
            });
            for (ncms->First(); !ncms->Eof(); ncms->Next())
                copiaRegistroAtual(*ncms, cdsNCMs);
        }
        passo = QStringLiteral("03.1");
        QVariant poNCMsDaDI = cdsNCMs.Data().ToBytes();

        passo = QStringLiteral("04 in");
        // resultado is the server's verdict and is what the method finally returns.
        // bPbNotaEntradaERRO is not among the parameters; its value comes from outside this
        // method.
        resultado = proxy().ValidaItensNotaEntrada(
            poNota, poNCMsDaDI, GravarDados, ImprimeNota, EstPecas_ST, Soma_FretePF_ICMRet, PedeCodTributacao, Tipo_Desconto,
            Margem_Lucro, Nota_Devolvida, Conferencia, TotMercadoria_devol, UsarEstesVlrsICMSRet, CalculaICMSRetARessarcir,
            UsarEstesVlrsICMSNormal, UsarEstesVlrsPisCofins, UsarEsteVlrFreteRateio, UsarEstesVlrsICMSOutros,
            UsarBasePisCofinsInformada, UsarEstesVlrsICMSRetRecol, bPbNotaEntradaERRO, general::callbackGeral.get(),
            bPbUsarCustoMedio, PAjustarDiferencas, AliqICMSDiferRev);
        passo += QStringLiteral(" out");

        passo = QStringLiteral("05");
        TClientDataSet cdsRetorno(QStringLiteral("cdsNotaValidada"));
        cdsRetorno.SetData(TDataPacket::FromBytes(poNota.toByteArray()));
        cdsRetorno.First();
        passo = QStringLiteral("06");
        nota->Edit();
        passo = QStringLiteral("07");
        for (int i = 0; i < cdsRetorno.FieldCount(); ++i) {
            const TField& valor = cdsRetorno.Fields(i);
            TField* destino = nota->FindField(valor.FieldName);
            // Fields the screen does not have, fields that are not stored and the invoice keys are
            // skipped; all others take the server's value, nulls included.
            if (!destino || destino->FieldKind != fkData || chaveDaNota(valor.FieldName))
                continue;
            if (valor.IsNull())
                destino->Clear();
            else
                destino->SetAsVariant(valor.AsVariant());
        }
        passo = QStringLiteral("08");
        // The handler is taken off during Post so that its own work does not run for this write.
        // It is set to null explicitly because a moved-from object need not be empty.
        const TClientDataSet::TDataSetNotify aposGravar = std::move(nota->AfterPost);
        nota->AfterPost = nullptr;
        // Puts the handler back on each way out, a failed Post included, so the screen keeps its
        // normal behaviour for later saves.
        const auto religa = qScopeGuard([&] { nota->AfterPost = aposGravar; });
        nota->Post();
    } catch (const Exception& e) {
        MsgFront.DialogoAviso(QStringLiteral("Erro ao executar a rotina ValidaItensNotaEntrada passo[") + passo +
                                  QStringLiteral("] - ") + e.Message,
                              usuario, itSemInterrupcao, 0);
    }
    return resultado;
}

// ---------------------------------------------------------------------------
// Text export of a grid

void TdmGeral::GeraTexto(TDBGridVKR& grdAux, const QString& PArquivo)
{
    GeraTexto(grdAux, PArquivo, session().DirArquivosExportacao(), QStringLiteral("txt"));
}

void TdmGeral::GeraTexto(const QString& PExtensao, TDBGridVKR& grdAux, const QString& PArquivo)
{
    GeraTexto(grdAux, PArquivo, session().DirArquivosExportacao(), PExtensao);
}

// The other two overloads end up here. An empty directory makes the method ask the user for the
// file; otherwise the path is put together from the arguments. The file gets one line of titles
// and one line for each record, with the visible columns in the grid's order.
void TdmGeral::GeraTexto(TDBGridVKR& grdAux, const QString& PArquivo, const QString& PDiretorio, const QString& pExtensao)
{
    QString diretorio = PDiretorio;
    // The general file folder is not used for exports: when it is passed in, the session's export
    // folder takes its place.
    if (diretorio == session().DirArquivos())
        diretorio = session().DirArquivosExportacao();
    QString caminho;
    if (!diretorio.isEmpty()) {
        // The parts are joined as they are, so the directory has to end with a separator:
        // "C:\exp\", "lista" and "csv" give "C:\exp\lista.csv". An empty extension becomes ".txt".
        caminho = diretorio + PArquivo + (pExtensao.isEmpty() ? QStringLiteral(".txt") : QLatin1Char('.') + pExtensao);
    } else {
        // The dialog warns of an empty name itself.
        caminho = general::pedeArquivoExportacao(grdAux.window());
        if (caminho.isEmpty())
            return;
    }
    QFile arquivo(caminho);
    // The folder is tested first and is not created here. An existing file is emptied by the open,
    // and a file that cannot be opened brings the same message as a missing folder.
    if (!QFileInfo(caminho).absoluteDir().exists() || !arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        MensagemDlg(QStringLiteral("O diretório para geração do arquivo, definido em Configuração > Cadastro > Empresas e Revendas > "
                                   "Aba Arquivos, não existe nesta máquina. Por favor, altere-o ou configure o diretório conforme "
                                   "parametrizado."),
                    mtWarning, {mbOK});
        return;
    }
    // The visible columns are collected once, so titles and values stay aligned.
    QList<int> visiveis;
    for (int i = 0; i < grdAux.Columns().size(); ++i)
        if (!grdAux.isColumnHidden(i))
            visiveis << i;
    QString titulos;
    for (int i : visiveis)
        titulos += grdAux.Columns().at(i).Title + QLatin1Char(';');
    arquivo.write(ToWin1252(titulos + QStringLiteral("\r\n")));
    TClientDataSet* ds = grdAux.DataSource() ? grdAux.DataSource()->DataSet() : nullptr;
    // A grid without an open dataset still gives a file, which then holds the titles alone.
    if (ds && ds->Active()) {
        // Walks the grid's own dataset, so the current record moves with it and stands at the end
        // afterwards.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QString linha;
            for (int i : visiveis)
                linha += ds->FieldByName(grdAux.Columns().at(i).FieldName).AsString() + QLatin1Char(';');
            arquivo.write(ToWin1252(linha + QStringLiteral("\r\n")));
            // Keeps the windows alive during a long export. It also lets other events run between
            // two records, so their handlers must not move or close this dataset.
            QCoreApplication::processEvents();
        }
    }
    // Closed before the message, so the file is complete when the user reads that it was created.
    arquivo.close();
    MensagemDlg(QStringLiteral("Arquivo Texto [%1] gerado.").arg(caminho), mtInformation, {mbOK});
}
