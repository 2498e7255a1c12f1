#pragma once
// What the commission run reads of a period: every source table's rows of
// each dealership, one statement per table and dealership (the one-pass floor
// of bench_commissions, and what each session of bench_session_memory reads).
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "client/session/udmConexao.h"

namespace bancada {

// The source tables the calculators read, each with the rows of one
// dealership in the period: a table with a date of its own is filtered by
// it, a document's lines by their header's date. %1 company, %2 dealership,
// %3 and %4 the period's first and last day (dates as the client writes them).
inline const char* const kFontes[] = {
    "select * from FAT_MOVIMENTO_CAPA where EMPRESA = %1 and REVENDA = %2 and DTA_ENTRADA_SAIDA between %3 and %4",
    "select L.* from FAT_MOVIMENTO_CAPA C, FAT_MOVIMENTO_VEICULO L where C.EMPRESA = %1 and C.REVENDA = %2 and "
    "C.DTA_ENTRADA_SAIDA between %3 and %4 and L.EMPRESA = C.EMPRESA and L.REVENDA = C.REVENDA and "
    "L.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL and L.SERIE_NOTA_FISCAL = C.SERIE_NOTA_FISCAL and "
    "L.TIPO_TRANSACAO = C.TIPO_TRANSACAO and L.CONTADOR = C.CONTADOR",
    "select L.* from FAT_MOVIMENTO_CAPA C, FAT_MOVIMENTO_ITEM L where C.EMPRESA = %1 and C.REVENDA = %2 and "
    "C.DTA_ENTRADA_SAIDA between %3 and %4 and L.EMPRESA = C.EMPRESA and L.REVENDA = C.REVENDA and "
    "L.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL and L.SERIE_NOTA_FISCAL = C.SERIE_NOTA_FISCAL and "
    "L.TIPO_TRANSACAO = C.TIPO_TRANSACAO and L.CONTADOR = C.CONTADOR",
    "select L.* from FAT_MOVIMENTO_CAPA C, FAT_MOVIMENTO_SERVICO L where C.EMPRESA = %1 and C.REVENDA = %2 and "
    "C.DTA_ENTRADA_SAIDA between %3 and %4 and L.EMPRESA = C.EMPRESA and L.REVENDA = C.REVENDA and "
    "L.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL and L.SERIE_NOTA_FISCAL = C.SERIE_NOTA_FISCAL and "
    "L.TIPO_TRANSACAO = C.TIPO_TRANSACAO and L.CONTADOR = C.CONTADOR",
    "select L.* from FAT_MOVIMENTO_CAPA C, FAT_NOTAS_VENDEDOR L where C.EMPRESA = %1 and C.REVENDA = %2 and "
    "C.DTA_ENTRADA_SAIDA between %3 and %4 and L.EMPRESA = C.EMPRESA and L.REVENDA = C.REVENDA and "
    "L.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL and L.SERIE_NOTA_FISCAL = C.SERIE_NOTA_FISCAL and "
    "L.TIPO_TRANSACAO = C.TIPO_TRANSACAO and L.CONTADOR = C.CONTADOR",
    "select P.* from FAT_MOVIMENTO_CAPA C, VEI_PROPOSTA P where C.EMPRESA = %1 and C.REVENDA = %2 and "
    "C.DTA_ENTRADA_SAIDA between %3 and %4 and P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA and "
    "P.CONTATO = C.CONTATO",
    "select V.* from FAT_MOVIMENTO_CAPA C, FAT_MOVIMENTO_VEICULO L, VEI_VEICULO_CUSTEIO V where C.EMPRESA = %1 and "
    "C.REVENDA = %2 and C.DTA_ENTRADA_SAIDA between %3 and %4 and L.EMPRESA = C.EMPRESA and L.REVENDA = C.REVENDA "
    "and L.NUMERO_NOTA_FISCAL = C.NUMERO_NOTA_FISCAL and L.SERIE_NOTA_FISCAL = C.SERIE_NOTA_FISCAL and "
    "L.TIPO_TRANSACAO = C.TIPO_TRANSACAO and L.CONTADOR = C.CONTADOR and V.EMPRESA = L.EMPRESA and "
    "V.VEICULO = L.VEICULO",
    "select * from VEI_VEICULO where EMPRESA = %1 and REVENDA_ORIGEM = %2 and DTA_NOTIFICACAO_CREDITO between %3 and %4",
    "select * from FIN_TITULO_PAGAMENTO where EMPRESA = %1 and REVENDA = %2 and DTA_PAGAMENTO between %3 and %4",
    "select * from OFI_ORDEM_SERVICO where EMPRESA = %1 and REVENDA = %2 and DTA_ENCERRAMENTO between %3 and %4",
    "select L.* from OFI_ORDEM_SERVICO O, OFI_SERVICO_OS L where O.EMPRESA = %1 and O.REVENDA = %2 and "
    "O.DTA_ENCERRAMENTO between %3 and %4 and L.EMPRESA = O.EMPRESA and L.REVENDA = O.REVENDA and L.NRO_OS = O.NRO_OS",
    "select L.* from OFI_ORDEM_SERVICO O, OFI_PECA_OS L where O.EMPRESA = %1 and O.REVENDA = %2 and "
    "O.DTA_ENCERRAMENTO between %3 and %4 and L.EMPRESA = O.EMPRESA and L.REVENDA = O.REVENDA and L.NRO_OS = O.NRO_OS",
    "select * from CAC_CONTATO where EMPRESA = %1 and REVENDA = %2 and DTA_CONTATO between %3 and %4",
    "select * from OFI_ATENDIMENTO where EMPRESA = %1 and REVENDA = %2 and DTA_AGENDAMENTO between %3 and %4",
};

// The statements that read the period from `ini` to `fim` (dates as the
// client writes them) for every dealership.
inline QStringList comandosDoPeriodo(TdmConexao& conexao, const QString& ini, const QString& fim)
{
    TClientDataSet* cds = nullptr;
    if (!conexao.RetornaDataset(cds, QStringLiteral("select EMPRESA, REVENDA from GER_REVENDA order by EMPRESA, REVENDA"))) {
        std::fprintf(stderr, "dealerships refused: %s\n", qPrintable(conexao.GetMensagemErro()));
        std::exit(1);
    }
    std::unique_ptr<TClientDataSet> revendas(cds);
    QStringList comandos;
    for (revendas->First(); !revendas->Eof(); revendas->Next())
        for (const char* fonte : kFontes)
            comandos.append(QString::fromLatin1(fonte)
                                .arg(revendas->Fields(0).AsInteger())
                                .arg(revendas->Fields(1).AsInteger())
                                .arg(ini, fim));
    return comandos;
}

}  // namespace bancada
