// The scheduling calculator over service contacts of company 7 (March 2026):
// contacts of origins "O", "R" and "V", appointments at the window's edges,
// work orders whose service types end inside and outside the period, a
// cancelled work order; every rule row and summary worked out by hand.
#include "tests/client/commissions/CalculoFixture.h"

#include "client/commissions/CalculoAgendamento.h"

using commissions::RunResult;
using namespace calculo;

namespace {

const QString kRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");
const QString kResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");
constexpr double kSemData = -1;

double hora(int d, int h, int m = 0, int s = 0)
{
    return dia(d) + (h * 3600 + m * 60 + s) / 86400.0;
}

QString data(double d)
{
    return d == kSemData ? QStringLiteral("NULL") : QString::number(d, 'f', 10);
}

// Records the columns a calculator shows or hides.
struct VistasColunas : Vistas {
    QStringList colunas;
    void setColumnVisible(const QString& view, const QString& field, bool visible) override
    {
        colunas << view + u'.' + field + (visible ? QStringLiteral("=1") : QStringLiteral("=0"));
    }
};

// Contacts (client 970001, type 1, attendance department 5 unless noted):
//   1  900001  O  active   AE  appointment 05/03 10:00  contact 03/03  OS 101
//   2  900001  R  passive  ON  10/03 09:00 (900001 on vacation: not filtered)  09/03  OS 102
//   3  900001  V  active   AE  08/03 09:00  07/03  OS 103 (another origin: never)
//   4  900002  O  active   AN  31/03 23:59:30  30/03 10:00  no OS
//   5  900002  O  passive  P   01/03 00:00:30  01/03 00:00:30  no OS
//   6  900002  R  active   NC  20/03 14:00  19/03  no OS
//   7  900002  O  passive  AE  15/03 11:00  14/03  OS 104
//   8  900003  O  active   SO  18/03 08:00  17/03  OS 105 (cancelled), department 6
// Work orders (category; service types and their end; lines):
//   101 cat 1, closed 06/03: G ended 06/03, E ended 07/03; parts G 2 x 100.00,
//       services E 1 x 150.50: 350.50, all ended.
//   102 cat 2, closed 12/03: E ended 12/03, I ended 25/02; parts E 80.00, I 10.00,
//       services E 20.25, I 40.00: 150.25, of which 100.25 ended in March.
//   103 cat 1: G ended 08/03, parts 1000.00.
//   104 cat 1, closed 02/04: G ended 16/03, R ended 02/04; parts G 3 x 33.33,
//       services R 60.00: 159.99, of which 99.99 ended in March.
//   105 cat 1, cancelled (7), closed 19/03: R ended 19/03, services R 500.00.
class CalculoAgendamentoRun : public Calculo {
protected:
    VistasColunas colunas;

    void SetUp() override
    {
        Calculo::SetUp();
        motor->setViews(&colunas);
        QStringList sql = {
            "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES "
            "(9051, 'REGRA AGENDAMENTO TESTE', 'A', 'S', 'AG01')",
            "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
            "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 951, 'FORMULA AGENDAMENTO', '900001,900002,900003', 'N', 'N', "
            "'N', 2), (7, 7, 952, 'FORMULA EQUIPE', '5,15,25', 'N', 'N', 'N', 2)",
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 951, 9051), "
            "(7, 7, 952, 9051)",
            "INSERT INTO CAC_TIPO_CONTATO (EMPRESA, TIPO_CONTATO, DES_TIPO_CONTATO) VALUES (7, 1, 'CONTATO OFICINA')",
            "INSERT INTO OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO) VALUES "
            "(971, 'REVISAO 10.000 KM'), (972, 'REVISAO 20.000 KM')",
            "INSERT INTO GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) VALUES (7, 7, 5, 'OFICINA'), "
            "(7, 7, 6, 'FUNILARIA')",
            "INSERT INTO OFI_CATEGORIA_OS (EMPRESA, REVENDA, CATEGORIA_OS, DES_CATEGORIA) VALUES (7, 7, 1, 'CLIENTE'), "
            "(7, 7, 2, 'INTERNA')",
            "INSERT INTO OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, DES_TIPO_SERVICO, TIPO_SERVICO_OS) VALUES "
            "(7, 7, 'GAR', 'GARANTIA', 'G'), (7, 7, 'EXT', 'EXTERNO', 'E'), (7, 7, 'INT', 'INTERNO', 'I'), "
            "(7, 7, 'REV', 'REVISAO', 'R')",
            "INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (970001, 'CLIENTE TESTE')",
        };
        for (int u : {5, 15, 25})
            sql << QStringLiteral("INSERT INTO GER_USUARIO (USUARIO, NOME) SELECT %1, 'EQUIPE %1' WHERE NOT EXISTS "
                                  "(SELECT 1 FROM GER_USUARIO WHERE USUARIO = %1)")
                       .arg(u);
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();

