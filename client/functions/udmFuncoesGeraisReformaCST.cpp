// The reform's code tables (GER_CST and the CST references by transaction
// type, client category and delivery state), the service taker of a contact,
// and the module's side of the tax-movement web API.
#include "client/functions/udmFuncoesGerais.h"

#include "client/functions/uMovimentoImpostosAPI.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/SQLDataSet.h"
#include "client/session/udmConexao.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

// ---- CST checks and lookups --------------------------------------------------------------

QString TdmFuncoesGerais::ConsisteBaseECodCSTReforma(double dPfBaseCbsIbs, double dPfBaseIs, double dPfValTribCbsReg,
                                                     double dPfValTribIbsMunReg, double dPfValTribIbsUfReg, const QString& sCstCbsIbs,
                                                     const QString& sCstIs, const QString& sCstReg)
{
    // Returns an empty string when the amounts fit the CSTs, otherwise the message for the first
    // conflict found. The order is CBS/IBS, then regular taxation, then IS, so the user sees one
    // problem at a time.
    Q_UNUSED(dPfValTribIbsMunReg);  // the regular municipal amount is not checked
    // The flag of the CST of that tax, or nothing when the CST is not in the table.
    const auto flag = [this](const QString& imposto, const QString& cst, const char* coluna) -> std::optional<QString> {
        // sdsAux belongs to the module and other methods here reuse it, so a query left open is
        // closed before the command changes. A caller must not expect rows of its own in sdsAux to
        // survive this check.
        sdsAux.Close();
        // The column goes into the SQL unquoted, so it has to stay a literal written in this
        // method; tax and CST are values and go through QuotedStr. The alias FLAG lets one read
        // serve whichever column was asked for. Only the first row is read, which presumes that
        // rows sharing a COD_CST agree on the flag.
        sdsAux.CommandText = QStringLiteral("select ") + QLatin1String(coluna) + QStringLiteral(" FLAG from GER_CST where IMPOSTO = ") +
                             QuotedStr(imposto) + QStringLiteral(" and COD_CST = ") + QuotedStr(cst);
        sdsAux.Open();
        // The optional keeps two cases apart: an unknown CST gives nothing and skips the checks,
        // while a known CST with an empty flag gives a value other than "1" and so forbids the
        // amounts.
        std::optional<QString> valor;
        if (!sdsAux.IsEmpty())
            valor = sdsAux.FieldByName(QStringLiteral("FLAG")).AsString();
        sdsAux.Close();
        return valor;
    };
    const auto mensagem = [](const QString& cst, const char* fim) { return QStringLiteral("O CST [") + cst + QString::fromUtf8(fim); };

    // With flag "1" a base of 0 is refused; with another flag a base of 150 is refused and 0
    // passes. A negative base passes both tests, because one asks for exactly 0 and the other for
    // more than 0.
    if (!sCstCbsIbs.isEmpty()) {
        if (const auto f = flag(QStringLiteral("CI"), sCstCbsIbs, "IND_GIBSCBS")) {
            if (*f == u"1" && dPfBaseCbsIbs == 0)
                return mensagem(sCstCbsIbs, "] exige o valor da base de CBSIBS");
            if (*f != u"1" && dPfBaseCbsIbs > 0)
                return mensagem(sCstCbsIbs, "] não permite informar valor da base de CBSIBS");
        }
    }
    // The regular CST is looked up among the same 'CI' rows and judged against the same base as
    // the main CST, since there is no separate regular base among the arguments. Flag "1" demands
    // the base, the CBS amount and the state IBS amount, reported in that order.
    if (!sCstReg.isEmpty()) {
        if (const auto f = flag(QStringLiteral("CI"), sCstReg, "IND_GIBSCBS")) {
            if (*f == u"1") {
                if (dPfBaseCbsIbs == 0)
                    return mensagem(sCstReg, "] exige o valor da base de CBSIBS regular");
                if (dPfValTribCbsReg == 0)
                    return mensagem(sCstReg, "] exige o valor de tributação regular");
                if (dPfValTribIbsUfReg == 0)
                    return mensagem(sCstReg, "] exige o valor de tributação estadual regular");
            } else {
                // The mirror case: a CST without the flag must come with none of the three amounts
                // above zero.
                if (dPfBaseCbsIbs > 0)
                    return mensagem(sCstReg, "] não permite informar valor da base de CBSIBS regular");
                if (dPfValTribCbsReg > 0)
                    return mensagem(sCstReg, "] não permite informar valor de tributação regular");
                if (dPfValTribIbsUfReg > 0)
                    return mensagem(sCstReg, "] não permite informar valor de tributação estadual regular");
            }
        }
    }
    // VBC_IS holds a word, not a digit: "SIM" in any letter case demands the base, and other
    // content, an empty flag included, forbids one above zero.
    if (!sCstIs.isEmpty()) {
        if (const auto f = flag(QStringLiteral("IS"), sCstIs, "VBC_IS")) {
            if (f->compare(QStringLiteral("SIM"), Qt::CaseInsensitive) == 0 && dPfBaseIs == 0)
                return mensagem(sCstIs, "] exige o valor da base de IS");
            if (f->compare(QStringLiteral("SIM"), Qt::CaseInsensitive) != 0 && dPfBaseIs > 0)
                return mensagem(sCstIs, "] não permite informar valor da base de IS");
        }
    }
    return {};
}

