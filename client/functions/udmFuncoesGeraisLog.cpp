// The general-functions module's change log (one header per logged record change
// in GER_LOG_CADASTROS, one item per logged field in GER_LOG_CADASTROS_ITENS),
// its two ready-made dataset handlers, the error log GER_LOG_ERRO and the list of
// companies a master company's records are copied to.
//
// Every statement's answer is read: a log row the server refused raises its
// message, so the caller's transaction can roll the logged change back instead
// of keeping a change whose log was lost.
#include "client/functions/udmFuncoesGerais.h"

#include "client/general/ServicosGeral.h"
#include "client/general/udmGeral.h"
#include "client/session/SQLDataSet.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

namespace {

// Longer values are never logged.
constexpr int kMaxValorLog = 400;
// The counter the change numbers come from, kept for company 1 and dealership 1
// whatever company the change belongs to.
constexpr int kEmpresaContador = 1;
constexpr int kRevendaContador = 1;
const QString kTabelaLog = QStringLiteral("GER_LOG_CADASTROS");
const QString kCampoContador = QStringLiteral("LOG_CADASTROS");
// Of a service call the insert of which logs only its department.
const QString kTabelaAtendimento = QStringLiteral("OFI_ATENDIMENTO");
const QString kCampoDepartamento = QStringLiteral("DEPARTAMENTO");
// The marker of a key aggregate's name: "CHAVE:EMPRESA;REVENDA".
const QString kMarcaChave = QStringLiteral("CHAVE:");
const QString kSeparadorValores = QStringLiteral("   , ");

// Runs one log statement; a refusal raises the server's message.
void ExecutaLog(TdmConexao& conexao, const QString& sql)
{
    if (!conexao.ExecutaDML(sql, false)) {
        const QString motivo = conexao.GetMensagemErro();
        throw EDatabaseError(motivo.isEmpty() ? QStringLiteral("Não foi possível gravar o log de alterações.") : motivo);
    }
}

// The key text of the record the fields of `valores` hold, from the key
// aggregates of `dataSet`: each aggregate named "...CHAVE:A;B[:...]" adds the
// values of A and B, in order, up to the first blank name, joined by "-".
QString ChaveDosAgregados(const TClientDataSet& dataSet, const TClientDataSet& valores)
{
    QString chave;
    for (int i = 0; i < dataSet.Aggregates.Count(); ++i) {
        const QString nome = dataSet.Aggregates[i].AggregateName;
        if (!nome.contains(kMarcaChave))
            continue;
        const QString campos = ExtraiCampo(nome, 2, u':');
        for (int parte = 1;; ++parte) {
            const QString campo = ExtraiCampo(campos, parte, u';');
            if (campo.trimmed().isEmpty())
                break;
            if (!chave.isEmpty())
                chave += u'-';
            chave += valores.FieldByName(campo).AsString();
        }
    }
    return chave;
}

// The table a dataset that follows the key aggregate convention logs to: the
// name of its first aggregate; empty when it has none.
QString TabelaDosAgregados(const TClientDataSet& dataSet)
{
    return dataSet.Aggregates.Count() > 0 ? dataSet.Aggregates[0].AggregateName : QString();
}

}  // namespace

void TdmFuncoesGerais::GravaLogAlteracao(TClientDataSet& DataSet, const QString& sPfTabela, const QString& sPfChave,
                                         const QString& sPfTipo, int pEmpresa, int pRevenda)
{
    // The table name is written into the statement as it is.
    session::checkIdentifier(sPfTabela);
    const int empresa = pEmpresa == -1 ? session().Empresa() : pEmpresa;
    const int revenda = pRevenda == -1 ? session().Revenda() : pRevenda;
    const bool exclusao = sPfTipo == QLatin1String("E");
    const bool inclusao = sPfTipo == QLatin1String("I");

    int numero = 0;  // none drawn yet
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField& campo = DataSet.Fields(i);
        if (campo.FieldKind != fkData)
            continue;
        QString anterior = data::variantToText(campo.OldValue(), campo.DataType());
        QString atual = data::variantToText(campo.NewValue(), campo.DataType());
        if (exclusao)
            atual.clear();
        if (inclusao) {
            anterior.clear();
            // A new record logs one field: the department of a service call,
            // else the first field that holds a value.
            if (sPfTabela == kTabelaAtendimento) {
                if (campo.FieldName != kCampoDepartamento)
                    atual.clear();
            } else if (numero != 0) {
                atual.clear();
            }
        }
        if (anterior.size() > kMaxValorLog || atual.size() > kMaxValorLog || anterior == atual)
            continue;

        if (numero == 0) {
            TdmGeral& geral = functions::moduloGeral();
            // Inside the caller's transaction the number goes back with a rollback.
            numero = conexao().EmTransacao()
                         ? geral.BuscaProximoNumeroTran(&conexao().SQLConnection, kEmpresaContador,
                                                        kRevendaContador, kTabelaLog, kCampoContador, 1)
                         : geral.BuscaProximoNumero(kEmpresaContador, kRevendaContador, kTabelaLog,
                                                    kCampoContador, 1);
            const QStringList cabecalho{
                QString::number(numero),
                QString::number(empresa),
                QString::number(revenda),
                QString::number(session().Usuario()),
                DataHoraPSql(session().BancoDados(), geral.DataHoraBD(false, true)),
                QuotedStr(sPfTipo),
                u'\'' + sPfTabela + u'\'',
            };
            ExecutaLog(conexao(), QStringLiteral(" insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, "
                                                 "USUARIO, DTA_ALTERACAO, TIPO_ALTERACAO, TABELA) values (") +
                                      cabecalho.join(kSeparadorValores) + u')');
        }
        const QStringList item{
            QString::number(numero), QuotedStr(campo.FieldName), QuotedStr(anterior), QuotedStr(atual), QuotedStr(sPfChave),
        };
        ExecutaLog(conexao(), QStringLiteral(" insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, "
                                             "VALOR_ANTERIOR, VALOR_ATUAL, CONTEUDO_CHAVE) values (") +
                                  item.join(kSeparadorValores) + u')');
    }
}

