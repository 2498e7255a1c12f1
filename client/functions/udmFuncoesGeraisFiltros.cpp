// The general-functions module's filter builders: lists typed or picked by the
// user turned into SQL conditions, the split and join of "<|>" key texts, a
// date-time literal, a fixed-position date reader and two text helpers.
#include "client/functions/udmFuncoesGerais.h"

#include "client/session/uAplicacao.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

#include <QRegularExpression>

namespace {

// The parts of one composite key in a key text of the selection driver.
const QString kSeparadorChave = QStringLiteral("<|>");

// A company or dealership number as it may stand bare in SQL: blanks around
// are kept in the text, but inside them only a whole number is accepted.
bool EhNumeroInteiro(const QString& valor)
{
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?\\d+$"));
    return inteiro.match(valor.trimmed()).hasMatch();
}

// Every occurrence of `de` turned into `para`; an empty `de` changes nothing.
QString Troca(QString texto, const QString& de, const QString& para)
{
    if (!de.isEmpty())
        texto.replace(de, para);
    return texto;
}

}  // namespace

QString TdmFuncoesGerais::SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                            const QString& PCampoRevenda, int Opcao, const QString& Separador)
{
    QString resultado;
    QString lista = PListaEmpresas;
    // Items run up to each separator; a list that ends in one has a last, empty item.
    bool haItem = !lista.isEmpty();
    while (haItem) {
        const qsizetype a = Separador.isEmpty() ? -1 : lista.indexOf(Separador);
        const QString item = a < 0 ? lista : lista.left(a);
        const qsizetype b = item.indexOf(u'.');
        const QString empresa = b < 0 ? QString() : item.left(b);
        const QString revenda = item.mid(b + 1);
        if ((!empresa.isEmpty() && !EhNumeroInteiro(empresa)) || (!revenda.isEmpty() && !EhNumeroInteiro(revenda)))
            throw EConvertError(QStringLiteral("Empresa/revenda inválida na lista: '%1'.").arg(item));
        // The separator is taken as one character.
        haItem = a >= 0;
        lista = haItem ? lista.mid(a + 1) : QString();

        if (!resultado.isEmpty())
            resultado += Opcao == 0 ? QStringLiteral(" or ") : QStringLiteral(",");
        if (Opcao == 0)
            resultado += u'(' + PCampoEmpresa + QStringLiteral(" = ") + empresa + QStringLiteral(" and ") +
                         PCampoRevenda + QStringLiteral(" = ") + revenda + u')';
        else
            resultado += empresa;
    }
    if (Opcao == 1)
        resultado = PCampoEmpresa + QStringLiteral(" in (") + resultado + u')';
    return resultado;
}

QString TdmFuncoesGerais::SQLChaveComposta(const QString& PLista, const QString& PCampos,
                                           const QString& SeparadorCampos, const QString& SeparadorRegistros,
                                           const QString& PFormato)
{
    return MontaFiltroChaveComposta(PLista, PCampos, SeparadorCampos, SeparadorRegistros, PFormato);
}

QStringList TdmFuncoesGerais::SeparaCamposChave(const QString& XStr, const QString& SeparadorRegistros,
                                                bool aspasSimples, const QString& SeparadorCampos)
{
    QStringList registros;
    QString texto = XStr.trimmed();
    if (texto.isEmpty())
        return registros;
    qsizetype a;
    while (!SeparadorRegistros.isEmpty() && (a = texto.indexOf(SeparadorRegistros)) >= 0) {
        QString registro;
        if (aspasSimples) {
            // '1.2','3.4': from after the opening quote up to and with the separator,
            // whose characters are then cut off again.
            registro = Troca(texto.mid(1, a + 1), SeparadorCampos, kSeparadorChave);
            registro.remove(u'\'');
            registro.chop(SeparadorRegistros.size());
        } else {
            registro = Troca(texto.left(a), SeparadorCampos, kSeparadorChave);
        }
        registros << registro;
        texto = texto.mid(a + SeparadorRegistros.size());
    }
    QString ultimo = Troca(texto, SeparadorCampos, kSeparadorChave);
    ultimo.remove(u'\'');
    registros << ultimo;
    return registros;
}

QString TdmFuncoesGerais::AgrupaCamposChave(const QStringList& XStrs, const QString& separadorRegistros,
                                            bool entreAspas, const QString& separadorCampos)
{
    QString texto = Troca(XStrs.join(separadorRegistros), kSeparadorChave, separadorCampos);
    if (entreAspas && !XStrs.isEmpty())
        texto = u'\'' + Troca(texto, separadorRegistros, u'\'' + separadorRegistros + u'\'') + u'\'';
    return texto;
}

QString TdmFuncoesGerais::DateTimeToSQLDateTime(TDateTime ADateTime, TDateOpc AOpc)
{
    // The start and the end of the day are those of the value's date, whatever
    // time of day the value holds.
    TDateTime valor = ADateTime;
    if (AOpc == doBeginDay)
        valor = DateOf(ADateTime) + StrToTime(QStringLiteral("00:00:00"));
    else if (AOpc == doEndDay)
        valor = DateOf(ADateTime) + StrToTime(QStringLiteral("23:59:59"));
    return DataHoraPSql(session().BancoDados(), valor);
}

TDateTime TdmFuncoesGerais::StrParaData(const QString& pTexto)
{
    const int ano = StrToIntDef(pTexto.mid(0, 4), 1980);
    const int mes = StrToIntDef(pTexto.mid(5, 2), 1);
    const int dia = StrToIntDef(pTexto.mid(8, 2), 1);
    return EncodeDate(ano, mes, dia);
}

QByteArray TdmFuncoesGerais::ReplaceString(const QByteArray& Value, const QByteArray& Search, const QByteArray& Replace)
{
    if (Value.isEmpty() || Search.isEmpty())
        return Value;
    return QByteArray(Value).replace(Search, Replace);
}

int TdmFuncoesGerais::ContaCaractere(QChar caractere, const QString& texto)
{
    return int(texto.count(caractere, Qt::CaseInsensitive));
}
