// The inspection checklist printed with a workshop order: the checklist lines
// of the kits used on the order's parts and services, for the kinds of order
// being printed.
#include "client/functions/udmFuncoesGerais.h"

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"

// Fills the dataset behind the printed inspection checklist. The four print switches become a list
// of service kinds, that list selects the kits used on the order's parts and services, and the
// kits lead to their checklist lines. The list goes into an SQL IN clause, so it must stay a valid
// run of quoted values.
QString TdmFuncoesGerais::tiposServicoCheckList(const QString& Impressao_Externa, const QString& Impressao_Interna,
                                                const QString& Impressao_Garantia, const QString& Impressao_Revisao) const
{
    QString tipos;
    if (Impressao_Externa != u"N")
        tipos += QStringLiteral("'E',");
    if (Impressao_Interna != u"N")
        tipos += QStringLiteral("'I',");
    if (Impressao_Garantia != u"N") {
        tipos += QStringLiteral("'G',");
        // For this brand, kind C is printed along with warranty and has no switch of its own.
        if (session().Marca() == u"SCA")
            tipos += QStringLiteral("'C',");
    }
    if (Impressao_Revisao != u"N")
        tipos += QStringLiteral("'R',");
    // The closing X has no comma, which completes the list and keeps it from being empty. External
    // and warranty under SCA give 'E','G','C','X'; all four switches at N give 'X'.
    return tipos + QStringLiteral("'X'");
}

// Returns false when the order has no checklist lines to print and throws when the query fails, so
// the two cases stay apart.
bool TdmFuncoesGerais::GravaCheckListInspecao(int pNrOS, const QString& Impressao_Externa, const QString& Impressao_Interna,
                                              const QString& Impressao_Garantia, const QString& Impressao_Revisao)
{
    // Recreating the dataset first means that a failed read does not leave the previous order's
    // lines behind.
    cdsRelCheckListInspecao.Close();
    cdsRelCheckListInspecao.CreateDataSet();

    const QString tipos = tiposServicoCheckList(Impressao_Externa, Impressao_Interna, Impressao_Garantia, Impressao_Revisao);
    const QString empresa = QString::number(session().Empresa());
    const QString revenda = QString::number(session().Revenda());
    const QString os = QString::number(pNrOS);
    // Parts and services share this subquery. The kind belongs to the service type, hence the
    // join, and lines without a kit are left out.
    const auto kitsDe = [&](const QString& tabela) {
        return QStringLiteral("select O.KIT from ") + tabela +
               QStringLiteral(" O, OFI_TIPO_SERVICO T"
                              " where O.EMPRESA = T.EMPRESA and O.REVENDA = T.REVENDA and O.TIPO_SERVICO = T.TIPO_SERVICO"
                              "   and O.EMPRESA = ") +
               empresa + QStringLiteral(" and O.REVENDA = ") + revenda + QStringLiteral(" and O.NRO_OS = ") + os +
               QStringLiteral(" and O.KIT is not null and T.TIPO_SERVICO_OS in (") + tipos + QStringLiteral(")");
    };
    const QString sql =
        QStringLiteral("select K.KIT, P.DES_KIT, C.TIPO, K.ORDEM, K.CHECKLIST, C.DES_CHECKLIST, P.VERSAO_CHECKLIST,"
                       "       case C.TIPO when '0' then 'INSPEÇÃO INTERNA' when '1' then 'INSPEÇÃO EXTERNA'"
                       "                   when '2' then 'VEÍCULO ELEVADO' when '3' then 'VEÍCULO NO SOLO'"
                       "                   when '4' then 'VIAGEM DE TESTE' end DES_TIPO, ") +
        os +
        QStringLiteral(" NRO_OS"
                       "  from PEC_KIT_CHECKLIST K, PEC_CHECKLIST C, PEC_KIT P"
                       " where K.EMPRESA = C.EMPRESA and K.CHECKLIST = C.CHECKLIST"
                       "   and K.EMPRESA = P.EMPRESA and K.KIT = P.KIT"
                       "   and K.EMPRESA = ") +
        empresa + QStringLiteral("   and K.KIT in (") + kitsDe(QStringLiteral("OFI_PECA_OS")) + QStringLiteral(" union ") +
        kitsDe(QStringLiteral("OFI_SERVICO_OS")) + QStringLiteral(") order by K.KIT, C.TIPO, K.ORDEM");

    TClientDataSet* ds = nullptr;
    const bool leu = conexao().RetornaDataset(ds, sql);
    // The dataset is owned from here on, before the result is tested, so it is also freed when the
    // exception is thrown.
    const std::unique_ptr<TClientDataSet> dono(ds);
    if (!leu)
        throw Exception(conexao().GetMensagemErro());
    cdsRelCheckListInspecao.SetData(ds->Data());
    return !ds->IsEmpty();
}
