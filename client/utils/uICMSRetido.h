#pragma once
// ICMS retained by tax substitution (ICMS-ST) on an invoice item: the
// substitution base, the retained value, the own-operation ICMS and the
// poverty-fund share. Rates are in percent. Every step rounds to cents with
// halves away from zero (utils::arredondaICMS), except the gross-up of the customer's
// state, which goes through Arredonda(-2, ...).
#include <QString>

// The value rounded to two decimals, halves away from zero. The value is first
// read with 15 significant digits, so 2.675 (held as 2.67499999...) is a half
// and gives 2.68. Raises EMathError when the value is not finite.
namespace utils {
double arredondaICMS(double valor);
}  // namespace utils

// Arguments in the order of the general functions' publishing method, with the
// dealership's state last. `PValFCP` is written only by the margin case with a
// fund rate above 0. A calculation that would divide by zero (average tax load
// with a zero interstate rate, gross-up with rates adding up to 100) raises
// EMathError instead of giving an infinite base.
void CalculaICMSRetido(const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI,
                       double Pct_Margem_Lucro, double Base_ICMS_Retido, double Valor_Total_Item,
                       double Aliquota_ICMS, double Aliq_ICMS_Retido, double ICMS_Interestadual,
                       double& BaseF_ICMS_Retido, double& Valor_ICMS_Retido,
                       double& Valor_ICMS_Operacao_Propria, double& PValFCP,
                       const QString& PSuframa, double ValTotItemICMSNormal,
                       double PPctCargaTribMedia, bool PUtilizaSuframaNordeste,
                       const QString& PSomaIPIICMSCalcST, double PctBaseICMSRetido,
                       const QString& PUFCliente, double PPctFECP, double PAliqFCPST,
                       bool PbFCPCompoeICMSSTDIFAL, const QString& PEhOrgaoPublico,
                       bool PbSomaICMSSTBasePCC, double PValICMSComoDesconto, int PNroOS,
                       const QString& PConsumidorFinal, const QString& PUFRevenda);

// The own-operation variant: own ICMS on the item total, substitution base from
// the own base with the margin, and the retained value as the own ICMS less the
// substitution tax on that base (negative when the substitution tax is larger).
void CalculaICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria,
                         double Valor_Total_Item, double Pct_Margem_Lucro,
                         double Aliquota_ICMS_Ret, double& Valor_ICMS_Operacao_Propria,
                         double& Basef_ICMS_Retido, double& Valor_ICMS_Retido);
