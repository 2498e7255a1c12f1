#include "client/utils/FiltrosSQL.h"

#include "client/utils/uFuncoes.h"
#include "client/utils/uDatas.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Formats.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A number as SQL writes it: optional sign, digits, optional decimal point and digits.
bool EhNumeroSQL(const QString& valor)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return numero.match(valor.trimmed()).hasMatch();
}

// The value when it is a number; EConvertError otherwise.
const QString& ExigeNumero(const QString& valor, const QString& campo)
{
    if (!EhNumeroSQL(valor))
        throw EConvertError(QStringLiteral("Filtro de %1: o valor '%2' não é um número.")
                                .arg(campo, valor));
    return valor;
}

void ExigeGrupo(int grupo)
{
    if (grupo <= 0)
        throw EConvertError(
            QStringLiteral("Tamanho de grupo inválido para filtro de lista: %1.").arg(grupo));
}

// Every "'" removed and one "'" at each end.
QString Aspas(const QString& valor)
{
    QString v = valor;
    v.remove(u'\'');
    return u'\'' + v + u'\'';
}

QString Lista(const QString& PCampo, const QString& PLista, const QString& op, int grupo, bool aspas,
              const QString& rotulo = QString())
{
    ExigeGrupo(grupo);
    QString valores = PLista;
    if (aspas) {
        valores.remove(u'\'');
        valores.replace(QStringLiteral(", "), QStringLiteral(","));
        valores.replace(QStringLiteral(","), QStringLiteral("','"));
        valores = u'\'' + valores + u'\'';
    }
    if (valores.isEmpty()) return QString();

    const QStringList partes = valores.split(u',');
    if (!aspas)
        for (const QString& v : partes) ExigeNumero(v, rotulo.isEmpty() ? PCampo : rotulo);

    const bool igualdade = op.isEmpty();  // MontaFiltroIn's single value
    if (partes.size() == 1) {
        if (igualdade)
            return QStringLiteral("( ") + QStringLiteral(" (") + PCampo + QStringLiteral(" = ") +
                   valores + QStringLiteral(") ") + QStringLiteral(" )");
        return QStringLiteral("( ") + QStringLiteral(" (") + PCampo + u' ' + op +
               QStringLiteral(" (") + valores + QStringLiteral(")) ") + QStringLiteral(" )");
    }

    const QString operador = igualdade ? QStringLiteral("in") : op;
    const QString juncao = operador.toUpper().contains(QStringLiteral("NOT")) ? QStringLiteral("and (")
                                                                              : QStringLiteral("or (");
    QString texto = QStringLiteral(" (") + PCampo + u' ' + operador + QStringLiteral(" (");
    const qsizetype k = partes.size();
    for (qsizetype i = 0; i < k; ++i) {
        if (i == k - 1) {
            texto += partes[i] + QStringLiteral(")) ");
            break;
        }
        texto += partes[i] + QStringLiteral(", ");
        if ((i + 1) % grupo == 0) {
            texto = LimpaVirgulas(texto);
            texto += QStringLiteral(")) \n") + juncao + PCampo + u' ' + operador + QStringLiteral(" (");
        }
    }
    return QStringLiteral("( ") + texto + QStringLiteral(" )");
}

// The text of `s` from `de` up to the next `sep`, and where the text after it begins.
QString Corta(const QString& s, const QString& sep, qsizetype& de)
{
    const qsizetype p = sep.isEmpty() ? -1 : s.indexOf(sep, de);
    QString parte;
    if (p < 0) {
        parte = s.mid(de);
        de = s.size();
    } else {
        parte = s.mid(de, p - de);
        de = p + sep.size();
    }
    return parte;
}

}  // namespace

QString MontaFiltroIn(const QString& PCampo, const QString& PLista, int PQtdeGrupo, bool PAspas,
                      const QString& PRotulo)
{
    return Lista(PCampo, PLista, QString(), PQtdeGrupo, PAspas, PRotulo);
}

