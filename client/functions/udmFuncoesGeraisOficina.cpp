// Checks behind the workshop and vehicle-sales screens: the fault-code (DTC)
// grid of a workshop order, the next entry of a contact's requested parts, the
// transaction types a vehicle's last invoice allows, older identical vehicles
// in stock, the internal services taken off a vehicle's cost, the gate release
// of a sale and the status of an automaker sales-force order.
#include "client/functions/udmFuncoesGerais.h"

#include <array>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"

namespace {

// The code types of the grid, in their order (the number is the position + 1).
const std::array<const char*, 7> kTiposDTC = {
    "Motor & Câmbio (PCM) - KOEO", "Motor & Câmbio (PCM) - KOEC", "Motor & Câmbio (PCM) - KOER", "Carroceria", "Chassis",
    "Comunicação", "Outros"};
// Number of code columns per type. Both name helpers and all the loops count from 1 to this value,
// so raising it requires matching columns in the grid and in the stored table.
constexpr int kCodigosDTC = 6;

// Column name on the screen side: 3 gives "DTC3".
QString campoGrade(int n)
{
    return QStringLiteral("DTC%1").arg(n);
}

// Column name on the stored side: 3 gives "COD_DTC_3". Loading and saving pair the two names by
// the same number.
QString campoGravado(int n)
{
    return QStringLiteral("COD_DTC_%1").arg(n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Fault codes

void TdmFuncoesGerais::CarregaGridDTC(TClientDataSet& dPfCdsGrid, TClientDataSet& dPfCdsFonte, bool bPfCriarLinhas)
{
    // With this flag the grid is rebuilt with one blank row per type. Without it the rows must
    // already exist, and types absent from the source keep the codes they had.
    if (bPfCriarLinhas) {
        dPfCdsGrid.Close();
        dPfCdsGrid.CreateDataSet();
        if (!dPfCdsGrid.Active())
            dPfCdsGrid.Open();
        // Keeps the rows in type order.
        dPfCdsGrid.SetIndexFieldNames(QStringLiteral("TIPO_DTC"));
        for (size_t i = 0; i < kTiposDTC.size(); ++i) {
            dPfCdsGrid.Append();
            // The stored number is the array position plus one: index 0 becomes type 1 and index 6
            // becomes type 7. Reordering the names would therefore change the meaning of stored
            // rows, and VerificaDTC tests these numbers directly.
            dPfCdsGrid.FieldByName(QStringLiteral("TIPO_DTC")).SetAsInteger(int(i) + 1);
            // The description is written by position, so it must remain the second column of the
            // grid's definition.
            dPfCdsGrid.Fields(1).SetAsString(QString::fromUtf8(kTiposDTC[i]));
            // Codes start as empty strings, the value that AtualizaDTC and VerificaDTC test for.
            for (int n = 1; n <= kCodigosDTC; ++n)
                dPfCdsGrid.FieldByName(campoGrade(n)).SetAsString(QString());
            dPfCdsGrid.Post();
        }
    }
    // The source is read from where the caller left it.
    while (!dPfCdsFonte.Eof()) {
        const int tipo = dPfCdsFonte.FieldByName(QStringLiteral("TIPO_DTC")).AsInteger();
        // A source row whose type has no row in the grid is skipped. If a type occurs twice, the
        // later row overwrites all six codes of the earlier one.
        if (dPfCdsGrid.Locate(QStringLiteral("TIPO_DTC"), tipo)) {
            dPfCdsGrid.Edit();
            for (int n = 1; n <= kCodigosDTC; ++n)
                dPfCdsGrid.FieldByName(campoGrade(n)).SetAsString(dPfCdsFonte.FieldByName(campoGravado(n)).AsString());
            dPfCdsGrid.Post();
        }
        dPfCdsFonte.Next();
    }
    // Puts the grid back on its first row; the source is left at its end.
    dPfCdsGrid.First();
}

// Brings the stored rows in line with the grid, one type at a time. A type with codes is updated
// or added, a type without codes is deleted if stored and otherwise ignored. The changes are
// posted to the destination dataset, and this method does not apply them to the database.
void TdmFuncoesGerais::AtualizaDTC(TClientDataSet& dPfCdsGrid, TClientDataSet& dPfCdsDestino, int iPfNroOS, int iPfNroLinha)
{
    dPfCdsGrid.First();
    while (!dPfCdsGrid.Eof()) {
        const int tipo = dPfCdsGrid.FieldByName(QStringLiteral("TIPO_DTC")).AsInteger();
        // The codes are collected before the destination is touched, because whether all six are
        // empty decides between deleting and saving.
        QStringList codigos;
        bool vazia = true;
        for (int n = 1; n <= kCodigosDTC; ++n) {
            codigos << dPfCdsGrid.FieldByName(campoGrade(n)).AsString();
            // Stays true only while each code read so far is empty, so a single filled column is
            // enough to keep the row.
            vazia = vazia && codigos.last().isEmpty();
        }

        bool grava = false;
        // The match is on the type alone, so the destination should hold the rows of a single
        // order, or of a single line of it; otherwise a row of another one could be changed.
        if (dPfCdsDestino.Locate(QStringLiteral("TIPO_DTC"), tipo)) {
            if (vazia) {
                // A type whose codes were all erased on screen leaves no blank row behind. grava
                // stays false, as there is nothing left to post.
                dPfCdsDestino.Delete();
            } else {
                // An existing row keeps its company, dealership, order and line; just its codes
                // are rewritten below.
                dPfCdsDestino.Edit();
                grava = true;
            }
        } else if (!vazia) {
            dPfCdsDestino.Append();
            dPfCdsDestino.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(session().Empresa());
            dPfCdsDestino.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(session().Revenda());
            dPfCdsDestino.FieldByName(QStringLiteral("NRO_OS")).SetAsInteger(iPfNroOS);
            dPfCdsDestino.FieldByName(QStringLiteral("TIPO_DTC")).SetAsInteger(tipo);
            // -1 means the codes belong to no particular line, so LINHA and SEQUENCIA are left
            // unset. With a line number, the sequence is fixed at 1.
            if (iPfNroLinha != -1) {
                dPfCdsDestino.FieldByName(QStringLiteral("LINHA")).SetAsInteger(iPfNroLinha);
                dPfCdsDestino.FieldByName(QStringLiteral("SEQUENCIA")).SetAsInteger(1);
            }
            grava = true;
        }
        if (grava) {
            // Shared by the edited and the appended row, both of which are still open for writing
            // here. The list starts at 0, so COD_DTC_1 takes codigos[0].
            for (int n = 1; n <= kCodigosDTC; ++n)
                dPfCdsDestino.FieldByName(campoGravado(n)).SetAsString(codigos[n - 1]);
            dPfCdsDestino.Post();
        }
        dPfCdsGrid.Next();
    }
    dPfCdsGrid.First();
}

// Tells whether any of the types that matter has at least one code. The grid's cursor is moved: it
// ends on the last row when a code is found and on the first when none is.
bool TdmFuncoesGerais::VerificaDTC(TClientDataSet& dPfCdsGrid)
{
    dPfCdsGrid.First();
    while (!dPfCdsGrid.Eof()) {
        const int tipo = dPfCdsGrid.FieldByName(QStringLiteral("TIPO_DTC")).AsInteger();
        // Engine (1 to 3) and communication (6) codes are the ones that matter.
        if (tipo == 1 || tipo == 2 || tipo == 3 || tipo == 6) {
            // One filled column is enough. A grid whose only code is under type 4 gives false,
            // while the same code under type 6 gives true.
            for (int n = 1; n <= kCodigosDTC; ++n)
                if (!dPfCdsGrid.FieldByName(campoGrade(n)).AsString().isEmpty()) {
                    dPfCdsGrid.Last();
                    return true;
                }
        }
        dPfCdsGrid.Next();
    }
    dPfCdsGrid.First();
    return false;
}

// ---------------------------------------------------------------------------
// Workshop and vehicle queries

int TdmFuncoesGerais::BuscaProximoNroLancamento(int Contato)
{
    TClientDataSet* ds = nullptr;
    const bool leu = conexao().RetornaDataset(
        ds, QStringLiteral(" SELECT max(NRO_LANCAMENTO) NRO_LANCAMENTO FROM OFI_PECA_SOLICITADA  where EMPRESA = ") +
                QString::number(session().Empresa()) + QStringLiteral("   and REVENDA = ") + QString::number(session().Revenda()) +
                QStringLiteral(" and CONTATO = ") + QString::number(Contato));
    const std::unique_ptr<TClientDataSet> dono(ds);
    // A failed query is shown to the user and still yields 1, so the caller cannot tell it from a
    // contact without entries.
    if (!leu) {
        MensagemDlg(conexao().GetMensagemErro(), mtError, {mbOK});
        return 1;
    }
    if (!ds || ds->IsEmpty())
        return 1;
    // SQL max() without grouping returns one row even when nothing matches, with a null value, so
    // a contact's first entry normally passes through here and not through the test above.
    return ds->FieldByName(QStringLiteral("NRO_LANCAMENTO")).AsInteger() + 1;
}

// Returns true when the transaction may be used: it has no linked types, the vehicle has no
// matching invoice, or the type of its last invoice is among the linked ones. On false,
// sPfMensErro holds a text listing the linked types and that last invoice; on true it is empty.
bool TdmFuncoesGerais::VerificaTransacoesVinculadas(int iPfEmpresa, const QString& sPfVeiculo, const QString& sPfTransacao,
                                                    QString& sPfMensErro)
{
    sPfMensErro.clear();
    // Reads a query whose failure must not read as "nothing found".
    const auto consulta = [this](const QString& sql) {
        TClientDataSet* ds = nullptr;
        const bool leu = conexao().RetornaDataset(ds, sql);
        // Ownership is taken before the failure test so that the dataset is freed when the
        // exception is thrown.
        std::unique_ptr<TClientDataSet> dono(ds);
        if (!leu)
            throw Exception(conexao().GetMensagemErro());
        return dono;
    };

    const std::unique_ptr<TClientDataSet> vinculadas = consulta(
        QStringLiteral("select V.TIPO_TRANSACAO, V.TIPO_TRANSACAO_VINCULADA, T.DES_TIPO_TRANSACAO"
                       "  from FAT_TIPO_TRANSACAO_VINCULADA V, FAT_TIPO_TRANSACAO T"
                       " where V.TIPO_TRANSACAO_VINCULADA = T.TIPO_TRANSACAO"
                       "   and V.TIPO_TRANSACAO = ") + QuotedStr(sPfTransacao));
    // A transaction without links is unrestricted, which also saves the heavier invoice query.
    if (!vinculadas || vinculadas->IsEmpty())
        return true;

    // Looks at invoices of the whole company, not of one dealership, and just those with status
    // 'F'. The descending processing date puts the latest first, and the code below reads that row
    // alone.
    const std::unique_ptr<TClientDataSet> notas = consulta(
        QStringLiteral("select MC.EMPRESA, MC.REVENDA, MC.NUMERO_NOTA_FISCAL, MC.SERIE_NOTA_FISCAL, MC.TIPO_TRANSACAO,"
                       "       MC.DTA_ENTRADA_SAIDA, MV.VEICULO, VE.SITUACAO, VE.REVENDA_ORIGEM"
                       "  from FAT_MOVIMENTO_VEICULO MV"
                       " inner join FAT_MOVIMENTO_CAPA MC on (MC.EMPRESA = MV.EMPRESA and MC.REVENDA = MV.REVENDA"
                       "       and MC.NUMERO_NOTA_FISCAL = MV.NUMERO_NOTA_FISCAL and MC.SERIE_NOTA_FISCAL = MV.SERIE_NOTA_FISCAL"
                       "       and MC.TIPO_TRANSACAO = MV.TIPO_TRANSACAO and MC.CONTADOR = MV.CONTADOR)"
                       " inner join VEI_VEICULO VE on (VE.EMPRESA = MV.EMPRESA and VE.VEICULO = MV.VEICULO)"
                       " where MV.EMPRESA = ") +
        QString::number(iPfEmpresa) + QStringLiteral("   and MV.VEICULO = ") + QuotedStr(sPfVeiculo) +
        QStringLiteral("   and MC.STATUS = 'F' order by MC.DTA_PROCESSAMENTO desc"));
    if (!notas || notas->IsEmpty())
        return true;

    const QString ultimaTransacao = notas->FieldByName(QStringLiteral("TIPO_TRANSACAO")).AsString();
    // Example: if the type is linked to A and B, a last invoice of type B is accepted and one of
    // type C goes on to the message.
    if (vinculadas->Locate(QStringLiteral("TIPO_TRANSACAO;TIPO_TRANSACAO_VINCULADA"), QVariantList{sPfTransacao, ultimaTransacao}))
        return true;

    QStringList linhas;
    linhas << QStringLiteral("Nota do tipo [") + sPfTransacao + QStringLiteral("] está vinculada as seguintes transações:") << QString();
    // Rewinds with First() because the search above may have moved the cursor and the list must
    // show every linked type.
    for (vinculadas->First(); !vinculadas->Eof(); vinculadas->Next())
        linhas << QStringLiteral("[") + vinculadas->FieldByName(QStringLiteral("TIPO_TRANSACAO_VINCULADA")).AsString() +
                      QStringLiteral("] ") + vinculadas->FieldByName(QStringLiteral("DES_TIPO_TRANSACAO")).AsString();
    linhas << QString() << QStringLiteral("Última nota emitida para o veículo [") + sPfVeiculo + QStringLiteral("]:")
           << QStringLiteral("-Nota: ") + notas->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL")).AsString()
           << QStringLiteral("-Série: ") + notas->FieldByName(QStringLiteral("SERIE_NOTA_FISCAL")).AsString()
           << QStringLiteral("-Transação: ") + ultimaTransacao
           << QStringLiteral("-Data: ") + notas->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA")).AsString() << QString()
           << QStringLiteral("*VERIFIQUE O CADASTRO DE TIPOS DE TRANSAÇÃO*");
    for (const QString& linha : linhas)
        sPfMensErro += linha + QStringLiteral("\r\n");
    return false;
}

// Looks for an equal vehicle bought earlier from the factory and not tied to another proposal.
// Equal means the same model, colour, options, manufacture and model years and package. The search
// covers the company, while the proposals examined are those of pfRevenda.
bool TdmFuncoesGerais::ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta, const QString& pfVeiculo,
                                                 QString& pfVeiculoMaisAntigo)
{
    const QString empresa = QString::number(pfEmpresa);
    // The coalesce to 'X' makes two missing option lists or packages compare as equal, since null
    // = null is not true in SQL. The date test is strict, so a vehicle bought on the same date
    // does not count. The proposal being edited is left out by number, and proposals in situation
    // '8' do not hold a vehicle.
    const QString sql =
        QStringLiteral(
            "select V.VEICULO, V.MODELO, V.COR, V.OPCIONAIS, F.ANO_FABRICACAO, F.ANO_MODELO, F.PACOTE, V.DTA_COMPRA_FABRICA"
            "  from VEI_VEICULO V"
            " inner join OFI_FICHA_SEGUIMENTO F on (F.CHASSI = V.CHASSI)"
            " inner join VEI_SITUACAO S on (V.EMPRESA = S.EMPRESA and V.SITUACAO = S.SITUACAO)"
            " inner join (select V1.EMPRESA, V1.VEICULO, V1.MODELO, V1.COR, V1.OPCIONAIS, F1.ANO_FABRICACAO, F1.ANO_MODELO,"
            "                    F1.PACOTE, V1.DTA_COMPRA_FABRICA"
            "               from VEI_VEICULO V1 inner join OFI_FICHA_SEGUIMENTO F1 on (F1.CHASSI = V1.CHASSI)) O"
            "    on (O.EMPRESA = ") +
        empresa + QStringLiteral(" and O.VEICULO = ") + QuotedStr(pfVeiculo) +
        QStringLiteral(
            ")"
            " where V.EMPRESA = O.EMPRESA and V.VEICULO <> O.VEICULO and V.DTA_COMPRA_FABRICA < O.DTA_COMPRA_FABRICA"
            "   and V.MODELO = O.MODELO and V.COR = O.COR and coalesce(V.OPCIONAIS,'X') = coalesce(O.OPCIONAIS,'X')"
            "   and F.ANO_FABRICACAO = O.ANO_FABRICACAO and F.ANO_MODELO = O.ANO_MODELO"
            "   and coalesce(F.PACOTE, 'X') = coalesce(O.PACOTE, 'X') and S.LOCALIZACAO = 'E'"
            "   and not exists (select P.VEICULO from VEI_PROPOSTA P where P.EMPRESA = ") +
        empresa + QStringLiteral(" and P.REVENDA = ") + QString::number(pfRevenda) + QStringLiteral(" and P.PROPOSTA <> ") +
        QString::number(pfProposta) +
        QStringLiteral(" and P.VEICULO = V.VEICULO and P.SITUACAO <> '8')"
                       " order By V.DTA_COMPRA_FABRICA DESC, V.VEICULO");
    TClientDataSet* ds = nullptr;
    const bool leu = conexao().RetornaDataset(ds, sql);
    const std::unique_ptr<TClientDataSet> dono(ds);
    // Failure is raised instead of returned, because false would tell the caller that no older
    // vehicle exists.
    if (!leu)
        throw Exception(conexao().GetMensagemErro());
    if (ds && !ds->IsEmpty()) {
        // The first row is the older vehicle with the latest purchase date. For a vehicle bought
        // on 20 March, with others from 10 January and 5 March, the one from 5 March is returned;
        // equal dates are settled by vehicle code.
        pfVeiculoMaisAntigo = ds->FieldByName(QStringLiteral("VEICULO")).AsString();
        return true;
    }
    pfVeiculoMaisAntigo.clear();
    return false;
}

// Returns a piece of SQL for the caller to place in its own query, not an amount. The arguments
// are inserted as they come, so they may be column names, and literals must arrive already quoted.
// A column whose table alias is also used inside, such as OFI or OSO, would refer to the inner
// table.
QString TdmFuncoesGerais::DesconsideraServicos(const QString& pEmpresa, const QString& pRevenda_Origem, const QString& pChassi)
{
    // "0" keeps the caller's expression valid when the deduction is switched off. It matches the
    // coalesce in the fragment, which also gives 0 when no service qualifies.
    if (!bPvDesconsideraServicos)
        return QStringLiteral("0");
    // The dealership's inventory setting chooses the order's issue ("E") or
    // closing ("N") date to compare with the vehicle's latest entry.
    return QStringLiteral(
               "coalesce((SELECT sum(cast((OSO.VAL_SERVICO * OSO.QUANTIDADE) AS NUMERIC(12,2)))"
               " FROM OFI_ATENDIMENTO OFI"
               " INNER JOIN OFI_SERVICO_OS OSO ON (OSO.EMPRESA = OFI.EMPRESA AND OSO.REVENDA = OFI.REVENDA AND OSO.CONTATO = OFI.CONTATO)"
               " INNER JOIN OFI_TIPO_SERVICO OTS ON (OTS.EMPRESA = OFI.EMPRESA AND OTS.REVENDA = OFI.REVENDA"
               " AND OTS.TIPO_SERVICO = OSO.TIPO_SERVICO)"
               " INNER JOIN OFI_ORDEM_SERVICO OOS ON (OOS.EMPRESA = OSO.EMPRESA AND OOS.REVENDA = OSO.REVENDA AND OOS.NRO_OS = OSO.NRO_OS)"
               " WHERE OFI.EMPRESA = ") +
           pEmpresa + QStringLiteral(" AND OFI.REVENDA = ") + pRevenda_Origem + QStringLiteral(" AND OFI.CHASSI = ") + pChassi +
           QStringLiteral(
               " AND OTS.TIPO_SERVICO_OS = 'I' AND OSO.SITUACAO = 'N' AND OSO.TIPO_REQUISICAO = 1"
               " AND CASE (SELECT VP.DTA_INVENTARIO_VEICULO FROM VEI_PARAMETRO VP WHERE VP.EMPRESA = OFI.EMPRESA AND VP.REVENDA = OFI.REVENDA)"
               " WHEN 'E' THEN OOS.DTA_EMISSAO WHEN 'N' THEN OOS.DTA_ENCERRAMENTO END >="
               " (SELECT MAX(VV1.DTA_ENTRADA) FROM VEI_VEICULO VV1 WHERE VV1.CHASSI = OFI.CHASSI"
               " AND VV1.DTA_ENTRADA = (SELECT MAX(DTA_ENTRADA) FROM VEI_VEICULO WHERE CHASSI = VV1.CHASSI))), 0)");
}

// For callers that need just the yes or no; the delivery date goes into a local that is dropped.
bool TdmFuncoesGerais::PortariaLiberada(int pProposta, int pEmpresa, int pRevenda)
{
    TDateTime descartada = 0;
    return PortariaLiberada(pProposta, pEmpresa, pRevenda, descartada);
}

// Tells whether the gate lets the proposal's vehicle out. One row with situation "N" blocks it; no
// rows at all also gives false, and in that case pDtLiberacao is not touched.
bool TdmFuncoesGerais::PortariaLiberada(int pProposta, int pEmpresa, int pRevenda, TDateTime& pDtLiberacao)
{
    TClientDataSet* ds = nullptr;
    // The left joins keep the proposal in the result even without an invoice, gate record or
    // scheduled delivery. Several invoices for the same contact produce several rows, which is why
    // they are all examined below.
    conexao().RetornaDataset(
        ds, QStringLiteral("SELECT GP.SITUACAO, ENT.DTA_ENTREGA_PREVISTA FROM VEI_PROPOSTA VP"
                           " LEFT JOIN FAT_MOVIMENTO_CAPA FMC ON (VP.EMPRESA = FMC.EMPRESA AND VP.REVENDA = FMC.REVENDA"
                           " AND VP.CONTATO = FMC.CONTATO)"
                           " LEFT JOIN GER_PORTARIA GP ON (FMC.EMPRESA = GP.EMPRESA AND FMC.REVENDA = GP.REVENDA"
                           " AND FMC.FATOPERACAO = GP.OPERACAO)"
                           " LEFT OUTER JOIN VEI_AGENDA_ENTREGA ENT ON (ENT.EMPRESA = VP.EMPRESA AND ENT.REVENDA = VP.REVENDA"
                           " AND ENT.PROPOSTA = VP.PROPOSTA)"
                           "WHERE vp.EMPRESA = ") +
                QString::number(pEmpresa) + QStringLiteral(" AND vp.REVENDA = ") + QString::number(pRevenda) +
                QStringLiteral(" AND vp.PROPOSTA = ") + QString::number(pProposta));
    const std::unique_ptr<TClientDataSet> dono(ds);
    if (!ds || ds->IsEmpty())
        return false;
    // A missing gate record (null situation) counts as released.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Set before the situation is tested, so a blocked sale also returns a date. With several
        // rows, the value is that of the last one read.
        pDtLiberacao = ds->FieldByName(QStringLiteral("DTA_ENTREGA_PREVISTA")).AsDateTime();
        // A null situation followed by an "N" stops at the second row and gives false.
        if (ds->FieldByName(QStringLiteral("SITUACAO")).AsString() == u"N")
            return false;
    }
    return true;
}

// Marks the order for sending and sets its status and delivery date in one statement. It reaches
// just the orders whose NUMERO_DN belongs to this dealership with UTILIZA_SALES_FORCE set to 'S';
// for other dealerships no row matches.
void TdmFuncoesGerais::AtualizaPedidoSalesFord(int pEmpresa, int pRevenda, int pPedido, const QString& pStatus)
{
    // "Entrega" is the one status translated; any other text is stored as received, so callers
    // must pass it in the form the table expects.
    const QString status = pStatus == u"Entrega" ? QStringLiteral("Billed") : pStatus;
    const QString empresa = QString::number(pEmpresa), revenda = QString::number(pRevenda), pedido = QString::number(pPedido);
    // The scheduled delivery is the one of the order's own dealership: the
    // proposal number alone repeats across dealerships.
    const bool executou = conexao().ExecutaDireto(
        QStringLiteral("UPDATE FOR_SALES_PEDIDO SET FOR_SALES_PEDIDO.STATUS = ") + QuotedStr(status) +
        QStringLiteral(", FOR_SALES_PEDIDO.STATUS_ENVIO = 'A' , DATA_ENTREGA = (SELECT AE.DTA_ENTREGA_PREVISTA FROM VEI_AGENDA_ENTREGA AE"
                       " WHERE AE.EMPRESA = ") +
        empresa + QStringLiteral(" AND AE.REVENDA = ") + revenda + QStringLiteral(" AND AE.proposta = ") + pedido +
        QStringLiteral(") WHERE FOR_SALES_PEDIDO.NUMERO_PEDIDO_DMS = ") + pedido +
        QStringLiteral(" AND FOR_SALES_PEDIDO.NUMERO_DN IN (SELECT FP.NUMERO_DN FROM FOR_PARAMETRO FP WHERE FP.EMPRESA = ") + empresa +
        QStringLiteral(" AND FP.REVENDA = ") + revenda + QStringLiteral(" AND FP.UTILIZA_SALES_FORCE = 'S')"));
    // The method returns nothing, so an exception is how the caller learns that the update failed.
    if (!executou)
        throw Exception(conexao().GetMensagemErro());
}
