/*
 * Declares the datasets of the main billing module and answers its direct calls. StandardProviders
 * builds the registry once per object, during construction, and the providers in it tell how each
 * dataset is read, which table it is written to and by which key. The direct calls do not go
 * through those providers: the lookups, the access key check and the expense budget query the
 * database through the session's SQL connection, with values bound by position to the question
 * marks. SetaConexao, FechaSds and CriadmServer only pass their names to atendeChamadaModulo. The
 * methods keep no state between calls, so they can be called in any order.
 */
#include "server/modules/TdmFaturamentoServer.h"

#include "server/modules/ChamadasModulo.h"
#include "platform/data/Formats.h"
#include "server/core/SqlSession.h"

namespace server {

// The registry is built before the base exists, so StandardProviders is static and cannot depend
// on the session; every session gets the same declarations.
TdmFaturamentoServer::TdmFaturamentoServer(Session& session) : WithProviders(session, StandardProviders(), {}) {}

ProviderRegistry TdmFaturamentoServer::StandardProviders()
{
    ProviderRegistry r;
    // The statement datasets and the ad hoc queries run the client's text.
    for (const char* nome : {"dspAux", "dspBux", "dspAuxB", "dspCon", "dspAuxC"})
        r.add({QLatin1String(nome), {}, {}, {}, true});

    // --- Clients, fiscal documents and fiscal references: each read from and
    // written to its own table, keyed as the client logs it.
    const auto tabela = [&r](const char* provedor, const char* sql, const char* table, const QStringList& chave) {
        // Passes true as the last field for every dataset it declares. The ones that need false,
        // or a statement pieced together from QStrings, call r.add directly further down.
        r.add({QLatin1String(provedor), QLatin1String(sql), QLatin1String(table), chave, true});
    };
    const QString cliente = QStringLiteral("CLIENTE");
    const QString empresa = QStringLiteral("EMPRESA"), revenda = QStringLiteral("REVENDA");
    // The same statement, table and key as dspDadosCliente under a second name, so a change to how
    // a client row is read or written has to be made in both.
    tabela("dspIncluiCliente", "select * from FAT_CLIENTE where CLIENTE = :Cliente", "FAT_CLIENTE", {cliente});
    tabela("dspDadosCliente", "select * from FAT_CLIENTE where CLIENTE = :Cliente", "FAT_CLIENTE", {cliente});
    tabela("dspPessoaFisica", "select * from FAT_PESSOA_FISICA where CLIENTE = :Cliente", "FAT_PESSOA_FISICA", {cliente});
    tabela("dspPessoaJuridica", "select * from FAT_PESSOA_JURIDICA where CLIENTE = :Cliente", "FAT_PESSOA_JURIDICA", {cliente});
    // No WHERE: the statement returns the rows of all companies and dealerships, and only the key
    // ties a written row to one of them.
    tabela("dspAutorizaDownloadNfe", "select * from GER_NFE_AUTXML", "GER_NFE_AUTXML", {empresa, revenda, cliente});
    tabela("dspRefCodigoFiscal", "select * from FAT_REF_CODIGO_FISCAL where EMPRESA = :Empresa and REVENDA = :revenda",
           "FAT_REF_CODIGO_FISCAL",
           {empresa, revenda, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("UF"), QStringLiteral("CATEGORIA"),
            QStringLiteral("CODIGO_TRIBUTACAO_ORI")});
    tabela("dspRefCFPS", "select * from FAT_REF_CFPS where EMPRESA = :Empresa and REVENDA = :revenda", "FAT_REF_CFPS",
           {empresa, revenda, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("UF"), QStringLiteral("DENTRO_FORA_MUNICIPIO"),
            QStringLiteral("COM_SEM_SERVICOS"), QStringLiteral("SERVICO")});
    tabela("dspCodFiscalOperacao", "select * from FAT_CODFISCAL_OPERACAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_CODFISCAL_OPERACAO", {empresa, revenda, QStringLiteral("CODFISCAL_OPERACAO")});
    // CODFISCAL_OPERACAO is converted before the comparison, so the parameter 5102 finds a stored
    // '5102' as well as '05102'. The key keeps the column as stored, and UF in it separates the
    // rows one code has for several states.
    tabela("dspCFOPorUF",
           "select * from FAT_CFOP_UF where EMPRESA = :Empresa and REVENDA = :Revenda and to_number(CODFISCAL_OPERACAO) = :CFOP",
           "FAT_CFOP_UF", {empresa, revenda, QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("UF")});
    tabela("dspRefTributacao", "select * from FAT_REF_CODIGO_TRIBUTACAO where EMPRESA = :Empresa and REVENDA = :revenda",
           "FAT_REF_CODIGO_TRIBUTACAO", {empresa, revenda, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("CODIGO_TRIBUTACAO")});
    tabela("dspCodEnquadramentoIPI", "select * from FAT_ENQUADRAMENTO_IPI where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_ENQUADRAMENTO_IPI", {empresa, revenda, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("CODIGO_TRIBUTACAO")});
    // This key starts with REVENDA where its neighbours start with EMPRESA. The list is passed on
    // in the order written, so keep it unless the client's log key changes too.
    tabela("dspReferenciaCruzada", "select * from FAT_REFERENCIA_CRUZADA where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_REFERENCIA_CRUZADA", {revenda, empresa, QStringLiteral("TIPO_TRANSACAO")});
    tabela("dspReferenciaInterna", "select * from FAT_REFERENCIA_INTERNA where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_REFERENCIA_INTERNA", {empresa, revenda, QStringLiteral("CATEGORIA_OS")});
    tabela("dspAliqICMSEfetivo", "select * from FAT_ALIQ_ICMS_EFETIVO", "FAT_ALIQ_ICMS_EFETIVO",
           {QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("ALIQ_ICMS_OP")});
    tabela("dspCodigoContabil", "select * from FAT_CODIGO_CONTABIL where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_CODIGO_CONTABIL", {empresa, revenda, QStringLiteral("CODIGO_CONTABIL")});

    // Payment conditions and expense apportionment.
    const auto chaves = [](std::initializer_list<const char*> nomes) {
        // Turns a braced list of literals into a key list, keeping its order.
        QStringList out;
        for (const char* n : nomes)
            out << QLatin1String(n);
        return out;
    };
    const QStringList condicao = chaves({"EMPRESA", "CONDICAO"});
    // Ends inside the WHERE clause on purpose, so that the single-condition providers can append "
    // and CONDICAO = :Condicao" to it.
    const QString condicoes = QStringLiteral("select * from FAT_CONDICAO_PAGAMENTO where EMPRESA = :Empresa");
    // Begins at FROM, with a leading space, because two different select lists are put in front of
    // it: the sum of the days and the count of the payments. Both therefore always look at the
    // same rows.
    const QString diasCondicao = QStringLiteral(" from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = :Empresa and CONDICAO = :Condicao");
    r.add({QStringLiteral("dspCondicaoPagto"), condicoes, QStringLiteral("FAT_CONDICAO_PAGAMENTO"), condicao, true});
    r.add({QStringLiteral("dspRefCondicaoPagto"), condicoes, QStringLiteral("FAT_CONDICAO_PAGAMENTO"), condicao, true});
    r.add({QStringLiteral("dspBuscaCondicao"), condicoes + QStringLiteral(" and CONDICAO = :Condicao"),
           QStringLiteral("FAT_CONDICAO_PAGAMENTO"), condicao, true});
    // Same statement, table and key as dspBuscaCondicao; the two differ only in the last field,
    // which is false here.
    r.add({QStringLiteral("dspCondicaoPgto"), condicoes + QStringLiteral(" and CONDICAO = :Condicao"),
           QStringLiteral("FAT_CONDICAO_PAGAMENTO"), condicao, false});
    // Neither table nor key is named, as for the other summaries in this group: the result is for
    // display and there is nowhere to write it back to.
    r.add({QStringLiteral("dspConCondicaoPagto"),
           QStringLiteral("select EMPRESA, CONDICAO, DES_CONDICAO from FAT_CONDICAO_PAGAMENTO where EMPRESA = :Empresa "
                          "order by CONDICAO"),
           {}, {}, false});
    // Reads the conditions of two companies at once. Passing the same company in both parameters
    // still gives each row once, since the two tests are joined by OR in a single SELECT.
    r.add({QStringLiteral("dspCondicaoUmPagto"),
           QStringLiteral("select EMPRESA, CONDICAO, DES_CONDICAO from FAT_CONDICAO_PAGAMENTO where EMPRESA = :Empresa1 "
                          "or EMPRESA = :Empresa2 order by EMPRESA, CONDICAO"),
           {}, {}, false});
    r.add({QStringLiteral("dspCondicaoDias"),
           QStringLiteral("select * from FAT_CONDICAO_PAGAMENTO_DIAS where EMPRESA = :Empresa order by CONDICAO, SEQUENCIA"),
           QStringLiteral("FAT_CONDICAO_PAGAMENTO_DIAS"), chaves({"EMPRESA", "CONDICAO", "SEQUENCIA"}), true});
    // An aggregate without GROUP BY returns exactly one row even for a condition without days. The
    // sum is then null, while the count of dspConNroPagamentos is 0, so a reader has to allow for
    // null here only.
    r.add({QStringLiteral("dspSomaQtdeDias"), QStringLiteral("select sum(QTDE_DIAS) QTDE_DIAS") + diasCondicao, {}, {}, false});
    r.add({QStringLiteral("dspConNroPagamentos"), QStringLiteral("select count(*) NRO_PAGAMENTOS") + diasCondicao, {}, {}, false});
    r.add({QStringLiteral("dspRefCruzadaPagto"),
           QStringLiteral("select * from FAT_REFCRUZADA_PAGTO where EMPRESA = :Empresa and REVENDA = :Revenda"),
           QStringLiteral("FAT_REFCRUZADA_PAGTO"), chaves({"EMPRESA", "REVENDA", "TIPO_TRANSACAO", "CONDICAO"}), true});
    // Stops at the operation so that dspOperCondicoes lists all its conditions, while
    // dspOperCondicao appends two more tests to reach a single one.
    const QString operacao =
        QStringLiteral("select * from FAT_OPERACAO_CONDICAO where EMPRESA = :Empresa and REVENDA = :Revenda and OPERACAO = :Operacao");
    const QStringList chaveOperacao = chaves({"EMPRESA", "REVENDA", "OPERACAO", "CONDICAO"});
    r.add({QStringLiteral("dspOperCondicoes"), operacao, QStringLiteral("FAT_OPERACAO_CONDICAO"), chaveOperacao, true});
    r.add({QStringLiteral("dspOperCondicao"), operacao + QStringLiteral(" and CONDICAO = :Condicao and CONTADOR = :Contador"),
           QStringLiteral("FAT_OPERACAO_CONDICAO"), chaveOperacao, true});
    // The apportionment datasets have no parameters: their callers give the
    // rows of one contact or purchase invoice in the command text.
    r.add({QStringLiteral("dspRateioDespesa"), {}, QStringLiteral("FAT_RATEIO_DESPESA"),
           chaves({"EMPRESA", "REVENDA", "CONTATO", "SEQUENCIA"}), true});
    r.add({QStringLiteral("dspRateioDespesaGerencial"), {}, QStringLiteral("FAT_RATEIO_DESPESA_GER"),
           chaves({"EMPRESA", "REVENDA", "CONTATO", "SEQUENCIA"}), true});
    // Purchases are apportioned per invoice, not per contact, so the invoice's number, series and
    // transaction type take the place of CONTATO in the key.
    r.add({QStringLiteral("dspRateioDespesaCOMPRA"), {}, QStringLiteral("GMA_RATEIO_DESPESA"),
           chaves({"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "SEQUENCIA"}), true});
    // Shared by the apportionment and payment rows of one expense process; the leading space
    // separates it from the table name.
    const QString processo = QStringLiteral(" where EMPRESA = :Empresa and REVENDA = :Revenda and NRO_PROCESSO = :Nro_processo");
    r.add({QStringLiteral("dspDespesaRateio"), QStringLiteral("select * from FAT_PROCESSO_DESPESA_RATEIO") + processo,
           QStringLiteral("FAT_PROCESSO_DESPESA_RATEIO"), chaves({"EMPRESA", "REVENDA", "NRO_PROCESSO", "CENTRO_CUSTO", "ORIGEM"}),
           true});
    r.add({QStringLiteral("dspProcessoDespesaPagto"), QStringLiteral("select * from FAT_PROCESSO_DESPESA_PAGTO") + processo,
           QStringLiteral("FAT_PROCESSO_DESPESA_PAGTO"),
           chaves({"EMPRESA", "REVENDA", "NRO_PROCESSO", "TIPO_TRANSACAO", "CONDICAO"}), true});
    // Shared handlers, logged records and invoice movement: the registers and
    // invoice datasets the module writes, each keyed as its logged table.
    struct Registro {
        const char* provedor;
        const char* tabela;
        // Appended to the table name exactly as it stands, so a filter that is not empty must
        // begin with a space. It is raw SQL and may carry more than a WHERE: the one of
        // dspContatosFCX starts with the alias FC that its subquery refers to.
        const char* filtro;  // on the dataset's parameters
        const char* chaves;
    };
    const char* const chaveNota = "EMPRESA;REVENDA;NUMERO_NOTA_FISCAL;SERIE_NOTA_FISCAL;TIPO_TRANSACAO;CONTADOR";
    // Line tables use the invoice's key plus ORDEM, the column that separates the lines of one
    // invoice.
    const QString chaveLinha = QLatin1String(chaveNota) + QStringLiteral(";ORDEM");
    // Has to be a named variable that lives until the loop below is done: the rows keep the bare
    // pointer from constData(), and a temporary array would be destroyed before the key is split.
    const QByteArray linha = chaveLinha.toLatin1();
    // Limits the invoice datasets to a dealership, not to one invoice: on its own the statement
    // spans all the dealership's invoices. The full key is what finds the single row to write.
    const char* const daNota = " where EMPRESA = :EMPRESA and REVENDA = :REVENDA";
    // Not static, unlike the table in TdmFaturamento2Server: some rows point into the local buffer
    // linha, and a static array would keep the first call's pointers after that buffer is gone.
    const Registro registros[] = {
        {"dspRegiao", "FAT_REGIAO", "", "REGIAO"},
        {"dspProfissao", "FAT_PROFISSAO", "", "PROFISSAO"},
        {"dspTipoSaida", "FAT_TIPO_SAIDA", "", "TIPO_SAIDA"},
        {"dspCEP", "FAT_CEP", "", "CEP"},
        {"dspCEPCad", "FAT_CEP", "", "CEP"},
        {"dspCategoriaCliente", "FAT_CATEGORIA_CLIENTE", "", "CATEGORIA"},
        {"dspFonteFornecedora", "FAT_FONTE", "", "FONTE"},
        {"dspGrupoCliente", "FAT_GRUPO_CLIENTE", "", "GRUPO_CLIENTE"},
        {"dspOrigemCadastro", "FAT_ORIGEM_CADASTRO", "", "ORIGEM_CADASTRO"},
        {"dspViaTransporte", "FAT_VIA_TRANSPORTE", "", "VIA_TRANSPORTE"},
        {"dspCodMunic", "FAT_COD_MUNICIPIO", "", "COD_MUNICIPIO"},
        {"dspTipoTransacao", "FAT_TIPO_TRANSACAO", "", "TIPO_TRANSACAO"},
        {"dspTipoTransacaoA", "FAT_TIPO_TRANSACAO", "", "TIPO_TRANSACAO"},
        {"dspCadVendedor", "FAT_VENDEDOR", " where EMPRESA = :Empresa and REVENDA = :Revenda", "EMPRESA;REVENDA;VENDEDOR"},
        {"dspObjetivoVendedor", "FAT_OBJETIVO_VENDEDOR",
         " where EMPRESA = :Empresa and REVENDA = :Revenda and VENDEDOR = :Vendedor", "EMPRESA;REVENDA;VENDEDOR;ANO_MES"},
        {"dspMovtoCapa", "FAT_MOVIMENTO_CAPA", daNota, chaveNota},
        {"dspMovtoCapaaux", "FAT_MOVIMENTO_CAPA", daNota, chaveNota},
        {"dspMovtoNotaDLivre", "FAT_MOVIMENTO_DESC_LIVRE", daNota, linha.constData()},
        {"dspMovtoNotaItem", "FAT_MOVIMENTO_ITEM", daNota, linha.constData()},
        {"dspMovtoNotaServico", "FAT_MOVIMENTO_SERVICO", daNota, linha.constData()},
        {"dspMovtoNotaVeiculo", "FAT_MOVIMENTO_VEICULO", daNota, linha.constData()},
        {"dspContatosFC", "FAT_FRENTE_CAIXA", "", "EMPRESA;REVENDA;CONTATO;ORIGEM;TIPO_OS"},
        // A client's contacts at the front desk.
        {"dspContatosFCX", "FAT_FRENTE_CAIXA",
         " FC where exists (select 1 from CAC_CONTATO C where C.EMPRESA = FC.EMPRESA and C.REVENDA = FC.REVENDA"
         " and C.CONTATO = FC.CONTATO and C.CLIENTE = :Cliente)",
         "EMPRESA;REVENDA;CONTATO;ORIGEM;TIPO_OS"},
    };
    // Both placeholders are filled in one arg call, giving "select * from FAT_REGIAO" for an empty
    // filter. For dspContatosFCX the EXISTS test keeps the result to the columns of
    // FAT_FRENTE_CAIXA and does not repeat a row, as a join might. There is no find check, so a
    // name must appear only once in this whole function.
    for (const Registro& g : registros)
        r.add({QLatin1String(g.provedor), QStringLiteral("select * from %1%2").arg(QLatin1String(g.tabela), QLatin1String(g.filtro)),
               QLatin1String(g.tabela), QString::fromLatin1(g.chaves).split(QLatin1Char(';')), true});
    return r;
}

// The connection settings sent by the client are dropped, which is why the parameter has no name:
// the session's own connection stays in use.
void TdmFaturamentoServer::SetaConexao(const QJsonValue&)
{
    atendeChamadaModulo(session(), className(), QStringLiteral("SetaConexao"));
}

// The stand-in keeps no statement dataset open between calls: nothing to close.
void TdmFaturamentoServer::FechaSds(const QString& pNomeSds)
{
    // The dataset's name goes along as the detail of the call; it is not checked against the
    // registered providers.
    atendeChamadaModulo(session(), className(), QStringLiteral("FechaSds"), pNomeSds);
}

// The providers were set up by the constructor, so nothing is left to create here.
void TdmFaturamentoServer::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

// --- Clients and electronic fiscal documents ------------------------------------------

namespace {

// The check digit of an access key's first 43 digits: weights 2 to 9 from the
// right, the sum's remainder by 11; 0 or 1 give 0, else 11 less it.
int digitoChaveNFe(const QString& digitos)
{
    // The text must consist of digits only, because digitValue gives -1 for anything else and
    // would quietly distort the sum. Worked on a short text, "12" gives 2*2 + 1*3 = 7, remainder 7
    // and check digit 4. For 43 digits the weights repeat every eight places and the leftmost
    // digit gets weight 4; the sum stays below 3500, far from overflowing.
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in the key's single check
    // position.
    return resto < 2 ? 0 : 11 - resto;
}

// Accepts only the characters 0 to 9, where QChar::isDigit would also take digits of other
// scripts. Empty text is refused, so a true result means there is at least one digit.
bool soDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return !texto.isEmpty();
}

}  // namespace

// Returns the lowest CONVENIO of the client at this dealership; the ordering is what makes the
// choice repeatable when the client has several. An empty string means none was found. pTipo does
// not influence the search.
QString TdmFaturamentoServer::BuscaConvenio(int pEmpresa, int pRevenda, int pCliente, const QString& pTipo)
{
    Q_UNUSED(pTipo);
    const SqlRows r = session().sql().query(
        QStringLiteral("select CONVENIO from FAT_CONVENIO_CONVENIADOS where EMPRESA = ? and REVENDA = ? and CLIENTE = ? "
                       "order by CONVENIO"),
        {{{}, pEmpresa}, {{}, pRevenda}, {{}, pCliente}}, 1);
    return r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString();
}

// Checks from the key alone come first, then the state, then the invoice's fields, stopping at the
// first mismatch with its reason in pMensagem. The key's digits 7 to 20 and 35 to 43 are not
// compared with anything, although the check digit covers them. pCliente is not used.
bool TdmFaturamentoServer::ValidarChaveNFe(const QString& pChaveNFe, const QString& pUFCliente, const QString& pAnoMes,
                                           const QString& pModeloNFe, const QString& pSerieNota, const QString& pNumeroNota,
                                           int pCliente, QString& pMensagem)
{
    Q_UNUSED(pCliente);
    const QString chave = pChaveNFe.trimmed();
    // The length and digit tests must come first: the fixed positions read below, up to index 43,
    // and the check digit sum rely on them.
    if (chave.size() != 44 || !soDigitos(chave)) {
        pMensagem = QStringLiteral("A chave de acesso deve ter 44 dígitos.");
        return false;
    }
    if (digitoChaveNFe(chave.left(43)) != chave.at(43).digitValue()) {
        pMensagem = QStringLiteral("O dígito verificador da chave de acesso não confere.");
        return false;
    }
    // A state without a row in GER_ESTADO skips this comparison instead of failing it. Otherwise
    // the key's first two digits must equal COD_UF as numbers, so a key starting with 35 passes
    // for a state whose COD_UF is 35.
    const SqlRows uf = session().sql().query(QStringLiteral("select COD_UF from GER_ESTADO where UF = ?"), {{{}, pUFCliente}}, 1);
    if (!uf.rows.isEmpty() && chave.left(2).toInt() != uf.rows.first().value(0).toInt()) {
        pMensagem = QStringLiteral("A chave de acesso não é da UF %1.").arg(pUFCliente);
        return false;
    }
    // Each field of the invoice against its place in the key, zero-padded.
    const struct {
        // The expected value as the caller sent it; inicio counts from 0 in the key, so the series
        // at 22 with length 3 covers its 23rd to 25th digits. The nome texts include their article
        // because they are placed in the middle of the message.
        QString valor;
        int inicio, tamanho;
        const char* nome;
    } campos[] = {{pAnoMes, 2, 4, "o ano e mês"}, {pModeloNFe, 20, 2, "o modelo"}, {pSerieNota, 22, 3, "a série"},
                  {pNumeroNota, 25, 9, "o número"}};
    for (const auto& c : campos) {
        const QString valor = c.valor.trimmed();
        // A field the caller leaves blank is not compared, so a key can be checked before all the
        // invoice's data is known.
        if (valor.isEmpty())
            continue;
        // Padding lets the plain number match the key: series "1" becomes "001" and number "1234"
        // becomes "000001234". A value that is too long is not cut and therefore fails, so the
        // year and month must come as four digits, "2403" and not "202403".
        if (!soDigitos(valor) || valor.rightJustified(c.tamanho, u'0') != chave.mid(c.inicio, c.tamanho)) {
            pMensagem = QStringLiteral("A chave de acesso não confere com %1 da nota.").arg(QString::fromUtf8(c.nome));
            return false;
        }
    }
    // Removes any text the caller's variable held before, so a message is present only after a
    // failure.
    pMensagem.clear();
    return true;
}

// Finds an invoice by its access key, compared exactly as received, without trimming. When there
// is none it returns false and leaves the three output variables as they were. pOrigem receives
// the invoice's transaction type.
bool TdmFaturamentoServer::BuscaDadosNotaOrigem(const QString& pChaveNFe, QString& pRevenda, QString& pOrigem, QString& pDepto)
{
    const SqlRows r = session().sql().query(
        QStringLiteral("select REVENDA, TIPO_TRANSACAO, DEPARTAMENTO from FAT_MOVIMENTO_CAPA where NFE_CHAVE_ACESSO = ?"),
        {{{}, pChaveNFe}}, 1);
    if (r.rows.isEmpty())
        return false;
    const QVariantList& linha = r.rows.first();
    // Values are taken by position, so these indexes must follow the column order of the SELECT.
    pRevenda = linha.value(0).toString();
    pOrigem = linha.value(1).toString();
    pDepto = linha.value(2).toString();
    return true;
}

// Payment conditions and expense apportionment: the budget of an origin and
// cost centre (FAT_ORCAMENTO_DESPESA; department -1 reads every department,
// another its own rows and those of department 0), what the dealership's
// other expense processes put on them, and what is left.
void TdmFaturamentoServer::RetornaValDespesa(int pEmpresa, int pRevenda, int pDepartamento, int pOrigem, int pCentroCusto,
                                             int pProcesso, double& pValLanc, double& pValOrc, double& pValSaldo)
{
    // Runs a query for a single total. A missing row and a null sum, which is what SUM gives when
    // nothing matches, both become 0, so an origin without budget or entries needs no special
    // case. The values bind in list order to the question marks.
    const auto valor = [this](const QString& sql, const QVariantList& valores) {
        SqlParams params;
        for (const QVariant& v : valores)
            params.append({QString(), v});
        return session().sql().query(sql, params, 1).rows.value(0).value(0).toDouble();
    };
    // The department is passed twice, once for the test against -1 and once for the list: 5 adds
    // up the rows of departments 0 and 5, while -1 makes the first test true for every row.
    const double orcado = valor(QStringLiteral("select sum(VAL_ORCADO) from FAT_ORCAMENTO_DESPESA where EMPRESA = ? and REVENDA = ? "
                                               "and ORIGEM = ? and CENTRO_CUSTO = ? and (? = -1 or DEPARTAMENTO in (0, ?))"),
                                {pEmpresa, pRevenda, pOrigem, pCentroCusto, pDepartamento, pDepartamento});
    // The process being worked on is left out, so its own amounts do not count against the budget
    // it is compared with. The department plays no part here: the entries of all departments are
    // added up.
    const double lancado = valor(QStringLiteral("select sum(VAL_LANCAMENTO) from FAT_PROCESSO_DESPESA_RATEIO where EMPRESA = ? "
                                                "and REVENDA = ? and ORIGEM = ? and CENTRO_CUSTO = ? and NRO_PROCESSO <> ?"),
                                 {pEmpresa, pRevenda, pOrigem, pCentroCusto, pProcesso});
    pValLanc = data::roundDecimal(lancado, 2);
    pValOrc = data::roundDecimal(orcado, 2);
    // Rounded after subtracting, because the difference of two doubles can carry a tiny binary
    // remainder: 0.3 - 0.1 is rounded to 0.2. A budget of 1000 with 250.25 entered leaves 749.75,
    // and the result is negative once more is entered than budgeted.
    pValSaldo = data::roundDecimal(orcado - lancado, 2);
}

void registerTdmFaturamentoServer(ServerClassRegistry& registry)
{
    // Each call of the factory returns a new object bound to the given session, which must outlive
    // it because the queries run through it.
    registry.add(TdmFaturamentoServer::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamentoServer>(s)); });
}

}  // namespace server