        contato(1, 900001, "O", "A", "AE", hora(5, 10), hora(3, 9), 971);
        contato(2, 900001, "R", "P", "ON", hora(10, 9), hora(9, 9));
        contato(3, 900001, "V", "A", "AE", hora(8, 9), hora(7, 9));
        contato(4, 900002, "O", "A", "AN", hora(31, 23, 59, 30), hora(30, 10));
        contato(5, 900002, "O", "P", "P", hora(1, 0, 0, 30), hora(1, 0, 0, 30));
        contato(6, 900002, "R", "A", "NC", hora(20, 14), hora(19, 9));
        contato(7, 900002, "O", "P", "AE", hora(15, 11), hora(14, 9), 972);
        contato(8, 900003, "O", "A", "SO", hora(18, 8), hora(17, 9), 0, 6);

        const double abril2 = int(EncodeDate(2026, 4, 2)), fevereiro25 = int(EncodeDate(2026, 2, 25));
        // number, contact, category, situation, end G, E, I, R, closing
        ordem(101, 1, 1, 5, dia(6), dia(7), kSemData, kSemData, dia(6));
        ordem(102, 2, 2, 5, kSemData, dia(12), fevereiro25, kSemData, dia(12));
        ordem(103, 3, 1, 5, dia(8), kSemData, kSemData, kSemData, dia(8));
        ordem(104, 7, 1, 5, dia(16), kSemData, kSemData, abril2, abril2);
        ordem(105, 8, 1, 7, kSemData, kSemData, kSemData, dia(19), dia(19));
        peca(101, 1, "GAR", 2, 100);
        servico(101, 1, "EXT", 1, 150.5);
        peca(102, 1, "EXT", 1, 80);
        peca(102, 2, "INT", 1, 10);
        servico(102, 1, "EXT", 1, 20.25);
        servico(102, 2, "INT", 1, 40);
        peca(103, 1, "GAR", 1, 1000);
        peca(104, 1, "GAR", 3, 33.33);
        servico(104, 1, "REV", 1, 60);
        servico(105, 1, "REV", 1, 500);
    }

