/*
 * Serves the datasets of parts, kits, internal mail and cost or objective tables, and computes the
 * figures shown for a selected part. Dataset requests go through the inherited provider code,
 * driven by the table built in StandardProviders. The two mail providers are intercepted first:
 * reads are forced onto the session's user, and updates are checked row by row before they are
 * passed on. The part and tax lookups run their own statements instead, taking dealership and
 * company from the session's values. Database errors in those lookups are rethrown as
 * EServerError.
 */
#include "server/modules/TdmGeralBDServer.h"

#include <array>

#include "platform/data/Formats.h"
#include "platform/net/ProviderPacket.h"
#include "server/core/Session.h"

namespace server {

namespace {

const QString kNomeClasseGeralBD = QStringLiteral("TdmGeralBDServer");

// The empty name marks a positional parameter, so values must be listed in the order of the ?
// marks.
SqlParam parametro(const QVariant& v)
{
    return {QString(), v};
}

// Keys of the three cost and objective tables, the lots' table adding its lot.
const QStringList kChaveCusto = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("DEPARTAMENTO"),
                                 QStringLiteral("ANO_MES")};

// Both AS_GetRecords and AS_ApplyUpdates decide with this test whether the user rules apply, so a
// provider added here gets the read filter and the update check together.
bool ehCorreio(const QString& provedor)
{
    return provedor == u"dspMensagemRec" || provedor == u"dspMensagemEnv";
}

// Tells a column that is absent from the row apart from one that is present, which valorDe cannot
// do because it answers -2 for a missing column and for an unreadable value alike. Column names
// match in any case.
bool contemCampo(const QVariantMap& valores, const char* campo)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        if (it.key().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A user column of a delta row; -2 (no user) when absent or not a number.
int valorDe(const QVariantMap& valores, const char* campo)
{
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        if (it.key().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) {
            // The fallback is -2 and not -1 because usuarioSessao answers -1 for a session without
            // a user; a row that lacks its user column therefore does not match such a session.
            bool ok = false;
            const int v = it.value().toInt(&ok);
            return ok ? v : -2;
        }
    return -2;
}

}  // namespace

TdmGeralBDServer::TdmGeralBDServer(Session& session)
    // The mail providers run only their own statements: the user's boxes.
    : WithProviders(session, StandardProviders(), {{}, /*matchOpenedCommand=*/true})
{
}

// Takes the user from the session's values and not from anything sent with the call. A missing,
// non-numeric, zero or negative value gives -1, which the mail members then use as the user's
// number.
int TdmGeralBDServer::usuarioSessao() const
{
    bool ok = false;
    const int usuario = session().values.value(QStringLiteral("Usuario")).toInt(&ok);
    return ok && usuario > 0 ? usuario : -1;
}

// For mail, replaces whatever user the client asked for with the session's own before the
// inherited code runs the select. A request with Usuario = 9 in a session of user 7 reads the box
// of user 7. Other providers pass through unchanged.
QVariant TdmGeralBDServer::AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options,
                                         const QString& CommandText, std::optional<QByteArray>& ParamReader,
                                         std::optional<QByteArray>& OwnerData)
{
    if (!ehCorreio(ProviderName))
        return WithProviders::AS_GetRecords(ProviderName, Count, RecsOut, Options, CommandText, ParamReader, OwnerData);
    // A request without parameters starts from an empty list, to which the user is added below.
    net::NamedValues params = ParamReader ? net::decodeParams(*ParamReader) : net::NamedValues{};
    bool temUsuario = false;
    for (auto& [nome, valor] : params)
        if (nome.compare(QLatin1String("Usuario"), Qt::CaseInsensitive) == 0) {
            // The loop goes on after a match, so a name sent twice, or in another case, is
            // overwritten at each occurrence.
            valor = usuarioSessao();
            temUsuario = true;
        }
    // The mail selects filter on :Usuario, so the parameter has to be there even when the client
    // left it out.
    if (!temUsuario)
        params.append({QStringLiteral("Usuario"), usuarioSessao()});
    // Encoded into a packet of its own, so the caller's ParamReader is not overwritten by this
    // substitution.
    std::optional<QByteArray> doUsuario = net::encodeParams(params);
    return WithProviders::AS_GetRecords(ProviderName, Count, RecsOut, Options, CommandText, doUsuario, OwnerData);
}

