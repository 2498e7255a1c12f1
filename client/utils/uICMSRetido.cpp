/*
 * Works out the substitution ICMS of an item from percent rates and money amounts, with results
 * handed back through reference parameters. CalculaICMSRetido tests its cases in a fixed order and
 * the first that matches decides everything, so moving a case changes which items reach the later
 * ones. R rounds intermediate amounts to cents and Divide guards the divisions whose divisor comes
 * from the rates. CalculaICMSRetidoOP is a separate, shorter calculation that shares only the
 * rounding. No state is kept between calls.
 */
#include "client/utils/uICMSRetido.h"

#include "client/utils/uFuncoes.h"
#include "platform/data/Exceptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

double utils::arredondaICMS(double valor)
{
    if (!std::isfinite(valor))
        throw EMathError(QStringLiteral("Valor inválido no cálculo do ICMS retido."));
    if (valor == 0)
        return 0.0;
    // 15 significant digits: "d.dddddddddddddde+XX".
    char buf[64];
    // The magnitude is printed without its sign, which keeps the digit positions fixed; the sign
    // is put back at the end.
    const int escritos = std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));
    char digitos[16];
    digitos[0] = buf[0];
    // buf[1] holds the decimal separator, so the remaining 14 digits start at buf + 2.
    std::memcpy(digitos + 1, buf + 2, 14);
    digitos[15] = '\0';
    const char* e = std::strchr(buf, 'e') + 1;
    // std::from_chars accepts a minus sign but not a plus, so the plus has to be skipped first.
    if (*e == '+')
        ++e;
    int expoente = 0;
    std::from_chars(e, buf + escritos, expoente);
    // Digits of the value that lie at or above the cents.
    const int manter = expoente + 1 + 2;
    const double sinal = valor < 0 ? -1.0 : 1.0;
    // From 10^12 up, the 15 digits end at the cents or above them, so the printed value is read
    // back as it is.
    if (manter >= 15)
        return sinal * std::strtod(buf, nullptr);  // no digit below the cents to round
    // Below 0.001 even the first digit lies past the third decimal and cannot round up to a cent.
    // At manter 0 the loop keeps nothing and the first digit decides: 0.007 gives 0.01.
    if (manter < 0)
        return 0.0;
    long long centavos = 0;
    for (int i = 0; i < manter; ++i)
        centavos = centavos * 10 + (digitos[i] - '0');
    if (digitos[manter] >= '5')
        ++centavos;
    const double r = sinal * (static_cast<double>(centavos) / 100.0);
    // A small negative such as -0.004 rounds to negative zero, which is turned into plain zero
    // here.
    return r == 0 ? 0.0 : r;
}

namespace {

double R(double v) { return utils::arredondaICMS(v); }

// Raises with the caller's reason on an exactly zero divisor, because a floating-point division
// would otherwise carry on with an infinity or a NaN.
double Divide(double dividendo, double divisor, const QString& motivo)
{
    if (divisor == 0)
        throw EMathError(motivo);
    return dividendo / divisor;
}

}  // namespace

