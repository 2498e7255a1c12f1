// The general module's business lookups: working days and holidays of the
// dealership calendar, client names, user and salesperson links and the
// client's one-value queries; the stand-in's answer to the entry-invoice
// validation.
#include "server/modules/TdmGeralServer.h"

#include <cmath>

#include "platform/data/DataPacket.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"

namespace server {

namespace {

// The empty name makes this a positional parameter: the values take the "?" marks in the order of
// the list, so a query and its list must be changed together.
SqlParam parametroRegra(const QVariant& v)
{
    return {QString(), v};
}

// Any time of day in the text is dropped, since a TDateTime counts whole days and keeps the time
// as the fraction. Noon on 5 March becomes midnight of 5 March. The range queries rely on this
// when they add 1 to reach the following day.
double dataDoTexto(const QString& texto)
{
    TDateTime t;
    if (!TryStrToDateTime(texto, t))
        throw EServerError(QStringLiteral("Data inválida: [%1].").arg(texto));
    return std::floor(double(t));
}

// The month is checked by encoding its first day: month 13 or 0 raises the error instead of
// rolling over into another year.
double inicioDoMes(int mes, int ano)
{
    TDateTime t;
    if (!TryEncodeDate(ano, mes, 1, t))
        throw EServerError(QStringLiteral("Mês/ano inválido: [%1/%2].").arg(mes).arg(ano));
    return double(t);
}

}  // namespace

// Adds up the calendar rows from inicio to fim, both days included: type 'N' weighs 1, type '1'
// weighs 0.5 and other types 0, so 20 'N' days and two '1' days give 21. Both bounds must be
// midnights. A day with no calendar row adds nothing.
double TdmGeralServer::diasUteis(int empresa, int revenda, double inicio, double fim)
{
    try {
        // The upper bound is "before fim + 1", which takes in rows of the last day even if they
        // carry a time. A sum over no rows is null in SQL; coalesce turns it into 0, also for a
        // range whose start lies after its end.
        const SqlRows rows = sql().query(
            QStringLiteral("select coalesce(sum(case TIPO_DA_DATA when 'N' then 1 when '1' then 0.5 else 0 end), 0) "
                           "from GER_CALENDARIO where EMPRESA = ? and REVENDA = ? and DTA_CALENDARIO >= ? and DTA_CALENDARIO < ?"),
            {parametroRegra(empresa), parametroRegra(revenda), parametroRegra(inicio), parametroRegra(fim + 1)});
        return rows.rows.isEmpty() ? 0.0 : rows.rows.first().value(0).toDouble();
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

double TdmGeralServer::DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano, const CallbackRef& cbPfMensagem)
{
    Q_UNUSED(cbPfMensagem);
    const double inicio = inicioDoMes(Mes, Ano);
    // EndOfTheMonth gives the last instant of the month, so floor brings it back to midnight of
    // the last day. Without it, the + 1 in diasUteis would land late on the first day of the next
    // month and count that day too.
    return diasUteis(Empresa, Revenda, inicio, std::floor(double(EndOfTheMonth(inicio))));
}

double TdmGeralServer::DiasUteisA(int Mes, int Ano, const CallbackRef& cbPfMensagem)
{
    return DiasUteisEmpRev(empresaLogin_, revendaLogin_, Mes, Ano, cbPfMensagem);
}

double TdmGeralServer::DiasUteisB(const QString& pDataIni, const QString& pDataFim)
{
    return diasUteis(empresaLogin_, revendaLogin_, dataDoTexto(pDataIni), dataDoTexto(pDataFim));
}

// Counts the working days of the month so far, the reference day included: 15 March gives the
// range from 1 to 15 March.
double TdmGeralServer::DiasUteisC(const QString& DataRef)
{
    const double ref = dataDoTexto(DataRef);
    return diasUteis(empresaLogin_, revendaLogin_, inicioDoMes(MonthOf(ref), YearOf(ref)), ref);
}

// Both end days belong to the range, as in diasUteis. The dates are converted before the try
// block, so an invalid text is reported with its own message and no query is run.
int TdmGeralServer::NroFeriados(const QString& DataIni, const QString& DataFim)
{
    const double inicio = dataDoTexto(DataIni);
    const double fim = dataDoTexto(DataFim);
    try {
        const SqlRows rows = sql().query(QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where EMPRESA = ? and REVENDA = ? "
                                                        "and TIPO_DA_DATA = 'F' and DTA_CALENDARIO >= ? and DTA_CALENDARIO < ?"),
                                         {parametroRegra(empresaLogin_), parametroRegra(revendaLogin_), parametroRegra(inicio),
                                          parametroRegra(fim + 1)});
        int feriados = 0;
        // The comparison adds 1 or 0. Day 1 is Sunday in Delphi's numbering, so a holiday that
        // falls on a Sunday is left out of the count.
        for (const auto& row : rows.rows)
            feriados += DayOfWeek(row.value(0).toDouble()) != 1;
        return feriados;
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// Reads the first column of the first row. No row gives an invalid QVariant, which callers convert
// to 0 or an empty text, so they can't tell a missing row from a null column. Database errors
// leave as EServerError with the same message.
QVariant TdmGeralServer::valorUnico(const QString& texto, const SqlParams& params)
{
    try {
        const SqlRows rows = sql().query(texto, params, 1);
        return rows.rows.isEmpty() ? QVariant() : rows.rows.first().value(0);
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

QString TdmGeralServer::BuscaNomeCliente(int Cliente)
{
    return valorUnico(QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = ?"), {parametroRegra(Cliente)}).toString();
}

// Joins the user to the others of the same group and takes the lowest code with STATUS 'G' that is
// active, a null ATIVO counting as active. The user is excluded, so a manager gets another manager
// of the group, or 0 when there is none.
int TdmGeralServer::BuscaGerenteUsuario(int PUsuario)
{
    return valorUnico(QStringLiteral("select G.USUARIO from GER_USUARIO U join GER_USUARIO G on G.GRUPO = U.GRUPO and "
                                     "G.USUARIO <> U.USUARIO where U.USUARIO = ? and G.STATUS = 'G' and coalesce(G.ATIVO, 'S') = 'S' "
                                     "order by G.USUARIO"),
                      {parametroRegra(PUsuario)})
        .toInt();
}

// Returns the lowest salesperson code linked to the user, or 0 without a link.
int TdmGeralServer::BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento)
{
    try {
        const SqlRows rows = sql().query(QStringLiteral("select VENDEDOR, DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = ? and "
                                                        "REVENDA = ? and USUARIO = ? order by VENDEDOR"),
                                         {parametroRegra(Empresa), parametroRegra(Revenda), parametroRegra(Usuario)}, 1);
        if (rows.rows.isEmpty())
            return 0;
        // Departamento is written only when the row has one; with no row or a null column the
        // caller keeps the value it passed in, so it should be set before the call.
        if (!rows.rows.first().value(1).isNull())
            Departamento = rows.rows.first().value(1).toInt();
        return rows.rows.first().value(0).toInt();
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

int TdmGeralServer::BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor)
{
    return valorUnico(QStringLiteral("select USUARIO from FAT_VENDEDOR where EMPRESA = ? and REVENDA = ? and VENDEDOR = ?"),
                      {parametroRegra(Empresa), parametroRegra(Revenda), parametroRegra(Vendedor)})
        .toInt();
}

// Works as an existence check: the answer is the user code that was passed in when the link row
// exists, and 0 when it doesn't.
int TdmGeralServer::BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario)
{
    return valorUnico(QStringLiteral("select USUARIO from GER_USUARIO_REVENDA where EMPRESA = ? and REVENDA = ? and USUARIO = ?"),
                      {parametroRegra(iPfEmpresa), parametroRegra(iPfRevenda), parametroRegra(iPfUsuario)})
        .toInt();
}

QString TdmGeralServer::SelQueryStr(const QString& pCmd)
{
    return valorUnico(pCmd).toString();
}

int TdmGeralServer::SelQueryInt(const QString& pCmd)
{
    return valorUnico(pCmd).toInt();
}

// Looks for a movement with the same number, series and client whose transaction type is of kind
// 'E'. The four output texts are filled only when the answer is true; otherwise they keep what the
// caller put there.
bool TdmGeralServer::ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                                           const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                                           QString& pSerieExistente, QString& pCodFornecNotaExistente,
                                                           QString& pEmpRevenda)
{
    try {
        const SqlRows rows = sql().query(
            QStringLiteral("select C.NUMERO_NOTA_FISCAL, C.SERIE_NOTA_FISCAL, C.CLIENTE, C.EMPRESA, C.REVENDA from FAT_MOVIMENTO_CAPA C "
                           "join FAT_TIPO_TRANSACAO T on T.TIPO_TRANSACAO = C.TIPO_TRANSACAO and T.TIPO = 'E' "
                           "where C.NUMERO_NOTA_FISCAL = ? and C.SERIE_NOTA_FISCAL = ? and C.CLIENTE = ? "
                           "order by C.EMPRESA, C.REVENDA"),
            {parametroRegra(pNroNotaDigitada.trimmed()), parametroRegra(pSerieNotaDigitada.trimmed()),
             parametroRegra(pClienteNotaDigitada.trimmed())},
            1);
        if (rows.rows.isEmpty())
            return false;
        const QVariantList& r = rows.rows.first();
        pNroNotaExistente = r.value(0).toString();
        pSerieExistente = r.value(1).toString();
        pCodFornecNotaExistente = r.value(2).toString();
        // Company and dealership travel in one text: company 1, dealership 2 gives "1/2". The
        // query's order makes this the lowest pair that holds the invoice.
        pEmpRevenda = r.value(3).toString() + QLatin1Char('/') + r.value(4).toString();
        return true;
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

bool TdmGeralServer::ValidaItensNotaEntrada(QVariant& poNota, QVariant&, bool, bool, bool, bool, bool, int, double, bool, bool,
                                            double, bool, bool, bool, bool, bool, bool, bool, bool, bool&, const CallbackRef&,
                                            bool, bool, double)
{
    // A configured error text refuses the call before the packet is decoded, so poNota is left as
    // it came.
    if (!settings_->erroNotaEntrada.isEmpty())
        throw EServerError(settings_->erroNotaEntrada);
    TDataPacket nota;
    try {
        nota = TDataPacket::FromBytes(poNota.toByteArray());
    } catch (const EMalformedPacket& e) {
        throw EServerError(e.Message);
    }
    if (nota.Values) {
        // Changes go into a copy of the row store while nota.Value still reads the old one. The
        // copy replaces it after the loops, so another holder of the old store sees no change.
        auto valores = std::make_shared<data::RowStore>(*nota.Values);
        for (int linha = 0; linha < nota.RowCount(); ++linha)
            for (int campo = 0; campo < nota.Fields.Count(); ++campo) {
                const TFieldDef& def = nota.Fields[campo];
                const QVariant valor = nota.Value(linha, campo);
                // Nulls stay null; without this test a null number would become 1.
                if (valor.isNull())
                    continue;
                QVariant novo;
                // Numeric fields go up by 1 (12.5 becomes 13.5) and text fields turn to upper
                // case. Fields of other types keep their value.
                if (data::isNumericType(def.DataType))
                    novo = valor.toDouble() + 1;
                else if (data::isStringType(def.DataType))
                    novo = valor.toString().toUpper();
                else
                    continue;
                // The row number and its place in the store can differ, so the write goes through
                // the row's Slot.
                data::storeValue(valores->col(campo), nota.Rows[size_t(linha)].Slot, def.DataType, novo, def.Size);
            }
        nota.Values = std::move(valores);
    }
    poNota = nota.ToBytes();
    return true;
}

}  // namespace server