void TdmFuncoesGerais::GravaLogAlteracaoBeforePost(TClientDataSet& DataSet)
{
    const TDataSetState estado = DataSet.State();
    const QString tabela = TabelaDosAgregados(DataSet);
    if ((estado == dsEdit || estado == dsInsert) && !tabela.isEmpty())
        GravaLogAlteracao(DataSet, tabela, ChaveDosAgregados(DataSet, DataSet),
                          estado == dsEdit ? QStringLiteral("A") : QStringLiteral("I"), -1, -1);
}

void TdmFuncoesGerais::GravaLogAlteracaoAfterDelete(TClientDataSet& DataSet)
{
    if (DataSet.State() != dsBrowse)
        return;
    const QString tabela = TabelaDosAgregados(DataSet);
    if (tabela.isEmpty())
        return;
    // After the delete the cursor stands on another record: the deleted one is
    // the change log's last change (the delta lists its deletes in stored
    // order, not in the order they were made). Without a change log the
    // delete is not known.
    if (!DataSet.LogChanges())
        return;
    const TDataPacket linha = DataSet.DeletedRecordData();
    if (linha.IsNull())
        return;
    TClientDataSet registro(QStringLiteral("cdsRegistroExcluido"));
    registro.SetData(linha);
    GravaLogAlteracao(registro, tabela, ChaveDosAgregados(DataSet, registro), QStringLiteral("E"), -1, -1);
}

bool TdmFuncoesGerais::GravaLogErro(int PUsuario, const QString& PFormulario, const QString& PEMessage,
                                    const QString& PSQL, const QString& PMensagem, int PEmpresa, int PRevenda,
                                    const QString& pZeltDMS)
{
    const auto texto = [](const QString& valor) {
        return valor.trimmed().isEmpty() ? QStringLiteral("null") : QuotedStr(valor);
    };
    const bool semLoja = PEmpresa < 1 || PRevenda < 1;
    const QStringList valores{
        QString::number(PUsuario),
        DataHoraPSql(session().BancoDados(), session().DataHora(false, true)),
        texto(PFormulario),
        texto(PEMessage),
        texto(PSQL),
        texto(PMensagem),
        semLoja ? QStringLiteral("null") : QString::number(PEmpresa),
        semLoja ? QStringLiteral("null") : QString::number(PRevenda),
        QuotedStr(pZeltDMS),
    };
    return conexao().ExecutaDML(
        QStringLiteral("insert into GER_LOG_ERRO (USUARIO,    DTA_ERRO,   FORMULARIO, EMESSAGE,   SQL,        "
                       "MENSAGEM,   EMPRESA,    REVENDA,    ZELT_DMS)   values (") +
            valores.join(QStringLiteral(", ")) + QStringLiteral(" )"),
        false);
}

QList<int> TdmFuncoesGerais::EmpresasDuplicacao(int PEmpresaOrigem)
{
    const QString destinos = conexao().ExecutaSQLString(
        QStringLiteral("SELECT EMPRESAS_DESTINO   FROM GER_EMPRESA  WHERE EMPRESA = ") + QString::number(PEmpresaOrigem) +
        QStringLiteral("   AND EMPRESA_MASTER = 'S' "));
    QList<int> empresas;
    if (destinos.isEmpty())
        return empresas;
    for (const QString& parte : destinos.split(u','))
        empresas << StrToIntDef(parte.trimmed(), 0);
    return empresas;
}

TdmFuncoesGerais::LigacaoLogAlteracao::LigacaoLogAlteracao(TdmFuncoesGerais& modulo)
{
    general::servicosGeral().gravaLogAlteracao = [&modulo](TClientDataSet& DataSet, const QString& sPfTabela,
                                                           const QString& sPfChave, const QString& sPfTipo,
                                                           int pEmpresa, int pRevenda) {
        modulo.GravaLogAlteracao(DataSet, sPfTabela, sPfChave, sPfTipo, pEmpresa, pRevenda);
    };
    general::servicosGeral().gravaLogErro = [&modulo](int PUsuario, const QString& PFormulario, const QString& PEMessage,
                                                      const QString& PSQL, const QString& PMensagem, int PEmpresa,
                                                      int PRevenda, const QString& pZeltDMS) {
        return modulo.GravaLogErro(PUsuario, PFormulario, PEMessage, PSQL, PMensagem, PEmpresa, PRevenda, pZeltDMS);
    };
    general::servicosGeral().empresasDuplicacao = [&modulo](int PEmpresaOrigem) {
        return modulo.EmpresasDuplicacao(PEmpresaOrigem);
    };
}

TdmFuncoesGerais::LigacaoLogAlteracao::~LigacaoLogAlteracao()
{
    general::servicosGeral().gravaLogAlteracao = nullptr;
    general::servicosGeral().gravaLogErro = nullptr;
    general::servicosGeral().empresasDuplicacao = nullptr;
}
