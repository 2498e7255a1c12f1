/*
 * Checks the generated demo data by running SQL against in-memory SQLite databases that the
 * generator has filled. DemoDb builds one such database in its constructor (open, schema, rows),
 * and the tests query it through Count and Text or through its raw handle. Where a particular
 * seed, size or password key matters a test builds its own database; otherwise it borrows the one
 * from Small, whose rows have to stay as generated because other tests read them too. The password
 * test also switches the key DeCript works with, which is state outside DemoDb, and switches it
 * back before it ends.
 */
#include "db/DemoData.h"
#include "db/Schema.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Owns one SQLite connection from construction to destruction. The handle is a plain pointer and
// the destructor closes it, so pass a DemoDb by reference: a copy would hold the same handle and
// close it a second time.
struct DemoDb {
    sqlite3* db = nullptr;
    // What the generator reports about its own run; the tests compare its row and document totals
    // with the size they asked for.
    zeltdb::DemoSummary summary;
    DemoDb(std::uint64_t seed, int documents, const QByteArray& passwordKey = data::defaultPasswordKey())
    {
        // ":memory:" gives each connection a private database, so several DemoDb objects can live
        // side by side in one test without seeing each other's rows, and nothing is left on disk.
        sqlite3_open(":memory:", &db);
        // The schema has to come before the generator, which fills the tables created here. It is
        // read from the source tree, so the tests run against the schema files themselves and not
        // a copy of them.
        zeltdb::applySchema(db, testsupport::SourceDir() + QStringLiteral("/db/schema"));
        // The braces fill the generator's options by position: seed, document count, password key.
        // Reordering the fields of that options type would change what is passed here.
        summary = zeltdb::generateDemoData(db, {seed, documents, passwordKey});
    }
    // SQLite refuses to close a connection that still has unfinalized statements, which is why
    // Count, Text and the tests that prepare their own statements finalize them first. Closing
    // discards the in-memory data.
    ~DemoDb() { sqlite3_close(db); }

    // Runs a query and returns the first column of its first row as an integer. Both a statement
    // that fails to prepare and one that yields no row give -1, a value no count(*) can have, so a
    // check such as "greater than 0" or "equal to 0" fails on broken SQL as well.
    long long Count(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            // Records the SQLite message, typically a missing table or column, as a test failure
            // without throwing, so the remaining cases of a loop still run. No finalize is needed
            // on this path because a failed prepare leaves the statement null.
            ADD_FAILURE() << sqlite3_errmsg(db);
            return -1;
        }
        long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
    // Like Count, but for one text value. The text is copied into a std::string before the
    // finalize, since the pointer from sqlite3_column_text stops being valid there.
    std::string Text(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        std::string t = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        return t;
    }
};

// The shared demo of seed 7 and 1500 documents. The function-local static is built on the first
// call and kept until the process exits, so the tests that only read pay for the generation once.
// Bind the result to a reference.
const DemoDb& Small()
{
    static const DemoDb d(7, 1500);
    return d;
}

// Join conditions the calculators' source statements use, written for plain SQLite.
#define INV6(a, b)                                                                                       \
    " " a ".EMPRESA = " b ".EMPRESA and " a ".REVENDA = " b ".REVENDA and " a ".NUMERO_NOTA_FISCAL = " b \
    ".NUMERO_NOTA_FISCAL and " a ".SERIE_NOTA_FISCAL = " b ".SERIE_NOTA_FISCAL and " a                   \
    ".TIPO_TRANSACAO = " b ".TIPO_TRANSACAO and " a ".CONTADOR = " b ".CONTADOR "
// Ties a seller line to its salesperson and that one to a user. It expects the aliases FNV, VEN
// and USU in the surrounding query. Like the other macros it starts and ends with a space, so they
// can be chained with a bare "and" between the string literals.
#define SELLER " FNV.EMPRESA = VEN.EMPRESA and FNV.REVENDA = VEN.REVENDA and FNV.VENDEDOR = VEN.VENDEDOR and VEN.USUARIO = USU.USUARIO "
// A correlated condition on the outer alias VPR: at least one of the proposal's payments must use
// a condition flagged 'S' for commission. Being an exists, it does not multiply the outer rows
// when a proposal has several payments.
#define PAYMENT                                                                                                       \
    " exists (select 1 from VEI_PAGAMENTO VP, FAT_CONDICAO_PAGAMENTO FCP where VP.EMPRESA = VPR.EMPRESA and VP.REVENDA = " \
    "VPR.REVENDA and VP.PROPOSTA = VPR.PROPOSTA and VP.EMPRESA = FCP.EMPRESA and VP.CONDICAO = FCP.CONDICAO and "          \
    "FCP.CONSIDERAR_NA_COMISSAO = 'S') "
// The part shared by the workshop service queries, over the aliases OS, SOS, ATE, TS and CCO. It
// starts from the service line, goes to its order, the order's attendance and the contact, and
// leaves out orders in situation 7 and lines whose SITUACAO is not 'N'. A query using it must name
// all five aliases in its from list.
#define WORKSHOP_HEAD                                                                                                   \
    " OS.EMPRESA = SOS.EMPRESA and OS.REVENDA = SOS.REVENDA and OS.NRO_OS = SOS.NRO_OS and OS.SITUACAO_OS <> 7 and "    \
    "ATE.EMPRESA = OS.EMPRESA and ATE.REVENDA = OS.REVENDA and ATE.CONTATO = OS.CONTATO and TS.EMPRESA = SOS.EMPRESA and " \
    "TS.REVENDA = SOS.REVENDA and TS.TIPO_SERVICO = SOS.TIPO_SERVICO and CCO.EMPRESA = ATE.EMPRESA and CCO.REVENDA = "       \
    "ATE.REVENDA and CCO.CONTATO = ATE.CONTATO and SOS.SITUACAO = 'N' "

}  // namespace

