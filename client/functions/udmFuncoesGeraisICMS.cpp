// Interstate ICMS to final consumers: whether the destination state's share
// applies to an item, and its bases, rates, the difference between the
// internal and the interstate rate (DIFAL), its partition between the states
// and the poverty-fighting fund (FCP) on top, in the calculation form the
// destination state (or the dealership) names.
#include "client/functions/udmFuncoesGerais.h"

#include <cmath>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/Formats.h"

namespace {

// Compared with trimmed text and with exact case. This word and a blank registration are treated
// alike: the client has no state registration.
const QString kIsento = QStringLiteral("ISENTO");
const QString kFormaPadrao = QStringLiteral("F");
const QString kPresencial = QStringLiteral("1");

// Rounds to two decimals. The calculations below round at each step and not only at the end, so
// moving or merging a call can shift results by a cent.
double centavos(double valor)
{
    return Arredonda(-2, valor);
}

// x / (1 - r/100) to cents: the base that carries its own tax at rate r.
double porDentro(double valor, double aliquota)
{
    // At 100% the divisor would be zero, and above that the base would turn negative. For example,
    // 820.00 at 18% gives 1000.00, whose 18% is 180.00 and leaves the 820.00 again.
    if (aliquota >= 100)
        throw EMathError(QStringLiteral("Alíquota de %1% não permite o cálculo do ICMS por dentro.").arg(FloatToStr(aliquota)));
    return centavos(valor / (1 - aliquota / 100));
}

// r % of x to cents, 0 for a rate that is not positive.
double aliquotaDe(double valor, double aliquota)
{
    return aliquota > 0 ? centavos(aliquota / 100 * valor) : 0;
}

// What one calculation form makes of the (base-reduced) value.
struct ResultadoForma {
    bool conhecida = true;      // a letter of the list: the FCP step follows
    double baseDestino = 0;     // base in the destination state
    double icmsDestino = 0;     // ICMS at the destination's rate
    double icmsInter = 0;       // ICMS at the interstate rate
    double difal = 0;           // the difference, for the forms that set it themselves
    double baseFcp = 0;         // the FCP base when the caller gave none
    bool semAliquotas = false;  // form P without both rates: the rates are cleared
};

// Pure calculation: it reads only its arguments and fills only the result. The examples in its
// branches take a value of 1000.00, 18% at the destination and 12% interstate. A letter outside
// the list leaves the amounts at zero and clears conhecida, and the caller then skips the fund
// step.
ResultadoForma calculaForma(const QString& forma, double reduzido, double dest, double inter, double fcp)
{
    ResultadoForma r;
    if (forma == u"D") {
        // Each rate gets its own gross-up. The destination base is 1219.51 with ICMS 219.51, the
        // interstate base 1136.36 with ICMS 136.36, and the caller takes the difference, 83.15.
        r.baseDestino = porDentro(reduzido, dest);
        r.icmsDestino = aliquotaDe(r.baseDestino, dest);
        r.icmsInter = aliquotaDe(porDentro(reduzido, inter), inter);
    } else if (forma == u"U") {
        // Both rates apply to the one base grossed up at the destination's rate: 219.51 and 146.34
        // on 1219.51, a difference of 73.17.
        r.baseDestino = porDentro(reduzido, dest);
        r.icmsDestino = aliquotaDe(r.baseDestino, dest);
        r.icmsInter = aliquotaDe(r.baseDestino, inter);
    } else if (forma == u"F") {
        // No gross-up: 180.00 and 120.00 on the plain 1000.00, a difference of 60.00.
        r.baseDestino = reduzido;
        r.icmsDestino = aliquotaDe(r.baseDestino, dest);
        r.icmsInter = aliquotaDe(r.baseDestino, inter);
    } else if (forma == u"S") {
        r.icmsInter = aliquotaDe(reduzido, inter);
        r.baseDestino = reduzido;
        // Here icmsDestino already holds the difference, 180.00 less 120.00, and not the full tax.
        // The caller leaves this form out of its own subtraction, so difal is set on the next
        // line.
        r.icmsDestino = dest > 0 ? centavos(aliquotaDe(reduzido, dest) - r.icmsInter) : 0;
        r.difal = r.icmsDestino;
    } else if (forma == u"M") {
        // The fund's rate goes into the gross-up and into the destination's ICMS.
        if (dest > 0) {
            // With a fund rate of 2% the base is 1000.00 / 0.80 = 1250.00 and the ICMS 250.00,
            // fund included. The caller later takes the fund's part out of the difference.
            r.baseDestino = porDentro(reduzido, dest + fcp);
            r.icmsDestino = centavos(r.baseDestino * (dest + fcp) / 100);
        }
        r.icmsInter = aliquotaDe(r.baseDestino, inter);
    } else if (forma == u"B") {
        r.baseDestino = porDentro(reduzido, dest);
        // Applies the 6 points between the rates straight to the base: 6% of 1219.51 is 73.17.
        // icmsInter stays zero, and that keeps the caller from subtracting the interstate tax a
        // second time.
        r.icmsDestino = dest > 0 ? centavos(r.baseDestino * (dest - inter) / 100) : 0;
        r.difal = r.icmsDestino;
    } else if (forma == u"N") {
        // The interstate ICMS comes out of the value before the gross-up.
        r.icmsInter = aliquotaDe(reduzido, inter);
        // The 120.00 of interstate ICMS leaves 880.00, which grossed up at 18% gives 1073.17 with
        // ICMS 193.17. The difference is again 73.17.
        r.baseDestino = centavos(reduzido * (1 - inter / 100));
        if (dest > 0)
            r.baseDestino = porDentro(r.baseDestino, dest);
        r.icmsDestino = aliquotaDe(r.baseDestino, dest);
    } else if (forma == u"P") {
        // Needs both rates. With one missing, base and amounts stay zero and the caller is told to
        // clear the rates. With both it gives the same figures as form U, but the caller treats
        // them differently.
        if (inter > 0 && dest > 0) {
            r.baseDestino = porDentro(reduzido, dest);
            r.icmsInter = aliquotaDe(r.baseDestino, inter);
            r.icmsDestino = aliquotaDe(r.baseDestino, dest);
        } else {
            r.semAliquotas = true;
        }
    } else {
        r.conhecida = false;
    }
    r.baseFcp = r.baseDestino;
    return r;
}

// The joins the delivery-place and client queries share: the dealership, the
// client with its legal-person and category rows, the invoice contact's
// additional data of this dealership and origin, and its delivery-place client.
QString joinsClienteContato(const QString& cliente, const QString& contato, const QString& origem, const QString& empresa,
                            const QString& revenda)
{
    // Only the dealership and the client are required; the other rows may be missing and then read
    // as null. The values go into the SQL as they are, so numbers must be checked and origem
    // quoted beforehand. The arg call with several strings fills all places in one pass, so a
    // percent sign inside a value is not taken for a place.
    return QStringLiteral(" FROM GER_REVENDA GR"
                          " INNER JOIN FAT_CLIENTE FC ON FC.CLIENTE = %1"
                          " LEFT OUTER JOIN FAT_PESSOA_JURIDICA FPJ ON FPJ.CLIENTE = FC.CLIENTE"
                          " LEFT OUTER JOIN FAT_CATEGORIA_CLIENTE FCC ON FCC.CATEGORIA = FC.CATEGORIA"
                          " LEFT OUTER JOIN FAT_DADO_ADICIONAL FDA ON FDA.CONTATO = %2 AND FDA.EMPRESA = GR.EMPRESA"
                          " AND FDA.REVENDA = GR.REVENDA AND FDA.ORIGEM = %3"
                          " LEFT OUTER JOIN FAT_CLIENTE FCCON ON FCCON.CLIENTE = FDA.COD_LOCAL_ENTREGA"
                          " WHERE GR.EMPRESA = %4 AND GR.REVENDA = %5")
        .arg(cliente, contato, origem, empresa, revenda);
}

// The presence indicator of the invoice, else the one of the contact's form of contact.
QString indicadorPresencaSQL(const QString& contato, const QString& empresa, const QString& revenda)
{
    // Uses the alias FDA, so it works only in a query that ends with joinsClienteContato. The
    // places are numbered company, dealership, contact, while the parameters start with the
    // contact.
    return QStringLiteral("COALESCE(FDA.INDICADOR_PRESENCA, (SELECT CFC.INDICADOR_PRESENCA FROM CAC_CONTATO CC"
                          " INNER JOIN CAC_FORMA_CONTATO CFC ON CFC.EMPRESA = CC.EMPRESA AND CFC.FORMA_CONTATO = CC.FORMA_CONTATO"
                          " WHERE CC.EMPRESA = %1 AND CC.REVENDA = %2 AND CC.CONTATO = %3)) AS INDICADOR_PRESENCA")
        .arg(empresa, revenda, contato);
}

}  // namespace

