// Fiscal lookups and classifications: the bookkeeping block and model of a
// document, credit-base nature and CSTs, the ICMS exoneration reasons allowed
// per CST, retained ICMS and a few yes/no questions over invoices and parameters.
#include "client/functions/udmFuncoesGerais.h"

#include <QRegularExpression>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uICMSRetido.h"
#include "platform/data/Formats.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"

namespace functions {

// Cleans a code that callers append unquoted to SQL text. Spaces around it are trimmed, then only
// an optional sign and 1 to 18 digits pass. The number is printed again, so " 007 " becomes "7".
// Other text, blank included, raises EConvertError quoting the value as it came in.
QString codigoSQL(const QString& valor)
{
    // The limit of 18 digits keeps each accepted value inside the 64-bit range, so the toLongLong
    // below cannot overflow and needs no check of its own.
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?\\d{1,18}$"));
    const QString t = valor.trimmed();
    if (!inteiro.match(t).hasMatch())
        throw EConvertError(QStringLiteral("'%1' não é um código válido.").arg(valor));
    return QString::number(t.toLongLong());
}

}  // namespace functions

namespace {

// In these lists each code carries its own single quotes. The lookups depend on them to tell a
// whole code from a piece of one, so a new entry must be quoted in the same way.
const QString kModelosC100 = QStringLiteral(" '01','1B','04','55','65' ");
const QString kModelosC500 = QStringLiteral(" '06','28','29','66' ");
const QString kCfopsC500 = QStringLiteral(" '1251', '1252', '1253', '1254', '2251', '2252', '2253', '2254' ");
const QString kModelosD100 = QStringLiteral(" '07','08','8B','09','10','11','26','27','57','63','67' ");
const QString kCfopsD500 = QStringLiteral(" '1301', '1302', '1303', '1304', '2301', '2302', '2303', '2304' ");

// The platform's substring search: an empty text is found nowhere.
bool contem(const QString& lista, const QString& texto)
{
    // QString::contains answers true for an empty text. Without the first test a blank model or
    // CFOP would match every list.
    return !texto.isEmpty() && lista.contains(texto);
}

// The value in single quotes occurs in the list.
bool naListaEntreAspas(const QString& lista, const QString& valor)
{
    // Quoting the value makes the substring search match whole codes: "1" is looked up as '1' and
    // is not found in '01'. A blank value turns into two adjacent quotes, which none of the lists
    // contains.
    return contem(lista, u'\'' + valor + u'\'');
}

// Texts of the exoneration reasons, by code.
QString textoMotivo(int codigo)
{
    // A code without an entry, such as 2, gives an empty text, and textosMotivos leaves it out of
    // its result.
    switch (codigo) {
    case 1: return QStringLiteral("1=Táxi");
    case 3: return QStringLiteral("3=Produtor Agropecuário");
    case 4: return QStringLiteral("4=Frotista/Locadora");
    case 5: return QStringLiteral("5=Diplomático/Consular");
    case 6:
        return QStringLiteral("6=Utilitários e Motocicletas da Amazônia Ocidental e Áreas de Livre Comércio "
                              "(Resolução 714/88 e 790/94 - CONTRAN e suas alterações)");
    case 7: return QStringLiteral("7=SUFRAMA");
    case 8: return QStringLiteral("8=Venda a Órgão Público");
    case 9: return QStringLiteral("9=Outros");
    case 10: return QStringLiteral("10=Deficiente Condutor (Convênio ICMS 38/12)");
    case 11: return QStringLiteral("11=Deficiente Não Condutor (Convênio ICMS 38/12)");
    case 12: return QStringLiteral("12=Órgão de fomento e desenvolvimento agropecuário");
    case 90: return QStringLiteral("90-Solicitado Pelo Fisco");
    default: return {};
    }
}

// The texts of a comma-separated code list, each once, one a line.
QString textosMotivos(const QString& codigos)
{
    // Accepts the comma-framed list that VerificaMotivoDesoneracaoPorCST builds: in ",3,9,12," the
    // empty ends are skipped and three lines come out. Parts that are not numbers or have no text
    // are dropped without an error.
    QStringList textos;
    for (const QString& parte : codigos.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int codigo = parte.trimmed().toInt(&ok);
        const QString t = ok ? textoMotivo(codigo) : QString();
        if (!t.isEmpty() && !textos.contains(t))
            textos << t;
    }
    return textos.join(u'\r');
}

}  // namespace