// Compares whole databases by contentHash: a and b share seed 1 and have to agree, c differs from
// them in the seed alone and has to differ in content. Anything in the generator that depends on
// the clock, on addresses or on unordered iteration would break the first comparison.
TEST(DemoData, SameSeedSameRowsOtherSeedOtherRows)
{
    const DemoDb a(1, 400), b(1, 400), c(2, 400);
    // Lower bounds, not exact totals, so the generator can gain tables or rows without touching
    // this test. For 400 requested documents it must write more than 2000 rows, over five per
    // document, and may report more documents than requested but not fewer.
    EXPECT_GT(a.summary.rows, 2000);
    EXPECT_GE(a.summary.documents, 400);
    EXPECT_EQ(zeltdb::contentHash(a.db), zeltdb::contentHash(b.db));
    EXPECT_NE(zeltdb::contentHash(a.db), zeltdb::contentHash(c.db));
}

// Both databases use seed 3 and differ tenfold in documents, 300 against 3000. The factor asked
// for is 8 and not 10, which leaves room for rows that do not scale exactly: if the small demo had
// 350 invoice headers, the larger one would need at least 2801.
TEST(DemoData, SizeFollowsTheDocumentCount)
{
    const DemoDb small(3, 300), larger(3, 3000);
    EXPECT_GT(larger.Count("select count(*) from FAT_MOVIMENTO_CAPA"), 8 * small.Count("select count(*) from FAT_MOVIMENTO_CAPA"));
    EXPECT_GT(larger.Count("select count(*) from OFI_ORDEM_SERVICO"), 8 * small.Count("select count(*) from OFI_ORDEM_SERVICO"));
}