// Reads what decides whether a delivery place's state may be used: its state, the final-consumer
// flag, the state registration and the presence indicator. It runs on the shared sdsAux, so a
// caller must be done with its own rows there. When no row is found the four outputs keep their
// values.
void TdmFuncoesGerais::ConfereEnderecoEntrega(const QString& PCliente, const QString& POrigem, int PContato, QString& pUF_ClienteEntrega,
                                              QString& pConsumidorFinal_ClienteEntrega, QString& pContribuinte_ClienteEntrega,
                                              QString& pIndicadorPresencao_ClienteEntrega)
{
    const QString cliente = functions::codigoSQL(PCliente);
    const QString empresa = QString::number(session().Empresa()), revenda = QString::number(session().Revenda());
    const QString contato = QString::number(PContato);
    sdsAux.Close();
    // The registration comes from the legal-person row, so a client without one reads as blank.
    // For the final-consumer flag the contact's own data outweighs the client's category.
    sdsAux.CommandText = QStringLiteral("SELECT FPJ.INSCRICAO_ESTADUAL AS IE_CLIENTE_ENTREGA,"
                                        " COALESCE(FDA.CONSUMIDOR_FINAL, FCC.CONSUMIDOR_FINAL) AS CONSUMIDOR_FINAL_ENTREGA,"
                                        " FDA.UF_ENTREGA AS UF_CLIENTE_ENTREGA, ") +
                         indicadorPresencaSQL(contato, empresa, revenda) +
                         joinsClienteContato(cliente, contato, QuotedStr(POrigem), empresa, revenda);
    sdsAux.Open();
    if (!sdsAux.IsEmpty()) {
        pUF_ClienteEntrega = sdsAux.FieldByName(QStringLiteral("UF_CLIENTE_ENTREGA")).AsString();
        pConsumidorFinal_ClienteEntrega = sdsAux.FieldByName(QStringLiteral("CONSUMIDOR_FINAL_ENTREGA")).AsString();
        pContribuinte_ClienteEntrega = sdsAux.FieldByName(QStringLiteral("IE_CLIENTE_ENTREGA")).AsString();
        pIndicadorPresencao_ClienteEntrega = sdsAux.FieldByName(QStringLiteral("INDICADOR_PRESENCA")).AsString();
    }
    sdsAux.Close();
}

