// Outside integrations of the general data module: the partners' pages, the
// online payment of the web front end, the card-terminal checks of counter
// sales and work orders, and the contact services of the server's module.
#include "client/general/udmGeral.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/os/Browser.h"
#include "platform/os/Clock.h"
#include "platform/ui/Dialogs.h"
#include "proxy/TdmGeralServerClient.h"

namespace {

// A value as one query parameter: every character outside the unreserved set
// percent-encoded, so "&", "=" or "#" in a name cannot break the address.
QString parametro(const QString& valor)
{
    // The encoding works on the UTF-8 bytes and yields plain ASCII, so the Latin-1 conversion
    // loses nothing: "é" becomes "%C3%A9".
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

QString mascara(double valor, int digitos)
{
    // The fraction is cut off and zeros fill the left side: 42 with 4 digits gives "0042". The
    // width is a minimum, so a longer number is not shortened.
    return QStringLiteral("%1").arg(qint64(valor), digitos, 10, QLatin1Char('0'));
}

// The terminal lines of a dealership: its credit or debit terminal condition
// (when it uses the terminal) or a condition listed as a card payment.
const QString kLinhaTerminal = QStringLiteral(
    "(exists (select 1 from GER_REVENDA R where R.EMPRESA = FP.EMPRESA and R.REVENDA = FP.REVENDA "
    "and COALESCE(R.USA_POSCONECT, 'N') = 'S' "
    "and (FP.CONDICAO = R.CONDICAO_PAGCRE_POSCONECT or FP.CONDICAO = R.CONDICAO_PAGDEB_POSCONECT)) "
    "or exists (select 1 from FIN_REF_PAGTO_CARTAO F where F.EMPRESA = FP.EMPRESA and F.REVENDA = FP.REVENDA "
    "and F.CONDICAO = FP.CONDICAO))");

// Lines of a counter sale (by contact) or of a work order (by number, or by the
// orders of the contact), with the kind of work-order service when given.
QString linhasPagamento(const QString& tipoAtendimento, int empresa, int revenda, int contato, std::optional<int> nroOS,
                        const std::optional<QString>& tipoServicoOS)
{
    // Only "B" is tested; whatever else arrives is treated as a work order, so the callers screen
    // the kind first. Both texts use the alias FP, which the conditions appended by the callers
    // rely on, and end in a space so that those can start with "and".
    if (tipoAtendimento == u"B")
        return QStringLiteral(" from OFI_FORMA_PAGAMENTO FP where FP.EMPRESA = %1 and FP.REVENDA = %2 and FP.CONTATO = %3 "
                              "and FP.ORIGEM = 'P' ")
            .arg(empresa)
            .arg(revenda)
            .arg(contato);
    QString sql = QStringLiteral(" from OFI_FORMA_PAGAMENTO_OS FP where FP.EMPRESA = %1 and FP.REVENDA = %2 and FP.ORIGEM = 'G' ")
                      .arg(empresa)
                      .arg(revenda);
    // A given order number replaces the search by contact, and contato is then unused. What counts
    // is whether the optional holds a value: a number of 0 is still a filter.
    if (nroOS)
        sql += QStringLiteral("and FP.NRO_OS = %1 ").arg(*nroOS);
    else
        sql += QStringLiteral("and FP.NRO_OS in (select OS.NRO_OS from OFI_ORDEM_SERVICO OS where OS.EMPRESA = %1 "
                              "and OS.REVENDA = %2 and OS.CONTATO = %3) ")
                   .arg(empresa)
                   .arg(revenda)
                   .arg(contato);
    // The quoted text is appended after the numbers have been filled in, so a "%1" inside it is
    // not taken for a placeholder.
    if (tipoServicoOS)
        sql += QStringLiteral("and FP.TIPO_SERVICO_OS = ") + QuotedStr(*tipoServicoOS) + u' ';
    return sql;
}

}  // namespace

// ---------------------------------------------------------------------------
// Finance-and-insurance portal

QString TdmGeral::BuscaURLAvonale(int pfEmpresa, int pfRevenda)
{
    // The switch is part of the condition, so a dealership with the integration turned off matches
    // no row. IntegracaoFIAvonale tests the address for being empty and does not look at the
    // switch itself.
    return conexao().ExecutaSQLString(QStringLiteral("select URL_AVONALE from VEI_PARAMETRO where EMPRESA = %1 and REVENDA = %2 "
                                                     "and USA_INTEGRACAO_AVONALE = 'S'")
                                          .arg(pfEmpresa)
                                          .arg(pfRevenda));
}

double TdmGeral::BuscaCpfVendedor(int pfEmpresa, int pfRevenda, int pfVendedor)
{
    // A CPF has eleven digits, which a double holds exactly. Leading zeros are lost in the number;
    // the caller puts them back with mascara.
    return conexao().ExecutaSQLFloat(QStringLiteral("select CPF from FAT_VENDEDOR where EMPRESA = %1 and REVENDA = %2 and VENDEDOR = %3")
                                         .arg(pfEmpresa)
                                         .arg(pfRevenda)
                                         .arg(pfVendedor));
}

// pfTipo chooses the start of the query, and the seller's CPF and the shop's CNPJ complete it.
// False comes with a text in pfMensagem for the user; the message is cleared first, so an earlier
// one does not survive a good call.
bool TdmGeral::IntegracaoFIAvonale(const QString& pfTipo, const QString& pfCnpjLoja, int pfVendedor, int pfEmpresa, int pfRevenda,
                                   int pfProposta, bool pfMonitoracao, QString& pfMensagem)
{
    Q_UNUSED(pfMonitoracao);
    pfMensagem.clear();
    const QString endereco = BuscaURLAvonale(pfEmpresa, pfRevenda);
    if (endereco.isEmpty()) {
        pfMensagem = QStringLiteral("URL não informada. Verifique os parâmetros de veículos aba <F&&I Avonale>.");
        return false;
    }
    const double cpfNumero = BuscaCpfVendedor(pfEmpresa, pfRevenda, pfVendedor);
    // The zeros matter: a CPF stored as 1234567890 has to go out as "01234567890".
    const QString cpf = mascara(cpfNumero, 11);
    const QString pagina = endereco + QStringLiteral("/IntegracaoDMS.aspx?ReturnUrl=IntegracaoDMSInciarIntegracaoForm.aspx?");
    // The fields are joined by commas because they sit inside the value of ReturnUrl; a "&" here
    // would end that value and start another parameter of the outer page.
    const QString sufixo = QStringLiteral("cpf=") + cpf + QStringLiteral(",CnpjLoja=") + pfCnpjLoja;
    // A CPF of 0 counts as not informed, as does an empty CNPJ.
    const bool identificado = cpfNumero != 0 && !pfCnpjLoja.isEmpty();
    QString consulta;
    if (pfTipo == u"I") {
        // Only type "I" works on an existing proposal, so it alone also refuses a proposal number
        // of 0. For proposal 15 the query starts with "Proposta=15,".
        if (pfProposta == 0 || !identificado) {
            pfMensagem = QStringLiteral("Proposta, Cnpj da loja ou Cpf do vendedor não informado.");
            return false;
        }
        consulta = QStringLiteral("Proposta=") + QString::number(pfProposta) + u',' + sufixo;
    } else {
        // Each remaining type differs only in how the query begins; the seller and shop part is
        // the same. "S" sends proposal 0 whatever pfProposta holds. A new type needs just a row
        // here, beginning text with its closing comma included.
        static const QList<std::pair<QString, QString>> tipos = {
            {QStringLiteral("S"), QStringLiteral("Proposta=0,")},
            {QStringLiteral("M"), QStringLiteral("monitoracao=true,")},
            {QStringLiteral("OD"), QStringLiteral("novodespachante=true,")},
            {QStringLiteral("MD"), QStringLiteral("despachantemonitoracao=true,")},
        };
        // The codes are distinct, so one row matches at most and the loop needs no break.
        for (const auto& [tipo, inicio] : tipos) {
            if (pfTipo != tipo)
                continue;
            // The check stands inside the match, so a type that is not in the table is not refused
            // for missing seller or shop data.
            if (!identificado) {
                pfMensagem = QStringLiteral("Cnpj da loja ou Cpf do vendedor não informado.");
                return false;
            }
            consulta = inicio + sufixo;
        }
    }
    // An unlisted type leaves the query empty. That is no error: the method returns true with no
    // message and opens nothing.
    if (consulta.isEmpty())
        return true;
    // The page is the browser's only argument: an address from the table that
    // is not a web page's would reach it as a switch or a program.
    if (!os::isWebAddress(pagina + consulta)) {
        pfMensagem = QStringLiteral("URL inválida. Verifique os parâmetros de veículos aba <F&&I Avonale>.");
        return false;
    }
    // The result of the start is not read, so true means the page was handed over, not that it was
    // shown.
    os::startBrowser(ProgramaNavegador(), {pagina + consulta});
    return true;
}

// ---------------------------------------------------------------------------
// Bank dashboard and lead capture

QString TdmGeral::BuscaURLCrossSellItau(int pfEmpresa, int pfRevenda)
{
    // The dashboard shares the address configured for lead capture; IntegracaoItauPainelDeControle
    // then exchanges the page name in it.
    return BuscaURLLeadsItau(pfEmpresa, pfRevenda);
}

QString TdmGeral::BuscaURLLeadsItau(int pfEmpresa, int pfRevenda)
{
    return conexao().ExecutaSQLString(QStringLiteral("select WS_CAPTURA_LEADS_ITAU from GER_REVENDA where EMPRESA = %1 and REVENDA = %2")
                                          .arg(pfEmpresa)
                                          .arg(pfRevenda));
}

// Turns the configured lead address into the dashboard's and opens it for the session's CNPJ.
// False, with a text in pfMensagem, is returned only when no address is configured.
bool TdmGeral::IntegracaoItauPainelDeControle(int pfEmpresa, int pfRevenda, int pfUsuario, QString& pfMensagem)
{
    pfMensagem.clear();
    QString endereco = BuscaURLCrossSellItau(pfEmpresa, pfRevenda);
    if (endereco.isEmpty()) {
        pfMensagem = QStringLiteral("URL não informada. Verifique no cadastro de empresas/revendas aba <iCarros/Itaú> campo "
                                    "\"URL Captura de Leads\".");
        return false;
    }
    // The same CNPJ fills both the point of sale and the CORBAN parameter, so it is encoded once.
    const QString cnpj = parametro(session().CNPJ());
    // Lowering the case first lets the page name be found however it was typed:
    // ".../Captura-Lead.html" becomes ".../dashboard-cross.html". An address without that page
    // name keeps its page. The parameters are added afterwards, so their capitals survive.
    endereco = endereco.toLower().replace(QStringLiteral("captura-lead.html"), QStringLiteral("dashboard-cross.html"));
    // pfUsuario does not travel itself; it only picks the profile, MASTER for 0 and GERENTE for
    // another value.
    endereco += QStringLiteral("?&CNPJPDV=") + cnpj + QStringLiteral("&CNPJCORBAN=") + cnpj + QStringLiteral("&Usuario=") +
                (pfUsuario != 0 ? QStringLiteral("GERENTE") : QStringLiteral("MASTER"));
    ExecutaShell(endereco);
    return true;
}

void TdmGeral::IndiqueItau(int pfEmpresa, int pfRevenda, const QString& pfDMS, const QString& pfIndicadorVenda,
                           const QString& pfMomentoAtendimento, const QString& pfCNPJPDV, const QString& pfCNPJCORBAN,
                           const QString& pfRazaoSocial, const QString& pfFantasia, const QString& pfMunicipio, const QString& pfUF,
                           double pfCPF, const QString& pfNome, const QString& pfTelefone, const QString& pfEmail,
                           TDateTime pfDataNascimento, TDateTime pfDataRenovacaoSeguro, const QString& pfChassi,
                           const QString& pfPlaca, const QString& pfMarca, const QString& pfModelo, int pfAno, bool pfPossuiSeguro)
{
    // The insurance flag has no place in the lead page's address.
    Q_UNUSED(pfPossuiSeguro);
    QString endereco = BuscaURLLeadsItau(pfEmpresa, pfRevenda);
    // No address means the dealership has no lead page configured; the method ends without a
    // message and the caller gets no sign of it.
    if (endereco.isEmpty())
        return;
    // An empty value drops its key as well, so the page receives no blank parameters. The keys are
    // fixed text with their separator and stay unencoded; only the value goes through parametro.
    const auto texto = [&](const char* chave, const QString& valor) {
        if (!valor.isEmpty())
            endereco += QLatin1String(chave) + parametro(valor);
    };
    // A date of zero or less counts as not given and is left out. The text is encoded because a
    // date's slashes are outside the unreserved set.
    const auto data = [&](const char* chave, TDateTime valor) {
        if (valor > 0)
            endereco += QLatin1String(chave) + parametro(DateToStr(valor));
    };
    texto("?DMS=", pfDMS);
    texto("&IndicadorVenda=", pfIndicadorVenda);
    texto("&MomentoAtendimento=", pfMomentoAtendimento);
    texto("&CNPJPDV=", pfCNPJPDV);
    texto("&CNPJCORBAN=", pfCNPJCORBAN);
    texto("&RazaoSocial=", pfRazaoSocial);
    texto("&Fantasia=", pfFantasia);
    texto("&Municipio=", pfMunicipio);
    texto("&UF=", pfUF);
    // The CPF arrives as a number, so 0 stands for unknown and mascara restores the leading zeros.
    // Digits need no encoding.
    if (pfCPF > 0)
        endereco += QStringLiteral("&CPF=") + mascara(pfCPF, 11);
    texto("&Nome=", pfNome);
    texto("&Telefone=", pfTelefone);
    texto("&Email=", pfEmail);
    data("&DataNascimento=", pfDataNascimento);
    data("&DataRenovacaoSeguro=", pfDataRenovacaoSeguro);
    texto("&Chassi=", pfChassi);
    texto("&Placa=", pfPlaca);
    texto("&Marca=", pfMarca);
    texto("&Modelo=", pfModelo);
    // A year of 0 is left out like the empty texts; 2015 is added as "&Ano=2015".
    if (pfAno > 0)
        endereco += QStringLiteral("&Ano=") + mascara(pfAno, 4);
    ExecutaShell(endereco);
}

// ---------------------------------------------------------------------------
// Card-terminal conditions

double TdmGeral::ValorCondicoesNaoSaoCondicoesConnect(int pEmpresa, int pRevenda, int pContato, const QString& pTipoAtendimento,
                                                      const QString& pTiposervicoOS)
{
    // The service kind does not narrow the sum: for work orders it covers the lines of all the
    // contact's orders, whatever their kind.
    Q_UNUSED(pTiposervicoOS);
    // Other kinds of attendance have no payment lines to look at, and linhasPagamento would take
    // them for work orders.
    if (pTipoAtendimento != u"B" && pTipoAtendimento != u"O")
        return 0;
    // A dealership without terminal conditions contributes no line: the
    // comparisons with its empty conditions are never true.
    const QString sql =
        QStringLiteral("select SUM(FP.VALOR)") + linhasPagamento(pTipoAtendimento, pEmpresa, pRevenda, pContato, std::nullopt, std::nullopt) +
        QStringLiteral("and exists (select 1 from GER_REVENDA R where R.EMPRESA = FP.EMPRESA and R.REVENDA = FP.REVENDA "
                       "and FP.CONDICAO <> R.CONDICAO_PAGCRE_POSCONECT and FP.CONDICAO <> R.CONDICAO_PAGDEB_POSCONECT) "
                       "and not exists (select 1 from FIN_REF_PAGTO_CARTAO F where F.EMPRESA = FP.EMPRESA "
                       "and F.REVENDA = FP.REVENDA and F.CONDICAO = FP.CONDICAO)");
    const double soma = conexao().ExecutaSQLFloat(sql);
    // A negative sum is reported as 0, so callers get either a positive amount or nothing.
    return soma > 0 ? soma : 0;
}

// Sums the lines to be paid at the card terminal, where kLinhaTerminal decides which ones qualify.
// It is not the exact complement of ValorCondicoesNaoSaoCondicoesConnect, which searches work
// orders by contact and ignores the service kind.
double TdmGeral::ValorCondicoesPosConnect(int pEmpresa, int pRevenda, int pContato, double pValTorTotal,
                                          const QString& pTipoAtendimento, int pNroOS, const QString& pTipoServicoOS)
{
    // For other kinds the total comes back unchanged, not 0 as in the method above.
    if (pTipoAtendimento != u"B" && pTipoAtendimento != u"O")
        return pValTorTotal;
    // Order number and service kind are handed over as plain values, so both optionals are filled.
    // For "O" the order number therefore decides and pContato has no effect; for "B" the contact
    // decides and the other two are ignored.
    const QString sql = QStringLiteral("select SUM(FP.VALOR)") +
                        linhasPagamento(pTipoAtendimento, pEmpresa, pRevenda, pContato, pNroOS, pTipoServicoOS) +
                        QStringLiteral("and ") + kLinhaTerminal;
    return conexao().ExecutaSQLFloat(sql);
}

// Counts the terminal lines that are still open and reports complete when there are none. A sale
// or order without terminal lines therefore also counts as complete.
bool TdmGeral::CondicoesPosConnectPagamentoCompleto(int pEmpresa, int pRevenda, int pContato, const QString& pTipoAtendimento,
                                                    const QString& pTipoServicoOS)
{
    if (pTipoAtendimento != u"B" && pTipoAtendimento != u"O")
        return false;
    // A terminal line counts as paid only through a title whose online-payment
    // item has status 3 or 5; a line without a title or an item is still open.
    const QString titulo =
        pTipoAtendimento == u"B"
            ? QStringLiteral("left join FAT_MEIOSPAGAMENTO_TITULO T on T.EMP_FORMPAG = FP.EMPRESA and T.REV_FORMPAG = FP.REVENDA "
                             "and T.CONTATO_FORMPAG = FP.CONTATO and T.CONTADOR_FORMPAG = FP.CONTADOR "
                             "and T.CONDICAO_FORMPAG = FP.CONDICAO and T.NRO_DIAS_FORMPAG = FP.NRO_DIAS ")
            : QStringLiteral("left join FAT_MEIOSPAGAMENTO_TITULO T on T.EMP_FORMPAG_OS = FP.EMPRESA and T.REV_FORMPAG_OS = FP.REVENDA "
                             "and T.NRO_OS = FP.NRO_OS and T.TIPO_SERVICO_OS = FP.TIPO_SERVICO_OS "
                             "and T.CONDICAO_FORMPAG_OS = FP.CONDICAO and T.ORIGEM_OS = FP.ORIGEM "
                             "and T.NRO_DIAS_FORMPAG_OS = FP.NRO_DIAS ");
    // The service kind is passed on only for work orders. No order number is given, so all orders
    // of the contact with that kind are looked at together.
    QString linhas = linhasPagamento(pTipoAtendimento, pEmpresa, pRevenda, pContato, std::nullopt,
                                     pTipoAtendimento == u"O" ? std::optional<QString>(pTipoServicoOS) : std::nullopt);
    // The joins go between the table and its filter.
    const qsizetype onde = linhas.indexOf(QStringLiteral(" where "));
    // The work-order text contains a second " where " in its subquery; indexOf returns the first,
    // which belongs to the outer select. Inserting at onde + 1 keeps the space after FP, and the
    // joins end in a space before "where". They are left joins so that a line without title or
    // item stays in the result.
    linhas.insert(onde + 1, titulo +
                                QStringLiteral("left join FAT_PAGTO_QRZELT_ITEM I on I.EMPRESA = T.EMP_QRZELT and I.REVENDA = T.REV_QRZELT "
                                               "and I.CONTATO = T.CONTATO_QRZELT and I.SEQUENCIA = T.SEQUENCIA_QRZELT "));
    // The null test is essential: for a line without an item, "not in (3, 5)" alone is unknown in
    // SQL, and the line would vanish from the count as if paid. A line with two items, one in
    // status 3 and one in status 1, still yields one open row.
    const QString sql = QStringLiteral("select COUNT(*)") + linhas + QStringLiteral("and ") + kLinhaTerminal +
                        QStringLiteral(" and (I.STATUS is null or I.STATUS not in (3, 5))");
    // When the question cannot be answered the payment is taken as not complete, so an error is
    // not mistaken for a paid sale.
    try {
        return conexao().ExecutaSQLInteger(sql) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool TdmGeral::CondicaoReferenciaPagtoCartao(int pEmpresa, int pRevenda, int pCondicao)
{
    // The same table is part of kLinhaTerminal, so a condition listed here makes its lines
    // terminal lines even where the dealership does not use the terminal.
    return conexao().ExecutaSQLInteger(QStringLiteral("select COUNT(*) from FIN_REF_PAGTO_CARTAO where EMPRESA = %1 and REVENDA = %2 "
                                                      "and CONDICAO = %3")
                                           .arg(pEmpresa)
                                           .arg(pRevenda)
                                           .arg(pCondicao)) > 0;
}

// ---------------------------------------------------------------------------
// Online payment and the web front end's pages

bool TdmGeral::PagamentOnline(int empresa, int revenda, int contato, int cliente, const QString& TipoAtendimento,
                              const QString& TipoServicoOS, double valorTotal, double valorCond, const QString& sPfSolicitacoesOs,
                              bool pFrenteCaixa)
{
    // A negative amount is refused before a token is made or a window opened. Zero passes.
    if (valorCond < 0) {
        MostraMensagemDlg(QStringLiteral("Valor inválido! Verifique os valores da condição do tipo Q."), mtWarning, {mbOK});
        return false;
    }
    // Only the first character travels. A blank kind becomes a string holding one NUL character,
    // not an empty string, so the field has a length of one either way.
    const QString tipo = TipoAtendimento.trimmed().isEmpty() ? QString(QChar(0)) : TipoAtendimento.left(1);
    // Without a contact there is no row to look up, so the query is saved and the department goes
    // out as 0.
    const int departamento =
        contato > 0 ? conexao().ExecutaSQLInteger(QStringLiteral("select DEPARTAMENTO from CAC_CONTATO where EMPRESA = %1 "
                                                                 "and REVENDA = %2 and CONTATO = %3")
                                                      .arg(empresa)
                                                      .arg(revenda)
                                                      .arg(contato))
                    : 0;
    // Valor is the amount of the condition being paid, while ValorTotal is the whole sale or
    // order. Key names and value types are what the receiving page reads, so they cannot be
    // renamed on this side alone.
    const QJsonObject pagamento{
        {QStringLiteral("Empresa"), empresa},         {QStringLiteral("Revenda"), revenda},
        {QStringLiteral("Contato"), contato},         {QStringLiteral("Cliente"), cliente},
        {QStringLiteral("TipoAtendimento"), tipo},    {QStringLiteral("TipoServicoOS"), TipoServicoOS},
        {QStringLiteral("SolicitacoesOs"), sPfSolicitacoesOs},
        {QStringLiteral("Tipo"), QStringLiteral("Q")}, {QStringLiteral("Subtipo"), QStringLiteral("Q")},
        {QStringLiteral("Valor"), valorCond},         {QStringLiteral("Departamento"), departamento},
        {QStringLiteral("Usuario"), session().Usuario()}, {QStringLiteral("ValorTotal"), valorTotal},
    };
    // The token has two uses: it carries the payment data to the page and it identifies the
    // browser window to wait for.
    const QString token = TokenExternalLogin(QStringLiteral("meios-de-pagamento"), pagamento);
    QString procurado = token;
    procurado.remove(QStringLiteral("\r\n"));
    {
        // This block limits the cursor object's life to the wait, so it is gone before the
        // database is asked.
        ui::HourglassCursor ampulheta;
        // The flag is a member that outlives the call; without this reset, a cancel from an
        // earlier payment would end the new wait at once.
        bPbCancelaPagamento = false;
        // The wait has a bound and can be cancelled; past either, the answer
        // comes from the database as after a close, so a payment made is
        // never reported lost.
        const os::Deadline limite(iPbLimitePagamentoMs);
        const auto espera = [&]() { return !bPbCancelaPagamento && !limite.expired(); };
        const std::unique_ptr<os::WindowWatcher> observador = os::newWindowWatcher();
        qint64 pid = 0;
        // The address is tested first, so an unusable one starts nothing. In that case, or when
        // the browser fails to start, both waits are skipped and the database alone decides the
        // answer.
        const bool iniciou =
            os::isWebAddress(session().URLZeltDMS()) &&
            os::startBrowser(ProgramaNavegador(),
                             {QStringLiteral("--app=") + session().URLZeltDMS() + QStringLiteral("/#/externallogin?token=") + token}, &pid);
        if (iniciou) {
            observador->start(pid, procurado);
            QCoreApplication::processEvents();
            // First wait: until the window shows up. Handling events between the pauses keeps the
            // screen alive and is what lets a cancel reach bPbCancelaPagamento. A cancel is
            // noticed after at most one pause of half a second plus the event handling.
            while (!observador->found() && espera()) {
                os::sleep(500);
                QCoreApplication::processEvents();
            }
        }
        // The search ends here on every path, also when it was not started. The observer is still
        // asked for found and visible afterwards, so stop must leave both usable.
        observador->stop();
        // Second wait: as long as the window stays open. If it was not found in time there is
        // nothing to watch, and the code goes straight to the database.
        if (iniciou && observador->found()) {
            while (observador->visible() && espera()) {
                os::sleep(300);
                QCoreApplication::processEvents();
            }
        }
    }
    bool pago;
    // The two questions differ in strictness. At the cash front every terminal line must be paid;
    // otherwise a single item of the contact in status 3 or 5 is enough. The first one receives
    // TipoAtendimento as it came, not the shortened tipo, so only exactly "B" or "O" can succeed.
    if (pFrenteCaixa)
        pago = CondicoesPosConnectPagamentoCompleto(empresa, revenda, contato, TipoAtendimento, TipoServicoOS);
    else
        pago = conexao().ExecutaSQLInteger(QStringLiteral("select COUNT(*) from FAT_PAGTO_QRZELT_ITEM where EMPRESA = %1 "
                                                          "and REVENDA = %2 and CONTATO = %3 and STATUS in (3, 5)")
                                               .arg(empresa)
                                               .arg(revenda)
                                               .arg(contato)) > 0;
    QCoreApplication::processEvents();
    return pago;
}

void TdmGeral::ConfiguracaoMicrosoftOAuth2()
{
    // Without a usable web address nothing is opened and the user is not told.
    if (!os::isWebAddress(session().URLZeltDMS()))
        return;
    // This page needs no data of its own, so the token is made from the page name alone. Unlike
    // PagamentOnline, the method returns without watching the window.
    os::startBrowser(ProgramaNavegador(), {QStringLiteral("--app=") + session().URLZeltDMS() + QStringLiteral("/#/externallogin?token=") +
                                           TokenExternalLogin(QStringLiteral("mnt-email-microsoft-oauth2"))});
}

// Asks the web service for the client code belonging to a CPF. A result of 0 stands for a failed
// request as well as for a reply that is not a number, so callers cannot tell the two apart.
int TdmGeral::BuscaCodCliente(const QString& CPF)
{
    try {
        // The CPF travels as one encoded path segment.
        const QString resposta =
            RequisicaoJSON(session().APIZeltDMS() + QStringLiteral("/GerLogLgpd/BuscaCodCliente/") + parametro(CPF), QStringLiteral("GET"),
                           QString(), true, true);
        return StrToIntDef(resposta.trimmed(), 0);
    } catch (const std::exception&) {
        return 0;
    }
}

bool TdmGeral::CancelaNotaEntradaLoteXml(const NotaFiscalModel& request)
{
    // The keys repeat the names of the model's fields, and the body is sent in compact form
    // without line breaks.
    const QJsonObject corpo{
        {QStringLiteral("Empresa"), request.Empresa},
        {QStringLiteral("Revenda"), request.Revenda},
        {QStringLiteral("NumeroNotaFiscal"), request.NumeroNotaFiscal},
        {QStringLiteral("SerieNotaFiscal"), request.SerieNotaFiscal},
        {QStringLiteral("TipoTransacao"), request.TipoTransacao},
        {QStringLiteral("Contador"), request.Contador},
        {QStringLiteral("ChaveAcessoNfe"), request.ChaveAcessoNfe},
        {QStringLiteral("UsuarioCancelamento"), request.UsuarioCancelamento},
    };
    try {
        const QString resposta = RequisicaoJSON(
            session().APIZeltDMS() + QStringLiteral("/Pecas/Transacoes/Entradas/EntradaLoteXmlNfe/NotaCanceladaExcluidaSistema"),
            QStringLiteral("POST"), QString::fromUtf8(QJsonDocument(corpo).toJson(QJsonDocument::Compact)), true, true);
        // The reply is searched as text, not parsed: "true" anywhere in it counts as success. The
        // search is case-sensitive, so "True" does not.
        return resposta.contains(QStringLiteral("true"));
    } catch (const std::exception&) {
        // A request that fails looks the same to the caller as one that was refused.
        return false;
    }
}

bool TdmGeral::UsaListag()
{
    // Other databases are turned away before the probe, since it is written for Oracle.
    if (session().BancoDados() != u"ORACLE")
        return false;
    // Support is found out by running the function once on a real table. The answer must be
    // non-empty, so a table without a single trade name also gives false.
    return !conexao()
                .ExecutaSQLString(QStringLiteral("select listagg(NOME_FANTASIA,',') within group (order by NOME_FANTASIA) from GER_REVENDA"))
                .isEmpty();
}

// ---------------------------------------------------------------------------
// Campaign slot and telephony

void TdmGeral::SetaNroCampanha(int NroCampanha, const QString& TipoCampanha)
{
    // The slot holds one campaign, and the next call overwrites it. Number and kind belong
    // together, which is why they are set in one method.
    Nro_Campanha = NroCampanha;
    Tipo_Campanha = TipoCampanha;
}

// Returns the number and hands the kind back through the parameter, overwriting what the caller
// had in it. Reading does not empty the slot, so the same campaign is returned until another is
// set.
int TdmGeral::BuscaNroCampanha(QString& TipoCampanha)
{
    TipoCampanha = Tipo_Campanha;
    return Nro_Campanha;
}

// Area code and number stay apart because together they can exceed an int: 999999999 fits below
// 2147483647, but 11999999999 does not. They are stored by two separate calls, the area code
// first.
void TdmGeral::SetaLigacaoTelefonica(int DDD, int Numero)
{
    SetDDDLigacaoTelefonica(DDD);
    SetNroLigacaoTelefonica(Numero);
}

// These accessors keep no copy in this class: each read asks the proxy and each write goes
// straight to it. Reading one in a loop therefore repeats the call every time.
bool TdmGeral::AtendeLigacao() { return proxy().GetAtendeLigacao(); }
void TdmGeral::SetAtendeLigacao(bool pValor) { proxy().SetAtendeLigacao(pValor); }
int TdmGeral::DDDLigacaoTelefonica() { return proxy().GetDDDLigacaoTelefonica(); }
void TdmGeral::SetDDDLigacaoTelefonica(int pValor) { proxy().SetDDDLigacaoTelefonica(pValor); }
int TdmGeral::NroLigacaoTelefonica() { return proxy().GetNroLigacaoTelefonica(); }
void TdmGeral::SetNroLigacaoTelefonica(int pValor) { proxy().SetNroLigacaoTelefonica(pValor); }
bool TdmGeral::bPbFormularioEhNFe() { return proxy().GetbPbFormularioEhNFe(); }
void TdmGeral::SetbPbFormularioEhNFe(bool pValor) { proxy().SetbPbFormularioEhNFe(pValor); }
QString TdmGeral::sPbSerieNFe() { return proxy().GetsPbSerieNFe(); }
void TdmGeral::SetsPbSerieNFe(const QString& pValor) { proxy().SetsPbSerieNFe(pValor); }
QString TdmGeral::sPbSerieNFeContingencia() { return proxy().GetsPbSerieNFeContingencia(); }
void TdmGeral::SetsPbSerieNFeContingencia(const QString& pValor) { proxy().SetsPbSerieNFeContingencia(pValor); }
QString TdmGeral::sPbDepartamentoPromocao() { return proxy().GetsPbDepartamentoPromocao(); }
void TdmGeral::SetsPbDepartamentoPromocao(const QString& pValor) { proxy().SetsPbDepartamentoPromocao(pValor); }

// ---------------------------------------------------------------------------
// Server pass-throughs

int TdmGeral::BuscaStatusLeads(int Status, TDateTime DtaContato)
{
    // The moment travels as text in the form DateTimeToStr gives it, so the receiving side has to
    // read that same form.
    return proxy().BuscaStatusLeads(Status, DateTimeToStr(DtaContato));
}

void TdmGeral::DistribuiContatos(const QVariant& pClientes, const QVariant& pcdsVenCliente, const QVariant& pVeiculos,
                                 const QString& psLcOrigem, const QString& psLcChassi, const QString& pedtSelCampanha,
                                 const QString& plstVendedorCampanha, const QString& psLcDescricao, const QString& pDestino,
                                 const QString& pedtSelVendedorCampanha, const QString& pedtDescricaoContatoGerado,
                                 int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato, int piLcFormaContato,
                                 int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha, bool pckbVerificarContatoAberto,
                                 bool pckbEncaminharUltimoUsuario, TDateTime pDataInicialContato,
                                 TTipoEncaminhamento TipoEncaminhamento, TPrioridadeEncaminhamento PrioridadeEncaminhamento,
                                 const QString& ListaDepartamentos)
{
    // An unset start date goes out as an empty text, because formatting zero would send a
    // real-looking date. The two enumerations travel as their numbers, so reordering their values
    // changes what the other side understands. The callback is lent as a raw pointer; its owner in
    // general keeps it and must not release it during the call.
    proxy().DistribuiContatos(pClientes, pcdsVenCliente, pVeiculos, psLcOrigem, psLcChassi, pedtSelCampanha, plstVendedorCampanha,
                              psLcDescricao, pDestino, pedtSelVendedorCampanha, pedtDescricaoContatoGerado, piLcTipoRevisaoServico,
                              piLcTipoContato, piLcSubTipoContato, piLcFormaContato, piLcOrigemTrafego, piLcAno, piLcMes, pCampanha,
                              pckbVerificarContatoAberto, pckbEncaminharUltimoUsuario,
                              pDataInicialContato > 0 ? DateToStr(pDataInicialContato) : QString(), int(TipoEncaminhamento),
                              int(PrioridadeEncaminhamento), ListaDepartamentos, general::callbackGeral.get());
}

int TdmGeral::GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor, const QString& Descricao,
                                   const QString& Origem, int pTipoRevisaoServico, const QString& pChassi, int pTipoContato,
                                   int pSubTipoContato, int Ano_Agenda, int Mes_Agenda, int pFormaContato, int pOrigemTrafego,
                                   int pPeriodoRespostaQues, const QString& pQuestionarioResp, const QString& pDataInicialContato,
                                   int pContatoReparoPendente, int pEmpresaReparoPendente, int pRevendaReparoPendente)
{
    // The callback sits between Vendedor and Descricao here, not at the end as in
    // DistribuiContatos. The start date is already text and is passed on as it comes, so its
    // format is up to the caller.
    return proxy().GravaContatoCampanha(Empresa, Revenda, Cliente, Campanha, Vendedor, general::callbackGeral.get(), Descricao, Origem,
                                        pTipoRevisaoServico, pChassi, pTipoContato, pSubTipoContato, Ano_Agenda, Mes_Agenda,
                                        pFormaContato, pOrigemTrafego, pPeriodoRespostaQues, pQuestionarioResp, pDataInicialContato,
                                        pContatoReparoPendente, pEmpresaReparoPendente, pRevendaReparoPendente);
}

void TdmGeral::GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario, const QString& Tipo,
                                    const QString& Banco, const QString& TipoServicoOS, const QString& TipoVeiculo,
                                    const QString& pChassi)
{
    // Forwards to the overload that takes a connection, so the call to the proxy is written only
    // once.
    GravaContatoPosVenda(nullptr, Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco, TipoServicoOS, TipoVeiculo, pChassi);
}

void TdmGeral::GravaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                                    const QString& Tipo, const QString& Banco, const QString& TipoServicoOS,
                                    const QString& TipoVeiculo, const QString& pChassi)
{
    // A connection never travels: the server works on the session's own.
    Q_UNUSED(Conexao);
    // The JSON null fills the place of the connection in the argument list; leaving it out would
    // shift every argument after it.
    proxy().GravaContatoPosVenda(QJsonValue(QJsonValue::Null), Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco, TipoServicoOS,
                                 TipoVeiculo, pChassi);
}