// Runs a table of count queries against the shared demo and requires each to find something. A
// generator change that breaks a key between two tables, or drops a status or type the calculators
// filter on, shows up as a zero here.
TEST(DemoData, CalculatorJoinsFindRows)
{
    struct Case {
        const char* what;
        const char* sql;
    };
    // Comma joins count combinations, so one invoice with two sellers counts twice; only "more
    // than zero" is meaningful. A few entries carry their own threshold: the permission query
    // subtracts 3, so at least four distinct users are needed, and the doubled quote in '%''%' is
    // SQL for one apostrophe. Dates are day numbers and can be subtracted: a return on day 45700
    // counts as one of an earlier sale if the sale was before 45670. The range 45658 to 45688
    // spans 31 days.
    const Case cases[] = {
        {"vehicle sales",
         "select count(*) from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_VEICULO FMV, FAT_NOTAS_VENDEDOR FNV, VEI_VEICULO VEI, FAT_VENDEDOR VEN, "
         "GER_USUARIO USU, GER_DEPARTAMENTO DEP, VEI_MODELO VMO, VEI_FAMILIA VFA, VEI_PROPOSTA VPR, VEI_NEGOCIACAO VNE, VEI_PARAMETRO PAR, "
         "FAT_TIPO_TRANSACAO TT, OFI_FICHA_SEGUIMENTO OFS where" INV6("FMC", "FMV") "and" INV6("FMC", "FNV") "and" SELLER
         "and FMC.EMPRESA = PAR.EMPRESA and FMC.REVENDA = PAR.REVENDA and FMC.EMPRESA = DEP.EMPRESA and FMC.REVENDA = DEP.REVENDA "
         "and FMC.DEPARTAMENTO = DEP.DEPARTAMENTO and FMV.EMPRESA = VEI.EMPRESA and FMV.VEICULO = VEI.VEICULO and VEI.EMPRESA = VMO.EMPRESA "
         "and VEI.MODELO = VMO.MODELO and VMO.EMPRESA = VFA.EMPRESA and VMO.FAMILIA = VFA.FAMILIA and FMC.EMPRESA = VPR.EMPRESA "
         "and FMC.REVENDA = VPR.REVENDA and FMC.CONTATO = VPR.CONTATO and VPR.EMPRESA = VNE.EMPRESA and VPR.REVENDA = VNE.REVENDA "
         "and VPR.PROPOSTA = VNE.PROPOSTA and VPR.NEGOCIACAO_FINAL = VNE.NEGOCIACAO and FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO "
         "and FMC.STATUS = 'F' and OFS.CHASSI = VEI.CHASSI and TT.TIPO = 'S' and TT.SUBTIPO_TRANSACAO in ('N','I') and" PAYMENT},
        {"returns of earlier sales",
         "select count(*) from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_CAPA FMC1, FAT_MOVIMENTO_VEICULO FMV, FAT_NOTAS_VENDEDOR FNV, "
         "FAT_TIPO_TRANSACAO TT where FMC.EMPRESA = FMC1.EMPRESA and FMC.REVENDA = FMC1.REVENDA and FMC.FATOPERACAO_ORIGINAL = FMC1.FATOPERACAO "
         "and" INV6("FMC", "FMV") "and" INV6("FMC1", "FNV") "and FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and TT.TIPO = 'E' "
         "and TT.SUBTIPO_TRANSACAO = 'D' and FMC1.DTA_ENTRADA_SAIDA < FMC.DTA_ENTRADA_SAIDA - 30"},
        {"returns within the month of the sale",
         "select count(*) from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_CAPA FMC1 where FMC.EMPRESA = FMC1.EMPRESA and FMC.REVENDA = FMC1.REVENDA "
         "and FMC.FATOPERACAO_ORIGINAL = FMC1.FATOPERACAO and FMC.DTA_ENTRADA_SAIDA - FMC1.DTA_ENTRADA_SAIDA <= 10"},
        {"direct sales",
         "select count(*) from VEI_VEICULO VEI, FAT_VENDEDOR VEN, VEI_PROPOSTA VPR, VEI_MODELO VMO, CAC_CONTATO CAC, GER_USUARIO USU, "
         "GER_DEPARTAMENTO DEP, VEI_PARAMETRO PAR, VEI_NEGOCIACAO VNE, OFI_FICHA_SEGUIMENTO OFS where VEI.EMPRESA_VENDEDOR_VD = VEN.EMPRESA "
         "and VEI.REVENDA_VENDEDOR_VD = VEN.REVENDA and VEI.VENDEDOR_VD = VEN.VENDEDOR and VEN.USUARIO = USU.USUARIO "
         "and VEI.EMPRESA = VPR.EMPRESA_VEICULO and VEI.VEICULO = VPR.VEICULO and VEI.EMPRESA = VMO.EMPRESA and VEI.MODELO = VMO.MODELO "
         "and VPR.EMPRESA = CAC.EMPRESA and VPR.REVENDA = CAC.REVENDA and VPR.CONTATO = CAC.CONTATO and VEI.EMPRESA = DEP.EMPRESA "
         "and VEI.REVENDA_ORIGEM = DEP.REVENDA and VEI.DEPARTAMENTO = DEP.DEPARTAMENTO and VPR.EMPRESA = VNE.EMPRESA "
         "and VPR.REVENDA = VNE.REVENDA and VPR.PROPOSTA = VNE.PROPOSTA and VPR.NEGOCIACAO_FINAL = VNE.NEGOCIACAO "
         "and VEI.EMPRESA = PAR.EMPRESA and VEI.REVENDA_ORIGEM = PAR.REVENDA and VEI.DTA_NOTIFICACAO_CREDITO IS NOT NULL "
         "and VEI.VENDEDOR_VD IS NOT NULL and VEI.TIPO_VENDA IN ('F','D') and VPR.SITUACAO <> '8' and OFS.CHASSI = VEI.CHASSI"},
        {"used-vehicle purchases",
         "select count(*) from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_VEICULO FMV, FAT_NOTAS_VENDEDOR FNV, VEI_VEICULO VEI, VEI_PROPOSTA VPR "
         "where" INV6("FMC", "FMV") "and" INV6("FMC", "FNV") "and FMV.EMPRESA = VEI.EMPRESA and FMV.VEICULO = VEI.VEICULO "
         "and FMC.EMPRESA = VPR.EMPRESA and FMC.REVENDA = VPR.REVENDA and FMC.CONTATO = VPR.CONTATO and FMC.TIPO_TRANSACAO = 'C01' and" PAYMENT},
        {"cost lines",
         "select count(*) from VEI_VEICULO_CUSTEIO VC, VEI_FORMULA_LINHA FL where VC.EMPRESA = FL.EMPRESA and VC.FORMULA = FL.FORMULA "
         "and VC.LINHA_FORMULA = FL.LINHA_FORMULA and FL.STATUS = 'A' and FL.TIPO not in ('C','B')"},
        {"cost lines of vehicle rules",
         "select count(*) from VEI_VEICULO_CUSTEIO_HISTORICO VC, MCC_REGRA_FORMULA_CUSTEIO MFC where VC.EMPRESA = MFC.EMPRESA_FORMULA "
         "and VC.FORMULA = MFC.FORMULA and VC.LINHA_FORMULA = MFC.LINHA_FORMULA"},
        {"payments of vehicle receivables",
         "select count(*) from FAT_MOVIMENTO_CAPA fmc, FIN_TITULO ft, FIN_TITULO_PAGAMENTO ftp where ft.EMPRESA = fmc.EMPRESA "
         "and ft.REVENDA = fmc.REVENDA and ft.OPERACAO = fmc.OPERACAO and ftp.EMPRESA = ft.EMPRESA and ftp.REVENDA = ft.REVENDA "
         "and ftp.TITULO = ft.TITULO and ftp.DUPLICATA = ft.DUPLICATA and ftp.CLIENTE = ft.CLIENTE and ftp.TIPO = ft.TIPO "
         "and fmc.TIPO_TRANSACAO in ('V01','V02')"},
        {"parts sales",
         "select count(*) from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_ITEM FMI, FAT_NOTAS_VENDEDOR FNV, FAT_VENDEDOR VEN, GER_DEPARTAMENTO DEP, "
         "PEC_ITEM_ESTOQUE PIE, GER_USUARIO USU, FAT_TIPO_TRANSACAO TT where" INV6("FMC", "FMI") "and" INV6("FMC", "FNV") "and" SELLER
         "and FMC.EMPRESA = DEP.EMPRESA and FMC.REVENDA = DEP.REVENDA and FMC.DEPARTAMENTO = DEP.DEPARTAMENTO "
         "and FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and FMI.EMPRESA = PIE.EMPRESA and FMI.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE "
         "and FMC.STATUS = 'F' and (FMC.NOTA_REFERENTE_CUPOM <> 'S' or FMC.NOTA_REFERENTE_CUPOM is null) and TT.TIPO = 'S' "
         "and exists (select 1 from PEC_GRUPO where MARCA = PIE.MARCA and GRUPO = PIE.GRUPO)"},
        {"parts returns",
         "select count(*) from FAT_MOVIMENTO_CAPA FMC1, FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_ITEM FMI, FAT_NOTAS_VENDEDOR FNV "
         "where FMC.EMPRESA = FMC1.EMPRESA and FMC.REVENDA = FMC1.REVENDA and FMC.FATOPERACAO_ORIGINAL = FMC1.FATOPERACAO "
         "and" INV6("FMC", "FMI") "and" INV6("FMC1", "FNV") "and FMC.TIPO_TRANSACAO = 'D02'"},
        {"parts on promotion",
         "select count(*) from FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_ITEM FMI where" INV6("FMC", "FMI") "and exists (select 1 from "
         "PEC_ITEM_PROMOCAO PIP, PEC_PROMOCAO PPR where PIP.EMPRESA = PPR.EMPRESA and PIP.REVENDA = PPR.REVENDA and PIP.PROMOCAO = PPR.PROMOCAO "
         "and PIP.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE and PIP.EMPRESA = FMI.EMPRESA and PIP.REVENDA = FMI.REVENDA "
         "and FMC.DTA_ENTRADA_SAIDA >= PPR.DTA_INICIO and FMC.DTA_ENTRADA_SAIDA <= PPR.DTA_FIM)"},
        {"cash and term operations of parts",
         "select count(*) from FAT_OPERACAO_CONDICAO foc, FAT_OPERACAO fo where fo.EMPRESA = foc.EMPRESA and fo.REVENDA = foc.REVENDA "
         "and fo.OPERACAO = foc.OPERACAO and foc.CONDICAO in (1, 2)"},
        {"workshop services by consultant",
         "select count(*) from OFI_SERVICO_OS SOS, OFI_TIPO_SERVICO TS, OFI_ORDEM_SERVICO OS, OFI_SERVICO SER, FAT_VENDEDOR VEN, GER_USUARIO USU, "
         "CAC_CONTATO CCO, OFI_ATENDIMENTO ATE where" WORKSHOP_HEAD "and SOS.EMPRESA = SER.EMPRESA and SOS.SERVICO = SER.SERVICO "
         "and ATE.EMPRESA = VEN.EMPRESA and ATE.REVENDA = VEN.REVENDA and ATE.VENDEDOR = VEN.VENDEDOR and VEN.USUARIO = USU.USUARIO "
         "and OS.SERVICO_INTERNO in (9) and TS.TIPO_SERVICO_OS = 'I' and OS.DTA_FIM_INTERNO > 0"},
        {"workshop services by mechanic",
         "select count(*) from OFI_SERVICO_OS SOS, OFI_TIPO_SERVICO TS, OFI_ORDEM_SERVICO OS, OFI_MECANICO VEN, GER_USUARIO USU, CAC_CONTATO CCO, "
         "OFI_ATENDIMENTO ATE where" WORKSHOP_HEAD "and SOS.EMPRESA = VEN.EMPRESA and SOS.REVENDA = VEN.REVENDA "
         "and SOS.MECANICO = VEN.MECANICO and VEN.USUARIO = USU.USUARIO and OS.SERVICO_REVISAO in (9) and TS.TIPO_SERVICO_OS = 'R'"},
        {"workshop services of aggregate salespeople",
         "select count(*) from OFI_SERVICO_OS SOS, OFI_TIPO_SERVICO TS, OFI_ORDEM_SERVICO OS, FAT_VENDEDOR VEN, OFI_VENDEDOR_AGREGADO OVA, "
         "GER_USUARIO USU, CAC_CONTATO CCO, OFI_ATENDIMENTO ATE where" WORKSHOP_HEAD "and ATE.EMPRESA = OVA.EMPRESA "
         "and ATE.REVENDA = OVA.REVENDA and ATE.CONTATO = OVA.CONTATO and OVA.EMPRESA = VEN.EMPRESA and OVA.REVENDA = VEN.REVENDA "
         "and OVA.VENDEDOR = VEN.VENDEDOR and VEN.USUARIO = USU.USUARIO"},
        {"workshop parts on invoice items",
         "select count(*) from OFI_PECA_OS SOS, OFI_TIPO_SERVICO TS, FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_ITEM FMI where TS.EMPRESA = SOS.EMPRESA "
         "and TS.REVENDA = SOS.REVENDA and TS.TIPO_SERVICO = SOS.TIPO_SERVICO and FMC.EMPRESA = SOS.EMPRESA and FMC.REVENDA = SOS.REVENDA "
         "and FMC.CONTATO = SOS.CONTATO and FMC.TIPO_OS = TS.TIPO_SERVICO_OS and FMC.TOT_MERCADORIA > 0 and" INV6("FMC", "FMI")
         "and FMI.ITEM_ESTOQUE = SOS.ITEM_ESTOQUE and FMI.VAL_UNITARIO_ITEM_4CASAS = SOS.VAL_UNITARIO"},
        {"workshop invoice numbers and payment forms",
         "select count(*) from OFI_ORDEM_SERVICO OS, OFI_FICHA_MOVIMENTO OFM, FAT_MOVIMENTO_CAPA FMC where OFM.EMPRESA = OS.EMPRESA "
         "and OFM.REVENDA = OS.REVENDA and OFM.NRO_OS = OS.NRO_OS and" INV6("OFM", "FMC") "and exists (select 1 from "
         "OFI_FORMA_PAGAMENTO_OS OFP, FAT_CONDICAO_PAGAMENTO FCP where OFP.EMPRESA = FCP.EMPRESA and OFP.CONDICAO = FCP.CONDICAO "
         "and OFP.NRO_OS = OS.NRO_OS and OFP.EMPRESA = OS.EMPRESA and OFP.REVENDA = OS.REVENDA and FCP.CONSIDERAR_NA_COMISSAO = 'S')"},
        {"franchises and the mechanic's franchise discount",
         "select count(*) from OFI_ORDEM_SERVICO OS, FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_SERVICO FMS where OS.SITUACAO_FRANQUIA = 9 "
         "and OS.VAL_FRANQUIA > 0 and FMC.EMPRESA = OS.EMPRESA and FMC.REVENDA = OS.REVENDA and FMC.NRO_OS = OS.NRO_OS "
         "and FMC.TIPO_OS <> 'F' and FMC.STATUS = 'F' and coalesce(FMC.TOT_SERVICOS, 0) > 0 and" INV6("FMC", "FMS")
         "and FMS.VAL_DESCONTO_FRANQUIA > 0"},
        {"counter parts by requester",
         "select count(*) from OFI_TIPO_SERVICO TS, GER_USUARIO USU, CAC_CONTATO CCO, OFI_ATENDIMENTO ATE, OFI_ORDEM_SERVICO OS "
         "join OFI_PECA_OS SOS on SOS.EMPRESA = OS.EMPRESA and SOS.REVENDA = OS.REVENDA and SOS.NRO_OS = OS.NRO_OS "
         "and SOS.QTD_DEVOLVIDA = 0 and SOS.QUANTIDADE > 0 join PEC_ITEM_ESTOQUE PIE on PIE.EMPRESA = SOS.EMPRESA "
         "and PIE.ITEM_ESTOQUE = SOS.ITEM_ESTOQUE join PEC_ROMANEIO ROM on ROM.EMPRESA = SOS.EMPRESA and ROM.REVENDA = SOS.REVENDA "
         "and ROM.NRO_OS = SOS.NRO_OS and ROM.ITEM_ESTOQUE = SOS.ITEM_ESTOQUE where SOS.SITUACAO = 'N' and TS.EMPRESA = SOS.EMPRESA "
         "and TS.REVENDA = SOS.REVENDA and TS.TIPO_SERVICO = SOS.TIPO_SERVICO and ATE.EMPRESA = CCO.EMPRESA and ATE.REVENDA = CCO.REVENDA "
         "and ATE.CONTATO = CCO.CONTATO and ROM.SOLICITANTE = USU.USUARIO and OS.SITUACAO_OS <> 7 and ATE.EMPRESA = OS.EMPRESA "
         "and ATE.REVENDA = OS.REVENDA and ATE.CONTATO = OS.CONTATO and ROM.TIPO = 'V'"},
        {"scheduling contacts",
         "select count(*) from CAC_CONTATO CC join CAC_TIPO_CONTATO CTC on CTC.EMPRESA = CC.EMPRESA and CTC.TIPO_CONTATO = CC.TIPO_CONTATO "
         "join GER_USUARIO USU on USU.USUARIO = CC.USUARIO_ABRIU join OFI_ATENDIMENTO ATE on ATE.EMPRESA = CC.EMPRESA "
         "and ATE.REVENDA = CC.REVENDA and ATE.CONTATO = CC.CONTATO left join OFI_ORDEM_SERVICO OS on OS.EMPRESA = ATE.EMPRESA "
         "and OS.REVENDA = ATE.REVENDA and OS.CONTATO = ATE.CONTATO where CC.ORIGEM in ('O','R') and ATE.STATUS in ('AE','AN','P') "
         "and OS.NRO_OS is not null"},
        {"scheduling contacts by revision type",
         "select count(*) from CAC_CONTATO CC join OFI_REVISAO_SERVICO ORS on ORS.TIPO_REVISAO_SERVICO = CC.TIPO_REVISAO_SERVICO "
         "where CC.ORIGEM in ('O','R')"},
        {"calendar rest days", "select count(*) from GER_CALENDARIO where TIPO_DA_DATA = 'F' and DTA_CALENDARIO between 45658 and 45688"},
        {"calendar half turns",
         "select count(*) from GER_CALENDARIO C, PEC_PARAMETRO P where C.EMPRESA = P.EMPRESA and C.REVENDA = P.REVENDA "
         "and C.TIPO_DA_DATA in ('1','2') and P.VALOR_MEIO_TURNO > 0"},
        {"sales inside a vacation",
         "select count(*) from FAT_MOVIMENTO_CAPA FMC, FAT_NOTAS_VENDEDOR FNV, FAT_VENDEDOR VEN, GER_USUARIO USU, MCC_FERIAS F where"
         INV6("FMC", "FNV") "and" SELLER "and USU.USUARIO = F.USUARIO and FMC.DTA_ENTRADA_SAIDA between F.DTA_FERIAS_INI and F.DTA_FERIAS_FIM"},
        {"scheme rules and salespeople",
         "select count(*) from MCC_REGRA MRE, MCC_COMISSAO_REGRA MCR, MCC_COMISSAO MCO where MCR.COD_REGRA = MRE.COD_REGRA "
         "and MCO.EMPRESA = MCR.EMPRESA and MCO.REVENDA = MCR.REVENDA and MCO.COD_COMISSAO = MCR.COD_COMISSAO and MCO.VENDEDOR <> ''"},
        {"payroll layout", "select count(*) from MCC_LAYOUT_ARQUIVO where SELECIONADO = 'S'"},
        {"description with an apostrophe", "select count(*) from MCC_REGRA where DES_REGRA like '%''%'"},
        {"permission rows of several users", "select count(distinct USUARIO) - 3 from MCC_PERMISSAO"},
        {"an inactive user with permissions", "select count(*) from MCC_PERMISSAO MP, GER_USUARIO GU where GU.USUARIO = MP.USUARIO and GU.ATIVO = 'N'"},
        {"managers", "select count(*) from GER_USUARIO where STATUS = 'G'"},
    };
    const DemoDb& d = Small();
    for (const Case& c : cases) {
        // All the cases fail on the same source line, so the trace adds the case's label to the
        // message and tells which join came up empty.
        SCOPED_TRACE(c.what);
        EXPECT_GT(d.Count(c.sql), 0);
    }
}

