// The general data module's field toolkit: persistent fields copied from the
// structure of an SQL answer, calculated and lookup fields added one by one, and
// the list-membership test of field selections.
#include "client/general/udmGeral.h"

#include <QHash>
#include <QJsonValue>
#include <QRegularExpression>

#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "proxy/TdmGeralServerClient.h"

namespace {

// How PreparaCamposSds copies a field of each class it knows: the type of the
// new field and whether its size and precision come along.
struct CopiaCampo {
    TFieldType tipo;
    // When false, novoCampo gets size 0; the date, float, blob and memo entries use that, having
    // no length to copy.
    bool tamanho;
    // Set for the two BCD classes only: Size alone does not tell how many digits such a value may
    // have.
    bool precisao;
};

// The class name must match exactly, case included; a class outside the table answers null. The
// pointer stays good after the call because the table is static and const.
const CopiaCampo* copiaDaClasse(const QString& classe)
{
    static const QHash<QString, CopiaCampo> copias = {
        {QStringLiteral("TIntegerField"), {ftInteger, true, false}},
        {QStringLiteral("TSmallintField"), {ftSmallint, true, false}},
        {QStringLiteral("TLargeintField"), {ftLargeint, true, false}},
        {QStringLiteral("TBCDField"), {ftBCD, true, true}},
        {QStringLiteral("TFMTBCDField"), {ftFMTBcd, true, true}},
        {QStringLiteral("TStringField"), {ftString, true, false}},
        {QStringLiteral("TWideStringField"), {ftWideString, true, false}},
        {QStringLiteral("TSQLTimeStampField"), {ftTimeStamp, false, false}},
        // The server answers date columns as date-times: they are kept as time stamps.
        {QStringLiteral("TDateTimeField"), {ftTimeStamp, false, false}},
        {QStringLiteral("TDateField"), {ftDate, false, false}},
        {QStringLiteral("TFloatField"), {ftFloat, false, false}},
        {QStringLiteral("TBlobField"), {ftBlob, false, false}},
        {QStringLiteral("TMemoField"), {ftMemo, false, false}},
    };
    const auto it = copias.constFind(classe);
    return it == copias.constEnd() ? nullptr : &it.value();
}

}  // namespace

// The other methods of this toolkit add their fields through here, so one naming rule holds for
// data, calculated and lookup fields: the component name is the dataset's name plus the field's,
// as cdsSelPeca and DISPONIVEL give cdsSelPecaDISPONIVEL.
TField& TdmGeral::novoCampo(TClientDataSet& MDataSet, const QString& Nome, TFieldType tipo, int tamanho, TFieldKind tipoCampo,
                            const QString& Rotulo)
{
    const QString componente = MDataSet.Name + Nome;
    // Checked before AddField, so a duplicate raises with the dataset still unchanged. Case is
    // ignored: with a field Item present, ITEM is refused too.
    for (int i = 0; i < MDataSet.FieldCount(); ++i)
        if (MDataSet.Fields(i).Name.compare(componente, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(QStringLiteral("A component named %1 already exists").arg(componente));
    TField& campo = MDataSet.AddField(Nome, tipo, tamanho, tipoCampo);
    campo.Name = componente;
    // Without a label the field keeps the one it has by itself.
    if (!Rotulo.isEmpty())
        campo.SetDisplayLabel(Rotulo);
    return campo;
}

// Adds one data field to MDataSet per column of the answer, in the answer's order. With pJaAberto
// the command is ignored and the structure is taken from what cdsPreparaCampos already holds, so
// an earlier call must have left it open.
void TdmGeral::PreparaCamposSds(const QString& sPfComando, TClientDataSet& MDataSet, bool pJaAberto)
{
    // Bound on first use; later calls find the provider set and go on with it.
    if (!cdsPreparaCampos.Provider)
        bind(cdsPreparaCampos, QStringLiteral("dspPreparaCampos"));
    if (!pJaAberto) {
        // Closed first, so that Open runs the new command and the fields read below belong to it
        // and not to the previous one.
        cdsPreparaCampos.Close();
        cdsPreparaCampos.CommandText = sPfComando;
        cdsPreparaCampos.Open();
    }
    for (int i = 0; i < cdsPreparaCampos.FieldCount(); ++i) {
        const TField& origem = cdsPreparaCampos.Fields(i);
        const CopiaCampo* copia = copiaDaClasse(origem.ClassName());
        // An unknown class ends the copy with a message and no exception: the fields added before
        // it stay in MDataSet, and the columns after it are not added.
        if (!copia) {
            MensagemDlg(QStringLiteral("Campo do tipo [%1] encontrado e não previsto!").arg(origem.ClassName()), mtError, {mbOK});
            return;
        }
        // A TStringField of size 40 becomes an ftString of 40, while a TDateTimeField becomes an
        // ftTimeStamp of size 0.
        TField& campo = novoCampo(MDataSet, origem.FieldName, copia->tipo, copia->tamanho ? origem.Size : 0, fkData);
        if (copia->precisao)
            campo.Precision = origem.Precision;
    }
}

void TdmGeral::IncluiCampoInteiroCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Rotulo)
{
    novoCampo(MDataSet, Nome, ftInteger, 0, fkCalculated, Rotulo);
}

void TdmGeral::IncluiCampoDataCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Rotulo)
{
    novoCampo(MDataSet, Nome, ftDate, 0, fkCalculated, Rotulo);
}

void TdmGeral::IncluiCampoLargeIntCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Rotulo)
{
    novoCampo(MDataSet, Nome, ftLargeint, 0, fkCalculated, Rotulo);
}

void TdmGeral::IncluiCampoFloatCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Mascara, const QString& Rotulo,
                                         int Precisao)
{
    TField& campo = novoCampo(MDataSet, Nome, ftFloat, 0, fkCalculated, Rotulo);
    campo.Precision = Precisao;
    // The mask shapes only the text shown; the calculated value keeps its decimals.
    campo.DisplayFormat = Mascara;
}

void TdmGeral::IncluiCampoStringCalculado(TClientDataSet& MDataSet, const QString& Nome, const QString& Rotulo, int Tamanho)
{
    novoCampo(MDataSet, Nome, ftString, Tamanho, fkCalculated, Rotulo);
}

void TdmGeral::IncluiCampoStringLookUp(TClientDataSet& MDataSet, TClientDataSet& LkMDataSet, const QString& Nome, const QString& Rotulo,
                                       const QString& CampoChave, const QString& LkCampoChave, const QString& LkCampoResultado,
                                       int Tamanho)
{
    // The value comes from the row of LkMDataSet whose LkCampoChave equals this dataset's
    // CampoChave. LkMDataSet is handed over by address, so it has to live for as long as the field
    // looks values up in it.
    TField& campo = novoCampo(MDataSet, Nome, ftString, Tamanho, fkLookup, Rotulo);
    campo.KeyFields = CampoChave;
    campo.LookupKeyFields = LkCampoChave;
    campo.LookupResultField = LkCampoResultado;
    campo.SetLookupDataSet(&LkMDataSet);
}

bool TdmGeral::EncontrouCampo(const QString& lista, const QString& Campo)
{
    // Strips blanks and single quotes at both ends of an item and leaves those inside it. The list
    // 'A', 'B C' holds A and B C, so B C is found, but b c is not, as case counts.
    static const QRegularExpression margens(QStringLiteral("^[\\s']+|[\\s']+$"));
    for (const QString& item : lista.split(QLatin1Char(',')))
        if (!Campo.isEmpty() && QString(item).remove(margens) == Campo)
            return true;
    // Also the answer for an empty Campo, even when the list has an empty item, as in A,,B.
    return false;
}

double TdmGeral::MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo, const QString& Opcao,
                               double Quantidade, bool UsaTransacao)
{
    // The work is done by the overload that takes a connection, here the one of the connection
    // module.
    return MovimentaItem(&conexao().SQLConnection, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade, UsaTransacao);
}

int TdmGeral::RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente, int Tributacao,
                         const QString& TipoItem, const QString& UFForaMunicipio, const QString& NCM, int PIndicadorPresenca,
                         double EndClienteEmissaoNF)
{
    // Worked out by the server, so the proxy must exist before the first call.
    return xPbGeralSC->RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem, UFForaMunicipio, NCM,
                                  PIndicadorPresenca, EndClienteEmissaoNF);
}