void TdmGeral::FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString& Banco, int TipoPesquisa)
{
    // The same pairing as in GravaContatoPosVenda: the short form passes a null connection to the
    // long one.
    FechaContatoPosVenda(nullptr, Empresa, Revenda, Contato, Banco, TipoPesquisa);
}

void TdmGeral::FechaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Contato, const QString& Banco,
                                    int TipoPesquisa)
{
    // A connection given by the caller has no effect, so this work does not join a transaction
    // opened on it.
    Q_UNUSED(Conexao);
    proxy().FechaContatoPosVenda(QJsonValue(QJsonValue::Null), Empresa, Revenda, Contato, Banco, TipoPesquisa);
}

bool TdmGeral::PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo, QString& contatos, int Cliente)
{
    // contatos is passed by reference, so the proxy can fill it in addition to the returned
    // answer.
    return proxy().PossuiAtendimentoAberto(Empresa, Revenda, Vendedor, Tipo, contatos, Cliente);
}

bool TdmGeral::MostrarCampanhas()
{
    return proxy().MostrarCampanhas();
}

bool TdmGeral::UtilizaIntegracaoCentralTelefonica()
{
    return proxy().UtilizaIntegracaoCentralTelefonica();
}

void TdmGeral::FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, int Telefone, const QString& Origem)
{
    // Area code and telephone are separate integers, as in SetaLigacaoTelefonica.
    proxy().FechaContatoLigacaoTel(Empresa, Revenda, Cliente, Contato, DDD, Telefone, Origem);
}

