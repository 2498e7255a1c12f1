// A vehicle's or a proposal's document folder, a customer's or an invoice's
// scanned images, web links in a chosen browser, the dealership's integration
// switches, and SMS contacts and payment-hub mail handed to the server.
//
// Folders and files named in the parameters are Windows paths; platform/os
// maps them and opens what they name with the desktop.
#include "client/functions/udmFuncoesGerais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uLogProcessos.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"

namespace functions {

// Decides whether a text can be one folder name below another. The double dot is refused anywhere,
// so "12..3" fails even though it would not climb out of the folder; an empty text passes, so
// callers must deal with that case themselves.
bool parteDeNomeValida(const QString& parte)
{
    return !parte.contains(u'/') && !parte.contains(u'\\') && !parte.contains(u':') && !parte.contains(QStringLiteral(".."));
}

// Throws instead of handing out a reference to nothing, so the permission and web menu methods can
// use the result without a test of their own.
TdmGeral& moduloGeral()
{
    if (!dmGeral)
        throw Exception(QStringLiteral("O módulo geral não foi criado."));
    return *dmGeral;
}

}  // namespace functions

namespace {

// Image files of one document: at most this many extensions are tried.
constexpr int kMaxTerminacoes = 12;
// Payment-hub attachments kept beside the executable.
constexpr int kCopiasAnexoDrovix = 5;

}  // namespace

// ---------------------------------------------------------------------------
// Document folders

void TdmFuncoesGerais::abrePastaVeiculo(const QString& sql, const QString& mensagemVazia, const QString& subpasta)
{
    // The result of the read is not tested: if no dataset comes back, the folder stays empty and
    // the user gets the same message as for a missing parameter.
    TClientDataSet* ds = nullptr;
    conexao().RetornaDataset(ds, sql);
    const std::unique_ptr<TClientDataSet> dono(ds);
    // The column is read by position because the two callers select different ones; each statement
    // must therefore put the folder first.
    const QString pasta = ds && !ds->IsEmpty() ? ds->Fields(0).AsString().trimmed() : QString();
    if (pasta.isEmpty()) {
        ShowMessage(mensagemVazia);
        return;
    }
    // The configured folder must already exist and is never created here. Without this test the
    // mkpath below, which builds all missing parents, would also create a mistyped base folder.
    if (!QFileInfo(os::mapPath(pasta)).isDir()) {
        MensagemDlg(QStringLiteral("Diretório [%1] não existe.").arg(pasta), mtInformation, {mbOK});
        return;
    }
    // The sub-folder is named by a chassis or a proposal: it must stay a
    // single folder below the parameter's.
    if (!functions::parteDeNomeValida(subpasta)) {
        MensagemDlg(QStringLiteral("Nome de pasta inválido [%1].").arg(subpasta), mtError, {mbOK});
        return;
    }
    // Two forms are kept side by side: the Windows path for what the user reads, and the mapped
    // one for the file calls.
    const QString pastaVeiculo = pasta + QStringLiteral("\\") + subpasta;
    const QString local = os::mapPath(pastaVeiculo);
    if (!QFileInfo(local).isDir()) {
        // Any answer other than Yes, such as closing the dialog, ends here without creating or
        // opening anything.
        if (MensagemDlg(QStringLiteral("Pasta de anexos [%1] não existe. Deseja criar?").arg(pastaVeiculo), mtConfirmation,
                        {mbYes, mbNo}) != mrYes)
            return;
        if (!QDir().mkpath(local))
            throw Exception(QStringLiteral("Não foi possível criar a pasta [%1].").arg(pastaVeiculo));
    }
    os::openDocument(local);
}

void TdmFuncoesGerais::AbrePastaAnexos(int pfEmpresa, int pfRevenda, const QString& pfChassi)
{
    // An empty chassis would pass the folder name check and lead to the common folder of all
    // vehicles, so it stops here without a message.
    if (pfChassi.trimmed().isEmpty())
        return;
    abrePastaVeiculo(QStringLiteral("select DIR_PASTA_ANEXOS from VEI_PARAMETRO  where EMPRESA = ") + QString::number(pfEmpresa) +
                         QStringLiteral("   and REVENDA = ") + QString::number(pfRevenda),
                     QStringLiteral("Diretório da pasta de anexos não informada nos parâmetros de veículos."), pfChassi);
}