// Tests run from first to last and the first hit wins, so their order is part of the result. Model
// 55 with CFOP 1253 gives C100 because the model list comes first, while model 57 with the same
// CFOP gives C500 because VaiParaC500 is asked before the D100 list.
QString TdmFuncoesGerais::RetornaBlocoPisCofins(const QString& sPfModeloDoc, const QString& sPfCFOP)
{
    // "SERVICO" is not a model code but the marker that fRetornaModeloNF returns for service
    // invoices, so the two literals must stay the same.
    if (sPfModeloDoc == u"SERVICO")
        return QStringLiteral("A100");
    if (naListaEntreAspas(kModelosC100, sPfModeloDoc))
        return QStringLiteral("C100");
    if (VaiParaC500(sPfModeloDoc, sPfCFOP))
        return QStringLiteral("C500");
    if (naListaEntreAspas(kModelosD100, sPfModeloDoc))
        return QStringLiteral("D100");
    if (naListaEntreAspas(kCfopsD500, sPfCFOP))
        return QStringLiteral("D500");
    // Reached when neither the model nor the CFOP is in a list, which includes both being blank.
    return QStringLiteral("F");
}

// Either the CFOP or the model is enough. Both RetornaBlocoPisCofins and fRetornaModeloNF ask
// here, so a change to the lists moves the block and the model together.
bool TdmFuncoesGerais::VaiParaC500(const QString& sPfModelo, const QString& sPfCFOP)
{
    return naListaEntreAspas(kCfopsC500, sPfCFOP) || naListaEntreAspas(kModelosC500, sPfModelo);
}

// Settles the model by priority: the ECF series, then models kept as stored, then the NF-e key,
// then the services test, and last the stored model or "01". sPfChamadoDe names the calling
// routine and changes which of these steps apply.
QString TdmFuncoesGerais::fRetornaModeloNF(const QString& sPfSERIE_NOTA_FISCAL, const QString& sPfCOD_MODELO_NF_USOFISCAL,
                                           const QString& sPfNFE_CHAVE_ACESSO, const QString& sPfNFSE_CHAVE_ACESSO, const QString& sPfCFOP,
                                           double dPfTOT_servicos, const QString& sPfChamadoDe, const QString& sPfVersaoLayOut)
{
    if (sPfSERIE_NOTA_FISCAL == u"ECF")
        return QStringLiteral("2D");
    const QString modelo = sPfCOD_MODELO_NF_USOFISCAL;
    // These two models leave before the access key is looked at. Further down, a filled key would
    // turn them into 55.
    if (modelo == u"65" || modelo == u"59")
        return modelo;
    // For SpedFiscal the CFOP plays no part and the models of the D100 list are not kept here.
    // Model 62 is kept only from layout "17" on, and the versions are compared as text, so both
    // sides need the same number of digits.
    if (sPfChamadoDe == u"SpedFiscal") {
        if (contem(QStringLiteral(" '21', '22' "), modelo) ||
            (contem(QStringLiteral(" '62' "), modelo) && sPfVersaoLayOut.compare(QStringLiteral("17")) >= 0) ||
            contem(kModelosC500, modelo))
            return modelo;
    } else if (naListaEntreAspas(kModelosD100, modelo) || VaiParaC500(modelo, sPfCFOP) || naListaEntreAspas(kCfopsD500, sPfCFOP)) {
        return modelo;
    }
    // From here a filled NF-e key outweighs the stored model: a note stored as "01" with a key is
    // reported as 55. A key made only of blanks counts as no key.
    if (!sPfNFE_CHAVE_ACESSO.trimmed().isEmpty())
        return QStringLiteral("55");
    // A caller that gives its name gets a document model and never the "SERVICO" marker. Only
    // calls with a blank sPfChamadoDe reach the services test below.
    if (!sPfChamadoDe.isEmpty())
        return modelo.isEmpty() ? QStringLiteral("01") : modelo;
    if (!sPfNFSE_CHAVE_ACESSO.trimmed().isEmpty() || dPfTOT_servicos > 0)
        return QStringLiteral("SERVICO");
    return modelo.isEmpty() ? QStringLiteral("01") : modelo;
}