    void contato(int n, int usuario, const char* origem, const char* iniciativa, const char* status, double agendamento,
                 double dataContato, int revisao = 0, int departamento = 5)
    {
        const QStringList sql = {
            QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, USUARIO_ABRIU, ORIGEM, "
                           "ATIVO_PASSIVO, DTA_CONTATO, TIPO_CONTATO, TIPO_REVISAO_SERVICO, DEPARTAMENTO) VALUES "
                           "(7, 7, %1, 970001, %2, '%3', '%4', %5, 1, %6, 5)")
                .arg(n)
                .arg(usuario)
                .arg(QString::fromLatin1(origem), QString::fromLatin1(iniciativa), data(dataContato),
                     revisao ? QString::number(revisao) : QStringLiteral("NULL")),
            QStringLiteral("INSERT INTO OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, STATUS, "
                           "DTA_AGENDAMENTO) VALUES (7, 7, %1, %2, '%3', %4)")
                .arg(n)
                .arg(departamento)
                .arg(QString::fromLatin1(status), data(agendamento)),
        };
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    void ordem(int os, int contato, int categoria, int situacao, double fimG, double fimE, double fimI, double fimR,
               double encerramento)
    {
        const QString s = QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, "
                                         "CATEGORIA_OS, SITUACAO_OS, DTA_FIM_GARANTIA, DTA_FIM_EXTERNO, DTA_FIM_INTERNO, "
                                         "DTA_FIM_REVISAO, DTA_ENCERRAMENTO) VALUES (7, 7, %1, %2, %3, %4, %5, %6, %7, "
                                         "%8, %9)")
                              .arg(os)
                              .arg(contato)
                              .arg(categoria)
                              .arg(situacao)
                              .arg(data(fimG), data(fimE), data(fimI), data(fimR), data(encerramento));
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    void peca(int os, int ordem, const char* tipo, double qtde, double unitario)
    {
        const QString s = QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, TIPO_SERVICO, "
                                         "QUANTIDADE, VAL_UNITARIO) VALUES (7, 7, %1, %2, '%3', %4, %5)")
                              .arg(os)
                              .arg(ordem)
                              .arg(QString::fromLatin1(tipo))
                              .arg(qtde)
                              .arg(unitario);
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    void servico(int os, int ordem, const char* tipo, double qtde, double valor)
    {
        const QString s = QStringLiteral("INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, TIPO_SERVICO, "
                                         "QUANTIDADE, VAL_SERVICO) VALUES (7, 7, %1, %2, '%3', %4, %5)")
                              .arg(os)
                              .arg(ordem)
                              .arg(QString::fromLatin1(tipo))
                              .arg(qtde)
                              .arg(valor);
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    // The rule row: company 7.7, individual, no status or initiative chosen,
    // then the columns given.
    void regra(const QString& colunas, const QString& valores)
    {
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_AGENDAMENTO WHERE COD_REGRA = 9051")));
        const QString s = QStringLiteral("INSERT INTO MCC_REGRA_AGENDAMENTO (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, "
                                         "%1) VALUES (9051, '7.7', 'I', %2)")
                              .arg(colunas, valores);
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    RunResult calcula(int formula)
    {
        Marca({formula});
        return motor->Executar();
    }

    QVariant linha(int formula, int vendedor, const char* campo)
    {
        return Valor(motor->cdsRegraComissao, kRegra, {7, 7, formula, vendedor, 9051}, QString::fromLatin1(campo));
    }
    double resumo(int formula, int vendedor, const char* campo)
    {
        return Valor(motor->cdsResumo, kResumo, {7, 7, formula, vendedor}, QString::fromLatin1(campo)).toDouble();
    }
};

// One salesperson's rule row and summary; contatos -1: no rule row.
struct Esperado {
    int vendedor;
    int contatos;
    double vendas, percentual, valorContato, comissao;
};

}  // namespace

TEST_F(CalculoAgendamentoRun, RuleRowsAndSummaryByChoice)
{
    const QString sem = QStringLiteral("<sem linha>");
    struct Caso {
        const char* nome;
        const char* colunas;
        const char* valores;
        QList<Esperado> esperado;
    };
    const QList<Caso> casos = {
        // Appointments from 01/03 00:01:00 to 31/03 23:59:00, origins O and R:
        // contacts 1, 2, 6, 7, 8. The percentage wins over the value.
        // 900001: 5 % of 350.50 + 150.25 = 25.0375 -> 25.04; 900002: 5 % of
        // 159.99 = 7.9995 -> 8.00 (contact 6 has no work order: 0).
        {"percentual", "TIPO_DATA_SELECAO, PER_COMISSAO, VAL_POR_CONTATO", "'A', 5, 12.5",
         {{900001, 2, 500.75, 5, 0, 25.04}, {900002, 2, 159.99, 5, 0, 8.00}, {900003, 1, 500, 5, 0, 25.00}}},
        // 6 % of 500.75 = 30.045 -> 30.04 (halves to even); of 159.99 =
        // 9.5994 -> 9.60; of 500.00 = 30.00.
        {"percentual no meio centavo", "TIPO_DATA_SELECAO, PER_COMISSAO", "'A', 6",
         {{900001, 2, 500.75, 6, 0, 30.04}, {900002, 2, 159.99, 6, 0, 9.60}, {900003, 1, 500, 6, 0, 30.00}}},
        {"valor por contato", "TIPO_DATA_SELECAO, VAL_POR_CONTATO", "'A', 12.5",
         {{900001, 2, 500.75, 0, 12.5, 25.00}, {900002, 2, 159.99, 0, 12.5, 25.00}, {900003, 1, 500, 0, 12.5, 12.50}}},
        // Tiers over the value: 900001 in the second (3 % of 500.75 = 15.0225),
        // 900002 between the tiers gets 0 after 900001's 15.02.
        {"faixas por valor",
         "TIPO_DATA_SELECAO, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, PER_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2",
         "'A', 'V', 0, 100, 1, 400, 1000, 3",
         {{900001, 2, 500.75, 3, 0, 15.02}, {900002, 2, 159.99, 0, 0, 0}, {900003, 1, 500, 3, 0, 15.00}}},
        // Tiers over the contacts: two contacts 7.50 each; one contact falls in
        // a tier whose percentage wins over its value (10 % of 500.00).
        {"faixas por contatos",
         "TIPO_DATA_SELECAO, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, PER_FAIXA1, VALOR_FAIXA1, FAIXA2_INI, FAIXA2_FIM, "
         "VALOR_FAIXA2",
         "'A', 'Q', 1, 1, 10, 20, 2, 5, 7.5",
         {{900001, 2, 500.75, 0, 7.5, 15.00}, {900002, 2, 159.99, 0, 7.5, 15.00}, {900003, 1, 500, 10, 20, 50.00}}},
        // The first tier ends at 0: no tier is looked up.
        {"sem faixa", "TIPO_DATA_SELECAO, TIPO_FAIXA, FAIXA2_INI, FAIXA2_FIM, VALOR_FAIXA2", "'A', 'Q', 1, 1000, 5",
         {{900001, 2, 500.75, 0, 0, 0}, {900002, 2, 159.99, 0, 0, 0}, {900003, 1, 500, 0, 0, 0}}},
        // First and seventh states: AE (1, 7) and ON (2) only.
        {"status", "TIPO_DATA_SELECAO, STATUS, VAL_POR_CONTATO", "'A', '1000001', 10",
         {{900001, 2, 500.75, 0, 10, 20}, {900002, 1, 159.99, 0, 10, 10}, {900003, -1, 0, 0, 0, 0}}},
        {"ativos", "TIPO_DATA_SELECAO, INICIATIVA, VAL_POR_CONTATO", "'A', 'A', 10",
         {{900001, 1, 350.50, 0, 10, 10}, {900002, 1, 0, 0, 10, 10}, {900003, 1, 500, 0, 10, 10}}},
        {"passivos", "TIPO_DATA_SELECAO, INICIATIVA, VAL_POR_CONTATO", "'A', 'P', 10",
         {{900001, 1, 150.25, 0, 10, 10}, {900002, 1, 159.99, 0, 10, 10}, {900003, -1, 0, 0, 0, 0}}},
        // Contact dates: contact 4 (30/03 10:00) in, contact 5 (01/03 00:00:30) out.
        {"data do contato", "TIPO_DATA_SELECAO, VAL_POR_CONTATO", "'C', 10",
         {{900001, 2, 500.75, 0, 10, 20}, {900002, 3, 159.99, 0, 10, 30}, {900003, 1, 500, 0, 10, 10}}},
        // A work order closed in the period: 101, 102 and the cancelled 105;
        // 104 closed in April.
        {"encerramento", "TIPO_DATA_SELECAO, VAL_POR_CONTATO", "'O', 10",
         {{900001, 2, 500.75, 0, 10, 20}, {900002, -1, 0, 0, 0, 0}, {900003, 1, 500, 0, 10, 10}}},
        // Service types ended in March: 101 whole (two types, counted once),
        // 102's external part 100.25, 104's warranty part 99.99; 105 is
        // cancelled. 5 % of 450.75 = 22.5375 -> 22.54; of 99.99 = 4.9995 -> 5.00.
        {"tipo de servico", "TIPO_DATA_SELECAO, PER_COMISSAO", "'T', 5",
         {{900001, 2, 450.75, 5, 0, 22.54}, {900002, 1, 99.99, 5, 0, 5.00}, {900003, -1, 0, 0, 0, 0}}},
        {"revisao", "TIPO_DATA_SELECAO, TIPO_REVISAO_SERVICO, VAL_POR_CONTATO", "'A', '971', 10",
         {{900001, 1, 350.50, 0, 10, 10}, {900002, -1, 0, 0, 0, 0}, {900003, -1, 0, 0, 0, 0}}},
        {"categoria", "TIPO_DATA_SELECAO, CATEGORIA_OS, VAL_POR_CONTATO", "'A', '7.7.1', 10",
         {{900001, 1, 350.50, 0, 10, 10}, {900002, 1, 159.99, 0, 10, 10}, {900003, 1, 500, 0, 10, 10}}},
        {"departamento", "TIPO_DATA_SELECAO, DEPARTAMENTO, VAL_POR_CONTATO", "'A', '7.7.5', 10",
         {{900001, 2, 500.75, 0, 10, 20}, {900002, 2, 159.99, 0, 10, 20}, {900003, -1, 0, 0, 0, 0}}},
    };
    for (const Caso& c : casos) {
        regra(QString::fromLatin1(c.colunas), QString::fromLatin1(c.valores));
        const RunResult r = calcula(951);
        ASSERT_TRUE(r.ok()) << c.nome << ": " << r.message.toStdString();
        for (const Esperado& e : c.esperado) {
            if (e.contatos < 0) {
                EXPECT_EQ(linha(951, e.vendedor, "TOTAL_COMISSAO"), QVariant(sem)) << c.nome << " " << e.vendedor;
            } else {
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_QTDE_CONTATOS").toDouble(), e.contatos) << c.nome << " " << e.vendedor;
                EXPECT_EQ(linha(951, e.vendedor, "TOTAL_QTDE").toInt(), e.contatos) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_VENDAS").toDouble(), e.vendas) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "PER_COMISSAO").toDouble(), e.percentual) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "VAL_POR_CONTATO").toDouble(), e.valorContato) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_COMISSAO").toDouble(), e.comissao) << c.nome << " " << e.vendedor;
                EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_SALARIO").toDouble(), e.comissao) << c.nome << " " << e.vendedor;
                EXPECT_EQ(linha(951, e.vendedor, "TIPO_REGRA").toString(), QStringLiteral("A"));
                EXPECT_EQ(linha(951, e.vendedor, "DES_TIPO_REGRA").toString(), QStringLiteral("AGENDAMENTO"));
            }
            const double comissao = e.contatos < 0 ? 0 : e.comissao;
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_AGENDAMENTO"), comissao) << c.nome << " " << e.vendedor;
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_COMISSAO"), comissao) << c.nome << " " << e.vendedor;
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_SALARIO"), comissao) << c.nome << " " << e.vendedor;
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_DSR"), 0) << c.nome << " " << e.vendedor;
        }
    }
}