void TdmGeral::EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario, const QString& pAnexo,
                          const QString& pEmailResposta, const QString& pEmailCopia, const QString& pNomeConsultor)
{
    proxy().EnviaEmail(pAssunto, pMensagem, pDestinatario, pAnexo, pEmailResposta, pEmailCopia, pNomeConsultor);
}

void TdmGeral::GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem)
{
    proxy().GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem);
}

QString TdmGeral::RetornaLogoCorpoEmail(int pEmpresa, int pRevenda, const QString& pConteudo)
{
    return proxy().RetornaLogoCorpoEmail(pEmpresa, pRevenda, pConteudo);
}

bool TdmGeral::ConsultarAnaliseCreditoDeps(int piEmpresa, int piRevenda, int piCliente, double pdLimiteRequisitado, QString& psRetorno,
                                           bool pbVerificarUtilizaIntegracao)
{
    // Besides the yes or no, psRetorno is handed over by reference to take the text that goes with
    // the answer.
    return proxy().ConsultarAnaliseCreditoDeps(piEmpresa, piRevenda, piCliente, pdLimiteRequisitado, psRetorno,
                                               pbVerificarUtilizaIntegracao);
}

void TdmGeral::GravaLimiteCredito(int piEmpresa, int piRevenda, int piCliente, bool pbVerificaUtilizaIntegracao)
{
    proxy().GravaLimiteCredito(piEmpresa, piRevenda, piCliente, pbVerificaUtilizaIntegracao);
}

bool TdmGeral::EncerrarOSPorSolicitacaoScania()
{
    return proxy().EncerrarOSPorSolicitacaoScania();
}

bool TdmGeral::BloqueiaCondicaoZerada(int pContato)
{
    return proxy().BloqueiaCondicaoZerada(pContato);
}