// Maps a credit CST to its nature code: "70" gives "13", 50 to 56 and 60 to 66 give "03", and
// other numbers, such as 57 or 99, give an empty text.
QString TdmFuncoesGerais::RetornaNatBCCreditoPISCOFINSPorRegra(const QString& sPfCST)
{
    if (sPfCST == u"70")
        return QStringLiteral("13");
    const int cst = StrToInt(sPfCST);
    if ((cst >= 50 && cst <= 56) || (cst >= 60 && cst <= 66))
        return QStringLiteral("03");
    return {};
}

QString TdmFuncoesGerais::RetornaCSTPisCofins(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao,
                                              const QString& PCFOP, const QString& PPessoaFisicaJurica, const QString& PComSemValorPisCofins,
                                              const QString& PPosicaoFiscal, QString& sPfNatOperacaoCred,
                                              const QString& PComSemBasePisCofins, QString& sPfNAT_REC)
{
    // Both texts are outputs. They are blanked before the server call so that it does not start
    // from what the caller's variables held from an earlier item.
    sPfNatOperacaoCred.clear();
    sPfNAT_REC.clear();
    return proxy().RetornaCSTPisCofins(PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica, PComSemValorPisCofins,
                                       PPosicaoFiscal, sPfNatOperacaoCred, PComSemBasePisCofins, sPfNAT_REC);
}

QString TdmFuncoesGerais::RetornaCSTIPI(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao,
                                        const QString& PCFOP, const QString& PPessoaFisicaJurica, const QString& PComSemValorIPI,
                                        const QString& PPosicaoFiscal, const QString& PComSemBaseIPI)
{
    return proxy().RetornaCSTIPI(PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica, PComSemValorIPI, PPosicaoFiscal,
                                 PComSemBaseIPI);
}

