// Personal-data masking: what a screen or report may show of a customer's
// address, name, CPF/CNPJ, phone, licence plate and chassis number under the
// personal-data protection law. The rules differ per automaker brand.
//
// Positions are counted from 1 as the rules are written; a position past the
// end of a short text gives nothing.
#include "client/functions/udmFuncoesGerais.h"

#include "client/session/uAplicacao.h"

namespace {

// Characters `de` to `ate` (from 1, both included) of the text; the part past
// its end is left out.
QString Trecho(const QString& texto, int de, int ate)
{
    if (de < 1 || ate < de || de > texto.size())
        return QString();
    return texto.mid(de - 1, ate - de + 1);
}

// The characters before the first blank (the whole text when there is none).
QString PrimeiraPalavra(const QString& texto)
{
    const qsizetype branco = texto.indexOf(QLatin1Char(' '));
    return branco < 0 ? texto : texto.left(branco);
}

QString SemCaracteres(QString texto, const QString& caracteres)
{
    texto.removeIf([&](QChar c) { return caracteres.contains(c); });
    return texto;
}

// The brands whose masks come from the same automaker's rules.
bool MarcaMitsubishiSuzuki(const QString& marca) { return marca == u"MITS" || marca == u"SUZU" || marca == u"SUZ"; }

QString Repete(QChar c, qsizetype vezes) { return vezes > 0 ? QString(vezes, c) : QString(); }

bool AlfanumericoAscii(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

QString TdmFuncoesGerais::RetornaAnonimizado(const QString& sPbInformacao, TTipoCampoAnonimizacao iPbTipo)
{
    const QString marca = session().Marca();
    const bool vwA = marca == u"VW" && session().TipoMarca() == u"A";
    const bool leap = marca == u"LEAP";
    const bool mitsSuzu = MarcaMitsubishiSuzuki(marca);
    const QString& info = sPbInformacao;

    switch (iPbTipo) {
    case tcaEndereco:
        return vwA ? QString() : info;

    case tcaNomes:
        if (vwA)
            return PrimeiraPalavra(info);
        if (leap) {
            // The first name and the initial of the next word.
            const qsizetype branco = info.indexOf(QLatin1Char(' '));
            return branco < 0 ? info : info.left(branco + 2);
        }
        return info;

    case tcaCPF:
        if (mitsSuzu) {
            const QString digitos = SemCaracteres(info, QStringLiteral(".-/")).rightJustified(11, QLatin1Char('0'));
            return digitos.left(3) + QStringLiteral("******") + digitos.right(2);
        }
        if (leap) {
            QString r = info;
            for (int pos : {5, 6, 7, 13, 14})
                if (pos <= r.size())
                    r[pos - 1] = u'*';
            return r;
        }
        if (vwA) {
            const QString digitos = SemCaracteres(info, QStringLiteral(".-/"));
            return FormataCNPJCPF(Repete(u'X', digitos.size() - 4) + digitos.right(4));
        }
        return info;

    case tcaFoneCelular: {
        if (info.isEmpty() || info.endsWith(QStringLiteral("XX")))
            return QString();  // empty, or masked already
        QString fone = info;
        if (fone.startsWith(QLatin1Char('(')))
            fone.remove(0, 4);  // the area code written "(11)"
        const QString d = SemCaracteres(fone, QStringLiteral("()- "));
        if (mitsSuzu) {
            if (d.size() == 8)
                return QStringLiteral("XX") + Trecho(d, 3, 4) + QLatin1Char('-') + Trecho(d, 5, 6) + QStringLiteral("XX");
            return QStringLiteral("XXX") + Trecho(d, 4, 5) + QLatin1Char('-') + Trecho(d, 6, 7) + QStringLiteral("XX");
        }
        if (vwA) {
            if (d.size() == 8)
                return QStringLiteral("XXXX-") + Trecho(d, 5, 8);
            return QStringLiteral("XXXXX-") + Trecho(d, 6, 9);
        }
        return d;
    }

    case tcaPlacaVeiculo:
        if (vwA || leap) {
            const QString placa = SemCaracteres(info, QStringLiteral("- "));
            return Repete(u'*', placa.size() - 4) + QLatin1Char('-') + placa.right(4);
        }
        return info;

    case tcaChassi:
        if (mitsSuzu)
            return Trecho(info, 1, 2) + Repete(u'*', 12) + Trecho(info, 15, 16) + QLatin1Char('*');
        if (marca == u"VW")
            return info;
        return QString();
    }
    return QString();
}

QString TdmFuncoesGerais::AjustaNomeClienteLGPD(const QString& pNome, const QString& sLcMarca)
{
    if (sLcMarca == u"AUDI") {
        const qsizetype branco = pNome.indexOf(QLatin1Char(' '));
        if (branco < 0)
            return pNome;
        // The first word stays; the next three letters or digits become "*",
        // what lies between them is kept.
        QString r = pNome.left(branco + 1);
        for (qsizetype i = branco + 1; i < pNome.size(); ++i) {
            const QChar c = pNome.at(i);
            r += AlfanumericoAscii(c) ? QChar(u'*') : c;
            if (ContaCaractere(u'*', r) >= 3)
                break;
        }
        return r;
    }
    qsizetype inicio = 0;
    while (inicio < pNome.size() && pNome.at(inicio) == u' ')
        ++inicio;
    QString r = PrimeiraPalavra(pNome.mid(inicio));
    if (sLcMarca == u"MBB") {
        const QString nome = pNome.trimmed();
        const qsizetype ultimoBranco = nome.lastIndexOf(QLatin1Char(' '));
        if (ultimoBranco >= 0)
            r += QLatin1Char(' ') + nome.mid(ultimoBranco + 1, 1) + QLatin1Char('.');
    }
    return r;
}

QString TdmFuncoesGerais::AjustaPlacaLGPD(const QString& Placa)
{
    if (Placa.size() <= 4)
        return Placa;
    return Repete(u'*', Placa.size() - 4) + Placa.right(4);
}