TEST_F(CalculoAgendamentoRun, DocumentRows)
{
    regra(QStringLiteral("TIPO_DATA_SELECAO, PER_COMISSAO, CATEGORIA_OS"), QStringLiteral("'A', 5, NULL"));
    ASSERT_TRUE(calcula(951).ok());
    TClientDataSet& d = motor->cdsAnaliticoAgendamento;
    EXPECT_EQ(d.RecordCount(), 5);
    EXPECT_TRUE(colunas.colunas.contains(QStringLiteral("vwAnaliticoAgendamento.DES_CATEGORIA_OS=0")));

    ASSERT_TRUE(d.Locate(QStringLiteral("CONTATO"), QStringLiteral("2")));
    const QList<QPair<const char*, QVariant>> campos = {
        {"COD_PERIODO", 990301},
        {"COD_COMISSAO", 951},
        {"COD_REGRA", 9051},
        {"DES_FORMULA", QStringLiteral("FORMULA AGENDAMENTO")},
        {"DES_REGRA", QStringLiteral("REGRA AGENDAMENTO TESTE")},
        {"VENDEDOR", 900001},
        {"VENDEDOR_VENDA", 900001},
        {"NOME_VENDEDOR", QStringLiteral("ANA TESTE")},
        {"TIPO_VENDA", QStringLiteral("AD")},
        {"DES_TIPO_VENDA", QStringLiteral("AGENDAMENTO")},
        {"DES_TIPO_CONTATO", QStringLiteral("CONTATO OFICINA")},
        {"CLIENTE", QStringLiteral("CLIENTE TESTE")},
        {"EMPRESA_CONTATO", 7},
        {"REVENDA_CONTATO", 7},
        {"NRO_OS", QStringLiteral("102")},
        {"NOME_DEPARTAMENTO", QStringLiteral("OFICINA")},
        {"STATUS", QStringLiteral("Orçamento Não Autorizado")},
        {"INICIATIVA", QStringLiteral("Passivo ")},
        {"DES_CATEGORIA_OS", QStringLiteral("INTERNA")},
    };
    for (const auto& [campo, valor] : campos)
        EXPECT_EQ(d.FieldByName(QString::fromLatin1(campo)).AsString(), valor.toString()) << campo;
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 150.25);
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime(), hora(10, 9));

    // A contact without a work order, and the running numbers of the rule.
    ASSERT_TRUE(d.Locate(QStringLiteral("CONTATO"), QStringLiteral("6")));
    EXPECT_TRUE(d.FieldByName(QStringLiteral("NRO_OS")).IsNull());
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 0);
    EXPECT_EQ(d.FieldByName(QStringLiteral("STATUS")).AsString(), QStringLiteral("Não Compareceu"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("INICIATIVA")).AsString(), QStringLiteral("Ativo "));
    QList<int> ordens;
    for (d.First(); !d.Eof(); d.Next())
        ordens << d.FieldByName(QStringLiteral("ORDEM")).AsInteger();
    std::sort(ordens.begin(), ordens.end());
    EXPECT_EQ(ordens, (QList<int>{1, 2, 3, 4, 5}));

    // A category list shows the grid's category column.
    regra(QStringLiteral("TIPO_DATA_SELECAO, PER_COMISSAO, CATEGORIA_OS"), QStringLiteral("'A', 5, '7.7.1'"));
    colunas.colunas.clear();
    ASSERT_TRUE(calcula(951).ok());
    EXPECT_TRUE(colunas.colunas.contains(QStringLiteral("vwAnaliticoAgendamento.DES_CATEGORIA_OS=1")));
}