// Checks the reason against the ones allowed for the CSTs found in sPCST, which may name several.
// A reason must be allowed by every rule that applies: CSTs 20 and 30 together leave only 9, the
// one code common to {3, 9, 12} and {6, 7, 9}. sPErro is written only when the answer is false.
bool TdmFuncoesGerais::VerificaMotivoDesoneracaoPorCST(const QString& sPCST, const QString& sPMotivoDesoneracao, QString& sPErro)
{
    struct Regra {
        const char* cst;
        const char* cstTresDigitos;
        QList<int> motivos;
    };
    // Reason 9 stands in all four lists, so whichever of these CSTs are combined, at least one
    // reason stays allowed. Code 90 has a text but is in no list, and the loop below stops at 12.
    static const Regra regras[] = {
        {"20", "020", {3, 9, 12}},
        {"30", "030", {6, 7, 9}},
        {"40", "040", {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"70", "070", {3, 9, 12}},
    };
    // The list starts with a comma and each code adds one after it, so every code sits between two
    // commas. This lets the later search tell 1 from 10.
    QString permitidos = QStringLiteral(",");
    bool algumaRegra = false;
    for (int motivo = 1; motivo <= 12; ++motivo) {
        bool admitido = true, aplica = false;
        for (const Regra& r : regras) {
            // CSTs are found by substring, so sPCST can be a single code or a list with any
            // separator.
            if (!contem(sPCST, QLatin1String(r.cst)) && !contem(sPCST, QLatin1String(r.cstTresDigitos)))
                continue;
            aplica = true;
            // Starts true and is narrowed by each rule that applies, which forms the intersection
            // of their lists.
            admitido = admitido && r.motivos.contains(motivo);
        }
        algumaRegra = algumaRegra || aplica;
        if (aplica && admitido)
            permitidos += QString::number(motivo) + u',';
    }
    // When the text names none of the ruled CSTs there is nothing to check, and whatever reason
    // was given is accepted.
    if (!algumaRegra || permitidos == u",")
        return true;
    // A blank reason searches for two commas in a row, which the list never holds, so it is
    // refused once a rule applies.
    if (permitidos.contains(u',' + sPMotivoDesoneracao + u','))
        return true;
    // The message shows reasons by their texts, with a carriage return between lines. A given code
    // that has no text appears as empty quotes.
    sPErro = QStringLiteral("Motivo da Desoneração informada \"") + textosMotivos(sPMotivoDesoneracao) +
             QStringLiteral("\" Incorreta.\r\rInforme os seguintes motivos aceitos para esta(s) CST(s) \"") + sPCST +
             QStringLiteral("\":\r") + textosMotivos(permitidos);
    return false;
}

// Passes the caller's figures on unchanged and adds the dealership's state from the session. Long
// runs of parameters are plain doubles, so two swapped arguments would still compile; keep the
// order in step with the utility routine.
void TdmFuncoesGerais::CalculaValorICMSRetido(const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI, double Pct_Margem_Lucro,
                                              double Base_ICMS_Retido, double Valor_Total_Item, double Aliquota_ICMS,
                                              double Aliq_ICMS_Retido, double ICMS_Interestadual, double& BaseF_ICMS_Retido,
                                              double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria, double& PValFCP,
                                              const QString& PSuframa, double ValTotItemICMSNormal, double PPctCargaTribMedia,
                                              bool PUtilizaSuframaNordeste, const QString& PSomaIPIICMSCalcST, double PctBaseICMSRetido,
                                              const QString& PUFCliente, double PPctFECP, double PAliqFCPST, bool PbFCPCompoeICMSSTDIFAL,
                                              const QString& PEhOrgaoPublico, bool PbSomaICMSSTBasePCC, double PValICMSComoDesconto,
                                              int PNroOS, const QString& PConsumidorFinal)
{
    // The utility routine takes the dealership's state last.
    CalculaICMSRetido(PPara_ICMS_Retido, Quantidade, Valor_IPI, Pct_Margem_Lucro, Base_ICMS_Retido, Valor_Total_Item, Aliquota_ICMS,
                      Aliq_ICMS_Retido, ICMS_Interestadual, BaseF_ICMS_Retido, Valor_ICMS_Retido, Valor_ICMS_Operacao_Propria, PValFCP,
                      PSuframa, ValTotItemICMSNormal, PPctCargaTribMedia, PUtilizaSuframaNordeste, PSomaIPIICMSCalcST, PctBaseICMSRetido,
                      PUFCliente, PPctFECP, PAliqFCPST, PbFCPCompoeICMSSTDIFAL, PEhOrgaoPublico, PbSomaICMSSTBasePCC,
                      PValICMSComoDesconto, PNroOS, PConsumidorFinal, session().UFRevenda());
}

void TdmFuncoesGerais::CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                                                double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                                                double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria)
{
    // The utility takes the own-operation ICMS before the retained base and value, while this
    // method lists it last. All three are double references, so the compiler would not notice a
    // wrong order.
    CalculaICMSRetidoOP(quantidade, Base_ICMS_Operacao_Propria, Valor_Total_Item, Pct_Margem_Lucro, Aliquota_ICMS_Ret,
                        Valor_ICMS_Operacao_Propria, Basef_ICMS_Retido, Valor_ICMS_Retido);
}

// Looks up the code for the dealership's state and falls back to the row of SP when that state has
// none. Without either row the result is an empty text.
QString TdmFuncoesGerais::RetornaCodigoMD5()
{
    // Returns whether a row exists apart from its text, so a row with a blank code can be told
    // from a missing one. The text is copied out before Close, while the row is still there.
    const auto codigo = [this](const QString& uf) {
        cdsAux.Close();
        cdsAux.CommandText = QStringLiteral("select CODIGO_MD5 from GER_DADOS_PAF_ECF  where UF = ") + QuotedStr(uf);
        cdsAux.Open();
        const bool achou = !cdsAux.IsEmpty();
        const QString texto = achou ? cdsAux.FieldByName(QStringLiteral("CODIGO_MD5")).AsString() : QString();
        cdsAux.Close();
        return std::make_pair(achou, texto);
    };
    const auto [achou, texto] = codigo(session().UFRevenda());
    // The test is on the row and not on its text: a state that is registered with a blank code
    // returns blank and does not fall back to SP.
    if (achou)
        return texto;
    return codigo(QStringLiteral("SP")).second;
}