QString MontaFiltroLista(const QString& PCampo, const QString& PLista, const QString& POperador,
                         int PQtdeGrupo, bool PAspas)
{
    // An empty operator would read as MontaFiltroIn's equality; it is "in" then.
    return Lista(PCampo, PLista, POperador.isEmpty() ? QStringLiteral("in") : POperador,
                 PQtdeGrupo, PAspas);
}

QString MontaFiltroChaveComposta(const QString& PLista, const QString& PCampos,
                                 const QString& SeparadorCampos, const QString& SeparadorRegistros,
                                 const QString& PFormato)
{
    constexpr int kMaxValoresIn = 951;
    const int n = NumStr(PCampos, u';') + 1;
    const QStringList campos = PCampos.split(u';');
    const QStringList formatos = PFormato.split(u';');
    const bool comFormato = !PFormato.isEmpty();
    const bool agrupa = !comFormato && n == 2;

    QString out;
    bool listaAberta = false;
    QString primeiroAberto;
    int valoresNaLista = 0;
    qsizetype posChave = 0;
    bool primeira = true;
    while (posChave < PLista.size() || (primeira && !PLista.isEmpty())) {
        QString chave = Corta(PLista, SeparadorRegistros, posChave).trimmed();
        if (comFormato) chave.remove(u'\'');

        // The column values of the key.
        QStringList valores;
        qsizetype posCampo = 0;
        for (int c = 0; c < n; ++c) {
            if (c == n - 1) valores << chave.mid(posCampo).trimmed();
            else valores << Corta(chave, SeparadorCampos, posCampo).trimmed();
        }

        if (agrupa) {
            QString campo1 = campos.value(0), campo2 = campos.value(1);
            QString v1 = valores[0], v2 = valores[1];
            const bool texto1 = campo1.contains(u'"'), texto2 = campo2.contains(u'"');
            campo1.remove(u'"');
            campo2.remove(u'"');
            auto escreve = [](QString v, bool texto, const QString& campo) {
                if (v.isEmpty()) return QStringLiteral("-1");
                if (texto || v.contains(u'\'')) return Aspas(v);
                return ExigeNumero(v, campo);
            };
            v1 = escreve(v1, texto1, campo1);
            v2 = escreve(v2, texto2, campo2);
            // A key of another first value, or a full list, closes the open list.
            if (listaAberta && (v1 != primeiroAberto || valoresNaLista >= kMaxValoresIn)) {
                if (valoresNaLista < kMaxValoresIn) out += u')';
                listaAberta = false;
            }
            if (!primeira && !listaAberta) out += QStringLiteral(" or ");
            if (!listaAberta) {
                out += campo1 + QStringLiteral(" = ") + v1 + QStringLiteral(" and ") + campo2 +
                       QStringLiteral(" in (") + v2;
                listaAberta = true;
                primeiroAberto = v1;
                valoresNaLista = 1;
            } else {
                out += u',' + v2;
                ++valoresNaLista;
            }
            if (valoresNaLista == kMaxValoresIn) out += u')';
        } else {
            if (!primeira) out += QStringLiteral(" or ");
            for (int c = 0; c < n; ++c) {
                QString campo = campos.value(c);
                QString v = valores[c];
                bool texto;
                if (comFormato) {
                    v.remove(u'\'');
                    campo.remove(u'"');
                    texto = formatos.value(c).trimmed().toUpper() == u"S";
                } else {
                    texto = campo.contains(u'"');
                    campo.remove(u'"');
                }
                out += campo + QStringLiteral(" = ");
                if (texto) {
                    out += Aspas(v);
                } else if (v.isEmpty()) {
                    out += QStringLiteral("-1");
                } else if (!comFormato && v.contains(u'\'')) {
                    out += Aspas(v);
                } else {
                    out += ExigeNumero(v, campo);
                }
                if (c < n - 1) out += QStringLiteral(" and ");
            }
        }
        primeira = false;
    }
    if (listaAberta && valoresNaLista < kMaxValoresIn) out += u')';
    return u'(' + out + u')';
}

