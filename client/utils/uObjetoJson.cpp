#include "client/utils/uObjetoJson.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"

namespace utils::json {

void membroTexto(TJson& j, const char* nome, const QString& valor)
{
    if (valor == QLatin1String("NaoGerarJson"))
        return;
    j[nome] = valor.toStdString();
}

void membroCaracter(TJson& j, const char* nome, QChar valor)
{
    membroTexto(j, nome, valor.isNull() ? QString() : QString(valor));
}

void membroObjeto(TJson& j, const char* nome, const TObjetoJson* valor, TContextoJson* ctx)
{
    if (valor)
        j[nome] = valor->ToJson(ctx, false);
    else
        j[nome] = nullptr;
}

namespace {

// One field of the current row, typed as the object members are.
TJson valorCampo(const TField& campo)
{
    if (campo.IsNull())
        return nullptr;
    switch (campo.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return campo.AsLargeInt();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return campo.AsFloat();
    case ftBoolean: return campo.AsBoolean();
    default: return campo.AsString().toStdString();
    }
}

TJson linhaAtual(const TClientDataSet& ds)
{
    TJson linha = TJson::object();
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& campo = ds.Fields(i);
        if (!campo.IsNull() && campo.AsString() == QLatin1String("NaoGerarJson"))
            continue;
        linha[campo.FieldName.toStdString()] = valorCampo(campo);
    }
    return linha;
}

}  // namespace

TJson dataSet(const TClientDataSet* ds, bool SomenteLinhaDataSet)
{
    if (!ds)
        return nullptr;
    TJson linhas = TJson::array();
    if (ds->FieldCount() == 0) {
        linhas.push_back(TJson::object());
        return linhas;
    }
    if (!ds->Active())
        return linhas;
    if (SomenteLinhaDataSet) {
        if (!ds->IsEmpty())
            linhas.push_back(linhaAtual(*ds));
        return linhas;
    }
    // A second cursor walks the rows, so the dataset's own stays put.
    TClientDataSet cursor;
    cursor.CloneCursor(const_cast<TClientDataSet&>(*ds), false, true);
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        linhas.push_back(linhaAtual(cursor));
    return linhas;
}

void membroDataSet(TJson& j, const char* nome, const TClientDataSet* ds)
{
    j[nome] = dataSet(ds, false);
}

TJson editSelRegistro(const QString& fListaRegsitros, const QString& fCaption, int fFieldIndex,
                      const QString& fFieldLabel)
{
    TJson j = TJson::object();
    membroTexto(j, "fListaRegsitros", fListaRegsitros);
    membroTexto(j, "fCaption", fCaption);
    j["fFieldIndex"] = fFieldIndex;
    membroTexto(j, "fFieldLabel", fFieldLabel);
    return j;
}

QString texto(const TJson& j)
{
    return QString::fromStdString(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

TJson le(const QString& texto)
{
    try {
        return TJson::parse(texto.toStdString());
    } catch (const nlohmann::json::exception&) {
        throw Exception(QStringLiteral("Texto JSON inválido."));
    }
}

}  // namespace utils::json
