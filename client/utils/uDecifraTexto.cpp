#include "client/utils/uDecifraTexto.h"

#include "platform/data/Exceptions.h"

#include <array>

namespace {

constexpr int kPosicoes = 254;
constexpr int kTamanhoChave = 40;

// The 40 characters whose place gives the value's length.
const QString& AlfabetoChave()
{
    static const QString a = QString::fromLatin1(R"x(K'd&$0^UBahL6tDfG*bgzTC:v2ypVOeA}srI%E#7)x");
    return a;
}

// The 94 printable ASCII characters in the order of the substitution.
const QString& AlfabetoSubstituicao()
{
    static const QString a =
        QString::fromLatin1(R"x(u=|R9rHvcB48?>i,}G7WPxU_fTZYX2a[<jQ&5h@Joz+FDe63:$S{AK^gqk-O!m`pL*Vn1)C%bts.("'/wI;M#0y\l]d~NE)x");
    return a;
}

// Bit p marks position p as one that may carry a character of the value.
constexpr std::array<unsigned char, 32> kTabelaPosicoes = {
    0x0C, 0x10, 0x80, 0x07, 0x02, 0x03, 0x02, 0x91, 0x80, 0x00, 0x10, 0x10, 0x40, 0x02, 0x85, 0x2A,
    0x02, 0x08, 0x00, 0x00, 0x04, 0x00, 0x00, 0x04, 0x00, 0x20, 0x00, 0x0A, 0x00, 0xCC, 0x56, 0x00,
};

bool Marcada(int posicao)
{
    return (kTabelaPosicoes[posicao / 8] >> (posicao % 8)) & 1;
}

// The punctuation of printable ASCII, in code order (the fourth range).
const QString& Pontuacao()
{
    static const QString p = QString::fromLatin1(R"x(!"#$%&'()*+,-./:;<=>?@[\]^_`{|}~)x");
    return p;
}

QChar Saida(int lugar)  // lugar 1..94 in the substitution alphabet
{
    if (lugar <= 26)
        return QChar(char16_t(u'A' + lugar - 1));
    if (lugar <= 36)
        return QChar(char16_t(u'0' + lugar - 27));
    if (lugar <= 62)
        return QChar(char16_t(u'a' + lugar - 37));
    return Pontuacao()[lugar - 63];
}

int Lugar(QChar c)  // inverse of Saida; 0 for a character outside the ranges
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 1;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 27;
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 37;
    const qsizetype p = Pontuacao().indexOf(c);
    return p < 0 ? 0 : int(p) + 63;
}

// The positions that carry the value for key k, in the order the value is read.
QList<int> PosicoesDoValor(int k)
{
    QList<int> posicoes;
    int contador = kTamanhoChave;
    for (int p = kPosicoes; p >= 1; --p) {
        if (!Marcada(p))
            continue;
        if (contador <= k)
            posicoes.append(p);
        --contador;
    }
    return posicoes;
}

}  // namespace

QString DecifraTexto(const QString& texto)
{
    QString linha = texto;
    while (linha.endsWith(u'\n') || linha.endsWith(u'\r'))
        linha.chop(1);
    if (linha.size() < kPosicoes + 1)
        throw EConvertError(QStringLiteral("Senha do banco de dados ilegível em \"senhabd.dat\"."));
    const int k = int(AlfabetoChave().indexOf(linha.back())) + 1;  // 0 when missing
    QString valor;
    for (int p : PosicoesDoValor(k)) {
        const qsizetype lugar = AlfabetoSubstituicao().indexOf(linha[p - 1]);
        valor += Saida(lugar < 0 ? 1 : int(lugar) + 1);
    }
    return valor;
}

QString utils::cifraTexto(const QString& valor)
{
    if (valor.size() > kTamanhoChave)
        throw EConvertError(QStringLiteral("A senha do banco de dados tem mais de %1 caracteres.").arg(kTamanhoChave));
    for (QChar c : valor)
        if (Lugar(c) == 0)
            throw EConvertError(QStringLiteral("A senha do banco de dados só pode ter letras, dígitos e sinais sem acento."));

    // Filler from a small fixed generator: the same value always gives the same line.
    quint32 semente = 2463534242u ^ quint32(valor.size());
    const QString& alfabeto = AlfabetoSubstituicao();
    QString linha(kPosicoes, QChar(u' '));
    for (QChar& c : linha) {
        semente ^= semente << 13;
        semente ^= semente >> 17;
        semente ^= semente << 5;
        c = alfabeto[semente % alfabeto.size()];
    }
    const QList<int> posicoes = PosicoesDoValor(int(valor.size()));
    for (qsizetype i = 0; i < valor.size(); ++i)
        linha[posicoes[i] - 1] = alfabeto[Lugar(valor[i]) - 1];

    if (valor.isEmpty()) {
        // A key character outside the key alphabet stands for the empty value.
        for (QChar c : alfabeto)
            if (!AlfabetoChave().contains(c))
                return linha + c;
    }
    return linha + AlfabetoChave()[valor.size() - 1];
}