// A rule is split into a header in MCC_REGRA and a row in a table chosen by its kind letter, tied
// by COD_REGRA. The test looks at that tie from both sides for each kind. The closing loop then
// asks for rules whose last band ends above the one before it and has a value of its own (band 6,
// or band 5 for MCC_REGRA_DSR), and for at least one rule marked inactive.
TEST(DemoData, EveryRuleKindHasItsParameterRow)
{
    const DemoDb& d = Small();
    struct Kind {
        const char* tipo;
        const char* table;
    };
    // The pairing of kind letter and table that the generator must follow. A new rule kind needs a
    // line here to be covered, since the loop below builds its SQL from these pairs alone.
    const Kind kinds[] = {{"V", "MCC_REGRA_VEICULO"}, {"P", "MCC_REGRA_PECA"},        {"O", "MCC_REGRA_OFICINA"},
                          {"B", "MCC_REGRA_BOQUETA"}, {"A", "MCC_REGRA_AGENDAMENTO"}, {"D", "MCC_REGRA_DSR"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.tipo);
        // The string is held in a named variable so that the pointer from c_str() stays valid
        // during the call. For the first pair it joins MCC_REGRA with MCC_REGRA_VEICULO and keeps
        // headers of TIPO_REGRA 'V'.
        const std::string sql = std::string("select count(*) from MCC_REGRA MRE, ") + k.table +
                                " MRV where MRE.COD_REGRA = MRV.COD_REGRA and MRE.TIPO_REGRA = '" + k.tipo + "'";
        EXPECT_GT(d.Count(sql.c_str()), 0);
        // The join above silently drops headers that have no matching row, so it cannot reveal
        // them. This query counts exactly those headers.
        const std::string orphans = std::string("select count(*) from MCC_REGRA MRE where MRE.TIPO_REGRA = '") + k.tipo + "' and not exists " +
                                    "(select 1 from " + k.table + " MRV where MRV.COD_REGRA = MRE.COD_REGRA)";
        // One vehicle rule header is left without its kind row on purpose.
        EXPECT_EQ(d.Count(orphans.c_str()), std::string(k.tipo) == "V" ? 1 : 0);
    }
    // Rules that use every band.
    for (const char* sql : {"select count(*) from MCC_REGRA_VEICULO where FAIXA6_FIM > FAIXA5_FIM and VAL_FAIXA6 > 0",
                            "select count(*) from MCC_REGRA_OFICINA where FAIXA6_FIM > FAIXA5_FIM and PER_TOTAL_FAIXA6 > 0",
                            "select count(*) from MCC_REGRA_BOQUETA where FAIXA6_FIM > FAIXA5_FIM and PER_TOTAL_FAIXA6 > 0",
                            "select count(*) from MCC_REGRA_AGENDAMENTO where FAIXA6_FIM > FAIXA5_FIM and VALOR_FAIXA6 > 0",
                            "select count(*) from MCC_REGRA_DSR where FAIXA5_FIM > FAIXA4_FIM and PER_FAIXA5 > 0",
                            "select count(*) from MCC_REGRA where ATIVA = 'N'"})
        EXPECT_GT(d.Count(sql), 0) << sql;
}