// Works in stages: clear the outputs, settle the destination state, pick the form, decide whether
// to calculate, read the rates, apply calculaForma, and then derive the fund, the difference and
// its partition. The queries share sdsAux, so each closes it before the next one starts.
void TdmFuncoesGerais::VeSeCalcICMSOperInter(const QString& PCliente, const QString& PCodCFOP, const QString& Porigem, int PContato,
                                             double PValorLiq, double PValIPI, QString& PUFCliente, bool& PCalcICMSOperInter,
                                             double& PPctParilhaICMSInter, double& PAliqICMSUFDest, double& PAliqICMSUFEnvol,
                                             double& PAliqICMSCombPobre, double& PValICMSPartilUFRem, double& PValICMSPartilUFDest,
                                             double& PValICMSCombPobreza, double& PVBCUFDest, double& PBCFCP,
                                             double& pPCT_FCP_DIFERIDO, double& pVAL_FCP_DIFERIDO, double& pVAL_FCP_EFETIVO,
                                             double& pVAL_ICMS_Normal)
{
    // These two members outlive the call and are filled only for form P. Clearing them first keeps
    // the figures of a previous item from being taken for this one.
    sPvFormaCalcImpostosNT201503.clear();
    dPvValICMSInterUFEnv = 0;
    PUFCliente.clear();
    PCalcICMSOperInter = false;
    for (double* saida : {&PPctParilhaICMSInter, &PAliqICMSUFDest, &PAliqICMSUFEnvol, &PAliqICMSCombPobre, &PValICMSPartilUFRem,
                          &PValICMSPartilUFDest, &PValICMSCombPobreza, &PVBCUFDest, &pPCT_FCP_DIFERIDO, &pVAL_FCP_DIFERIDO,
                          &pVAL_FCP_EFETIVO, &pVAL_ICMS_Normal})
        *saida = 0;
    // This parameter is input as well as output and so is missing from the loop above. A positive
    // base from the caller is kept, anything else starts at zero.
    if (!(PBCFCP > 0))
        PBCFCP = 0;

    // Both codes are checked before the first query. An invalid one raises after the outputs have
    // been cleared.
    const QString cliente = functions::codigoSQL(PCliente);
    const QString cfop = functions::codigoSQL(PCodCFOP);
    const QString empresa = QString::number(session().Empresa()), revenda = QString::number(session().Revenda());
    const QString contato = QString::number(PContato);
    const QString origem = QuotedStr(Porigem);

    // The invoice contact's delivery place, of this dealership and origin only.
    QString ufLocalEntrega;
    bool usaUfLocalEntrega = false;
    sdsAux.Close();
    sdsAux.CommandText = QStringLiteral("SELECT COD_LOCAL_ENTREGA,UF_ENTREGA  from FAT_DADO_ADICIONAL  WHERE CONTATO = ") + contato +
                         QStringLiteral(" AND EMPRESA = ") + empresa + QStringLiteral(" AND REVENDA = ") + revenda +
                         QStringLiteral(" AND ORIGEM = ") + origem;
    sdsAux.Open();
    const QString localEntrega = sdsAux.IsEmpty() ? QString() : sdsAux.FieldByName(QStringLiteral("COD_LOCAL_ENTREGA")).AsString().trimmed();
    if (!localEntrega.isEmpty())
        ufLocalEntrega = sdsAux.FieldByName(QStringLiteral("UF_ENTREGA")).AsString();
    // Closed before ConfereEnderecoEntrega opens the same dataset with another query, which is why
    // the state was copied out above.
    sdsAux.Close();
    if (!localEntrega.isEmpty()) {
        QString uf, consumidorFinal, inscricao, presenca;
        ConfereEnderecoEntrega(localEntrega, Porigem, PContato, uf, consumidorFinal, inscricao, presenca);
        // The delivery state counts only for a final consumer without a registration in a sale
        // that is not made in person. Until the rates are read this is only a flag.
        usaUfLocalEntrega = consumidorFinal == u"S" && (inscricao.trimmed().isEmpty() || inscricao.trimmed() == kIsento) &&
                            presenca != kPresencial;
    }

    sdsAux.CommandText = QStringLiteral("SELECT FC.UF_ENTREGA, FC.UF_COBRANCA, FC.INDICADOR_IE, FC.FISJUR, FC.ENDERECO_MALA, GR.UF,"
                                        " FPJ.INSCRICAO_ESTADUAL, GR.PCT_PARTILHA_ICMS_INTER, FCC.CONSUMIDOR_FINAL,"
                                        " COALESCE(FDA.CONSUMIDOR_FINAL, FCC.CONSUMIDOR_FINAL) AS CONSUMIDOR_FINAL_FDA, ") +
                         indicadorPresencaSQL(contato, empresa, revenda) +
                         QStringLiteral(", FCCON.UF_ENTREGA AS UF_ENTREGA_CONTATO") +
                         joinsClienteContato(cliente, contato, origem, empresa, revenda);
    sdsAux.Open();
    // An unknown client ends here with PUFCliente blank. The later exit for items without
    // calculation does return the state.
    if (sdsAux.IsEmpty()) {
        sdsAux.Close();
        return;
    }
    const auto texto = [this](const char* campo) { return sdsAux.FieldByName(QString::fromLatin1(campo)).AsString(); };
    const QString ufRevenda = texto("UF");
    const QString ufEntregaContato = texto("UF_ENTREGA_CONTATO");
    const QString presenca = texto("INDICADOR_PRESENCA");
    const QString consumidorFinal = texto("CONSUMIDOR_FINAL_FDA");
    const QString inscricao = texto("INSCRICAO_ESTADUAL").trimmed();
    // Blank, ISENTO, or a legal person with indicator 9 even when a registration is on file.
    // Clients without a legal-person row have a blank registration and therefore count here too.
    const bool naoContribuinte = inscricao == kIsento || inscricao.isEmpty() ||
                                 (texto("FISJUR") == u"J" && texto("INDICADOR_IE") == u"9");
    const double partilha = sdsAux.FieldByName(QStringLiteral("PCT_PARTILHA_ICMS_INTER")).AsFloat();

    QString ufDestino;
    // In a sale made in person, the state of the contact's delivery client is used when it is
    // filled and differs from the dealership's. Otherwise the client's mailing choice decides: 1
    // for delivery, 2 for billing, and the dealership's own state for other values.
    if (ufEntregaContato != ufRevenda && presenca == kPresencial && !ufEntregaContato.isEmpty()) {
        ufDestino = ufEntregaContato;
    } else {
        switch (sdsAux.FieldByName(QStringLiteral("ENDERECO_MALA")).AsInteger()) {
        case 1: ufDestino = texto("UF_ENTREGA"); break;
        case 2: ufDestino = texto("UF_COBRANCA"); break;
        default: ufDestino = ufRevenda; break;
        }
    }
    sdsAux.Close();
    if (ufDestino.isEmpty())
        ufDestino = ufRevenda;

    // The destination state names the form, then the dealership, and last comes F. Blanks are
    // trimmed so that a padded empty column also falls through to the next source.
    QString forma = conexao().ExecutaSQLString(QStringLiteral("select FORMA_CALC_IMPOSTOS_NT2015_03 from GER_ESTADO where UF = ") +
                                               QuotedStr(ufDestino)).trimmed();
    if (forma.isEmpty())
        forma = conexao().ExecutaSQLString(QStringLiteral("select FORMA_CALC_IMPOSTOS_NT2015_03 from GER_REVENDA where EMPRESA = ") +
                                           empresa + QStringLiteral(" and REVENDA = ") + revenda).trimmed();
    if (forma.isEmpty())
        forma = kFormaPadrao;

    // Inside the dealership's own state the caller's fund base is dropped, and the base of the
    // chosen form is used in its place.
    if (ufDestino == ufRevenda)
        PBCFCP = 0;

    const bool formaSouP = forma == u"S" || forma == u"P";
    // Most forms need either a client without registration or a final consumer. S and P need both,
    // and a sale not made in person. A sale inside RJ is calculated under any form.
    const bool calcula = ((naoContribuinte || consumidorFinal == u"S") && !formaSouP) || (ufDestino == ufRevenda && ufRevenda == u"RJ") ||
                         (naoContribuinte && consumidorFinal == u"S" && presenca != kPresencial && formaSouP);
    if (!calcula) {
        PUFCliente = ufDestino;
        return;
    }

    PCalcICMSOperInter = true;
    PPctParilhaICMSInter = partilha;
    // Placed after the form and the decision, which therefore rest on the earlier state. Only the
    // rate lookup and the returned state see the delivery place.
    if (usaUfLocalEntrega)
        ufDestino = ufLocalEntrega;

    double pctBase = 0;
    sdsAux.CommandText = QStringLiteral("SELECT CFU.ALIQ_ICMS_UF_DESTINO, CFU.ALIQ_ICMS_UF_ENVOLVI, CFU.ALIQ_ICMS_COMB_POBRE, CFU.PCT_BASE,"
                                        " CFO.ALIQ_DIFERIMENTO_ICMS FROM FAT_CFOP_UF CFU"
                                        " INNER JOIN FAT_CODFISCAL_OPERACAO CFO ON CFO.EMPRESA = CFU.EMPRESA AND CFO.REVENDA = CFU.REVENDA"
                                        " AND CFO.CODFISCAL_OPERACAO = CFU.CODFISCAL_OPERACAO"
                                        " WHERE CFU.EMPRESA = ") +
                         empresa + QStringLiteral(" AND CFU.REVENDA = ") + revenda + QStringLiteral(" AND CFU.CODFISCAL_OPERACAO = ") + cfop +
                         QStringLiteral(" AND CFU.UF = ") + QuotedStr(ufDestino);
    sdsAux.Open();
    // If the CFOP has no row for this state, the rates stay zero and the steps below end in zero
    // amounts; PCalcICMSOperInter remains true.
    if (!sdsAux.IsEmpty()) {
        PAliqICMSUFDest = sdsAux.FieldByName(QStringLiteral("ALIQ_ICMS_UF_DESTINO")).AsFloat();
        PAliqICMSUFEnvol = sdsAux.FieldByName(QStringLiteral("ALIQ_ICMS_UF_ENVOLVI")).AsFloat();
        PAliqICMSCombPobre = sdsAux.FieldByName(QStringLiteral("ALIQ_ICMS_COMB_POBRE")).AsFloat();
        // The deferral belongs to the fund, so it is read only when there is a fund rate.
        if (PAliqICMSCombPobre > 0)
            pPCT_FCP_DIFERIDO = sdsAux.FieldByName(QStringLiteral("ALIQ_DIFERIMENTO_ICMS")).AsFloat();
        pctBase = sdsAux.FieldByName(QStringLiteral("PCT_BASE")).AsFloat();
    }
    sdsAux.Close();

    // Copies taken before form P may clear the output rates below, so later steps still use the
    // rates as read.
    const double dest = PAliqICMSUFDest, inter = PAliqICMSUFEnvol, fcp = PAliqICMSCombPobre;
    const double valor = PValorLiq + PValIPI;
    // PCT_BASE is the part that remains, not the cut: 80 on 1000.00 gives 800.00. Zero means no
    // reduction.
    const double reduzido = pctBase > 0 ? centavos(valor * pctBase / 100) : valor;
    const ResultadoForma r = calculaForma(forma, reduzido, dest, inter, fcp);
    double icmsDestino = r.icmsDestino, difal = r.difal;
    const double icmsInter = r.icmsInter;
    PVBCUFDest = r.baseDestino;
    if (forma == u"P") {
        sPvFormaCalcImpostosNT201503 = forma;
        if (r.semAliquotas) {
            PAliqICMSUFEnvol = 0;
            PAliqICMSUFDest = 0;
        } else {
            // Kept in the member in addition to the outputs, so other methods of the class can use
            // the interstate ICMS of form P after this call.
            dPvValICMSInterUFEnv = icmsInter;
        }
    }

    if (r.conhecida) {
        // A positive base from the caller wins over the form's own base.
        if (PBCFCP <= 0)
            PBCFCP = r.baseFcp;
        if (fcp > 0) {
            PValICMSCombPobreza = centavos(fcp / 100 * PBCFCP);
        } else {
            // Without a fund rate the base is cleared as well, even one that the caller gave.
            PBCFCP = 0;
            PValICMSCombPobreza = 0;
        }
        if (forma == u"P") {
            pVAL_ICMS_Normal = centavos(inter / 100 * PVBCUFDest);
            // With 1000.00 at 18% and 12% this is 219.51 less 146.34, or 73.17. The whole amount
            // goes to the destination state; form P skips the partition below and leaves the
            // origin's share at zero.
            icmsDestino = centavos(std::fabs(icmsDestino - pVAL_ICMS_Normal));
            PValICMSPartilUFDest = icmsDestino;
        }
    }

    // A fund of 25.00 with 40% deferred gives 10.00 deferred and 15.00 effective. Without a
    // deferral the effective value is the full one.
    if (pPCT_FCP_DIFERIDO > 0 && PValICMSCombPobreza > 0)
        pVAL_FCP_DIFERIDO = centavos(PValICMSCombPobreza * pPCT_FCP_DIFERIDO / 100);
    pVAL_FCP_EFETIVO = centavos(PValICMSCombPobreza - pVAL_FCP_DIFERIDO);

    // S has set its difference already, P does without one, and B arrives with icmsInter at zero
    // and keeps its own. For the remaining forms a zero interstate ICMS leaves difal at zero.
    if (icmsDestino > 0 && !formaSouP && icmsInter > 0)
        difal = centavos(std::fabs(icmsDestino - icmsInter));
    // Form M grossed up with the fund included: 250.00 less 150.00 is 100.00, and taking off the
    // fund's 25.00 leaves 75.00 to be shared.
    if (forma == u"M" && PValICMSCombPobreza > 0 && difal > 0)
        difal = centavos(difal - PValICMSCombPobreza);
    if (forma != u"P") {
        // When the tax, the difference or the partition percentage is missing, base, shares and
        // percentage are cleared together, so no partial result goes out. The fund values above
        // are kept.
        if (icmsDestino <= 0 || difal <= 0 || PPctParilhaICMSInter <= 0) {
            PVBCUFDest = 0;
            PValICMSPartilUFRem = 0;
            PValICMSPartilUFDest = 0;
            PPctParilhaICMSInter = 0;
        } else {
            PValICMSPartilUFDest = centavos(difal * PPctParilhaICMSInter / 100);
            // The origin gets the remainder and not a percentage of its own, so the two shares add
            // up to the difference: 60.00 at 40% splits into 24.00 and 36.00.
            PValICMSPartilUFRem = centavos(std::fabs(difal - PValICMSPartilUFDest));
        }
    }
    PUFCliente = ufDestino;
}

