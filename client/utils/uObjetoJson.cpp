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