// Says whether the operation code counts towards the invoice total. A null INDTOT is read as 1 and
// gives true, while a code not registered for this dealership gives false.
bool TdmFuncoesGerais::TestaSomarAoTotalNF(const QString& pCodCFO)
{
    sdsAux.Close();
    sdsAux.CommandText = QStringLiteral("select coalesce(INDTOT, 1) as INDTOT from FAT_CODFISCAL_OPERACAO where EMPRESA = ") +
                         QString::number(session().Empresa()) + QStringLiteral(" and REVENDA = ") + QString::number(session().Revenda()) +
                         QStringLiteral(" and CODFISCAL_OPERACAO = ") + functions::codigoSQL(pCodCFO);
    sdsAux.Open();
    const bool soma = !sdsAux.IsEmpty() && sdsAux.FieldByName(QStringLiteral("INDTOT")).AsInteger() == 1;
    sdsAux.Close();
    return soma;
}

// Modalities F and J qualify with any note type, E only with types 01, 05 or 07, and B only with
// 05. The types are compared as text, so the leading zero is needed.
bool TdmFuncoesGerais::EntraComValoresRTCNaRetaguarda(const QString& sPfModadlidade, const QString& sPfTipoNotaCredDeb)
{
    const QString& t = sPfTipoNotaCredDeb;
    return sPfModadlidade == u"F" || (sPfModadlidade == u"E" && (t == u"01" || t == u"05" || t == u"07")) ||
           (sPfModadlidade == u"B" && t == u"05") || sPfModadlidade == u"J";
}

bool TdmFuncoesGerais::EhNDAntecipacaoPagto(int pEmpresa, int pRevenda, const QString& sPfChaveRef)
{
    // A note without a referenced key cannot match, so no query is run for it.
    if (sPfChaveRef.isEmpty())
        return false;
    sdsAux.Close();
    // The referenced key must belong to a movement of the same company and dealership that has
    // both modality 'E' and note type '06'; the existence of one row is the whole answer.
    sdsAux.CommandText = QStringLiteral("select distinct NFE_CHAVE_ACESSO from FAT_MOVIMENTO_CAPA where NFE_CHAVE_ACESSO = ") +
                         QuotedStr(sPfChaveRef) + QStringLiteral(" and EMPRESA = ") + QString::number(pEmpresa) +
                         QStringLiteral(" and REVENDA = ") + QString::number(pRevenda) +
                         QStringLiteral(" and MODALIDADE = 'E' and TIPO_NF_CREDDEB = '06'");
    sdsAux.Open();
    return !sdsAux.IsEmpty();
}

// Turns the space-separated parameter into a list ready for an SQL in clause: P21 V07 becomes
// 'P21','V07'. A blank parameter gives an empty text, which callers must handle before they put it
// between parentheses.
QString TdmFuncoesGerais::ObtemTransacoesNaoConsiderar()
{
    const QString parametro = conexao().ExecutaSQLString(
        QStringLiteral("select TRANSACOES_NAO_MOVIMENTA from PEC_PARAMETRO where EMPRESA = ") + QString::number(session().Empresa()) +
        QStringLiteral(" and REVENDA = ") + QString::number(session().Revenda()));
    QStringList transacoes;
    // Fields are counted from 1 and the loop has no upper limit. It ends at the first empty field,
    // which is also how the end of the text shows itself.
    for (int i = 1;; ++i) {
        const QString campo = ExtraiCampo(parametro, i, u' ');
        if (campo.isEmpty())
            break;
        transacoes << QuotedStr(campo);
    }
    return transacoes.join(u',');
}

// Searches for a counterexample: a row of the operation with TIPO_NF 'E', STATUS other than 'C'
// and a situation other than 'A'. An empty answer means true, and so an operation without any rows
// is true as well.
bool TdmFuncoesGerais::NotasOrigemValidadasSefaz(int pfEmpresa, int pfRevenda, int pfOperacao)
{
    return conexao()
        .ExecutaSQLString(QStringLiteral("select distinct coalesce(NFE_SITUACAO,'N') from FAT_MOVIMENTO_CAPA where EMPRESA = ") +
                          QString::number(pfEmpresa) + QStringLiteral(" and REVENDA = ") + QString::number(pfRevenda) +
                          QStringLiteral(" and OPERACAO = ") + QString::number(pfOperacao) +
                          QStringLiteral(" and STATUS <> 'C' and TIPO_NF = 'E' and NFE_SITUACAO <> 'A'"))
        .isEmpty();
}