bool TdmFuncoesGerais::ClienteAptoParaDifal(int PCliente)
{
    // Runs on sdsAux2, so rows that a caller has open in sdsAux are not disturbed.
    sdsAux2.Close();
    sdsAux2.CommandText =
        QStringLiteral(" SELECT CL.CLIENTE,  CL.FISJUR,  CL.PRODUTOR_RURAL,  CL.PRODUTOR_RURAL_SEM_CONTRA_NOTA,  CL.INDICADOR_IE, "
                       " PF.INSCRICAO_ESTADUAL AS IE_PRODUTOR,  PJ.INSCRICAO_ESTADUAL AS IE_JURIDICO, "
                       " PJ.INDICADOR_INSCRICAO_ESTADUAL AS INDICADOR_JURIDICO  FROM FAT_CLIENTE CL "
                       " LEFT OUTER JOIN FAT_PESSOA_FISICA   PF ON CL.CLIENTE  = PF.CLIENTE "
                       " LEFT OUTER JOIN FAT_PESSOA_JURIDICA PJ ON CL.CLIENTE  = PJ.CLIENTE  WHERE CL.CLIENTE = ") +
        QString::number(PCliente);
    sdsAux2.Open();
    bool apto = false;
    if (!sdsAux2.IsEmpty()) {
        const auto texto = [this](const char* campo) { return sdsAux2.FieldByName(QString::fromLatin1(campo)).AsString(); };
        const TField& campoIndicador = sdsAux2.FieldByName(QStringLiteral("INDICADOR_IE"));
        // Null is noted apart because it is read as 0 below and would otherwise pass each test for
        // "not 9".
        const bool indicadorNulo = campoIndicador.IsNull();
        const int indicador = indicadorNulo ? 0 : campoIndicador.AsInteger();
        const QString fisjur = texto("FISJUR");
        // Indicator 1 is enough by itself. A legal person otherwise needs a registration and an
        // indicator other than 9. An individual needs a filled indicator other than 9, or, when it
        // is null, must be a rural producer with a registration. A client that is not found stays
        // false.
        apto = (fisjur == u"F" && texto("PRODUTOR_RURAL") == u"S" && !texto("IE_PRODUTOR").isEmpty() && indicador != 9) ||
               (fisjur == u"J" && indicador != 9 && !texto("IE_JURIDICO").isEmpty()) || indicador == 1 ||
               (fisjur == u"F" && indicador != 9 && !indicadorNulo);
    }
    sdsAux2.Close();
    return apto;
}