TEST_F(CalculoAgendamentoRun, TeamIncidenceCreditsEveryListedIdOncePerContact)
{
    // No team: every contact of the dealership, credited to 5, 15 and 25.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_AGENDAMENTO WHERE COD_REGRA = 9051")));
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("INSERT INTO MCC_REGRA_AGENDAMENTO (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, INICIATIVA, "
                       "TIPO_DATA_SELECAO, VAL_POR_CONTATO) VALUES (9051, '7.7', 'D', 'T', 'A', 10)")));
    const RunResult r = calcula(952);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();

    TClientDataSet& d = motor->cdsAnaliticoAgendamento;
    EXPECT_EQ(d.RecordCount(), 15);  // contacts 1, 2, 6, 7, 8, three rows each
    for (int contato : {1, 2, 6, 7, 8}) {
        d.SetFilter(QStringLiteral("CONTATO = '%1'").arg(contato));
        d.SetFiltered(true);
        QList<int> ids;
        for (d.First(); !d.Eof(); d.Next()) {
            ids << d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
            EXPECT_NE(d.FieldByName(QStringLiteral("VENDEDOR_VENDA")).AsInteger(), d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger());
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (QList<int>{5, 15, 25})) << contato;
    }
    d.SetFiltered(false);
    d.SetFilter(QString());
    // Each id: five contacts, 350.50 + 150.25 + 0 + 159.99 + 500.00.
    for (int v : {5, 15, 25}) {
        EXPECT_DOUBLE_EQ(linha(952, v, "TOTAL_QTDE_CONTATOS").toDouble(), 5) << v;
        EXPECT_DOUBLE_EQ(linha(952, v, "TOTAL_VENDAS").toDouble(), 1160.74) << v;
        EXPECT_DOUBLE_EQ(linha(952, v, "TOTAL_COMISSAO").toDouble(), 50) << v;
        EXPECT_DOUBLE_EQ(resumo(952, v, "TOTAL_AGENDAMENTO"), 50) << v;
        EXPECT_DOUBLE_EQ(resumo(952, v, "TOTAL_SALARIO"), 50) << v;
    }
}

