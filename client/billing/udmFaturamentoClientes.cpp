// Client registration (its own change log) and the CPF/CNPJ duplicate checks.
//
// A client row logs itself: one header of type "I" and one item per filled
// field, written in the same server transaction as the row's apply, so a
// client the server refuses leaves no log. The duplicate checks put a CPF
// into SQL as a number (FAT_PESSOA_FISICA.CPF is numeric, so "01234567890"
// finds 1234567890) and only when it is made of digits; a CNPJ goes quoted.
#include "client/billing/udmFaturamento.h"

#include <memory>

#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "proxy/TdmFaturamentoServerClient.h"

namespace {

// The user function that lets one CPF be registered once as client and once
// as supplier.
constexpr int kFuncaoDuplicidadeCpf = 1018;
// The counter of change-log numbers, kept for company 1 and dealership 1.
constexpr int kEmpresaContadorLog = 1;
constexpr int kRevendaContadorLog = 1;

// The rows of a query through the connection module; its error raises.
std::unique_ptr<TClientDataSet> clientesConsulta(TdmConexao& conexao, const QString& sql)
{
    TClientDataSet* ds = nullptr;
    const bool ok = conexao.RetornaDataset(ds, sql);
    std::unique_ptr<TClientDataSet> dono(ds);
    if (!ok)
        throw EDatabaseError(conexao.GetMensagemErro());
    return dono;
}

// A CPF goes into SQL unquoted, as the number the column holds: digits only.
QString clientesCpfNumerico(const QString& codigo)
{
    const QString cpf = codigo.trimmed();
    for (const QChar c : cpf)
        if (c < u'0' || c > u'9')
            throw EConvertError(QStringLiteral("CPF inválido: [%1]. Informe apenas os números.").arg(codigo));
    return cpf;
}

void clientesExecuta(TSQLDataSetZelt& sds, const QString& sql)
{
    sds.Close();
    sds.CommandText = sql;
    sds.ExecSQL();
}

}  // namespace

void TdmFaturamento::ligaClientes()
{
    cdsIncluiCliente.AfterInsert = [this](TClientDataSet& d) { cdsIncluiClienteAfterInsert(d); };
    cdsIncluiCliente.BeforePost = [this](TClientDataSet& d) { cdsIncluiClienteBeforePost(d); };
    // A post that fails after the log takes the log back with it.
    cdsIncluiCliente.OnPostError = [this](TClientDataSet& d, EDatabaseError& e, TDataAction&) { Registro().recusaPost(d, e); };
}

void TdmFaturamento::cdsIncluiClienteAfterInsert(TClientDataSet& DataSet)
{
    const TAplicacao& apl = session::sessaoDoModulo(nullptr);
    DataSet.FieldByName(QStringLiteral("EMPRESA_ORIGEM")).SetAsInteger(apl.Empresa());
    DataSet.FieldByName(QStringLiteral("REVENDA_ORIGEM")).SetAsInteger(apl.Revenda());
}

void TdmFaturamento::cdsIncluiClienteBeforePost(TClientDataSet& DataSet)
{
    TField& origem = DataSet.FieldByName(QStringLiteral("ORIGEM"));
    if (origem.IsNull())
        origem.SetAsString(QStringLiteral("A"));

    TdmConexao& conexao = ligacao_.conexao();
    const TAplicacao& apl = session::sessaoDoModulo(nullptr);
    TdmGeral& geral = functions::moduloGeral();
    Registro().abreLogProprio(DataSet);
    try {
        // Inside the transaction the number goes back with a rollback.
        const int numero = conexao.EmTransacao()
                               ? geral.BuscaProximoNumeroTran(&conexao.SQLConnection, kEmpresaContadorLog, kRevendaContadorLog,
                                                              QStringLiteral("GER_LOG_CADASTROS"),
                                                              QStringLiteral("LOG_CADASTROS"), 1)
                               : geral.BuscaProximoNumero(kEmpresaContadorLog, kRevendaContadorLog,
                                                          QStringLiteral("GER_LOG_CADASTROS"), QStringLiteral("LOG_CADASTROS"), 1);
        const QString n = QString::number(numero);
        clientesExecuta(geral.sdsAux,
                        QStringLiteral("INSERT INTO GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, USUARIO, DTA_ALTERACAO,  "
                                       "TIPO_ALTERACAO, TABELA)  VALUES (") +
                            QStringList{n, QString::number(apl.Empresa()), QString::number(apl.Revenda()),
                                        QString::number(apl.Usuario()),
                                        DataHoraPSql(apl.BancoDados(), geral.DataHoraBD(false, true)),
                                        QStringLiteral("'I'"), QStringLiteral("'FAT_CLIENTE'")}
                                .join(u',') +
                            u')');
        const QString chave = QuotedStr(DataSet.FieldByName(QStringLiteral("CLIENTE")).AsString());
        for (int i = 0; i < DataSet.FieldCount(); ++i) {
            TField& campo = DataSet.Fields(i);
            if (campo.FieldKind != fkData)
                continue;
            const QString valor = data::variantToText(campo.NewValue(), campo.DataType());
            if (valor.isEmpty())
                continue;
            clientesExecuta(geral.sdsAux,
                            QStringLiteral("INSERT INTO GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, VALOR_ANTERIOR,  "
                                           "VALOR_ATUAL, CONTEUDO_CHAVE)  VALUES (") +
                                n + u',' + QuotedStr(campo.FieldName) + QStringLiteral(",''") + u',' + QuotedStr(valor) +
                                u',' + chave + u')');
        }
    } catch (...) {
        Registro().falhaPost(DataSet);
        throw;
    }
}

