#pragma once
// An exact decimal number for the calculators: a sign, its digits and how
// many of them are decimals, with no limit on their count. Sums, differences
// and products are exact (9999999999 × 9999999999 is 99999999980000000001,
// never the double's 99999999980000002048); a quotient is rounded to a count
// of significant digits, halves away from zero.
#include <QString>
#include <optional>
#include <string>

namespace components {

class DecimalExato {
public:
    DecimalExato() = default;

    // A number as a calculator display or a user writes it: an optional
    // sign, digits with "," or "." before the decimals, and an optional
    // exponent ("1E20", as the platform's general form writes large
    // numbers). None when the text is no such number.
    static std::optional<DecimalExato> le(const QString& texto);
    // The double as the platform's general form writes it (15 significant digits).
    static DecimalExato de(double valor);

    // The general form without an exponent: the decimal separator of the
    // format settings, no trailing zeros in the decimals ("1234,5", "-0,25").
    QString texto() const;
    // Exactly `decimais` places after the separator (none when 0); the
    // number is rounded to them first.
    QString textoFixo(int decimais) const;

    // Rounded to `decimais` places, halves away from zero.
    DecimalExato arredondado(int decimais) const;
    // The digits before the decimal separator ("0,5" has one).
    int algarismosInteiros() const;
    bool negativo() const { return negativo_; }
    bool zero() const { return algarismos_ == "0"; }
    double paraDouble() const;

    friend DecimalExato operator+(const DecimalExato& a, const DecimalExato& b);
    friend DecimalExato operator-(const DecimalExato& a, const DecimalExato& b);
    friend DecimalExato operator*(const DecimalExato& a, const DecimalExato& b);
    // a / b to `significativos` significant digits; none when b is zero.
    static std::optional<DecimalExato> divide(const DecimalExato& a, const DecimalExato& b, int significativos);

private:
    DecimalExato(bool negativo, std::string algarismos, int escala);
    // No leading zeros, no trailing decimal zeros, zero never negative.
    void normaliza();

    bool negativo_ = false;
    std::string algarismos_ = "0";  // the number times 10^escala_, as digits
    int escala_ = 0;                // how many of the digits are decimals
};

}  // namespace components
