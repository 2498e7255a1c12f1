#include "client/utils/uObjetoJson.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include <nlohmann/json.hpp>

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

namespace {

bool ehNumero(TFieldType tipo)
{
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return false;
    }
}

TJson registroAtual(const TClientDataSet& ds)
{
    TJson linha = TJson::object();
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& campo = ds.Fields(i);
        if (campo.IsNull())
            continue;
        QString texto = campo.AsString();
        if (texto == QLatin1String("NaoGerarJson"))
            continue;
        const std::string chave = campo.FieldName.toLower().toStdString();
        if (ehNumero(campo.DataType()))
            linha[chave] = valorCampo(campo);
        else
            linha[chave] = texto.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).toStdString();
    }
    return linha;
}

}  // namespace

QString registrosDataSet(const TClientDataSet& ds)
{
    TJson linhas = TJson::array();
    if (ds.FieldCount() == 0)
        linhas.push_back(TJson::object());
    else if (ds.Active()) {
        TClientDataSet cursor;
        cursor.CloneCursor(const_cast<TClientDataSet&>(ds), false, true);
        for (cursor.First(); !cursor.Eof(); cursor.Next())
            linhas.push_back(registroAtual(cursor));
    }
    return texto(linhas);
}

void carregaRegistros(TClientDataSet& ds, const QString& json)
{
    const TJson linhas = le(json);
    if (!linhas.is_array())
        throw Exception(QStringLiteral("Texto JSON inválido."));
    if (!ds.Active())
        ds.CreateDataSet();
    ds.EmptyDataSet();
    for (const TJson& linha : linhas) {
        if (!linha.is_object() || linha.empty())
            continue;
        ds.Append();
        try {
            for (auto it = linha.begin(); it != linha.end(); ++it) {
                TField* campo = ds.FindField(QString::fromStdString(it.key()));
                if (!campo)
                    continue;
                const TJson& v = it.value();
                if (v.is_null())
                    campo->Clear();
                else if (v.is_number_integer())
                    campo->SetAsLargeInt(v.get<qint64>());
                else if (v.is_number())
                    campo->SetAsFloat(v.get<double>());
                else if (v.is_boolean())
                    campo->SetAsBoolean(v.get<bool>());
                else if (v.is_string())
                    campo->SetAsString(QString::fromStdString(v.get<std::string>()));
            }
            ds.Post();
        } catch (...) {
            ds.Cancel();
            throw;
        }
    }
    ds.MergeChangeLog();
    ds.First();
}

QString texto(const TJson& j)
{
    return QString::fromStdString(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void escreveTextoCompacto(QString& out, const QString& texto)
{
    out += u'"';
    for (const QChar c : texto) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c.unicode() == 0) {
            out += QStringLiteral("\\u0000");
        } else {
            out += c;
        }
    }
    out += u'"';
}

namespace {

void escreveCompacto(QString& out, const TJson& j)
{
    switch (j.type()) {
    case TJson::value_t::null:
    case TJson::value_t::discarded: out += QStringLiteral("null"); break;
    case TJson::value_t::boolean: out += j.get<bool>() ? QStringLiteral("true") : QStringLiteral("false"); break;
    case TJson::value_t::number_integer: out += QString::number(j.get<qint64>()); break;
    case TJson::value_t::number_unsigned: out += QString::number(j.get<quint64>()); break;
    case TJson::value_t::number_float: out += QString::number(j.get<double>(), 'g', 15); break;
    case TJson::value_t::string: escreveTextoCompacto(out, QString::fromStdString(j.get<std::string>())); break;
    case TJson::value_t::binary: out += QStringLiteral("null"); break;
    case TJson::value_t::array: {
        out += u'[';
        bool primeiro = true;
        for (const TJson& item : j) {
            if (!primeiro)
                out += u',';
            primeiro = false;
            escreveCompacto(out, item);
        }
        out += u']';
        break;
    }
    case TJson::value_t::object: {
        out += u'{';
        bool primeiro = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!primeiro)
                out += u',';
            primeiro = false;
            escreveTextoCompacto(out, QString::fromStdString(it.key()));
            out += u':';
            escreveCompacto(out, it.value());
        }
        out += u'}';
        break;
    }
    }
}

}  // namespace

QString textoCompacto(const TJson& j)
{
    QString out;
    escreveCompacto(out, j);
    return out;
}

TJson leCompacto(const QString& texto)
{
    // Strict JSON wants control characters escaped inside strings: escape the
    // raw ones there, leave the blanks between tokens alone.
    QString estrito;
    estrito.reserve(texto.size());
    bool emTexto = false, escapado = false;
    for (const QChar c : texto) {
        if (emTexto && !escapado && c.unicode() < 0x20) {
            estrito += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            continue;
        }
        estrito += c;
        if (escapado)
            escapado = false;
        else if (emTexto && c == u'\\')
            escapado = true;
        else if (c == u'"')
            emTexto = !emTexto;
    }
    return le(estrito);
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