void TdmFuncoesGerais::AbrePastaDocVinculados(int PEmpresa, int PRevenda, const QString& PProposta)
{
    // The sub-folder joins the three keys, so company 1, branch 2 and proposal 345 open "1-2-345".
    // The proposal is filled in last, so a percent sign in it cannot be taken for a marker.
    abrePastaVeiculo(QStringLiteral("select DIR_PASTA_DOC_VINCULADO from VEI_PARAMETRO where EMPRESA = ") + QString::number(PEmpresa) +
                         QStringLiteral("   and REVENDA = ") + QString::number(PRevenda),
                     QStringLiteral("Diretório da Pasta de Documentos Vinculados não informada nos Parâmetros do Veículo."),
                     QStringLiteral("%1-%2-%3").arg(PEmpresa).arg(PRevenda).arg(PProposta));
}

// ---------------------------------------------------------------------------
// Scanned images

bool TdmFuncoesGerais::ParametrosImagemOK()
{
    // Loads the four members from which the image paths are built, for the session's company and
    // branch. It has to run before VisualizaNota or VisualizaImagemCliente uses them.
    sdsAux.Close();
    sdsAux.CommandText = QStringLiteral("SELECT DIR_IMAGEM_CLIENTE, DIR_IMAGEM_NOTA_FISCAL, SEPARADOR_IMAGEM, TERMINACAO_IMAGEM"
                                        "  FROM GER_REVENDA WHERE EMPRESA = ") +
                         QString::number(session().Empresa()) + QStringLiteral(" AND REVENDA = ") + QString::number(session().Revenda());
    sdsAux.Open();
    if (!sdsAux.IsEmpty()) {
        dir_imagem_cliente = sdsAux.FieldByName(QStringLiteral("DIR_IMAGEM_CLIENTE")).AsString();
        dir_imagem_nota_fiscal = sdsAux.FieldByName(QStringLiteral("DIR_IMAGEM_NOTA_FISCAL")).AsString();
        separador = sdsAux.FieldByName(QStringLiteral("SEPARADOR_IMAGEM")).AsString();
        terminacao = sdsAux.FieldByName(QStringLiteral("TERMINACAO_IMAGEM")).AsString();
    }
    sdsAux.Close();
    // All four are required together, even though each kind of image uses only one of the two
    // folders: a branch without an invoice folder cannot show customer images either.
    if (!dir_imagem_cliente.isEmpty() && !dir_imagem_nota_fiscal.isEmpty() && !separador.isEmpty() && !terminacao.isEmpty())
        return true;
    MensagemDlg(QStringLiteral("Parâmetros de visualização de imagens incorretos."), mtInformation, {mbOK});
    return false;
}

bool TdmFuncoesGerais::documentoCliente(int PCliente)
{
    sdsAux.Close();
    // The two outer joins bring a person's or a company's number, and COALESCE turns the absent
    // one into 0, so the sum equals whichever exists. A customer with neither still returns a row,
    // with 0.
    sdsAux.CommandText = QStringLiteral("SELECT COALESCE(PF.CPF,0) + COALESCE(CAST(PJ.CGC AS NUMERIC(14)),0) CNPJ_CPF  FROM FAT_CLIENTE CL"
                                        "  LEFT OUTER JOIN FAT_PESSOA_FISICA   PF ON CL.CLIENTE  = PF.CLIENTE"
                                        "  LEFT OUTER JOIN FAT_PESSOA_JURIDICA PJ ON CL.CLIENTE  = PJ.CLIENTE  WHERE CL.CLIENTE = ") +
                         QString::number(PCliente);
    sdsAux.Open();
    // Without a row, Cliente keeps the number of the customer handled before, which is why both
    // callers must stop on false.
    const bool achou = !sdsAux.IsEmpty();
    // The number is padded to fourteen digits, the form used in the file names: 123 becomes
    // "00000000000123". Fourteen digits fit exactly in a double, so the trip through AsFloat loses
    // none.
    if (achou)
        Cliente = FormatFloat(QStringLiteral("00000000000000"), sdsAux.FieldByName(QStringLiteral("CNPJ_CPF")).AsFloat());
    sdsAux.Close();
    return achou;
}