// Goes through the whole mail delta before handing it on, so one refused row stops the call before
// the inherited code applies any of them.
QVariant TdmGeralBDServer::AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors,
                                           int& ErrorCount, std::optional<QByteArray>& OwnerData)
{
    if (ehCorreio(ProviderName)) {
        const int usuario = usuarioSessao();
        const net::Delta delta = net::decodeDelta(DeltaStream.toByteArray());
        for (const net::DeltaRow& row : delta.rows) {
            bool ok = false;
            if (row.kind == net::ChangeKind::Insert) {
                // A new message must carry the session's user as its sender; the recipient is
                // free.
                ok = valorDe(row.newValues, "USUARIO_ORIGEM") == usuario;
            } else {
                // Changing or deleting needs the user on either side of the message as it was
                // read. The old values decide, so writing one's own number into the new values
                // gives no access to a message.
                ok = valorDe(row.oldValues, "USUARIO_ORIGEM") == usuario || valorDe(row.oldValues, "USUARIO_DESTINO") == usuario;
                // A change may not move a message to another sender or recipient. For user 7, a
                // message from 3 to 7 whose new USUARIO_DESTINO is 9 is refused. A column missing
                // from the new values is skipped through contemCampo; without that it would read
                // as -2 and look like a change.
                for (const char* campo : {"USUARIO_ORIGEM", "USUARIO_DESTINO"})
                    if (row.kind == net::ChangeKind::Modify && contemCampo(row.newValues, campo) &&
                        valorDe(row.newValues, campo) != valorDe(row.oldValues, campo))
                        ok = false;
            }
            if (!ok)
                throw EServerError(QStringLiteral("Mensagem de outro usuário: alteração recusada."));
        }
    }
    return WithProviders::AS_ApplyUpdates(ProviderName, DeltaStream, MaxErrors, ErrorCount, OwnerData);
}

// Builds the fixed list of datasets. Entries that end in true also name the key columns of their
// table; those ending in false have none. The :names in each select are filled from the parameters
// of the request, so renaming one here breaks the clients that send it.
ProviderRegistry TdmGeralBDServer::StandardProviders()
{
    ProviderRegistry r;
    // Both mail entries share this key, as they show the same table from its two ends.
    const QStringList chaveMensagem = {QStringLiteral("DTA_MENSAGEM"), QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("USUARIO_DESTINO")};
    // Item availability by dealership; DISPONIVEL is shown through the stock service.
    r.add({QStringLiteral("dspRevenda"),
           QStringLiteral("select PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, PIR.QTD_ESTOQUE DISPONIVEL from PEC_ITEM_REVENDA PIR "
                          "where PIR.EMPRESA = :Empresa and PIR.ITEM_ESTOQUE = :Item_Estoque order by PIR.REVENDA"),
           QStringLiteral("PEC_ITEM_REVENDA"), {}, false});
    r.add({QStringLiteral("dspDetPeca"),
           QStringLiteral("select PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, PIR.QTD_PERTENCE_TERCEIROS, PIR.QTD_ENTREGA_FUTURA, "
                          "PIR.QTD_VENDA_FUTURA from PEC_ITEM_REVENDA PIR "
                          "where PIR.EMPRESA = :Empresa and PIR.REVENDA = :Revenda and PIR.ITEM_ESTOQUE = :Item_Estoque"),
           QStringLiteral("PEC_ITEM_REVENDA"), {}, false});
    // Gives one row for each dealership that holds the alternative item. The left join keeps an
    // alternative that no dealership holds, with REVENDA null, while one without a
    // PEC_ITEM_ESTOQUE record drops out.
    r.add({QStringLiteral("dspAlternativa"),
           QStringLiteral("select PIA.EMPRESA, PIA.ITEM_ESTOQUE, PIA.ITEM_ESTOQUE_REFERENCIADO, PIA.COD_REFERENCIA_MBB, "
                          "PIE.ITEM_ESTOQUE_PUB, PIR.REVENDA, PIE.PRECO_PUBLICO_ATUAL PRECO, PIE.PRECO_ALTERNATIVO "
                          "from PEC_ITEM_ALTERNATIVO PIA "
                          "join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = PIA.EMPRESA and PIE.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO) "
                          "left join PEC_ITEM_REVENDA PIR on (PIR.EMPRESA = PIA.EMPRESA and PIR.ITEM_ESTOQUE = PIA.ITEM_ESTOQUE_REFERENCIADO) "
                          "where PIA.EMPRESA = :Empresa and PIA.ITEM_ESTOQUE = :Item_Estoque "
                          "order by PIA.ITEM_ESTOQUE_REFERENCIADO, PIR.REVENDA"),
           QStringLiteral("PEC_ITEM_ALTERNATIVO"), {}, false});
    r.add({QStringLiteral("dspKitCon"),
           QStringLiteral("select PKI.EMPRESA PK_EMPRESA, PKI.KIT, PKI.ITEM_ESTOQUE IE_ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, "
                          "PIE.DES_ITEM_ESTOQUE, PKI.QUANTIDADE, PKI.QUANTIDADE DISPONIVEL from PEC_KIT_ITEM PKI "
                          "join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = PKI.EMPRESA and PIE.ITEM_ESTOQUE = PKI.ITEM_ESTOQUE) "
                          "where PKI.EMPRESA = :Empresa and PKI.KIT = :Kit order by PKI.ITEM_ESTOQUE"),
           QStringLiteral("PEC_KIT_ITEM"), {}, false});
    // Received and sent mail since DataIni; rows deleted for good are not read.
    r.add({QStringLiteral("dspMensagemRec"),
           QStringLiteral("select * from GER_MENSAGEM where USUARIO_DESTINO = :Usuario and DTA_MENSAGEM >= :DataIni "
                          "and nvl(SITUACAO, 'N') <> 'D' order by DTA_MENSAGEM desc"),
           QStringLiteral("GER_MENSAGEM"), chaveMensagem, true});
    // The sender's deletion has its own column, so removing a message from the sent box does not
    // hide it from the recipient. The nvl is needed because null <> 'E' is not true in SQL:
    // without it, messages with no mark would vanish from the list.
    r.add({QStringLiteral("dspMensagemEnv"),
           QStringLiteral("select * from GER_MENSAGEM where USUARIO_ORIGEM = :Usuario and DTA_MENSAGEM >= :DataIni "
                          "and nvl(SITUACAO_ORIGEM, ' ') <> 'E' order by DTA_MENSAGEM desc"),
           QStringLiteral("GER_MENSAGEM"), chaveMensagem, true});
    r.add({QStringLiteral("dspObjetivoDepartamento"),
           QStringLiteral("select * from GER_OBJETIVO_DEPARTAMENTO order by EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES"),
           QStringLiteral("GER_OBJETIVO_DEPARTAMENTO"), kChaveCusto, true});
    r.add({QStringLiteral("dspCustoRentabilidade"),
           QStringLiteral("select * from GER_CUSTO_RENTABILIDADE order by EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES"),
           QStringLiteral("GER_CUSTO_RENTABILIDADE"), kChaveCusto, true});
    r.add({QStringLiteral("dspCustoRentabilidadeLote"),
           QStringLiteral("select * from GER_CUSTO_RENTABILIDADE_LOTE order by EMPRESA, REVENDA, DEPARTAMENTO, ANO_MES, LOTE_ECONOMICO"),
           QStringLiteral("GER_CUSTO_RENTABILIDADE_LOTE"), kChaveCusto + QStringList{QStringLiteral("LOTE_ECONOMICO")}, true});
    // The client's text, read only: the parts selection and the free queries.
    for (const char* name : {"dspSelPeca", "dspMensagemRec2", "dspSelPeca2", "dspItensPromo", "dspAux"})
        r.add({QString::fromLatin1(name), {}, {}, {}, false});
    return r;
}