bool TdmFaturamento::GetPermiteDuplicidadeCadastroCpf()
{
    TdmConexao& conexao = ligacao_.conexao();
    return conexao.ExecutaSQLString(QStringLiteral("SELECT 'S' FROM GER_FUNCAO_USUARIO WHERE FUNCAO = %1 AND USUARIO = %2")
                                        .arg(kFuncaoDuplicidadeCpf)
                                        .arg(session::sessaoDoModulo(nullptr).Usuario())) == u"S";
}

bool TdmFaturamento::GetClienteFornecedor(const QString& ACliFor)
{
    if (ACliFor.isEmpty())
        return false;
    const QChar c = ACliFor.at(0).toUpper();
    return c == u'C' || c == u'F';
}

bool TdmFaturamento::ExisteCPFCNPJ(const QString& sPfCodigo, const QString& sPfTipoPessoa, int iPfCliente)
{
    if (sPfCodigo.isEmpty())
        return false;
    const QString sql =
        sPfTipoPessoa == u"F"
            ? QStringLiteral("SELECT FPF.CPF CODIGO, FCL.CLIENTE, FCL.NOME  FROM FAT_PESSOA_FISICA FPF, FAT_CLIENTE FCL "
                             " WHERE FPF.CPF = ") +
                  clientesCpfNumerico(sPfCodigo) + QStringLiteral("   AND FCL.CLIENTE = FPF.CLIENTE")
            : QStringLiteral("SELECT FPJ.CGC CODIGO, FCL.CLIENTE, FCL.NOME  FROM FAT_PESSOA_JURIDICA FPJ, FAT_CLIENTE FCL "
                             " WHERE FPJ.CGC = ") +
                  QuotedStr(sPfCodigo) + QStringLiteral("   AND FCL.CLIENTE = FPJ.CLIENTE");
    const std::unique_ptr<TClientDataSet> ds = clientesConsulta(ligacao_.conexao(), sql);
    // The client itself may come first; another one behind it is still a duplicate.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (ds->FieldByName(QStringLiteral("CLIENTE")).AsInteger() == iPfCliente)
            continue;
        MostraMensagemDlg(QStringLiteral("CPF/CNPJ já cadastrado para o cliente [") +
                              ds->FieldByName(QStringLiteral("CLIENTE")).AsString() + QStringLiteral("] ") +
                              ds->FieldByName(QStringLiteral("NOME")).AsString(),
                          mtWarning, {mbOK});
        return true;
    }
    return false;
}

bool TdmFaturamento::ExisteCPFCNPJ(const QString& sPfCodigo, const QString& sPfTipoPessoa, const QString& sPfCliFor,
                                   bool bPEhDPA, int iPfCliente)
{
    if (!bPEhDPA || !GetPermiteDuplicidadeCadastroCpf() || !GetClienteFornecedor(sPfCliFor))
        return ExisteCPFCNPJ(sPfCodigo, sPfTipoPessoa, iPfCliente);
    if (sPfCodigo.isEmpty())
        return false;
    // The client being edited is not its own duplicate.
    const std::unique_ptr<TClientDataSet> ds = clientesConsulta(
        ligacao_.conexao(),
        QStringLiteral("Select FCL.CLIENTE, FCL.NOME, FCL.CLIFOR  from FAT_PESSOA_FISICA FPF, FAT_CLIENTE FCL "
                       " where FCL.CLIENTE = FPF.CLIENTE   and FPF.CPF = ") +
            clientesCpfNumerico(sPfCodigo) + QStringLiteral("   and FCL.CLIFOR in ('C','F')   and FCL.CLIENTE <> ") +
            QString::number(iPfCliente));
    const int linhas = ds->RecordCount();
    if (linhas == 0)
        return false;
    ds->First();
    if (linhas == 1) {
        const QString clifor = ds->FieldByName(QStringLiteral("CLIFOR")).AsString();
        // Registered once as the other kind: this registration is allowed.
        if (clifor != sPfCliFor.left(1).toUpper())
            return false;
        MostraMensagemDlg(QStringLiteral("CPF/CNPJ já cadastrado para o cliente ") +
                              ds->FieldByName(QStringLiteral("CLIENTE")).AsString() + QStringLiteral(" - ") +
                              ds->FieldByName(QStringLiteral("NOME")).AsString() + QStringLiteral(" - ") + clifor,
                          mtWarning, {mbOK});
        return true;
    }
    QString lista;
    for (; !ds->Eof(); ds->Next())
        lista += ds->FieldByName(QStringLiteral("CLIENTE")).AsString() + QStringLiteral(" - ") +
                 ds->FieldByName(QStringLiteral("NOME")).AsString() + QStringLiteral("\r\n");
    MostraMensagemDlg(QStringLiteral("CPF/CNPJ já cadastrado para os clientes: \r\n\r\n") + lista, mtWarning, {mbOK});
    return true;
}

bool TdmFaturamento::BuscaCliente(int PCliente)
{
    cdsDadosCliente.Close();
    cdsDadosCliente.Params.ParamByName(QStringLiteral("CLIENTE")).SetAsBCD(PCliente);
    cdsDadosCliente.Open();
    return !cdsDadosCliente.IsEmpty();
}

QString TdmFaturamento::BuscaConvenio(int pEmpresa, int pRevenda, int pCliente, const QString& pTipo)
{
    return Servidor().BuscaConvenio(pEmpresa, pRevenda, pCliente, pTipo);
}