// Slot 0 of the result is "S" when a different classification was chosen, with the classification
// in slot 1 and its CST in slot 2. It is "N" otherwise, and then the other slots are not filled.
// The filter is pasted into the where clause as it stands, so it must be empty or begin with
// "and", and must be SQL built by the program, not text typed by a user.
TResultArray TdmFuncoesGerais::BuscaCOD_CLASSIF_CBSIBS(const QString& sPfImposto, const QString& sPfCOD_CLASSIF_CBSIBS_Atual,
                                                       const QString& sPfFiltroGer_CST)
{
    TResultArray resultado;
    resultado[0] = QStringLiteral("N");
    const QString sql = QStringLiteral("select ID_CST, COD_CST, DESCRICAO_CST, COD_CLASSIF_TRIB, DESCRICAO_CLASSIF_TRIB from GER_CST"
                                       " where IMPOSTO = ") +
                        QuotedStr(sPfImposto) + QLatin1Char(' ') + sPfFiltroGer_CST +
                        QStringLiteral(" order by COD_CST, COD_CLASSIF_TRIB");
    // The five title pairs follow the order of the five selected columns, so a change to the
    // select has to be repeated here. The first entry of escolha is taken as the classification,
    // which matches the heading passed as second argument.
    QStringList escolha;
    if (!SelecionaRegistros(sql, QStringLiteral("Classif.Trib"), QStringLiteral("NOTMULTSeleção de CST e Cód.Classf.Tributária"),
                            QStringLiteral("ID|3;CST|4;Descr.CST|40;Classif.Trib|7;Descrição Classif.Trib|40"), escolha) ||
        escolha.isEmpty())
        return resultado;
    const QString classificacao = escolha.first();
    // Choosing the current classification again counts as no choice. The comparison is textual, so
    // "1" against "000001" would count as a change.
    if (classificacao.isEmpty() || classificacao == sPfCOD_CLASSIF_CBSIBS_Atual)
        return resultado;
    resultado[0] = QStringLiteral("S");
    resultado[1] = classificacao;
    // The selection yields only the classification, so its CST is read back by tax and
    // classification; the caller's filter is not applied again.
    resultado[2] = conexao().ExecutaSQLString(QStringLiteral("select COD_CST from GER_CST where IMPOSTO = ") + QuotedStr(sPfImposto) +
                                              QStringLiteral(" and COD_CLASSIF_TRIB = ") + functions::codigoSQL(classificacao));
    return resultado;
}

// Reads one column of the GER_CST row for a tax and classification. An empty classification gives
// an empty string without a query.
QString TdmFuncoesGerais::BuscaStringNaGer_CST(const QString& sPfImposto, const QString& sPfCOD_CLASSIF_CBSIBS_Atual,
                                               const QString& sPfField)
{
    if (sPfCOD_CLASSIF_CBSIBS_Atual.isEmpty())
        return {};
    // The column is a name from the caller: a plain identifier only.
    session::checkIdentifier(sPfField);
    return conexao().ExecutaSQLString(QStringLiteral("SELECT ") + sPfField + QStringLiteral(" FROM GER_CST ") +
                                      QStringLiteral(" WHERE IMPOSTO =  ") + QuotedStr(sPfImposto) +
                                      QStringLiteral("   AND COD_CLASSIF_TRIB = ") + functions::codigoSQL(sPfCOD_CLASSIF_CBSIBS_Atual));
}