// Reads a company or dealership number from the session, falling back to 1 when it is absent, not
// a number or not positive: "3" gives 3, "0" gives 1.
int TdmGeralBDServer::sessionValue(const char* name) const
{
    bool ok = false;
    const int v = session().values.value(QLatin1String(name)).toInt(&ok);
    return ok && v > 0 ? v : 1;
}

// Nothing to prepare here, as the providers are already handed over in the constructor.
void TdmGeralBDServer::CriadmServer()
{
}

void TdmGeralBDServer::FechaSds(const QString& pNomeSds)
{
    Q_UNUSED(pNomeSds);  // queries are read whole; no cursor stays open between calls
}

// Fills the outputs in three steps: stock figures from the dealership's record of the item, then
// the price with its policy percentage, then the promotion mark. Prices and cost are rounded to
// two decimals.
void TdmGeralBDServer::AtualizaSelPeca(double& pGiroIdeal, double& pPrecoReal, double& pPrecoCusto, double& pDisponivel,
                                       int& pPrazoEntrega, QString& pClABC123, QString& pTemPromocao, int pItemEstoque,
                                       int pItemEstoqueSubstituto, bool pPreco, const QString& pValorizacao, const QString& pPromocoes,
                                       double pPctPolitica1Gar, double pPctPolitica2Gar, double pPctPolitica3Gar,
                                       double pPctPolitica4Gar, double pValPreco, bool pUtilizaPoliticaItem, int pDepartamento,
                                       double dLcPctPoliticaOrigem)
{
    Q_UNUSED(pValorizacao);
    const int empresa = sessionValue("Empresa"), revenda = sessionValue("Revenda");
    try {
        const SqlRows item = session().sql().query(
            QStringLiteral("select GIRO_IDEAL, PRAZO_ENTREGA, CLASSE_ABC, nvl(QTD_ESTOQUE, 0) - nvl(QTD_RESERVADA, 0), CUSTO_MEDIO "
                           "from PEC_ITEM_REVENDA where EMPRESA = ? and REVENDA = ? and ITEM_ESTOQUE = ?"),
            {parametro(empresa), parametro(revenda), parametro(pItemEstoque)}, 1);
        // An item without a record at this dealership gives an empty list here, and reading past
        // its end gives null values, so the figures become 0 and the ABC class empty instead of
        // the call failing.
        const QVariantList linha = item.rows.value(0);
        pGiroIdeal = linha.value(0).toDouble();
        pPrazoEntrega = linha.value(1).toInt();
        pClABC123 = linha.value(2).toString();
        // Stock less reservations, as computed in the select: 10 in stock with 3 reserved gives 7.
        // The nvl there keeps a null on either side from making the difference null.
        pDisponivel = linha.value(3).toDouble();
        pPrecoCusto = data::roundDecimal(linha.value(4).toDouble(), 2);

        // The origin's percentage wins whenever it is zero or more, so 0 means "no addition" and
        // only a negative value lets the department's policy apply. Departments 1 to 4 pick
        // policies 1 to 4; the range test also guards the array index. Any other department adds
        // nothing.
        double acrescimo = 0;
        if (dLcPctPoliticaOrigem >= 0)
            acrescimo = dLcPctPoliticaOrigem;
        else if (pUtilizaPoliticaItem && pDepartamento >= 1 && pDepartamento <= 4)
            acrescimo = std::array{pPctPolitica1Gar, pPctPolitica2Gar, pPctPolitica3Gar, pPctPolitica4Gar}[size_t(pDepartamento - 1)];
        // With a price of 200, department 2 and a second policy of 5, the result is 200 * 1.05 =
        // 210.00. When pPreco is false the price goes back as 0.
        pPrecoReal = pPreco ? data::roundDecimal(pValPreco * (1 + acrescimo / 100), 2) : 0;

        pTemPromocao = QStringLiteral("N");
        // The promotions come as text with one number to a line. Blank lines and lines that are
        // not numbers are skipped, and trimming also removes the carriage return of Windows line
        // ends.
        for (const QString& linhaPromo : pPromocoes.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int promocao = linhaPromo.trimmed().toInt(&ok);
            if (!ok)
                continue;
            // A promotion counts when it holds either the item or its substitute.
            const SqlRows achou = session().sql().query(
                QStringLiteral("select count(*) from PEC_ITEM_PROMOCAO where EMPRESA = ? and REVENDA = ? and PROMOCAO = ? "
                               "and ITEM_ESTOQUE in (?, ?)"),
                {parametro(empresa), parametro(revenda), parametro(promocao), parametro(pItemEstoque), parametro(pItemEstoqueSubstituto)});
            if (achou.rows.value(0).value(0).toLongLong() > 0) {
                pTemPromocao = QStringLiteral("S");
                // One hit settles the answer, so the remaining promotions are not queried.
                break;
            }
        }
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

// Looks up the percentage by the session's company and dealership and the operation code. A blank
// client state gives 0 without a query.
void TdmGeralBDServer::RetornaPercAcrePartilha(int pCFOP, const QString& pUFCliente, double& pPercAcrescimoPartilha)
{
    pPercAcrescimoPartilha = 0;
    if (pUFCliente.trimmed().isEmpty())
        return;
    try {
        // The operation code is bound as text, so 6102 is compared as "6102".
        const SqlRows rows = session().sql().query(
            QStringLiteral("select PCT_ACRESCIMO_PARTILHA from FAT_CODFISCAL_OPERACAO where EMPRESA = ? and REVENDA = ? "
                           "and CODFISCAL_OPERACAO = ? and IDENT_DESTINO in ('2', '3')"),
            {parametro(sessionValue("Empresa")), parametro(sessionValue("Revenda")), parametro(QString::number(pCFOP))}, 1);
        // When no row matches, or the column is null, the conversion gives 0, the same answer as
        // for a blank state.
        pPercAcrescimoPartilha = rows.rows.value(0).value(0).toDouble();
    } catch (const EDatabaseError& e) {
        throw EServerError(e.Message);
    }
}

void registerTdmGeralBDServer(ServerClassRegistry& registry)
{
    // The registry keeps a factory and not an instance: each call builds a new module bound to the
    // session it is given, and the caller owns it.
    registry.add(kNomeClasseGeralBD, [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmGeralBDServer>(s)); });
}

}  // namespace server
