// The tax amounts of a parts movement as the text fields of a detail line of
// the delimited report export, prorated to the quantity taken.
#include "client/functions/udmFuncoesGerais.h"

#include "client/utils/uFuncoes.h"
#include "platform/data/Formats.h"

namespace {

// "##0.00" with a decimal point whatever the locale.
QString textoValor(double valor)
{
    return FormatFloat(QStringLiteral("##0.00"), valor).replace(QLatin1Char(','), QLatin1Char('.'));
}

}  // namespace

void TdmFuncoesGerais::GeraCamposParaTabelaDetalhe(
    double pQuantidadeMovto, double pQtdPecPecaDuasTributacoes, double pValorICMS_Outros, double pAliqICMS_Outros,
    double pBaseICMS_Outros, double pOutros, double pIsento, double pValorICMS, double pAliqICMS, double pBaseICMS,
    double pValorICMSRet, double pBaseICMSRet, double pBasePis, double pValorPis, double pBaseCofins, double pValorCofins,
    double pCustoComICMSret, double pCustoSemICMSret, QString& pValorICMS_Outros_str, QString& pAliqICMS_Outros_str,
    QString& pBaseICMS_Outros_str, QString& pOutros_str, QString& pIsento_str, QString& pValorICMS_str, QString& pAliqICMS_str,
    QString& pBaseICMS_str, QString& pValorICMSRet_str, QString& pBaseICMSRet_str, QString& pBasePis_Str, QString& pValorPis_str,
    QString& pBaseCofins_str, QString& pValorCofins_str, QString& pCustoComICMSret_str, QString& pCustoSemICMSret_str)
{
    // A movement without quantity has nothing to prorate: the line would be
    // written with infinite amounts.
    if (pQuantidadeMovto == 0)
        throw Exception(QStringLiteral("Quantidade do movimento não informada: não é possível ratear os impostos da peça."));
    const auto rateia = [&](double valor) {
        if (valor <= 0)
            return textoValor(0);
        return textoValor(Arredonda(-2, std::fabs(valor) / pQuantidadeMovto * pQtdPecPecaDuasTributacoes));
    };
    pValorICMS_Outros_str = rateia(pValorICMS_Outros);
    pAliqICMS_Outros_str = textoValor(pAliqICMS_Outros);
    pBaseICMS_Outros_str = rateia(pBaseICMS_Outros);
    pOutros_str = rateia(pOutros);
    pIsento_str = rateia(pIsento);
    pValorICMS_str = rateia(pValorICMS);
    pAliqICMS_str = textoValor(pAliqICMS);
    pBaseICMS_str = rateia(pBaseICMS);
    pValorICMSRet_str = rateia(pValorICMSRet);
    pBaseICMSRet_str = rateia(pBaseICMSRet);
    pBasePis_Str = rateia(pBasePis);
    pValorPis_str = rateia(pValorPis);
    pBaseCofins_str = rateia(pBaseCofins);
    pValorCofins_str = rateia(pValorCofins);
    pCustoComICMSret_str = rateia(pCustoComICMSret);
    pCustoSemICMSret_str = rateia(pCustoSemICMSret);
}