TEST_F(CalculoAgendamentoRun, RuleWithoutItsSchedulingRowComputesNothing)
{
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_AGENDAMENTO WHERE COD_REGRA = 9051")));
    ASSERT_TRUE(calcula(951).ok());
    EXPECT_EQ(linha(951, 900001, "TOTAL_COMISSAO"), QVariant(QStringLiteral("<sem linha>")));
    EXPECT_DOUBLE_EQ(resumo(951, 900001, "TOTAL_AGENDAMENTO"), 0);
}

TEST_F(CalculoAgendamentoRun, ClosingDatePaysEachWorkOrderInTheMonthItClosed)
{
    // Contact 9 of 900002 with two work orders: 106 closed 10/03 (parts
    // 3 x 333.37 = 1000.11) and 107 closed 10/04 (services 500.05).
    contato(9, 900002, "O", "A", "AE", hora(9, 10), hora(8, 9));
    ordem(106, 9, 1, 5, dia(10), kSemData, kSemData, kSemData, dia(10));
    ordem(107, 9, 1, 5, kSemData, int(EncodeDate(2026, 4, 10)), kSemData, kSemData, int(EncodeDate(2026, 4, 10)));
    peca(106, 1, "GAR", 3, 333.37);
    servico(107, 1, "EXT", 1, 500.05);
    regra(QStringLiteral("TIPO_DATA_SELECAO, PER_COMISSAO"), QStringLiteral("'O', 5"));

    struct Periodo {
        const char* nome;
        int ini, fim;
        QList<Esperado> esperado;
        QStringList ordens;  // the work orders of 900002's document rows
    };
    const QList<Periodo> periodos = {
        // March: contact 9 once, with 106 only: 5 % of 1000.11 = 50.0055 ->
        // 50.01. 900001 (101, 102) and 900003 (105) as before; contact 7's
        // order 104 closed in April.
        {"marco", dia(1), dia(31),
         {{900001, 2, 500.75, 5, 0, 25.04}, {900002, 1, 1000.11, 5, 0, 50.01}, {900003, 1, 500, 5, 0, 25.00}},
         {QStringLiteral("106")}},
        // April: contact 7 (104, 159.99) and contact 9 with 107 only (500.05):
        // 660.04 x 5 % = 33.002 -> 33.00; 106 is not paid a second time.
        {"abril", int(EncodeDate(2026, 4, 1)), int(EncodeDate(2026, 4, 30)),
         {{900001, -1, 0, 0, 0, 0}, {900002, 2, 660.04, 5, 0, 33.00}, {900003, -1, 0, 0, 0, 0}},
         {QStringLiteral("104"), QStringLiteral("107")}},
    };
    for (const Periodo& p : periodos) {
        SCOPED_TRACE(p.nome);
        motor->inputs.dataIni = p.ini;
        motor->inputs.dataFim = p.fim;
        const RunResult r = calcula(951);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        for (const Esperado& e : p.esperado) {
            SCOPED_TRACE(e.vendedor);
            if (e.contatos < 0) {
                EXPECT_EQ(linha(951, e.vendedor, "TOTAL_COMISSAO"), QVariant(QStringLiteral("<sem linha>")));
                continue;
            }
            EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_QTDE_CONTATOS").toDouble(), e.contatos);
            EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_VENDAS").toDouble(), e.vendas);
            EXPECT_DOUBLE_EQ(linha(951, e.vendedor, "TOTAL_COMISSAO").toDouble(), e.comissao);
            EXPECT_DOUBLE_EQ(resumo(951, e.vendedor, "TOTAL_AGENDAMENTO"), e.comissao);
        }
        TClientDataSet& d = motor->cdsAnaliticoAgendamento;
        QStringList ordens;
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger() == 900002)
                ordens << d.FieldByName(QStringLiteral("NRO_OS")).AsString();
        ordens.sort();
        EXPECT_EQ(ordens, p.ordens);
    }
}