// Finds up to four ids in one query. Each select of the union fills its own column and puts 0 in
// the others, and the outer max folds the rows into one: (7,0,0,0), (0,41,0,0) and (0,0,0,52)
// become 7, 41, 0 and 52.
void TdmFuncoesGerais::RetornaIdTabelaGerCst(int& iPfIdCstIs, int& iPfIdCstIbsCbs, int& iPfIdCstRegular, QString& sPfIdReferenciaCst,
                                             const QString& sPfTipoTransacao, const QString& sPfCodFornecedor,
                                             const QString& sPfCodClassifIs, const QString& sPfCodClassifCbsIbs,
                                             const QString& sPfClassTribReg)
{
    // Only the reference is cleared up front. On the early return the three integer ids keep what
    // the caller passed in, so the caller has to initialise them.
    sPfIdReferenciaCst.clear();
    if (sPfCodFornecedor.isEmpty() || (sPfCodClassifIs.isEmpty() && sPfCodClassifCbsIbs.isEmpty() && sPfClassTribReg.isEmpty()))
        return;
    const QString fornecedor = functions::codigoSQL(sPfCodFornecedor);
    // A reference matches only if it lists the transaction type, the client's category and the
    // client's delivery state. A client with a null category or state matches none, and of several
    // matches the max above keeps the highest id. If a code is found but no reference, the
    // reference comes back as 0, not empty.
    QString uniao =
        QStringLiteral("select R.ID_REFERENCIA_CST, 0 ID_CBSIBS, 0 ID_IS, 0 ID_REGULAR from FAT_REF_CST R"
                       " where exists (select 1 from FAT_REF_CST_TIPO_TRANSACAO T where T.ID_REFERENCIA_CST = R.ID_REFERENCIA_CST"
                       " and T.TIPO_TRANSACAO = ") +
        QuotedStr(sPfTipoTransacao) +
        QStringLiteral(") and exists (select 1 from FAT_REF_CST_CATEGORIA C where C.ID_REFERENCIA_CST = R.ID_REFERENCIA_CST"
                       " and C.CATEGORIA = (select CATEGORIA from FAT_CLIENTE where CLIENTE = ") +
        fornecedor +
        QStringLiteral(")) and exists (select 1 from FAT_REF_CST_UF U where U.ID_REFERENCIA_CST = R.ID_REFERENCIA_CST"
                       " and U.UF = (select UF_ENTREGA from FAT_CLIENTE where CLIENTE = ") +
        fornecedor + QStringLiteral("))");
    if (!sPfCodClassifCbsIbs.isEmpty())
        uniao += QStringLiteral(" union all select 0, ID_CST, 0, 0 from GER_CST where COD_CLASSIF_TRIB = ") +
                 functions::codigoSQL(sPfCodClassifCbsIbs) + QStringLiteral(" and IMPOSTO = 'CI'");
    if (!sPfCodClassifIs.isEmpty())
        uniao += QStringLiteral(" union all select 0, 0, ID_CST, 0 from GER_CST where COD_CLASSIF_TRIB = ") +
                 functions::codigoSQL(sPfCodClassifIs) + QStringLiteral(" and IMPOSTO = 'SI'");
    // The regular id needs more than the classification: the row must also be marked with
    // IND_G_TRIB_REGULAR = 1.
    if (!sPfClassTribReg.isEmpty())
        uniao += QStringLiteral(" union all select 0, 0, 0, ID_CST from GER_CST where COD_CLASSIF_TRIB = ") +
                 functions::codigoSQL(sPfClassTribReg) + QStringLiteral(" and IND_G_TRIB_REGULAR = 1 and IMPOSTO = 'CI'");
    sdsAux.Close();
    sdsAux.CommandText = QStringLiteral("select max(ID_REFERENCIA_CST) ID_REFERENCIA_CST, max(ID_CBSIBS) ID_CBSIBS, max(ID_IS) ID_IS,"
                                        " max(ID_REGULAR) ID_REGULAR from (") +
                         uniao + QStringLiteral(") X");
    sdsAux.Open();
    // An aggregate without group by returns a row even when the union is empty, so the ids are
    // then overwritten from null fields and do not keep the caller's values.
    if (!sdsAux.IsEmpty()) {
        sPfIdReferenciaCst = sdsAux.FieldByName(QStringLiteral("ID_REFERENCIA_CST")).AsString();
        iPfIdCstIbsCbs = sdsAux.FieldByName(QStringLiteral("ID_CBSIBS")).AsInteger();
        iPfIdCstIs = sdsAux.FieldByName(QStringLiteral("ID_IS")).AsInteger();
        iPfIdCstRegular = sdsAux.FieldByName(QStringLiteral("ID_REGULAR")).AsInteger();
    }
    sdsAux.Close();
}

