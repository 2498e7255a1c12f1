// One work-order part line through every statement that reads part lines:
// the workshop's parts (with and without the invoices' taxes, each credited
// person), the counter and the scheduling selections. However the line came
// to be written (with its key, without a contact, or in an earlier database
// file brought forward without its request and entry numbers), each rule
// pays what the line is worth.
#include <QRegularExpression>

#include "db/Schema.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/CalculoOficinaFixture.h"

using commissions::RunResult;
using namespace calculo;

namespace {

constexpr int kRegraBoqueta = 9052;
constexpr int kRegraAgendamento = 9053;

// Dealership 7.8, apart from the workshop fixture's 7.7: contact 681
// (opened by 900001, origin "O", contact on 09/03, appointment 09/03 10:00;
// consultant 71, aggregate salesperson 71, both user 900001) and its internal
// work order 581, closed 10/03. Its one part line: item 5001, 3 x 411.50 =
// 1,234.50, mechanic 81 (user 900001), handed to 900001 on a sale packing
// list, billed on the goods invoice 881 of contact 681 (PIS 20.37, COFINS
// 93.83, ICMS 147.80, IPI 0: 262.00 of taxes).
class LinhaPecaRun : public oficinateste::CalculoOficinaRun {
protected:
    void SetUp() override
    {
        CalculoOficinaRun::SetUp();
        executa({
            QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES "
                           "(9052, 'REGRA BOQUETA LINHA', 'B', 'S', 'BQ01'), "
                           "(9053, 'REGRA AGENDAMENTO LINHA', 'A', 'S', 'AG01')"),
            QStringLiteral("INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, EXTERNO) VALUES "
                           "(7, 8, 71, 900001, 'N')"),
            QStringLiteral("INSERT INTO OFI_MECANICO (EMPRESA, REVENDA, MECANICO, USUARIO) VALUES (7, 8, 81, 900001)"),
            QStringLiteral("INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) VALUES "
                           "(7, 8, 'INT', 'I')"),
            QStringLiteral("INSERT INTO CAC_TIPO_CONTATO (EMPRESA, TIPO_CONTATO, DES_TIPO_CONTATO) VALUES "
                           "(7, 1, 'CONTATO OFICINA')"),
            QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, USUARIO_ABRIU, ORIGEM, "
                           "ATIVO_PASSIVO, DTA_CONTATO, TIPO_CONTATO, DEPARTAMENTO) VALUES "
                           "(7, 8, 681, 970001, 900001, 'O', 'A', %1, 1, 10)")
                .arg(dia(9)),
            QStringLiteral("INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, VENDEDOR, STATUS, "
                           "DTA_AGENDAMENTO) VALUES (7, 8, 681, 10, 71, 'AE', %1)")
                .arg(dia(9) + 10 / 24.0, 0, 'f', 10),
            QStringLiteral("INSERT INTO OFI_VENDEDOR_AGREGADO (EMPRESA, REVENDA, CONTATO, VENDEDOR) VALUES (7, 8, 681, 71)"),
            QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS, "
                           "SERVICO_INTERNO, DTA_FIM_INTERNO, DTA_ENCERRAMENTO) VALUES (7, 8, 581, 681, 5, 9, %1, %1)")
                .arg(dia(10)),
            QStringLiteral("INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 8, 581, 1)"),
            QStringLiteral("INSERT INTO PEC_ROMANEIO (EMPRESA, REVENDA, ROMANEIO, NRO_OS, ITEM_ESTOQUE, SOLICITANTE, "
                           "TIPO, QUANTIDADE) VALUES (7, 8, 9801, 581, 5001, 900001, 'V', 3)"),
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, TIPO_OS, NRO_OS, "
                           "TOT_SERVICOS, TOT_MERCADORIA) VALUES (7, 8, 881, 'U', 'O01', 1, 970001, 681, %1, 'F', 'I', "
                           "581, 0, 1234.50)")
                .arg(dia(10)),
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS, "
                           "VAL_PIS, VAL_COFINS, VAL_ICMS, VAL_IPI) VALUES (7, 8, 881, 'U', 'O01', 1, 1, 5001, 3, 411.50, "
                           "20.37, 93.83, 147.80, 0)"),
        });
    }

    // The part line, with the contact, request and entry number given
    // ("NULL": empty).
    void linha(const char* contato, const char* solicitacao, const char* lancamento)
    {
        executa({QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, "
                                "NRO_LANCAMENTO, ITEM_ESTOQUE, TIPO_SERVICO, MECANICO, QUANTIDADE, QTD_DEVOLVIDA, "
                                "VAL_UNITARIO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES (7, 8, 581, 1, %1, "
                                "%2, %3, 5001, 'INT', 81, 3, 0, 411.50, 'N', 0, 0)")
                     .arg(QString::fromLatin1(contato), QString::fromLatin1(solicitacao),
                          QString::fromLatin1(lancamento))});
    }

    // The rule of kind `tipo` ("O", "B", "A") alone in scheme 951, its row
    // written with `colunas` (over dealership 7.8, individual incidence).
    void regraDoTipo(char tipo, const QString& colunas)
    {
        int codigo = oficinateste::kCodRegra;
        if (tipo == 'O') {
            regra(QStringLiteral("EMPRESA_REVENDA = '7.8', TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '10', ") +
                  colunas);
        } else if (tipo == 'B') {
            codigo = kRegraBoqueta;
            executa({QStringLiteral("DELETE FROM MCC_REGRA_BOQUETA WHERE COD_REGRA = 9052"),
                     QStringLiteral("INSERT INTO MCC_REGRA_BOQUETA (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, TIPO_OS, "
                                    "NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO) VALUES (9052, '7.8', 'I', '0100', 'N', "
                                    "'S')"),
                     QStringLiteral("UPDATE MCC_REGRA_BOQUETA SET ") + colunas +
                         QStringLiteral(" WHERE COD_REGRA = 9052")});
        } else {
            codigo = kRegraAgendamento;
            executa({QStringLiteral("DELETE FROM MCC_REGRA_AGENDAMENTO WHERE COD_REGRA = 9053"),
                     QStringLiteral("INSERT INTO MCC_REGRA_AGENDAMENTO (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA) "
                                    "VALUES (9053, '7.8', 'I')"),
                     QStringLiteral("UPDATE MCC_REGRA_AGENDAMENTO SET ") + colunas +
                         QStringLiteral(" WHERE COD_REGRA = 9053")});
        }
        executa({QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE EMPRESA = 7 AND REVENDA = 7 AND COD_COMISSAO = 951"),
                 QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES "
                                "(7, 7, 951, %1)")
                     .arg(codigo)});
        codigo_ = codigo;
    }

    // 900001's commission of the rule last written, NAN without a row.
    double comissao()
    {
        const QVariant v = Valor(motor->cdsRegraComissao, oficinateste::kRegra,
                                 {7, 7, oficinateste::kFormula, 900001, codigo_}, QStringLiteral("TOTAL_COMISSAO"));
        return v.typeId() == QMetaType::QString ? NAN : v.toDouble();
    }

    // Each rule kind and statement that reads part lines, with 900001's
    // commission on the line.
    void confereCadaLeitura(const char* forma)
    {
        // Without taxes the line is worth 1,234.50: 1 % is 12.345, an exact
        // half cent, to the even cent 12.34. With PIS, COFINS and ICMS taken
        // off, 1,234.50 - 262.00 = 972.50: 1 % is 9.725 -> 9.72.
        const double semImpostos = 12.34, comImpostos = 9.72;
        struct Caso {
            const char* nome;
            char tipo;
            const char* colunas;
            double comissao;
        } casos[] = {
            {"oficina, consultor, sem impostos", 'O', "TIPO_COMISSAO = 'C', PER_COMISSAO_TOTAL = 1", semImpostos},
            {"oficina, consultor, com impostos", 'O',
             "TIPO_COMISSAO = 'C', PER_COMISSAO_TOTAL = 1, IMPOSTOS_PECAS = '11100'", comImpostos},
            // The invoices read, no tax taken off: the line still counts
            // only as billed.
            {"oficina, consultor, notas lidas sem imposto", 'O',
             "TIPO_COMISSAO = 'C', PER_COMISSAO_TOTAL = 1, IMPOSTOS_PECAS = '00000'", semImpostos},
            {"oficina, mecanico, sem impostos", 'O', "TIPO_COMISSAO = 'M', PER_COMISSAO_TOTAL = 1", semImpostos},
            {"oficina, mecanico, com impostos", 'O',
             "TIPO_COMISSAO = 'M', PER_COMISSAO_TOTAL = 1, IMPOSTOS_PECAS = '11100'", comImpostos},
            {"oficina, agregado, com impostos sobre pecas", 'O',
             "TIPO_COMISSAO = 'A', APLICAR_SOBRE = 'P', PER_COMISSAO_PECA = 1, IMPOSTOS_PECAS = '11100'", comImpostos},
            {"balcao", 'B', "PER_COMISSAO_TOTAL = 1", semImpostos},
            {"agendamento por agendamento", 'A', "TIPO_DATA_SELECAO = 'A', PER_COMISSAO = 1", semImpostos},
            {"agendamento por contato", 'A', "TIPO_DATA_SELECAO = 'C', PER_COMISSAO = 1", semImpostos},
            {"agendamento por encerramento", 'A', "TIPO_DATA_SELECAO = 'O', PER_COMISSAO = 1", semImpostos},
            {"agendamento por tipo de servico", 'A', "TIPO_DATA_SELECAO = 'T', PER_COMISSAO = 1", semImpostos},
        };
        for (const Caso& c : casos) {
            regraDoTipo(c.tipo, QString::fromLatin1(c.colunas));
            Marca({oficinateste::kFormula});
            const RunResult r = motor->Executar();
            ASSERT_TRUE(r.ok()) << forma << ", " << c.nome << ": " << r.message.toStdString();
            EXPECT_DOUBLE_EQ(comissao(), c.comissao) << forma << ", " << c.nome;
        }
    }

    int codigo_ = oficinateste::kCodRegra;
};

}  // namespace

