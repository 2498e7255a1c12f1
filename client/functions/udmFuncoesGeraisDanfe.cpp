// The printed form of an NF-e (DANFE): created by the server, stored in the
// dealership's invoice-image folder under a name built from the client's
// document, the invoice number and the series, and opened with the program the
// desktop associates with its type.
#include "client/functions/udmFuncoesGerais.h"

#include <QFile>
#include <QFileInfo>

#include "client/session/uAplicacao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"

bool TdmFuncoesGerais::leParametrosImagem()
{
    dir_imagem_nota_fiscal.clear();
    separador.clear();
    sdsAux.Close();
    sdsAux.CommandText = QStringLiteral("select DIR_IMAGEM_NOTA_FISCAL, SEPARADOR_IMAGEM from GER_REVENDA where EMPRESA = ") +
                         QString::number(session().Empresa()) + QStringLiteral(" and REVENDA = ") + QString::number(session().Revenda());
    sdsAux.Open();
    if (!sdsAux.IsEmpty()) {
        dir_imagem_nota_fiscal = sdsAux.FieldByName(QStringLiteral("DIR_IMAGEM_NOTA_FISCAL")).AsString();
        separador = sdsAux.FieldByName(QStringLiteral("SEPARADOR_IMAGEM")).AsString();
    }
    sdsAux.Close();
    if (!dir_imagem_nota_fiscal.isEmpty())
        return true;
    MensagemDlg(QStringLiteral("Parâmetros de visualização de imagens incorretos."), mtInformation, {mbOK});
    return false;
}

void TdmFuncoesGerais::CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe, TTipoIntegracaoNFe& pTipoIntegracaoNFe,
                                        QString& pLogotipo, QString& pMarcaDagua, bool PUtiliza4DecimaisPecas)
{
    int tipo = int(pTipoIntegracaoNFe);
    proxy().CriaImprimeDanfe(pEmpresa, pRevenda, pChaveNFe, tipo, pLogotipo, pMarcaDagua, PUtiliza4DecimaisPecas);
    if (tipo == tiTarvek)
        pTipoIntegracaoNFe = tiTarvek;
    else if (tipo == tiPlenkoZelt)
        pTipoIntegracaoNFe = tiPlenkoZelt;
}

bool TdmFuncoesGerais::GravaArquivoDanfe(const QString& PArquivoOrigem, int PCliente, const QString& Pnota, const QString& PSerie)
{
    if (!leParametrosImagem())
        return false;
    if (!functions::parteDeNomeValida(Pnota) || !functions::parteDeNomeValida(PSerie))
        return false;

    // Without the client the name would carry the previous client's document.
    if (!documentoCliente(PCliente))
        return false;

    const QString sufixo = QFileInfo(PArquivoOrigem).suffix();
    sPbNomeArquivo = Cliente + separador + Pnota + separador + PSerie + separador + QStringLiteral("Danfe") +
                     (sufixo.isEmpty() ? QString() : u'.' + sufixo);
    const QString origem = os::mapPath(PArquivoOrigem);
    const QString destino = os::mapPath(dir_imagem_nota_fiscal + sPbNomeArquivo);
    if (!QFileInfo::exists(origem))
        return false;

    // The stored file is replaced only once the new copy is complete.
    const QString temporario = destino + QStringLiteral(".novo");
    QFile::remove(temporario);
    if (!QFile::copy(origem, temporario)) {
        QFile::remove(temporario);
        return false;
    }
    if (QFileInfo::exists(destino) && !QFile::remove(destino)) {
        QFile::remove(temporario);
        return false;
    }
    return QFile::rename(temporario, destino);
}

bool TdmFuncoesGerais::VisualizaArquivoDanfe(const QString& PNomeArquivo)
{
    if (PNomeArquivo.isEmpty())
        return true;
    if (!leParametrosImagem())
        return false;
    const QString caminho = os::mapPath(dir_imagem_nota_fiscal + PNomeArquivo);
    if (!QFileInfo::exists(caminho))
        return false;
    os::openDocument(caminho);
    return true;
}
