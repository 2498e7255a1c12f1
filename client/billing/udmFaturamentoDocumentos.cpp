// Electronic fiscal document checks: whether a received NF-e or CT-e concerns
// the dealership, the server's access-key checks, and the parties allowed to
// download the dealership's NF-e XML files (GER_NFE_AUTXML).
#include "client/billing/udmFaturamento.h"

#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "proxy/TdmFaturamentoServerClient.h"

namespace {

// The CT-e's taker code (toma3) names the block that holds the taker's CNPJ.
QString documentosBlocoTomador(const QString& codigo)
{
    // The codes are compared as text, exactly as cut from the XML, so "3" selects DEST but "03"
    // selects nothing.
    if (codigo == u"0")
        return QStringLiteral("REM");
    if (codigo == u"1")
        return QStringLiteral("EXPED");
    if (codigo == u"2")
        return QStringLiteral("RECEB");
    if (codigo == u"3")
        return QStringLiteral("DEST");
    // With an empty block name the caller looks up no CNPJ, and the document ends up not matching
    // the dealership.
    return {};
}

}  // namespace

// Connects the download-permission dataset to its handlers. Posts and deletes pass through the
// shared change log, and NOME is filled by the calculation handler.
void TdmFaturamento::ligaDocumentos()
{
    // The only field the dataset keeps stored; PreparaCampos builds the rest.
    cdsAutorizaDownloadNfe.FieldDefs.Add(QStringLiteral("CLIENTE"), ftFMTBcd, 4, true);
    cdsAutorizaDownloadNfe.AfterInsert = [this](TClientDataSet& d) { cdsAutorizaDownloadNfeAfterInsert(d); };
    cdsAutorizaDownloadNfe.BeforePost = [this](TClientDataSet& d) { cdsAutorizaDownloadNfeBeforePost(d); };
    cdsAutorizaDownloadNfe.BeforeDelete = [this](TClientDataSet& d) { cdsAutorizaDownloadNfeBeforeDelete(d); };
    cdsAutorizaDownloadNfe.AfterDelete = [this](TClientDataSet& d) { cdsAutorizaDownloadNfeAfterDelete(d); };
    cdsAutorizaDownloadNfe.OnCalcFields = [this](TClientDataSet& d) { cdsAutorizaDownloadNfeCalcFields(d); };
}

// Cuts out the text between the first opening tag and the first closing tag of that name, matching
// case exactly. ValorTag("<A><B>7</B></A>", "B") gives "7"; a missing tag, or a closing tag that
// comes first, gives an empty string.
QString TdmFaturamento::ValorTag(const QString& xml, const QString& tag)
{
    const QString fecha = QStringLiteral("</") + tag + u'>';
    QString abre = u'<' + tag + u'>';
    qsizetype inicio = xml.indexOf(abre);
    qsizetype fim = xml.indexOf(fecha);
    // The trailing space in the second form keeps a longer name from matching: searching DEST does
    // not stop at <DESTINO>. With <X ID="1">5</X> the result is ID="1">5, so it suits presence
    // tests and nested searches rather than plain values.
    if (inicio < 0 || fim < 0) {
        // A tag with attributes: the value then begins with them.
        abre = u'<' + tag + u' ';
        inicio = xml.indexOf(abre);
    }
    if (inicio < 0 || fim < 0)
        return {};
    inicio += abre.size();
    return fim > inicio ? xml.mid(inicio, fim - inicio) : QString();
}

// Searching inside the outer block first keeps the CNPJ of another party in the same document from
// being picked up.
QString TdmFaturamento::ValorTagAninhada(const QString& xml, const QString& externa, const QString& interna)
{
    const QString bloco = ValorTag(xml, externa);
    return bloco.isEmpty() ? QString() : ValorTag(bloco, interna);
}