// Reads stored passwords the way a client would and compares the deciphered text with the login
// followed by 123. DeCript takes no key argument: it works with the one last set through
// DefineChaveCript, so the order of the steps matters. The shared demo, generated with the default
// key, is checked before the key is changed, and the key is restored before the final check.
TEST(DemoData, StoredPasswordsReadBackThroughTheClientsDecipher)
{
    // Every user and every password history row: the client's DeCript gives the login's
    // demo password (the federated look-up and the login read them this way).
    const auto checkAll = [](const DemoDb& d) {
        // The current password of each user first, then the history joined to its user, because a
        // history row has no login of its own in this query and the expected text is derived from
        // the login.
        for (const char* sql : {"select U.LOGIN, U.SENHA from GER_USUARIO U",
                                "select U.LOGIN, H.SENHA from GER_USUARIO U, GER_USUARIO_HISTORICO H where H.USUARIO = U.USUARIO"}) {
            sqlite3_stmt* st = nullptr;
            // ASSERT leaves only this lambda, not the test, so after a failed prepare the caller
            // goes on and still reaches the call that restores the key.
            ASSERT_EQ(sqlite3_prepare_v2(d.db, sql, -1, &st, nullptr), SQLITE_OK);
            int rows = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++rows;
                // fromUtf8 copies the bytes. That matters because SQLite's column pointers are
                // valid only until the next step or finalize.
                const QString login = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                const QString senha = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                // Guards against passwords stored in the clear: for a login ANA the column must
                // not simply hold ANA123. Without this, a generator that skipped the cipher could
                // go unnoticed if deciphering let such text through.
                EXPECT_NE(senha, login + QStringLiteral("123"));
                // DeCript reports text it cannot decipher by throwing. Catching it per row names
                // the login concerned and lets the loop continue; an exception leaving the lambda
                // would skip the finalize and, on the second run, the restoring of the key.
                try {
                    EXPECT_EQ(DeCript(senha), login + QStringLiteral("123")) << sql;
                } catch (const EConvertError& e) {
                    ADD_FAILURE() << login.toStdString() << ": " << e.Message.toStdString();
                }
            }
            sqlite3_finalize(st);
            // An empty result would pass the loop without a single comparison, so both queries
            // must deliver at least 51 rows.
            EXPECT_GT(rows, 50) << sql;
        }
    };
    checkAll(Small());

    // An installation with its own key: the demo follows it, and the default key no longer reads it.
    const QByteArray chave = QByteArrayLiteral("chave-da-instalacao");
    // The generator receives the key as an option, separately from the client's setting changed on
    // the next line. Reading the passwords back therefore shows that both sides use the same key
    // in the same way.
    const DemoDb own(7, 300, chave);
    DefineChaveCript(chave);
    checkAll(own);
    // Returns to the default key. It has to happen here both for the check that follows, which
    // expects the default key to fail on this demo, and for any later use of DeCript in the same
    // process.
    DefineChaveCript({});
    EXPECT_THROW(DeCript(QString::fromStdString(own.Text("select SENHA from GER_USUARIO where LOGIN = 'ADMIN'"))),
                 EConvertError);
}

