// Billing parameters and mandatory client fields: which client classes must
// have their register complete (FAT_PARAMETRO), which fields of which client
// table are mandatory (FAT_CAMPOS_OBRIGATORIOS), and the check of a client
// against them.
#include "client/billing/udmFaturamento2.h"

#include <functional>
#include <optional>

#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

namespace {

// The client-class settings of FAT_PARAMETRO, in the order the update writes them.
constexpr const char* kParametroClasses[] = {
    "OBRIGA_CAMPOS_CLI_ESPECIAL", "OBRIGA_CAMPOS_CLI_NORMAL",       "OBRIGA_CAMPOS_CLI_PRATA",
    "OBRIGA_CAMPOS_CLI_OURO",     "OBRIGA_CAMPOS_CLI_BRONZE",       "OBRIGA_CAMPOS_CLI_LISTA_NEGRA",
    "OBRIGA_CAMPOS_CLI_PROSPECCAO",
};

// Appends a missing field's description: ", " and a line break between two.
void parametroAnexa(QString& faltam, const QString& descricao)
{
    if (faltam.isEmpty())
        faltam = descricao;
    else
        faltam += QStringLiteral(", ") + QLatin1Char('\n') + descricao;
}

// Opens the client's row of `tabela` (aliased `apelido`) in `ds`.
void parametroAbreCliente(TClientDataSet& ds, const QString& tabela, const QString& apelido, int cliente)
{
    ds.Close();
    ds.CommandText = QStringLiteral("select %1.*  from %2 %1  where %1.CLIENTE = ").arg(apelido, tabela) + QString::number(cliente);
    ds.Open();
}

// Appends the description of every listed mandatory field (`campos`) that is
// empty in the row `linha`, in the list's order, unless `pula` leaves it out.
// A field that is not a column of the row raises.
void parametroAnexaVazios(QString& faltam, TClientDataSet& campos, const TClientDataSet& linha,
                          const std::function<bool(const QString&)>& pula)
{
    for (campos.First(); !campos.Eof(); campos.Next()) {
        const QString campo = campos.FieldByName(QStringLiteral("NOME_CAMPO")).AsString();
        if (!pula(campo) && linha.FieldByName(campo).AsString().isEmpty())
            parametroAnexa(faltam, campos.FieldByName(QStringLiteral("DESCRICAO_CAMPO")).AsString());
    }
}

}  // namespace

void TdmFaturamento2::ligaParametros()
{
    cdsParametro.BeforePost = [this](TClientDataSet& d) { cdsParametroBeforePost(d); };
    cdsParametro.AfterPost = [this](TClientDataSet& d) { cdsParametroAfterPost(d); };
}

void TdmFaturamento2::cdsParametroBeforePost(TClientDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(Aplicacao->Empresa());
    DataSet.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(Aplicacao->Revenda());
}

void TdmFaturamento2::cdsParametroAfterPost(TClientDataSet& DataSet)
{
    TAplicacao& apl = *Aplicacao;
    const bool sqlServer = apl.BancoDados() == u"SQLSERVER";
    QString sql = QStringLiteral("UPDATE FAT_PARAMETRO SET ");
    for (const char* coluna : kParametroClasses) {
        const QString valor = DataSet.FieldByName(QLatin1String(coluna)).AsString();
        const bool nulo = sqlServer && valor.isEmpty();
        sql += QStringLiteral(" %1 = ").arg(QLatin1String(coluna)) + (nulo ? QStringLiteral("NULL") : QuotedStr(valor));
        if (coluna != std::end(kParametroClasses)[-1])
            sql += QStringLiteral(" , ");
        else if (nulo)
            sql += QLatin1Char(' ');
    }
    // Only the session dealership's row: every dealership keeps its own settings.
    sql += QStringLiteral(" where EMPRESA = %1 and REVENDA = %2").arg(apl.Empresa()).arg(apl.Revenda());

    // The update waits in the row's own transaction: the shared apply below
    // commits both or, when the server refuses the row, neither.
    TdmConexao& conexao = ligacao_.conexao();
    bool atualizou = false;
    try {
        Registro().abreLogProprio(DataSet);
        atualizou = conexao.ExecutaDML(sql);
    } catch (const Exception&) {  // the report below says why
    }
    if (!atualizou) {
        const QString erro = conexao.GetMensagemErro();
        Registro().falhaPost(DataSet);
        dmGeral->MensagemErro(QStringLiteral("dmFaturamento2"), QStringLiteral("Erro ao atualizar parâmetros."), sql, erro,
                              apl.Usuario(), apl.Empresa(), apl.Revenda(), apl.DataHora(false, true));
    }
    Registro().padraoAfterPost(DataSet);
}