QString MontaFiltroEmpresaRevenda(const QString& PLista, const QString& PCampoEmpresa,
                                  const QString& PCampoRevenda, int PTipo)
{
    constexpr int kParesPorGrupo = 900;
    if (PTipo < 0 || PTipo > 2)
        throw EConvertError(
            QStringLiteral("Tipo de filtro de empresa e revenda inválido: %1.").arg(PTipo));
    QString lista = PLista.trimmed();
    if (lista.isEmpty()) lista = QStringLiteral("0.0");
    int tipo = PTipo;
    if (NumStr(lista, u'.') <= 1 && tipo == 2) tipo = 0;

    const QString rotulo = PCampoEmpresa + u'/' + PCampoRevenda;
    QString out, pendentes, empresaAtual;
    bool grupoAberto = false, esquecida = false;
    int pares = 0;
    qsizetype pos = 0;
    bool primeira = true;
    while (pos < lista.size() || primeira) {
        const QString par = Corta(lista, QStringLiteral(","), pos);
        const qsizetype ponto = par.indexOf(u'.');
        QString empresa = ponto < 0 ? QString() : par.left(ponto);
        QString revenda = par.mid(ponto + 1);
        if (empresa.trimmed().isEmpty()) empresa = QStringLiteral("-1");
        if (revenda.trimmed().isEmpty()) revenda = QStringLiteral("-1");
        ExigeNumero(empresa, rotulo);
        if (revenda.contains(u'\'')) revenda = Aspas(revenda);
        else ExigeNumero(revenda, rotulo);

        if (tipo == 0) {
            if (!primeira) out += QStringLiteral(" or ");
            out += u'(' + PCampoEmpresa + QStringLiteral(" = ") + empresa + QStringLiteral(" and ") +
                   PCampoRevenda + QStringLiteral(" = ") + revenda + u')';
        } else if (tipo == 1) {
            if (!primeira) out += u',';
            out += empresa;
        } else {
            if (grupoAberto && !esquecida && empresa.trimmed() == empresaAtual.trimmed()) {
                pendentes += u',' + revenda;
            } else {
                if (grupoAberto) out += pendentes + QStringLiteral(")) or (");
                else out += u'(';
                out += PCampoEmpresa + QStringLiteral(" = ") + empresa + QStringLiteral(" and ") +
                       PCampoRevenda + QStringLiteral(" in (");
                pendentes = revenda;
                empresaAtual = empresa;
                grupoAberto = true;
                esquecida = false;
            }
        }
        primeira = false;
        // Every 900 pairs the current company is forgotten: the next pair opens a group.
        if (++pares % kParesPorGrupo == 0) esquecida = true;
    }
    if (tipo == 1) return PCampoEmpresa + QStringLiteral(" in (") + out + u')';
    if (tipo == 2) return u'(' + out + pendentes + QStringLiteral(")))");
    return out;
}

QString MontaValorSQL(const QString& PValor, const QString& PTipo, const QString& PBancoDados)
{
    if (PValor.isEmpty()) return QStringLiteral("NULL,");
    const QChar tipo = PTipo.isEmpty() ? QChar() : PTipo[0].toUpper();
    if (tipo == u'A') {
        QString v = PValor;
        v.remove(u'\'');
        return u'\'' + v + QStringLiteral("',");
    }
    if (tipo == u'D') return DataPSql(PBancoDados, utils::LeData(PValor)) + u',';
    if (tipo == u'F') {
        QString v = PValor;
        v.remove(u'.');
        const qsizetype virgula = v.indexOf(u',');
        if (virgula >= 0) v[virgula] = u'.';
        return ExigeNumero(v, QStringLiteral("valor")) + u',';
    }
    if (tipo == u'N') return ExigeNumero(PValor, QStringLiteral("valor")) + u',';
    return QString();
}
