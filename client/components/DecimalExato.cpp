/*
 * Does signed decimal arithmetic on strings of ASCII digits, so a result can be as long as it
 * needs. The helpers work on bare magnitudes; the class adds a sign and a scale, the count of
 * digits that are decimals. Text comes in through le and goes out through formata, which texto,
 * textoFixo and paraDouble share. The operators and divide hand raw digits to the private
 * constructor, whose normaliza brings them to the single form that zero() tests for.
 */
#include "client/components/DecimalExato.h"

#include "platform/data/Formats.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace components {

namespace {

// Magnitudes are digit strings without leading zeros ("0" for zero).

std::string semZerosAEsquerda(std::string s)
{
    // An empty or all-zero string has no first digit to find and becomes "0", so a magnitude is
    // never empty.
    const std::size_t primeiro = s.find_first_not_of('0');
    return primeiro == std::string::npos ? std::string("0") : s.substr(primeiro);
}

int compara(const std::string& a, const std::string& b)
{
    // Needs both without leading zeros: then the longer string is the larger number ("100" over
    // "99"), and at equal length character order is numeric order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string soma(const std::string& a, const std::string& b)
{
    std::string r;
    int vai = 0;
    // A carry left after the longer number buys one more step: "99" + "1" writes 0, 0, 1 from the
    // right, reversed to "100".
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || vai; ++i) {
        const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        const int s = da + db + vai;
        r.push_back(char('0' + s % 10));
        vai = s / 10;
    }
    std::reverse(r.begin(), r.end());
    return semZerosAEsquerda(r);
}

// a - b, with a >= b.
std::string subtrai(const std::string& a, const std::string& b)
{
    std::string r;
    int emprestimo = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int d = (a[a.size() - 1 - i] - '0') - emprestimo - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        // A digit below zero borrows ten from the next place: "100" - "1" writes 9, 9, 0 from the
        // right, and the leading zero is stripped at the end.
        emprestimo = d < 0;
        if (d < 0)
            d += 10;
        r.push_back(char('0' + d));
    }
    std::reverse(r.begin(), r.end());
    return semZerosAEsquerda(r);
}

std::string multiplica(const std::string& a, const std::string& b)
{
    // A product has at most as many digits as both factors together. The cells first collect plain
    // sums and the carries run afterwards from the right: 99 × 99 collects 0, 81, 162, 81 and
    // settles to 9, 8, 0, 1.
    std::vector<int> r(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            r[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (std::size_t k = r.size() - 1; k > 0; --k) {
        r[k - 1] += r[k] / 10;
        r[k] %= 10;
    }
    std::string s;
    for (int d : r)
        s.push_back(char('0' + d));
    return semZerosAEsquerda(s);
}

// The whole quotient of a / b (b not zero).
std::string quociente(const std::string& a, const std::string& b)
{
    std::string q, resto = "0";
    for (char c : a) {
        resto = semZerosAEsquerda(resto + c);
        int d = 0;
        // Long division by repeated subtraction. The remainder was below b before this digit
        // joined it, so at most nine rounds fit and d stays one digit; a zero b would never end
        // the loop, which is why divide tests for it first.
        while (compara(resto, b) >= 0) {
            resto = subtrai(resto, b);
            ++d;
        }
        q.push_back(char('0' + d));
    }
    return semZerosAEsquerda(q);
}

// Both magnitudes with the same count of decimals.
std::pair<std::string, std::string> alinhados(const std::string& a, int escalaA, const std::string& b, int escalaB, int& escala)
{
    // Zeros added as decimals leave the value alone: 1,5 and 0,25 become "150" and "25" at scale
    // 2.
    escala = std::max(escalaA, escalaB);
    return {a + std::string(std::size_t(escala - escalaA), '0'), b + std::string(std::size_t(escala - escalaB), '0')};
}

QString formata(bool negativo, const std::string& algarismos, int escala)
{
    std::string s = algarismos;
    // Pads so that one digit stands before the separator: "5" at scale 2 becomes "005" and is
    // written "0,05".
    if (int(s.size()) <= escala)
        s.insert(0, std::size_t(escala + 1 - int(s.size())), '0');
    QString texto = QString::fromStdString(s);
    if (escala > 0)
        texto.insert(texto.size() - escala, FormatSettings().DecimalSeparator);
    return negativo ? QStringLiteral("-") + texto : texto;
}

}  // namespace

DecimalExato::DecimalExato(bool negativo, std::string algarismos, int escala)
    : negativo_(negativo), algarismos_(std::move(algarismos)), escala_(escala)
{
    normaliza();
}

void DecimalExato::normaliza()
{
    // A negative scale comes from an exponent: 1E20 arrives as "1" at scale -20 and gets its
    // twenty zeros written out.
    if (escala_ < 0) {
        algarismos_.append(std::size_t(-escala_), '0');
        escala_ = 0;
    }
    // Only decimals are dropped: "1250" at scale 2 becomes "125" at scale 1, while the zeros of a
    // whole 100 stay.
    while (escala_ > 0 && algarismos_.size() > 1 && algarismos_.back() == '0') {
        algarismos_.pop_back();
        --escala_;
    }
    algarismos_ = semZerosAEsquerda(algarismos_);
    if (algarismos_ == "0") {
        escala_ = 0;
        negativo_ = false;
    }
}

std::optional<DecimalExato> DecimalExato::le(const QString& texto)
{
    const QString t = texto.trimmed();
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negativo = t[i++] == u'-';
    std::string algarismos;
    int escala = 0;
    bool separador = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            algarismos.push_back(char(c.unicode()));
            // The flag adds 0 before the separator and 1 after it, so the scale counts just the
            // decimals.
            escala += separador;
        } else if ((c == u',' || c == u'.') && !separador) {
            separador = true;
        } else {
            // A second separator also stops here, so "1.234,5" is refused by the length check
            // below: no thousands separators are read.
            break;
        }
    }
    if (algarismos.empty())
        return std::nullopt;
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e')) {
        bool ok = false;
        const int expoente = t.mid(i + 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        // A positive exponent moves the separator right, so it lowers the scale: "12E-3" has scale
        // 3 and is 0,012.
        escala -= expoente;
        i = t.size();
    }
    if (i != t.size())
        return std::nullopt;
    return DecimalExato(negativo, algarismos, escala);
}