void CalculaICMSRetido(const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI,
                       double Pct_Margem_Lucro, double Base_ICMS_Retido, double Valor_Total_Item,
                       double Aliquota_ICMS, double Aliq_ICMS_Retido, double ICMS_Interestadual,
                       double& BaseF_ICMS_Retido, double& Valor_ICMS_Retido,
                       double& Valor_ICMS_Operacao_Propria, double& PValFCP,
                       const QString& PSuframa, double ValTotItemICMSNormal,
                       double PPctCargaTribMedia, bool PUtilizaSuframaNordeste,
                       const QString& PSomaIPIICMSCalcST, double PctBaseICMSRetido,
                       const QString& PUFCliente, double PPctFECP, double PAliqFCPST,
                       bool PbFCPCompoeICMSSTDIFAL, const QString& /*PEhOrgaoPublico*/,
                       bool /*PbSomaICMSSTBasePCC*/, double PValICMSComoDesconto, int /*PNroOS*/,
                       const QString& /*PConsumidorFinal*/, const QString& PUFRevenda)
{
    // These three outputs start at zero so that a case that does not set one still returns a
    // defined value. PValFCP is not reset and keeps what the caller passed unless the fund step
    // runs.
    BaseF_ICMS_Retido = 0;
    Valor_ICMS_Retido = 0;
    Valor_ICMS_Operacao_Propria = 0;

    const bool revendaPR = PUFRevenda == QLatin1String("PR");
    const bool descontoInformado = PValICMSComoDesconto > 0;
    // The share of the IPI that enters the substitution base.
    const double ipiNaBase = PctBaseICMSRetido > 0 ? R(Valor_IPI * PctBaseICMSRetido / 100) : Valor_IPI;

    // 1. Average tax load.
    if (PPctCargaTribMedia > 0) {
        const double propria =
            descontoInformado ? PValICMSComoDesconto : R(ValTotItemICMSNormal * Aliquota_ICMS / 100);
        // The full IPI is used here, not the share in ipiNaBase.
        const double retido = R((Valor_Total_Item + Valor_IPI) * PPctCargaTribMedia / 100);
        Valor_ICMS_Operacao_Propria = propria;
        Valor_ICMS_Retido = retido;
        // The base is derived backwards from the two taxes: 70 own plus 50 retained at an
        // interstate rate of 12 gives 120 / 12 * 100 = 1000.
        BaseF_ICMS_Retido =
            R(Divide(propria + retido, ICMS_Interestadual,
                     QStringLiteral("Alíquota de ICMS interestadual zerada: não é possível calcular a "
                                    "base do ICMS retido pela carga tributária média."))
              * 100);
        return;
    }

    // 2. Sale to a Suframa registration.
    if (Aliq_ICMS_Retido > 0 && PPara_ICMS_Retido == QLatin1String("V")
        && (revendaPR || PUtilizaSuframaNordeste) && !PSuframa.isEmpty()) {
        // A zero normal total falls back to the item total.
        const double normal = ValTotItemICMSNormal != 0 ? ValTotItemICMSNormal : Valor_Total_Item;
        double total = Valor_Total_Item;
        double propria = 0;
        if (descontoInformado)
            propria = PValICMSComoDesconto;
        else if (Aliquota_ICMS > 0)
            propria = R(Aliquota_ICMS * (normal + Valor_IPI) / 100);
        // Decides whether the own ICMS leaves the total before the margin or after it. With total
        // 1000, no IPI, margin 40 and own ICMS 120, taking it off first gives 880 + 352 = 1232;
        // taking it off afterwards gives 1400 - 120 = 1280.
        const bool abateDoTotal = revendaPR || (PUtilizaSuframaNordeste && descontoInformado);
        if (abateDoTotal)
            total -= propria;
        double base = total + ipiNaBase;
        if (!abateDoTotal) {
            if (Pct_Margem_Lucro > 0)
                base = R((1 + Pct_Margem_Lucro / 100) * base);
            base -= propria;
        } else if (Pct_Margem_Lucro > 0) {
            base += R(Pct_Margem_Lucro / 100 * base);
        }
        Valor_ICMS_Operacao_Propria = propria;
        BaseF_ICMS_Retido = base;
        // The own ICMS is deducted from the tax as well, with no floor at zero, so the result can
        // be negative.
        Valor_ICMS_Retido = R(Aliq_ICMS_Retido / 100 * base) - propria;
        return;
    }

    // 3. Value-added margin (or no customer state).
    if (PUFCliente.isEmpty() || std::fabs(Pct_Margem_Lucro) > 0.001) {
        const double normal = ValTotItemICMSNormal != 0 ? ValTotItemICMSNormal : Valor_Total_Item;
        double base = 0;
        double retido = 0;
        // Without a retained rate or the "V" code, the base is a fixed amount per unit times the
        // quantity. Only "P" and "B" then yield a retained value; other codes leave it at zero.
        if (Aliq_ICMS_Retido <= 0 || PPara_ICMS_Retido != QLatin1String("V")) {
            base = Base_ICMS_Retido * Quantidade;
            if (Aliquota_ICMS > 0 && PPara_ICMS_Retido == QLatin1String("P") && ICMS_Interestadual > 0)
                retido = (descontoInformado ? PValICMSComoDesconto : R(base * Aliquota_ICMS / 100))
                         - R(ICMS_Interestadual / 100 * normal);
            if (Aliq_ICMS_Retido > 0 && PPara_ICMS_Retido == QLatin1String("B"))
                retido = R(Aliq_ICMS_Retido / 100 * base);
        } else {
            base = Valor_Total_Item + ipiNaBase;
            if (Pct_Margem_Lucro > 0)
                base = R((1 + Pct_Margem_Lucro / 100) * base);
            double propriaOperacao = 0;
            // Here a rate of zero or less wins over an informed discount, while in the other cases
            // the discount is looked at first.
            if (Aliquota_ICMS <= 0)
                propriaOperacao = 0;
            else if (descontoInformado)
                propriaOperacao = PValICMSComoDesconto;
            else if (PSomaIPIICMSCalcST == QLatin1String("S"))
                propriaOperacao = R(Aliquota_ICMS * (normal + Valor_IPI) / 100);
            else
                propriaOperacao = R(normal * Aliquota_ICMS / 100);
            // With total 1000, IPI 100 entering whole, margin 40, retained rate 18 and own rate
            // 12, the base is 1540 and the value 277.20 - 120 = 157.20. With "S" the own tax also
            // covers the IPI, giving 277.20 - 132 = 145.20.
            retido = R(Aliq_ICMS_Retido / 100 * base) - propriaOperacao;
        }
        if (PPctFECP > 0) {
            // The fund is taken on the same base and then split out of the retained value: 2% of
            // 1540 is 30.80.
            const double fundo = R(PPctFECP / 100 * base);
            PValFCP = fundo;
            retido -= fundo;
        }
        BaseF_ICMS_Retido = base;
        Valor_ICMS_Retido = retido;
        return;
    }

    // 4. Gross-up for the customer's state, no margin.
    const double normal = Valor_Total_Item > 0 ? Valor_Total_Item : ValTotItemICMSNormal;
    double propria = 0;
    if (descontoInformado)
        propria = PValICMSComoDesconto;
    else if (Aliquota_ICMS > 0)
        propria = R(Aliquota_ICMS * normal / 100);
    const double d = Arredonda(-2, Valor_Total_Item - propria);
    const double aliquotaTotal = PbFCPCompoeICMSSTDIFAL ? Aliq_ICMS_Retido + PAliqFCPST : Aliq_ICMS_Retido;
    // The net value is divided by what remains after the rates, so the base contains its own tax:
    // 1000 less 120 is 880, and with rates 18 + 2 the base is 880 / 0.80 = 1100.
    const double base = Arredonda(
        -2, Divide(d, 1 - aliquotaTotal / 100,
                   QStringLiteral("Alíquotas do ICMS retido somando 100%: não é possível calcular a base "
                                  "do ICMS retido.")));
    Valor_ICMS_Operacao_Propria = propria;
    BaseF_ICMS_Retido = base;
    // The fund rate may have enlarged the base, but only the ICMS rate is applied to it: 198 - 120
    // = 78 in the same example.
    Valor_ICMS_Retido = R(Aliq_ICMS_Retido / 100 * base) - propria;
}

void CalculaICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria,
                         double Valor_Total_Item, double Pct_Margem_Lucro,
                         double Aliquota_ICMS_Ret, double& Valor_ICMS_Operacao_Propria,
                         double& Basef_ICMS_Retido, double& Valor_ICMS_Retido)
{
    Valor_ICMS_Operacao_Propria = R(Aliquota_ICMS_Ret / 100 * Valor_Total_Item);
    // The quantity multiplies the own base only; the item total above is used as passed. Quantity
    // 2, base 500, margin 40 and rate 18 on a total of 1000 give own 180, base 1400 and retained
    // 180 - 252 = -72.
    Basef_ICMS_Retido = R((1 + Pct_Margem_Lucro / 100) * Base_ICMS_Operacao_Propria * quantidade);
    // The own ICMS less the tax on the substitution base, in that order: the value
    // is negative whenever the substitution tax exceeds the own tax. Callers of the
    // published routine read it with that sign, so it stays.
    Valor_ICMS_Retido = Valor_ICMS_Operacao_Propria - R(Aliquota_ICMS_Ret / 100 * Basef_ICMS_Retido);
}