// The demo's statistics steer the calculators' statements to the rows a
// document's key reaches, instead of a dealership's rows walked once per
// document (at 10^5 documents such a statement took 10 to 30 s). The
// statements are the run's as the stand-in hands them to SQLite, with the
// period's dates as day numbers; the demo is big enough that walking a
// dealership's rows costs more than reaching them by the key.
TEST(DemoData, StatementsReachKeyedRowsByTheirKey)
{
    // Has its own fixed seed and size instead of using Small, because SQLite's choice of plan
    // depends on the table statistics. Changing either number can change the plans compared below.
    const DemoDb d(1, 3000);
    // Returns SQLite's plan for a statement as text, one step per line, without running the
    // statement. If it cannot be prepared, the failure is recorded and the text stays empty, so
    // the search for the expected step fails too.
    const auto plano = [&d](const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string linhas;
        if (sqlite3_prepare_v2(d.db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(d.db);
            return linhas;
        }
        // The rows of EXPLAIN QUERY PLAN have four columns, and the last one, index 3, is the
        // readable description such as "SEARCH ... USING INDEX ...".
        while (sqlite3_step(st) == SQLITE_ROW)
            linhas += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
        sqlite3_finalize(st);
        return linhas;
    };
    // Builds the quoted contents of an SQL in list, both ends included, with numbers padded to
    // eight digits: veiculos(1, 3) gives 'V00000001', 'V00000002', 'V00000003'. If de is greater
    // than ate the result is empty.
    const auto veiculos = [](int de, int ate) {
        std::string lista;
        for (int v = de; v <= ate; ++v)
            lista += (lista.empty() ? "'" : ", '") + QStringLiteral("V%1").arg(v, 8, 10, QLatin1Char('0')).toStdString() + "'";
        return lista;
    };
    // Here sql is a std::string, unlike in the join test, because the vehicle query is put
    // together at run time from generated lists.
    struct Caso {
        const char* oque;
        std::string sql;
        const char* busca;  // how the keyed table must be searched
    };
    // The expected texts are matched as substrings and are only as strict as needed. The first
    // stops after the invoice number without a closing bracket, so further key columns may follow,
    // yet a search on EMPRESA and REVENDA alone does not match. It names sqlite_autoindex_..._1,
    // SQLite's own name for the index behind a key or unique constraint, so changing that table's
    // constraints affects it. The second is closed and demands exactly three columns. The third
    // names no index, and its 60 vehicles arrive as two lists joined by "or", which must still be
    // reached by EMPRESA and VEICULO.
    const Caso casos[] = {
        {"a return's sale and its salespeople",
         "select USU.USUARIO, FMC.NUMERO_NOTA_FISCAL, sum(FMI.VAL_TOTAL_REAL_ITEM) from FAT_MOVIMENTO_CAPA FMC1, "
         "FAT_MOVIMENTO_CAPA FMC, FAT_MOVIMENTO_ITEM FMI, PEC_ITEM_ESTOQUE PIE, GER_DEPARTAMENTO DEP, FAT_NOTAS_VENDEDOR "
         "FNV, FAT_VENDEDOR VEN, GER_USUARIO USU, FAT_TIPO_TRANSACAO TT where FMC.EMPRESA = FMC1.EMPRESA and FMC.REVENDA "
         "= FMC1.REVENDA and FMC.FATOPERACAO_ORIGINAL = FMC1.FATOPERACAO and" INV6("FMC", "FMI") "and" INV6("FMC1", "FNV")
         "and" SELLER "and FMC.EMPRESA = DEP.EMPRESA and FMC.REVENDA = DEP.REVENDA and FMC.DEPARTAMENTO = "
         "DEP.DEPARTAMENTO and FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO and FMI.EMPRESA = PIE.EMPRESA and FMI.ITEM_ESTOQUE = "
         "PIE.ITEM_ESTOQUE and FMC.STATUS = 'F' and FMC.EMPRESA = 1 and FMC.REVENDA = 1 and FMC.DTA_ENTRADA_SAIDA between "
         "45658 and 46022 and TT.TIPO = 'E' and TT.SUBTIPO_TRANSACAO = 'D' and USU.USUARIO in ('16', '17', '18', '19') "
         "group by USU.USUARIO, FMC.NUMERO_NOTA_FISCAL",
         "SEARCH FNV USING COVERING INDEX sqlite_autoindex_FAT_NOTAS_VENDEDOR_1 (EMPRESA=? AND REVENDA=? AND "
         "NUMERO_NOTA_FISCAL=?"},
        {"an appointment's work order",
         "select USU.USUARIO, ATE.CONTATO, OS.NRO_OS, coalesce(sum(PECA.VALOR_VENDA), 0) + coalesce(sum(SER.VALOR_VENDA), "
         "0) from CAC_CONTATO CC inner join GER_USUARIO USU on USU.USUARIO = CC.USUARIO_ABRIU inner join OFI_ATENDIMENTO "
         "ATE on ATE.EMPRESA = CC.EMPRESA and ATE.REVENDA = CC.REVENDA and ATE.CONTATO = CC.CONTATO left outer join "
         "OFI_ORDEM_SERVICO OS on OS.EMPRESA = ATE.EMPRESA and OS.REVENDA = ATE.REVENDA and OS.CONTATO = ATE.CONTATO left "
         "outer join (select EMPRESA, REVENDA, NRO_OS, sum(VAL_UNITARIO * QUANTIDADE) VALOR_VENDA from OFI_PECA_OS group "
         "by EMPRESA, REVENDA, NRO_OS) PECA on PECA.EMPRESA = OS.EMPRESA and PECA.REVENDA = OS.REVENDA and PECA.NRO_OS = "
         "OS.NRO_OS left outer join (select EMPRESA, REVENDA, NRO_OS, sum(VAL_SERVICO * QUANTIDADE) VALOR_VENDA from "
         "OFI_SERVICO_OS group by EMPRESA, REVENDA, NRO_OS) SER on SER.EMPRESA = OS.EMPRESA and SER.REVENDA = OS.REVENDA "
         "and SER.NRO_OS = OS.NRO_OS where CC.ORIGEM in ('O', 'R') and CC.EMPRESA = 1 and CC.REVENDA = 2 and "
         "ATE.DTA_AGENDAMENTO between 45658 and 46022 and USU.USUARIO in ('36', '42', '46', '55', '58') group by "
         "USU.USUARIO, ATE.CONTATO, OS.NRO_OS",
         "SEARCH OS USING INDEX OFI_ORDEM_SERVICO_I1 (EMPRESA=? AND REVENDA=? AND CONTATO=?)"},
        // A long vehicle list comes split in lists of at most a thousand.
        {"the cost history of a rule's vehicles",
         "select VC.EMPRESA, VC.VEICULO, VC.VAL_HISTORICO, MFC.TIPO, MFC.PER_COMISSAO from VEI_VEICULO_CUSTEIO_HISTORICO "
         "VC, MCC_REGRA_FORMULA_CUSTEIO MFC where (VC.VEICULO in (" + veiculos(1, 40) + ") or VC.VEICULO in (" +
             veiculos(41, 60) +
             ")) and VC.EMPRESA = MFC.EMPRESA_FORMULA and VC.FORMULA = MFC.FORMULA and VC.LINHA_FORMULA = "
             "MFC.LINHA_FORMULA and MFC.COD_REGRA = 3 order by VC.VEICULO, MFC.FORMULA, MFC.LINHA_FORMULA",
         "(EMPRESA=? AND VEICULO=?"},
    };
    // The text after << is evaluated only when the check fails, so the second call of plano costs
    // nothing in a passing run and prints the whole plan in a failing one.
    for (const Caso& c : casos)
        EXPECT_NE(plano(c.sql).find(c.busca), std::string::npos) << c.oque << ":\n" << plano(c.sql);
}
