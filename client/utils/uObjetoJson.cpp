#include "client/utils/uObjetoJson.h"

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