// The base comes without extension, and each entry of the comma list is tried in turn. Every file
// found is opened, not just the first, so a document scanned as both jpg and pdf opens twice.
bool TdmFuncoesGerais::abreImagens(const QString& base)
{
    QStringList terminacoes;
    // Blanks around the commas are removed, so "jpg, pdf" works like "jpg,pdf". The entries carry
    // no dot of their own, since one is added when the name is put together.
    for (const QString& item : terminacao.split(u','))
        terminacoes << item.trimmed();
    bool abriu = false;
    for (const QString& extensao : terminacoes.mid(0, kMaxTerminacoes)) {
        const QString arquivo = os::mapPath(base + u'.' + extensao);
        if (QFileInfo(arquivo).isFile()) {
            os::openDocument(arquivo);
            abriu = true;
        }
    }
    return abriu;
}

bool TdmFuncoesGerais::VisualizaNota(int PCliente, const QString& Pnota, const QString& PSerie)
{
    // Returns true although nothing was opened, because the user has already seen the message
    // about the parameters. False is left for an unknown customer or for no image found.
    if (!ParametrosImagemOK())
        return true;
    // Another customer's images must never open in place of an unknown one's.
    if (!documentoCliente(PCliente))
        return false;
    // Nothing is put between the folder and the number, so the parameter must end in its own
    // backslash. With folder "C:\NF\", separator "_", document 123, invoice 55 and series 1, the
    // base is "C:\NF\00000000000123_55_1".
    return abreImagens(dir_imagem_nota_fiscal + Cliente + separador + Pnota + separador + PSerie);
}

bool TdmFuncoesGerais::VisualizaImagemCliente(int PCliente, int PSequencia)
{
    if (!ParametrosImagemOK())
        return true;
    if (!documentoCliente(PCliente))
        return false;
    // Same scheme as for invoices, but from the customer folder and with the image's sequence as
    // the only part after the separator.
    return abreImagens(dir_imagem_cliente + Cliente + separador + QString::number(PSequencia));
}

// ---------------------------------------------------------------------------
// Links and web menus

bool TdmFuncoesGerais::VisualizaLink(const QString& PNavegador, const QString& PLink)
{
    // The link is one argument of the browser: its blanks and quotes stay in it.
    try {
        // False means only that the program did not start. Once it has started the result is true,
        // whatever the browser does or returns afterwards.
        return os::runAndWait(PNavegador, {PLink}, ExecutaEEsperaLimitePadraoMs).status != os::ProcessResult::Status::FailedToStart;
    } catch (const Exception&) {
        return false;  // a browser path the mapping refuses names no program
    }
}

bool TdmFuncoesGerais::VerificaMenuWeb(int iPfMenu, bool bPfAbreNavegador, int iPfMenuPai)
{
    return functions::moduloGeral().VerificaMenuWebEAbreNavegador(iPfMenu, bPfAbreNavegador, iPfMenuPai);
}

// ---------------------------------------------------------------------------
// Integration switches

bool TdmFuncoesGerais::UtilizaDrovix()
{
    // Calls the overload that takes company and branch with those of the session; the next two
    // switches follow the same pattern.
    return UtilizaDrovix(session().Empresa(), session().Revenda());
}

bool TdmFuncoesGerais::UtilizaLutova()
{
    return UtilizaLutova(session().Empresa(), session().Revenda());
}

bool TdmFuncoesGerais::UtilizaWebVeiculos()
{
    return UtilizaWebVeiculos(session().Empresa(), session().Revenda());
}

bool TdmFuncoesGerais::UtilizaSalesForceFord()
{
    // The brand is tested before anything is read, so dealerships of other brands never cause this
    // query.
    if (session().Marca() != u"FORD")
        return false;
    // The parameter is read once and kept, whatever its value, so later calls cost no query. The
    // kept text carries no company or branch: it stands for those of the session at the time of
    // the first read.
    if (!salesForceLido_)
        salesForceLido_ = conexao().ExecutaSQLString(QStringLiteral("SELECT UTILIZA_SALES_FORCE FROM FOR_PARAMETRO WHERE EMPRESA = ") +
                                                     QString::number(session().Empresa()) + QStringLiteral(" AND REVENDA = ") +
                                                     QString::number(session().Revenda()));
    return *salesForceLido_ == u"S";
}