// Answers by access key: false when no received document has that key, true when one is stored
// without XML, and otherwise whether the CNPJ of the party concerned equals the session's.
bool TdmFaturamento::CNPJ_DFeCTeValido(const QString& sPfChaveNFe)
{
    QString xml;
    bool achou = false;
    try {
        cdsAuxC.Close();
        cdsAuxC.CommandText =
            QStringLiteral("select XML_NOTA XML_NFE from FAT_XMLNFE_RECEBIDO where CHAVE_NFE = ") + QuotedStr(sPfChaveNFe);
        cdsAuxC.Open();
        achou = !cdsAuxC.IsEmpty();
        if (achou)
            xml = cdsAuxC.FieldByName(QStringLiteral("XML_NFE")).AsString();
        cdsAuxC.Close();
    } catch (...) {
        // The dataset is closed on failure too, so that the next user of cdsAuxC does not find
        // this query open.
        cdsAuxC.Close();
        throw;
    }
    if (!achou)
        return false;
    if (xml.isEmpty())
        return true;

    // Tag searches are case-sensitive and the names below are in capitals, so the whole text is
    // raised first.
    xml = xml.toUpper();
    QString cnpj;
    // An INFCTE block marks a CT-e, where the taker matters; anything else is read as an NF-e and
    // judged by its recipient.
    if (!ValorTag(xml, QStringLiteral("INFCTE")).isEmpty()) {
        // TOMA4 carries the taker's own CNPJ. Without one, the code in TOMA3 points to another
        // party: <TOMA3><TOMA>0</TOMA></TOMA3> leads to the CNPJ inside REM.
        cnpj = ValorTagAninhada(xml, QStringLiteral("TOMA4"), QStringLiteral("CNPJ"));
        if (cnpj.isEmpty()) {
            const QString bloco = documentosBlocoTomador(ValorTagAninhada(xml, QStringLiteral("TOMA3"), QStringLiteral("TOMA")));
            if (!bloco.isEmpty())
                cnpj = ValorTagAninhada(xml, bloco, QStringLiteral("CNPJ"));
        }
    } else {
        cnpj = ValorTagAninhada(xml, QStringLiteral("DEST"), QStringLiteral("CNPJ"));
    }
    // A CNPJ that was not found never matches, even if the session's is empty. The comparison is
    // plain text, so punctuation counts.
    return !cnpj.isEmpty() && cnpj == session::sessaoDoModulo(nullptr).CNPJ();
}

bool TdmFaturamento::ValidarChaveNFe(const QString& pChaveNFe, const QString& pUFCliente, const QString& pAnoMes,
                                     const QString& pModeloNFe, const QString& pSerieNota, const QString& pNumeroNota,
                                     int pCliente, QString& pMensagem)
{
    return Servidor().ValidarChaveNFe(pChaveNFe, pUFCliente, pAnoMes, pModeloNFe, pSerieNota, pNumeroNota, pCliente, pMensagem);
}

bool TdmFaturamento::BuscaDadosNotaOrigem(const QString& pChaveNFe, QString& pRevenda, QString& pOrigem, QString& pDepto)
{
    return Servidor().BuscaDadosNotaOrigem(pChaveNFe, pRevenda, pOrigem, pDepto);
}

void TdmFaturamento::PreparaCampos()
{
    TdmGeral& geral = functions::moduloGeral();
    geral.PreparaCamposSds(QStringLiteral("SELECT * FROM GER_NFE_AUTXML WHERE CLIENTE = -1"), cdsAutorizaDownloadNfe, false);
    // The width of 40 goes with the cut to 40 characters in cdsAutorizaDownloadNfeCalcFields;
    // change both together.
    geral.IncluiCampoStringCalculado(cdsAutorizaDownloadNfe, QStringLiteral("NOME"), QStringLiteral("NOME"), 40);
}

// A new row takes the session's company and dealership; CLIENTE is left to be filled in before the
// post.
void TdmFaturamento::cdsAutorizaDownloadNfeAfterInsert(TClientDataSet& DataSet)
{
    const TAplicacao& apl = session::sessaoDoModulo(nullptr);
    DataSet.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(apl.Empresa());
    DataSet.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(apl.Revenda());
}

void TdmFaturamento::cdsAutorizaDownloadNfeBeforePost(TClientDataSet& DataSet)
{
    Registro().logaPost(DataSet);
}

// Runs while the row still exists, because the change log needs its values; the AfterDelete
// handler then completes the delete.
void TdmFaturamento::cdsAutorizaDownloadNfeBeforeDelete(TClientDataSet& DataSet)
{
    Registro().antesExclusao(DataSet);
}

void TdmFaturamento::cdsAutorizaDownloadNfeAfterDelete(TClientDataSet& DataSet)
{
    Registro().padraoAfterDelete(DataSet);
}

// Looks up the customer's name with one query per calculation. A null or unknown customer gives an
// empty name, which also replaces any earlier one.
void TdmFaturamento::cdsAutorizaDownloadNfeCalcFields(TClientDataSet& DataSet)
{
    TField& cliente = DataSet.FieldByName(QStringLiteral("CLIENTE"));
    QString nome;
    if (!cliente.IsNull()) {
        try {
            sdsCon.Close();
            sdsCon.CommandText = QStringLiteral("SELECT NOME FROM FAT_CLIENTE WHERE CLIENTE = ") + QString::number(cliente.AsInteger());
            sdsCon.Open();
            if (!sdsCon.IsEmpty())
                nome = sdsCon.FieldByName(QStringLiteral("NOME")).AsString().left(40);
            sdsCon.Close();
        } catch (...) {
            sdsCon.Close();
            throw;
        }
    }
    DataSet.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
}