TEST_F(LinhaPecaRun, ALineWithItsKeyCountsInEveryStatement)
{
    linha("681", "1", "1");
    confereCadaLeitura("com a chave");
}

// A line that names no contact is billed to its work order's contact: it
// meets invoice 881 of contact 681 and counts as the line with its key.
TEST_F(LinhaPecaRun, ALineWithoutContactCountsInEveryStatement)
{
    linha("NULL", "1", "1");
    confereCadaLeitura("sem contato");
}

// The same line in a file of an earlier version, whose part lines had no
// request or entry number (nor the key's uniqueness), brought forward as the
// server does at its start.
TEST_F(LinhaPecaRun, ALineOfAnEarlierFileCountsTheSameOnceBroughtForward)
{
    linha("681", "1", "1");
    {
        server::SqlConnection c;
        c.open(banco);
        QString tabela = c.query(QStringLiteral("select sql from sqlite_master where type = 'table' and name = "
                                                "'OFI_PECA_OS'"))
                             .rows[0][0]
                             .toString();
        tabela.replace(QRegularExpression(QStringLiteral("(NRO_(SOLICITACAO|LANCAMENTO)\\s+INTEGER)\\s+NOT NULL")),
                       QStringLiteral("\\1"));
        tabela.replace(QRegularExpression(QStringLiteral(",\\s*UNIQUE\\s*\\([^)]*\\)")), QString());
        tabela.replace(QRegularExpression(QStringLiteral("^CREATE TABLE OFI_PECA_OS")), QStringLiteral("CREATE TABLE PECA_ANTIGA"));
        c.executeScript(tabela + QStringLiteral(
                                     "; insert into PECA_ANTIGA select * from OFI_PECA_OS; drop table OFI_PECA_OS; "
                                     "alter table PECA_ANTIGA rename to OFI_PECA_OS; update OFI_PECA_OS set "
                                     "NRO_SOLICITACAO = null, NRO_LANCAMENTO = null where EMPRESA = 7 and REVENDA = 8;"));
        ASSERT_EQ(c.query(QStringLiteral("select count(*) from OFI_PECA_OS where REVENDA = 8 and NRO_SOLICITACAO is null "
                                         "and NRO_LANCAMENTO is null"))
                      .rows[0][0]
                      .toInt(),
                  1);
    }
    const zeltdb::SchemaUpgrade u =
        zeltdb::upgradeDatabase(banco, testsupport::SourceDir() + QStringLiteral("/db/schema"));
    EXPECT_FALSE(u.current);
    confereCadaLeitura("de um banco anterior");
}