// Contact numbers are looked up within the company and branch of the session, so a contact of
// another branch is not found. The result is 0 when there is no such contact.
int TdmFuncoesGerais::BuscaClienteTomador(int PContato)
{
    sdsAux.Close();
    sdsAux.CommandText = QStringLiteral("select CLIENTE from CAC_CONTATO where EMPRESA = ") + QString::number(session().Empresa()) +
                         QStringLiteral(" and REVENDA = ") + QString::number(session().Revenda()) + QStringLiteral(" and CONTATO = ") +
                         QString::number(PContato);
    sdsAux.Open();
    const int cliente = sdsAux.IsEmpty() ? 0 : sdsAux.FieldByName(QStringLiteral("CLIENTE")).AsInteger();
    sdsAux.Close();
    return cliente;
}

// ---- the tax-movement web API ---------------------------------------------------------------

QString TdmFuncoesGerais::RetornaFileLogImpostos()
{
    // The day is part of the name, so each day gets its own log file in the branch's directory,
    // and the path returned changes at midnight.
    return functions::moduloGeral().BuscaDirArquivo(session().Empresa(), session().Revenda()) + QStringLiteral("\\LogMovImposto-") +
           FormatDateTime(QStringLiteral("ddmmyyyy"), Date()) + QStringLiteral(".txt");
}

// Sends the arguments to the tax API as JSON and returns the answer unparsed. Failure is an
// exception, never an empty result. Nothing about the client is looked up here: state,
// municipality and category must already be resolved, as RetornaUfMunicipioCategoriaCliente does.
QString TdmFuncoesGerais::ChamaAPICalculoMovimentoImpostos(int PEmpresa, int PRevenda, const QString& PTipoTransacao,
                                                           const QString& POrigemDaTabelaImpostos, const QString& PRealizaGravacao,
                                                           int PContato, int PCodigoCliente, const QString& PVeiculoServico,
                                                           int PItemEstoque, int POrdemDoItem, const QString& PNCM, double PBaseCalculo,
                                                           int PPropostaVeiculo, int PNegociacaoVeiculo, int PNroOs, int PNroLancamento,
                                                           int PNroSolicitacao, int PNroLancamentoSol, const QString& PNBSServico,
                                                           double dPQuantidade, const QString& sPfUf, const QString& sPfMunicipio,
                                                           int iPfCategoriaCliente)
{
    TRequest_RetornaMovimentoImpostos req;
    req.Empresa = PEmpresa;
    req.Revenda = PRevenda;
    req.OrigemDaTabelaImpostos = POrigemDaTabelaImpostos;
    req.RealizaGravacao = PRealizaGravacao;
    req.Contato = PContato;
    // The movement date is the current day; the caller cannot ask for another.
    req.DataMovimentacao = Date();
    req.CodigoCliente = PCodigoCliente;
    req.UFCliente = sPfUf;
    req.CodMunicipioCliente = sPfMunicipio;
    req.CategoriaCliente = iPfCategoriaCliente;
    req.VeiculoServico = PVeiculoServico;
    req.NCM = PNCM;
    req.ItemEstoque = PItemEstoque;
    req.BaseCalculo = PBaseCalculo;
    req.TipoTransacao = PTipoTransacao;
    req.PropostaVeiculo = PPropostaVeiculo;
    req.NegociacaoVeiculo = PNegociacaoVeiculo;
    req.OrdemItem = POrdemDoItem;
    req.NroOs = PNroOs;
    req.NroLancamento = PNroLancamento;
    req.NroSolicitacao = PNroSolicitacao;
    req.NroLancamentoSol = PNroLancamentoSol;
    // The NBS code travels as a number: an empty one is 0, one that is not a number is refused.
    const QString nbs = PNBSServico.trimmed();
    bool nbsOk = nbs.isEmpty();
    req.NBSServico = nbs.isEmpty() ? 0 : nbs.toDouble(&nbsOk);
    if (!nbsOk)
        throw EConvertError(QStringLiteral("Código NBS do serviço inválido: '%1'.").arg(PNBSServico));
    req.Quantidade = dPQuantidade;

    // The path is taken once and kept, since the no-answer text compared below is built from it.
    // Asking again after midnight could give another name, and the comparison would miss.
    const QString arquivoLog = RetornaFileLogImpostos();
    const QString corpo = req.AsJSON(false, false);
    TMovimentoImpostosMetodos metodos(&session(), &functions::moduloGeral());
    const QString resposta = metodos.BuscaMovimentoImpostos(corpo, arquivoLog);
    // BuscaMovimentoImpostos can report failure as an empty string or as the fixed no-answer text,
    // so both are tested.
    if (!resposta.isEmpty() && resposta != functions::erroSemRespostaImpostos(arquivoLog))
        return resposta;
    // After the no-answer text the message holds both texts; after an empty answer only the
    // second.
    throw Exception(resposta + functions::erroRecebimentoImpostos(arquivoLog));
}