bool TdmFuncoesGerais::UtilizaAgendaOnlineFCA()
{
    const QString marca = session().Marca();
    // Only these four brands reach the query. Unlike the switch above nothing is kept, so each
    // call reads the parameter again and sees a change at once.
    if (marca != u"LEAP" && marca != u"FIAT" && marca != u"CHRY" && marca != u"JEEP")
        return false;
    return conexao().ExecutaSQLString(QStringLiteral("select UTILIZA_AGENDAMENTO_ONLINE_FCA   from FCA_PARAMETRO  where EMPRESA = ") +
                                      QString::number(session().Empresa()) + QStringLiteral("   and REVENDA = ") +
                                      QString::number(session().Revenda())) == u"S";
}

// ---------------------------------------------------------------------------
// SMS and mail through the server

bool TdmFuncoesGerais::GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString& sPfTipoSMS,
                                      const QString& sPfTextoTAG, bool bPfPerguntar, const QString& sPfTipoOS, int iPfNroOS,
                                      int iPfNroContato, int iPfEmpresaProposta, int iPfRevendaProposta, int iPfPropostaProposta,
                                      int iPfTipoRevisaoServico, const QString& iPfChassi, const QString& iPfCampanhaRecall)
{
    // Arguments are matched by position and many neighbours are plain integers, so a swapped pair
    // would still compile; compare the order here with the proxy whenever either changes. The
    // message callback is inserted right after the flag for asking.
    return proxy().GeraContatoSMS(iPfCliente, iPfCodPais, iPfDDD, iPfCelular, sPfTipoSMS, sPfTextoTAG, bPfPerguntar, callbackMensagem(),
                                  sPfTipoOS, iPfNroOS, iPfNroContato, iPfEmpresaProposta, iPfRevendaProposta, iPfPropostaProposta,
                                  iPfTipoRevisaoServico, iPfChassi, iPfCampanhaRecall);
}

bool TdmFuncoesGerais::GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais, int iPfDDD,
                                           int iPfCelular, int iPfFormaContato, TDateTime tPfDtaProvidencia, const QString& sPfTexto,
                                           const QString& sPfTipoSMS)
{
    // The date crosses as text in the format of DateTimeToStr, so the receiving side has to read
    // that same format.
    return proxy().GravaProvidenciaSMS(iPfEmpresa, iPfRevenda, iPfContato, iPfCliente, iPfCodPais, iPfDDD, iPfCelular, iPfFormaContato,
                                       DateTimeToStr(tPfDtaProvidencia), sPfTexto, sPfTipoSMS, callbackMensagem());
}

QString TdmFuncoesGerais::EnviaEmailDrovix(const QString& pEmail, const QString& pUrl, const QString& pAnexo, const QString& pNroOS,
                                           const QString& pTipo, const QString& pStatus)
{
    const QString pastaCopias = os::exeDir();
    // Whatever happens, the copies beside the executable are thinned.
    struct Desbasta {
        QString mascara;
        // Being a destructor, this runs on the normal return and on each exception below. The file
        // opened further down lives in an inner block, so it is already closed when the thinning
        // starts.
        ~Desbasta() { ApagaArquivosAntigos(mascara, kCopiasAnexoDrovix); }
    } desbasta{QDir(pastaCopias).filePath(QStringLiteral("OSTemp*.pdf"))};

    QByteArray conteudo;
    // Without an attachment the content stays empty and the mail is still sent.
    if (!pAnexo.isEmpty()) {
        // The name is exact to the second, with nn standing for minutes: 7 March 2024 at 14:05:09
        // gives OSTemp20240307140509.pdf. It must keep matching the mask above, or the copies
        // would no longer be thinned.
        const QString copia =
            QDir(pastaCopias).filePath(QStringLiteral("OSTemp") + FormatDateTime(QStringLiteral("yyyymmddhhnnss"), Now()) +
                                       QStringLiteral(".pdf"));
        // QFile::copy does not overwrite, so a copy left from the same second would make it fail.
        QFile::remove(copia);
        if (!QFile::copy(os::mapPath(pAnexo), copia))
            throw Exception(QStringLiteral("Não foi possível copiar o arquivo [%1].").arg(pAnexo));
        QFile arquivo(copia);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível abrir o arquivo [%1].").arg(copia));
        // The whole file is held in memory, because the server receives it as one block of bytes.
        conteudo = arquivo.readAll();
    }
    return proxy().EnviaEmailDrovix(pEmail, pUrl, pAnexo, pNroOS, conteudo, pTipo, pStatus);
}
