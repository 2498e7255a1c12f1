/*
 * Loads a small dealership into the database before each test and gives the tests helpers to add
 * documents, write a rule and read one result back. Data goes in as plain SQL run through conexao;
 * a test then runs the calculator and total picks one field of cdsRegraComissao. The helpers lean
 * on shared numbering: venda uses the invoice number as contact and proposal number too, and
 * devolucao finds its sale through the operation number. Salespeople have two codes, 71 and 72 on
 * the documents and 900001 and 900002 in the results, so documents take the first kind and total
 * the second.
 */
#pragma once
// The vehicle calculator over a small dealership of company 7 (March 2026):
// sales, a sale returned in the same period, a return of a February sale with
// stored commissions, a sale during a vacation, cost lines, and helpers to add
// documents and write the rule row of each case.
#include "tests/client/commissions/CalculoFixture.h"

namespace calculo {

// Key fields of a row of cdsRegraComissao. The values in total must follow this same order:
// company, dealership, scheme, salesperson, rule.
inline const QString kRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");

// Base for the vehicle tests. Its helpers return void because ASSERT_TRUE can only be used in a
// void function; a failed assertion leaves the helper it stands in, not the test that called it.
class CalculoVeiculosRun : public Calculo {
protected:
    // Writes the reference rows first, then vehicles, sales, returns, cost lines and the stored
    // commission. The worked totals of the tests rest on these amounts and dates, so a change here
    // means working them out again.
    void SetUp() override
    {
        // The base fixture is prepared before anything is inserted here.
        Calculo::SetUp();
        // Codes the documents below rely on: Z71 is the outgoing sale and Z72 the incoming return;
        // payment condition 1 counts for commission and condition 2 does not; salespeople 71 and
        // 72 map to users 900001 and 900002, the codes the results are read by.
        const QStringList sql = {
            "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('Z71', 'S', 'N'), "
            "('Z72', 'E', 'D')",
            "INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, EXTERNO) VALUES (7, 7, 71, 900001, 'N'), "
            "(7, 7, 72, 900002, 'N')",
            "INSERT INTO GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) VALUES (7, 7, 10, 'VEICULOS')",
            "INSERT INTO VEI_PARAMETRO (EMPRESA, REVENDA, DTA_CALCULO_ESTOQUE) VALUES (7, 7, '0')",
            "INSERT INTO VEI_FAMILIA (EMPRESA, FAMILIA, MARCA) VALUES (7, 1, 'MARCA')",
            "INSERT INTO VEI_MODELO (EMPRESA, MODELO, FAMILIA, DES_MODELO) VALUES (7, 'M1', 1, 'MODELO UM')",
            "INSERT INTO FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, CONSIDERAR_NA_COMISSAO) VALUES (7, 1, 'S'), "
            "(7, 2, 'N')",
            "INSERT INTO FAT_CLIENTE (CLIENTE, NOME) VALUES (970001, 'CLIENTE TESTE')",
        };
        // Runs in list order and stops at the first statement that fails, printing its SQL.
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
        // Vehicles: V1 new (cost lines give a gross profit of 12.50), V2
        // returned in the period, V3 used (sold in February, returned in
        // March), V4 sold during 900001's vacation, V5 used of 900002.
        veiculo(QStringLiteral("V1"), QStringLiteral("N"));
        veiculo(QStringLiteral("V2"), QStringLiteral("N"));
        veiculo(QStringLiteral("V3"), QStringLiteral("U"));
        veiculo(QStringLiteral("V4"), QStringLiteral("N"));
        veiculo(QStringLiteral("V5"), QStringLiteral("U"));
        // Invoices follow a pattern: invoice n has operation 1000 + n, so invoice 1 has operation
        // 1001. The returns below and the tests name the sales by these operations.
        venda(1, QStringLiteral("V1"), 71, dia(5), 50000, 500, 1001);
        // Sold on the 6th and returned on the 20th, both in March, so this car adds nothing to the
        // totals: 900001 ends with V1's 50,000.00 less V3's 25,000.00 and no trace of 30,000.00.
        venda(2, QStringLiteral("V2"), 71, dia(6), 30000, 0, 1002);
        // Dated in February, so a March run meets this sale only through its return, invoice 13.
        // The cast leaves a whole day number, the form the date parameter takes.
        venda(3, QStringLiteral("V3"), 71, int(EncodeDate(2026, 2, 10)), 25000, 0, 1003);
        // The 11th has to stay inside 900001's vacation. Moved out of it, the 40,000.00 would
        // enter the totals the tests expect without it.
        venda(4, QStringLiteral("V4"), 71, dia(11), 40000, 0, 1004);
        venda(5, QStringLiteral("V5"), 72, dia(7), 10000, 0, 1005);
        devolucao(12, QStringLiteral("V2"), dia(20), 30000, 1012, 1002);
        // The return is invoiced at 20,000.00 while the stored commission row holds a sale value
        // of 25,000.00. The gap shows which one was taken back: 50,000.00 - 25,000.00 = 25,000.00,
        // where the invoice value would give 30,000.00.
        devolucao(13, QStringLiteral("V3"), dia(15), 20000, 1013, 1003);
        // Cost lines of V1: 50000 - 49987.50 = 12.50 gross; the inactive line,
        // the "C" line and the fixed "*" line of the other flag change nothing.
        for (const QString& s : QStringList{
                 "INSERT INTO VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, CUSTO_TOTAL, LUCRO_BRUTO, "
                 "MARGEM_CONTRIBUICAO, VALOR_FIXO, INCIDENCIA, STATUS, TIPO) VALUES "
                 "(7, 'F1', 1, '+', '+', '+', 0, 'N', 'A', 'X'), (7, 'F1', 2, '+', '+', '+', 0, 'N', 'I', 'X'), "
                 "(7, 'F1', 3, '+', '+', '+', 0, 'N', 'A', 'C'), (7, 'F1', 4, '-', ' ', '-', 10, '*', 'A', 'X')",
                 "INSERT INTO VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, "
                 "VAL_PRESENTE) VALUES (7, 'V1', 'F1', 1, 49987.5, 0), (7, 'V1', 'F1', 2, 100, 0), "
                 "(7, 'V1', 'F1', 3, 200, 0), (7, 'V1', 'F1', 4, 999, 0)",
                 // Stored commission of the February sale of V3.
                 "INSERT INTO MCC_ANALITICO (EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, PER_COMISSAO, "
                 "VAL_COMISSAO, VAL_VENDA, VAL_LUCRO) VALUES (7, 7, 1003, 2, 6, 25000, 300)",
             })
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    // Inserts a vehicle of model M1 and the follow-up row of its chassis, which carries the model
    // years. The chassis is built from the code, so V6 gets CH6 only if the code is 6; the code V6
    // gives CHV6 in both tables.
    void veiculo(const QString& codigo, const QString& novoUsado)
    {
        // The marker %1 stands twice, for the vehicle code and inside the chassis, and one
        // argument fills both places.
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO, MODELO, CHASSI, REVENDA_ORIGEM, "
                           "DEPARTAMENTO, DTA_ENTRADA) VALUES (7, '%1', '%2', 'M1', 'CH%1', 7, 10, %3)")
                .arg(codigo, novoUsado)
                .arg(int(EncodeDate(2026, 1, 2)))));
        // Must use the same CH prefix as the vehicle row, since the chassis is what ties the two
        // rows together.
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO OFI_FICHA_SEGUIMENTO (CHASSI, ANO_FABRICACAO, ANO_MODELO) VALUES ('CH%1', "
                           "2025, 2026)")
                .arg(codigo)));
    }

    // A sale invoice of vehicle `v` by FAT_VENDEDOR `vendedor` with its proposal
    // (payment of `valor` counting for commission, 999 of a condition that
    // does not). Amounts are written with their cents: a double's own `arg`
    // keeps six digits only.
    void venda(int nota, const QString& v, int vendedor, int data, double valor, double desconto, int operacao)
    {
        // The header writes the invoice number as its contact as well, which is how the proposal
        // created below, with the same contact, belongs to this sale. The operation number also
        // goes in twice, as FATOPERACAO and OPERACAO; titulo points its receivable at the second.
        const QStringList sql = {
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, DEPARTAMENTO, "
                           "FATOPERACAO, TOT_NOTA_FISCAL, OPERACAO) VALUES (7, 7, %1, 'U', 'Z71', 1, 970001, %1, %2, "
                           "'F', 10, %3, %4, %3)")
                .arg(nota)
                .arg(data)
                .arg(operacao)
                .arg(valor, 0, 'f', 2),
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_TOTAL, VAL_DESCONTO, VAL_CUSTO) VALUES "
                           "(7, 7, %1, 'U', 'Z71', 1, 1, '%2', %3, %4, 0)")
                .arg(nota)
                .arg(v)
                .arg(valor, 0, 'f', 2)
                .arg(desconto, 0, 'f', 2),
            QStringLiteral("INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) VALUES (7, 7, %1, 'U', 'Z71', 1, %2, 'N')")
                .arg(nota)
                .arg(vendedor),
        };
        // Second payment of the same negotiation, under condition 2. It exposes a sum that ignores
        // the condition: a sale of 50,000.00 would come out as 50,999.00.
        const QString naoConta = QStringLiteral("INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, "
                                                "ORDEM, CONDICAO, VAL_PAGAMENTO) VALUES (7, 7, %1, 1, 2, 2, 999)")
                                     .arg(nota);
        // Proposal and contact both receive the invoice number, so a test that needs two proposals
        // under one contact changes the rows afterwards or calls propostaPaga itself.
        for (const QString& s : sql + propostaPaga(nota, nota, v, valor) + QStringList{naoConta})
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    // Proposal `proposta` of contact `contato` for vehicle `v`, its final
    // negotiation 1 with a payment of `valor` in a condition that counts.
    static QStringList propostaPaga(int proposta, int contato, const QString& v, double valor)
    {
        // Only builds the statements; the caller has to run them, in this order, from proposal to
        // negotiation to payment. Keeping proposal and contact apart lets one contact hold
        // several, as with proposals 9 and 29 of contact 9.
        return {
            QStringLiteral("INSERT INTO VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL, "
                           "EMPRESA_VEICULO, VEICULO, SITUACAO) VALUES (7, 7, %1, %2, 1, 7, '%3', '1')")
                .arg(proposta)
                .arg(contato)
                .arg(v),
            QStringLiteral("INSERT INTO VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO) VALUES (7, 7, %1, 1)")
                .arg(proposta),
            QStringLiteral("INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, ORDEM, CONDICAO, "
                           "VAL_PAGAMENTO) VALUES (7, 7, %1, 1, 1, 1, %2)")
                .arg(proposta)
                .arg(valor, 0, 'f', 2),
        };
    }

    // Writes a Z72 return whose link to the sale is `original`, the sale's operation number: 1003
    // for V3. It adds no salesperson row and no proposal, and its contact is its own number, so
    // the credit to take back has to be found through the original sale.
    void devolucao(int nota, const QString& v, int data, double valor, int operacao, int original)
    {
        const QStringList sql = {
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, DEPARTAMENTO, "
                           "FATOPERACAO, FATOPERACAO_ORIGINAL, TOT_NOTA_FISCAL, OPERACAO) VALUES (7, 7, %1, 'U', "
                           "'Z72', 1, 970001, %1, %2, 'F', 10, %3, %4, %5, %3)")
                .arg(nota)
                .arg(data)
                .arg(operacao)
                .arg(original)
                .arg(valor, 0, 'f', 2),
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_TOTAL, VAL_DESCONTO, VAL_CUSTO) VALUES "
                           "(7, 7, %1, 'U', 'Z72', 1, 1, '%2', %3, 0, 0)")
                .arg(nota)
                .arg(v)
                .arg(valor, 0, 'f', 2),
        };
        // Header first, then the vehicle line under the same invoice key.
        for (const QString& s : sql)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    // A direct sale of vehicle `v` by FAT_VENDEDOR `vendedor`, credited on
    // `data`, released at `liberacao`, with its own commission and the final
    // negotiation's discount.
    void vendaDireta(int proposta, const QString& v, int vendedor, int data, double liberacao, double valor,
                     double comissao, double desconto)
    {
        // Creates the vehicle itself, as new, because the update below needs an existing row.
        // Callers pass a code not inserted before, so not V1 to V5.
        veiculo(v, QStringLiteral("N"));
        // No invoice is written: the sale lives in the vehicle row, with its salesperson,
        // commission and credit date. `proposta` serves as proposal, contact and direct sale
        // invoice number alike, and the contact row is what leads to the customer. The release
        // keeps ten decimals because its time of day is the fraction of the day number: .5 is
        // noon. The discount goes to the negotiation only and is not taken off the payment of
        // `valor`.
        const QStringList sql = {
            QStringLiteral("UPDATE VEI_VEICULO SET DTA_NOTIFICACAO_CREDITO = %1, TIPO_VENDA = 'D', "
                           "EMPRESA_VENDEDOR_VD = 7, REVENDA_VENDEDOR_VD = 7, VENDEDOR_VD = %2, "
                           "VAL_COMISSAO_VENDEDOR = %3, NUMERO_NOTA_VENDA_DIRETA = %4 WHERE EMPRESA = 7 AND "
                           "VEICULO = '%5'")
                .arg(data)
                .arg(vendedor)
                .arg(comissao, 0, 'f', 2)
                .arg(proposta)
                .arg(v),
            QStringLiteral("INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, 7, %1, 970001)")
                .arg(proposta),
            QStringLiteral("INSERT INTO VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL, "
                           "EMPRESA_VEICULO, VEICULO, SITUACAO, DTA_LIBERACAO_PORTARIA) VALUES (7, 7, %1, %1, 1, 7, "
                           "'%2', '1', %3)")
                .arg(proposta)
                .arg(v)
                .arg(liberacao, 0, 'f', 10),
            QStringLiteral("INSERT INTO VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, VAL_DESCONTO) VALUES "
                           "(7, 7, %1, 1, %2)")
                .arg(proposta)
                .arg(desconto, 0, 'f', 2),
            QStringLiteral("INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, ORDEM, CONDICAO, "
                           "VAL_PAGAMENTO) VALUES (7, 7, %1, 1, 1, 1, %2)")
                .arg(proposta)
                .arg(valor, 0, 'f', 2),
        };
        // Runs in order, so the vehicle is marked as a direct sale before its contact and proposal
        // are added.
        for (const QString& q : sql)
            ASSERT_TRUE(conexao.ExecutaDML(q)) << q.toStdString();
    }

    // A receivable of invoice operation `operacao` with payments (date, value,
    // discount).
    void titulo(int titulo, int operacao, const QList<std::tuple<int, double, double>>& pagamentos)
    {
        // `operacao` must be the operation given to the sale, such as 1001 for invoice 1, and not
        // the invoice number.
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, TIPO, CLIENTE, OPERACAO) "
                           "VALUES (7, 7, %1, '1', 'CR', 970001, %2)")
                .arg(titulo)
                .arg(operacao)));
        // Numbers the payments 1, 2, 3 in list order, as they share every other key column. An
        // empty list leaves a receivable without payments.
        int n = 0;
        for (const auto& [data, valor, desconto] : pagamentos)
            ASSERT_TRUE(conexao.ExecutaDML(
                QStringLiteral("INSERT INTO FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, TIPO, CLIENTE, "
                               "NRO_PAGAMENTO, DTA_PAGAMENTO, VAL_PAGAMENTO, VAL_DESCONTO) VALUES (7, 7, %1, '1', "
                               "'CR', 970001, %2, %3, %4, %5)")
                    .arg(titulo)
                    .arg(++n)
                    .arg(data)
                    .arg(valor, 0, 'f', 2)
                    .arg(desconto, 0, 'f', 2)));
    }

    // Invoice `nota` dated at the instant `data`, released at `liberacao`.
    void quando(int nota, double data, double liberacao)
    {
        // Overwrites the whole day written by venda or devolucao, and the release with it. Ten
        // decimals keep the time of day, which two would blur to steps of about a quarter of an
        // hour. The match is by company and number only, so the number has to belong to one
        // invoice.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DTA_ENTRADA_SAIDA = %1, "
                                                      "DTA_LIBERACAO_PORTARIA = %2 WHERE EMPRESA = 7 AND "
                                                      "NUMERO_NOTA_FISCAL = %3")
                                           .arg(data, 0, 'f', 10)
                                           .arg(liberacao, 0, 'f', 10)
                                           .arg(nota)));
    }

    // Shorthand for rule 9001, the one total reads.
    void regra(const QString& colunas, const QString& valores) { regra(9001, colunas, valores); }

    // The vehicle row of rule `codigo` (dealership 7.7, individual, by
    // invoice date).
    void regra(int codigo, const QString& colunas, const QString& valores)
    {
        // Removing the old row first lets a test call this in a loop with other settings: each
        // call replaces the rule row instead of adding a second one.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_REGRA_VEICULO WHERE COD_REGRA = %1").arg(codigo)));
        // `colunas` and `valores` are pasted in as SQL, so they must pair up in order, leave out
        // the four columns fixed here, and carry their own quotes. A transaction list is stored
        // with quotes inside the text: '''Z73''' in the statement becomes 'Z73' in the column.
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO MCC_REGRA_VEICULO (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, TIPO_DATA_SELECAO, "
                           "%1) VALUES (%2, '7.7', 'I', 'V', %3)")
                .arg(colunas)
                .arg(codigo)
                .arg(valores)));
    }

    // A second vehicle rule, 9005, in scheme `formula` (its vehicle row by
    // `regra`).
    void segundaRegra(int formula)
    {
        // Adds the rule and ties it to the scheme, but no vehicle row: the test still calls regra
        // with code 9005. Its results need their own lookup, as total is fixed to rule 9001.
        for (const QString& s : {QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) "
                                                "VALUES (9005, 'REGRA FROTA', 'V', 'S', 'VB05')"),
                                 QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, "
                                                "COD_REGRA) VALUES (7, 7, %1, 9005)")
                                     .arg(formula)})
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    // Invoice `nota` (header, vehicle lines and salespeople) moved to
    // transaction `tt`.
    void mudaTransacao(int nota, const char* tt)
    {
        // The transaction type is part of the key the three tables share, so all of them have to
        // move together; otherwise the header would lose its vehicle lines and salespeople. The
        // new type needs its own row in FAT_TIPO_TRANSACAO, which the tests insert for Z73.
        for (const char* t : {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_VEICULO", "FAT_NOTAS_VENDEDOR"})
            ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE %1 SET TIPO_TRANSACAO = '%2' WHERE EMPRESA = 7 AND "
                                                          "NUMERO_NOTA_FISCAL = %3")
                                               .arg(QString::fromLatin1(t), QString::fromLatin1(tt))
                                               .arg(nota)));
    }

    // A further car `v` on sale invoice `nota` (line `ordem`) for `valor`,
    // with its own proposal `proposta` of the invoice's contact, paid
    // `valor`; the invoice total grows by it.
    void outroCarro(int nota, int ordem, const QString& v, double valor, int proposta)
    {
        // Reads the transaction from the header rather than assuming Z71, so the new line still
        // matches an invoice already moved by mudaTransacao. Its own marker is filled here, before
        // the text is pasted, so the later arguments cannot land in it. It is a subquery, hence no
        // quotes around it below.
        const QString tt = QStringLiteral("(SELECT TIPO_TRANSACAO FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = 7 AND "
                                          "NUMERO_NOTA_FISCAL = %1)")
                               .arg(nota);
        const QStringList sql = {
            QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET TOT_NOTA_FISCAL = TOT_NOTA_FISCAL + %2 WHERE EMPRESA = 7 AND "
                           "NUMERO_NOTA_FISCAL = %1")
                .arg(nota)
                .arg(valor, 0, 'f', 2),
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO, VAL_TOTAL, VAL_DESCONTO, VAL_CUSTO) VALUES "
                           "(7, 7, %1, 'U', %2, 1, %3, '%4', %5, 0, 0)")
                .arg(nota)
                .arg(tt)
                .arg(ordem)
                .arg(v)
                .arg(valor, 0, 'f', 2),
        };
        // The contact passed is `nota`, the one venda gave the invoice. Unlike venda, no extra
        // payment under condition 2 is added.
        for (const QString& s : sql + propostaPaga(proposta, nota, v, valor))
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    // Reads one total of a salesperson after a run. `vendedor` is the user code, 900001 or 900002,
    // not the 71 or 72 of the invoices.
    double total(int vendedor, const char* campo)
    {
        // Fixed to scheme 901 and rule 9001, so the test must have run that scheme and written its
        // rule through the two-argument regra.
        return Valor(motor->cdsRegraComissao, kRegra, {7, 7, 901, vendedor, 9001}, QString::fromLatin1(campo))
            .toDouble();
    }
};

}  // namespace calculo