DecimalExato DecimalExato::de(double valor)
{
    // Going through the text takes 0.1 as the decimal 0,1, not as its binary neighbour. A text le
    // refuses gives zero.
    return le(FloatToStr(valor)).value_or(DecimalExato());
}

QString DecimalExato::texto() const { return formata(negativo_, algarismos_, escala_); }

QString DecimalExato::textoFixo(int decimais) const
{
    const DecimalExato r = arredondado(decimais);
    // Puts back the zeros normaliza dropped: 12,5 to two places is "125" at scale 1, padded to
    // "1250" and written "12,50". Since r is already normalized, -0,004 comes out as "0,00"
    // without a minus.
    return formata(r.negativo_, r.algarismos_ + std::string(std::size_t(std::max(0, decimais - r.escala_)), '0'),
                   std::max(decimais, r.escala_));
}

DecimalExato DecimalExato::arredondado(int decimais) const
{
    decimais = std::max(0, decimais);
    if (escala_ <= decimais)
        return *this;
    const int corte = escala_ - decimais;
    std::string s = algarismos_;
    if (int(s.size()) <= corte)
        s.insert(0, std::size_t(corte + 1 - int(s.size())), '0');
    std::string mantidos = s.substr(0, s.size() - std::size_t(corte));
    // The first cut digit alone decides: 2,345 to two places keeps "234", sees 5 and gives 2,35.
    // The sign plays no part, so -2,345 gives -2,35.
    if (s[s.size() - std::size_t(corte)] >= '5')
        mantidos = soma(mantidos, "1");
    return DecimalExato(negativo_, mantidos, decimais);
}

int DecimalExato::algarismosInteiros() const { return std::max(1, int(algarismos_.size()) - escala_); }

double DecimalExato::paraDouble() const
{
    return formata(negativo_, algarismos_, escala_).replace(FormatSettings().DecimalSeparator, u'.').toDouble();
}

DecimalExato operator+(const DecimalExato& a, const DecimalExato& b)
{
    int escala = 0;
    const auto [x, y] = alinhados(a.algarismos_, a.escala_, b.algarismos_, b.escala_, escala);
    if (a.negativo_ == b.negativo_)
        return DecimalExato(a.negativo_, soma(x, y), escala);
    // Opposite signs: the larger magnitude gives the sign.
    if (compara(x, y) >= 0)
        return DecimalExato(a.negativo_, subtrai(x, y), escala);
    return DecimalExato(b.negativo_, subtrai(y, x), escala);
}

DecimalExato operator-(const DecimalExato& a, const DecimalExato& b)
{
    DecimalExato oposto = b;
    oposto.negativo_ = !b.negativo_;
    // Flipping the sign of zero would leave a negative zero; normaliza clears it.
    oposto.normaliza();
    return a + oposto;
}

DecimalExato operator*(const DecimalExato& a, const DecimalExato& b)
{
    // The scales add up: 1,5 × 0,25 is 15 × 25 = 375 at scale 3, or 0,375.
    return DecimalExato(a.negativo_ != b.negativo_, multiplica(a.algarismos_, b.algarismos_), a.escala_ + b.escala_);
}

std::optional<DecimalExato> DecimalExato::divide(const DecimalExato& a, const DecimalExato& b, int significativos)
{
    if (b.zero())
        return std::nullopt;
    const int s = a.escala_ - b.escala_;
    // Enough digits for one beyond the significant ones, and at least one
    // decimal, so the last kept digit is rounded, never cut.
    const int extra = std::max(0, significativos + 1 + int(b.algarismos_.size()) - int(a.algarismos_.size())) +
                      std::max(0, -s) + 1;
    const std::string q = quociente(a.algarismos_ + std::string(std::size_t(extra), '0'), b.algarismos_);
    const int escala = s + extra;
    // Keeps the significant digits but never rounds inside the whole part. To four digits, 2 / 3
    // yields "666666" at scale 6, so four decimals stay: 0,6667; 200000 / 3 yields "666666" at
    // scale 1, so none stay: 66667.
    const int decimais = std::max(0, escala - std::max(0, int(q.size()) - significativos));
    return DecimalExato(a.negativo_ != b.negativo_, q, escala).arredondado(decimais);
}

}  // namespace components