void TdmFaturamento2::VerificaCamposObr(const QString& PTabela)
{
    billing::recriaTextos(cdsCamposObr2, {{"NOME_CAMPO", 40}, {"DESCRICAO_CAMPO", 40}});

    cdsAuxiliar2.Close();
    cdsAuxiliar2.CommandText = QStringLiteral("select NOME_CAMPO,        DESCRICAO_CAMPO   from FAT_CAMPOS_OBRIGATORIOS  where TABELA = ") +
                               QuotedStr(PTabela) + QStringLiteral("   and OBRIGATORIO = 'S'");
    cdsAuxiliar2.Open();
    for (cdsAuxiliar2.First(); !cdsAuxiliar2.Eof(); cdsAuxiliar2.Next()) {
        cdsCamposObr2.Append();
        cdsCamposObr2.FieldByName(QStringLiteral("NOME_CAMPO")).SetAsString(cdsAuxiliar2.FieldByName(QStringLiteral("NOME_CAMPO")).AsString());
        cdsCamposObr2.FieldByName(QStringLiteral("DESCRICAO_CAMPO"))
            .SetAsString(cdsAuxiliar2.FieldByName(QStringLiteral("DESCRICAO_CAMPO")).AsString());
        cdsCamposObr2.Post();
    }
}

QString TdmFaturamento2::CamposObrNaoPreenchidosCli(int pCliente)
{
    TAplicacao& apl = *Aplicacao;
    QString faltam;
    parametroAbreCliente(cdsAuxiliar, QStringLiteral("FAT_CLIENTE"), QStringLiteral("FC"), pCliente);
    if (cdsAuxiliar.IsEmpty())
        return faltam;

    // A Nissan dealership with DI on does not ask the register for the main
    // phone, nor for a foreign client's postal codes (asked once a check).
    std::optional<bool> nissanDI;
    const auto usaNissanDI = [&] {
        if (apl.Marca() != u"NISS")
            return false;
        if (!nissanDI)
            nissanDI = ligacao_.conexao().ExecutaSQLInteger(
                           QStringLiteral("SELECT NP.UTILIZA_NISSAN_DI FROM NIS_PARAMETRO NP WHERE NP.EMPRESA = %1 AND NP.REVENDA = %2")
                               .arg(apl.Empresa())
                               .arg(apl.Revenda())) != 0;
        return *nissanDI;
    };
    VerificaCamposObr(QStringLiteral("FAT_CLIENTE"));
    parametroAnexaVazios(faltam, cdsCamposObr2, cdsAuxiliar, [&](const QString& campo) {
        if (!usaNissanDI())
            return false;
        return campo == u"FONE_PRINCIPAL" ||
               ((campo == u"CEP_ENTREGA" || campo == u"CEP_COBRANCA") &&
                cdsAuxiliar.FieldByName(QStringLiteral("CLIENTE_ESTRANGEIRO")).AsString() == u"S");
    });

    const QString fisJur = cdsAuxiliar.FieldByName(QStringLiteral("FISJUR")).AsString();
    if (fisJur == u"F") {
        // No physical-person row: every mandatory field of it lacks.
        parametroAbreCliente(cdsAuxiliar, QStringLiteral("FAT_PESSOA_FISICA"), QStringLiteral("FPF"), pCliente);
        VerificaCamposObr(QStringLiteral("FAT_PESSOA_FISICA"));
        parametroAnexaVazios(faltam, cdsCamposObr2, cdsAuxiliar, [](const QString&) { return false; });
    } else if (fisJur != u"O" && (apl.Marca() == u"RENA" || apl.Marca() == u"NISS")) {
        parametroAbreCliente(cdsAuxiliar, QStringLiteral("FAT_PESSOA_JURIDICA"), QStringLiteral("FPJ"), pCliente);
        VerificaCamposObr(QStringLiteral("FAT_PESSOA_JURIDICA"));
        parametroAnexaVazios(faltam, cdsCamposObr2, cdsAuxiliar, [](const QString& campo) { return campo == u"SOCIOS"; });
        if (cdsAuxiliar.FieldByName(QStringLiteral("RESPONSAVEL")).AsString().isEmpty())
            parametroAnexa(faltam, QStringLiteral("Responsável"));
    }
    return faltam;
}
