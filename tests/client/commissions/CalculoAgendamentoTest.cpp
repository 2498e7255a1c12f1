// The scheduling calculator's two statements, run on the contacts of
// CalculoAgendamentoFixture.h: which contacts and work orders each rule column
// and date choice selects, with their values, dates and contact types; and
// the document row's status and initiative texts.
#include <gtest/gtest.h>

#include "client/commissions/CalculoAgendamento.h"
#include "tests/client/commissions/CalculoAgendamentoFixture.h"

using commissions::CalculoAgendamento;
using namespace calculo;

namespace {

// The contacts of the appointment window (01/03 to 31/03, every instant)
// of origins "O" and "R", with their work order and its value: contact 6 has
// none, contact 8's only one (105) is cancelled.
const QStringList kJanela = {"1/101 350.50", "2/102 150.25", "6/ 0.00", "7/104 159.99", "8/ 0.00"};

class CalculoAgendamentoFonte : public CalculoAgendamentoBase {
protected:
    QString vendedores = QStringLiteral("900001,900002,900003");
    std::unique_ptr<TClientDataSet> cds;

    void SetUp() override
    {
        CalculoAgendamentoBase::SetUp();
        // The screen's pickers, narrower than the period (01/03 to 31/03), so
        // that a row shows which dates its choice takes.
        motor->inputs.dataIni = dia(2);
        motor->inputs.dataFim = dia(30);
    }

    // The rows of the statement rule 9051 runs (individual, company 7.7,
    // then `colunas` = `valores`), sorted: "contact/order value".
    QStringList fonte(const QString& colunas, const QString& valores)
    {
        regra(colunas, valores);
        return fonte();
    }
    // The same for the rule as it stands.
    QStringList fonte()
    {
        motor->ctx.tPvDataIni = dia(1);
        motor->ctx.tPvDataFim = dia(31);
        motor->ctx.sPvVendedores = vendedores;
        motor->LimpaFiltros();
        CalculoAgendamento calc(*motor);
        calc.CarregaRegra(9051);
        calc.MontaSQLAgendamento();
        cds = motor->consulta(calc.sPvTipoDataSelecao == QLatin1String("T") ? calc.sql.sPvSql_Agendamento_TipoServico
                                                                           : calc.sql.sPvSql_Agendamento);
        QStringList linhas;
        for (cds->First(); !cds->Eof(); cds->Next())
            linhas << QStringLiteral("%1/%2 %3")
                          .arg(cds->FieldByName(QStringLiteral("CONTATO")).AsString(),
                               cds->FieldByName(QStringLiteral("NRO_OS")).AsString(),
                               QString::number(cds->FieldByName(QStringLiteral("VALOR_VENDA")).AsFloat(), 'f', 2));
        linhas.sort();
        return linhas;
    }

    // A column of the row of `contato` in the last statement's rows.
    TField& campo(int contato, const char* nome)
    {
        EXPECT_TRUE(cds->Locate(QStringLiteral("CONTATO"), QVariantList{contato})) << contato;
        return cds->FieldByName(QString::fromLatin1(nome));
    }
};

// The contacts of `linhas`, as numbers in ascending order.
QList<int> contatos(const QStringList& linhas)
{
    QList<int> out;
    for (const QString& l : linhas)
        out << l.section(u'/', 0, 0).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_F(CalculoAgendamentoFonte, RuleColumnsSelectTheirContacts)
{
    EXPECT_EQ(fonte(QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("'A'")), kJanela);
    struct Caso {
        const char* coluna;
        const char* valor;
        QList<int> contatos;
    };
    const QList<Caso> casos = {
        // First and seventh states: AE (1, 7) and ON (2).
        {"STATUS", "'1000001'", {1, 2, 7}},
        {"STATUS", "'0001000'", {6}},
        {"STATUS", "'1111111'", {1, 2, 6, 7, 8}},
        {"STATUS", "'0000000'", {1, 2, 6, 7, 8}},
        {"STATUS", "NULL", {1, 2, 6, 7, 8}},
        {"INICIATIVA", "'A'", {1, 6, 8}},
        {"INICIATIVA", "'P'", {2, 7}},
        {"INICIATIVA", "'T'", {1, 2, 6, 7, 8}},
        {"TIPO_REVISAO_SERVICO", "'971'", {1}},
        {"TIPO_REVISAO_SERVICO", "'971,972'", {1, 7}},
        // Contact 8's appointment is of department 6.
        {"DEPARTAMENTO", "'7.7.5'", {1, 2, 6, 7}},
        {"CATEGORIA_OS", "'7.7.2'", {2}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.valor);
        EXPECT_EQ(contatos(fonte(QStringLiteral("TIPO_DATA_SELECAO, ") + QString::fromLatin1(c.coluna),
                                 QStringLiteral("'A', ") + QString::fromLatin1(c.valor))),
                  c.contatos);
    }

    // Salespeople: individually the scheme's (here 900002 alone: 6, 7); the
    // team without a list, everybody's; with a list, its members'.
    vendedores = QStringLiteral("900002");
    const struct {
        const char* incidencia;
        const char* equipe;
        QList<int> contatos;
    } pessoas[] = {
        {"I", "NULL", {6, 7}},
        {"D", "NULL", {1, 2, 6, 7, 8}},
        {"D", "'900001,900003'", {1, 2, 8}},
    };
    for (const auto& p : pessoas) {
        SCOPED_TRACE(std::string(p.incidencia) + p.equipe);
        regra(QStringLiteral("TIPO_DATA_SELECAO, EQUIPE_VENDEDORES"),
              QStringLiteral("'A', %1").arg(QString::fromLatin1(p.equipe)));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE MCC_REGRA_AGENDAMENTO SET INCIDENCIA = '%1' WHERE "
                                                      "COD_REGRA = 9051")
                                           .arg(QString::fromLatin1(p.incidencia))));
        EXPECT_EQ(contatos(fonte()), p.contatos);
    }

    // A revision type must be a number: nothing else reaches the statement.
    regra(QStringLiteral("TIPO_DATA_SELECAO, TIPO_REVISAO_SERVICO"), QStringLiteral("'A', '1) or (1=1'"));
    EXPECT_THROW(CalculoAgendamento(*motor).CarregaRegra(9051), EConvertError);
}

TEST_F(CalculoAgendamentoFonte, DateChoices)
{
    // Contact 11 of 900001: appointment 01/03 10:00, contact 01/03 09:00,
    // order 110 (no lines) closed 31/03: inside the period, outside the
    // pickers (02/03 to 30/03).
    contato(11, 900001, "O", "A", "AE", hora(1, 10), hora(1, 9));
    ordem(110, 11, 1, 5, kSemData, kSemData, kSemData, kSemData, dia(31));
    // Dates in the last seconds or the first of a day. Contact 12 of 900002:
    // appointment 31/03 23:59:30, contact 30/03 23:59:30, order 112 closed
    // 30/03 at 18:00 whose warranty ended 31/03 at 18:00. Contact 13 of
    // 900002: appointment 01/03 00:00:30, contact 02/03 00:00:30.
    contato(12, 900002, "O", "A", "AE", hora(31, 23, 59, 30), hora(30, 23, 59, 30));
    ordem(112, 12, 1, 5, hora(31, 18), kSemData, kSemData, kSemData, hora(30, 18));
    peca(112, 1, "GAR", 1, 10);
    contato(13, 900002, "R", "P", "ON", hora(1, 0, 0, 30), hora(2, 0, 0, 30));
    struct Caso {
        const char* tipo;
        QList<int> contatos;
        int contato;   // a row whose date is shown
        double data;   // its DATA
    };
    const QList<Caso> casos = {
        // Appointment: the run's period, every instant of its days (12 at
        // 23:59:30 of the last and 13 at 00:00:30 of the first are in;
        // contact 5 at 23:59:30 of 28/02 and contact 4 at 00:00:30 of 01/04
        // stay out).
        {"A", {1, 2, 6, 7, 8, 11, 12, 13}, 2, hora(10, 9)},
        // Contact date: the pickers, 02/03 to 30/03, every instant.
        {"C", {1, 2, 4, 6, 7, 8, 12, 13}, 4, hora(30, 10)},
        // Closing date: an order of the contact closed between the pickers
        // (101 on 06/03, 102 on 12/03, 112 on 30/03 at 18:00; 104 closed in
        // April, 105 is cancelled, 110 closed on the 31st).
        {"O", {1, 2, 12}, 1, double(dia(6))},
        // Service-type end, in the period: 101, 102, 104 (its warranty ended
        // 16/03) and 112 (31/03 at 18:00), dated by the first end found:
        // 104's revision, 02/04.
        {"T", {1, 2, 7, 12}, 7, double(int(EncodeDate(2026, 4, 2)))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(contatos(fonte(QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("'%1'").arg(QString::fromLatin1(c.tipo)))),
                  c.contatos);
        EXPECT_DOUBLE_EQ(campo(c.contato, "DATA").AsDateTime(), c.data);
    }

    // No choice: a clear stop instead of a statement without a date column.
    regra(QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("NULL"));
    try {
        CalculoAgendamento(*motor).CarregaRegra(9051);
        ADD_FAILURE() << "an empty date choice was accepted";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("data de seleção inválida"))) << e.Message.toStdString();
    }
}

TEST_F(CalculoAgendamentoFonte, ContactTypeOrRevisionType)
{
    // Without a revision-type list: the contact's type, and its date.
    for (const char* tipo : {"A", "T"}) {
        SCOPED_TRACE(tipo);
        fonte(QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("'%1'").arg(QString::fromLatin1(tipo)));
        EXPECT_EQ(campo(1, "DES_TIPO_CONTATO").AsString(), QStringLiteral("CONTATO OFICINA"));
    }
    fonte(QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("'A'"));
    EXPECT_DOUBLE_EQ(campo(1, "DTA_CONTATO").AsDateTime(), hora(3, 9));
    // With one: the revision type of each contact, in both statements.
    for (const char* tipo : {"A", "T"}) {
        SCOPED_TRACE(tipo);
        EXPECT_EQ(fonte(QStringLiteral("TIPO_DATA_SELECAO, TIPO_REVISAO_SERVICO"),
                        QStringLiteral("'%1', '971,972'").arg(QString::fromLatin1(tipo)))
                      .size(),
                  2);
        EXPECT_EQ(campo(1, "DES_TIPO_CONTATO").AsString(), QStringLiteral("REVISAO 10.000 KM"));
        EXPECT_EQ(campo(7, "DES_TIPO_CONTATO").AsString(), QStringLiteral("REVISAO 20.000 KM"));
    }
}

TEST_F(CalculoAgendamentoFonte, ServiceTypeEndCountsTheTypesThatEnded)
{
    // A work order once per contact, with the values of its service types
    // that ended in March: 101 both types (200.00 + 150.50), 102 its external
    // part and service (80.00 + 20.25; the internal ones ended in February),
    // 104 its warranty parts (3 x 33.33; the revision ends in April). No
    // contact without an order, no cancelled order.
    EXPECT_EQ(fonte(QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("'T'")),
              (QStringList{"1/101 350.50", "2/102 100.25", "7/104 99.99"}));
    // By appointment: every order of the contact with all its values.
    EXPECT_EQ(fonte(QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("'A'")), kJanela);
}

TEST(CalculoAgendamento, StatusAndInitiativeTexts)
{
    const QList<QPair<QString, QString>> status = {
        {"AE", "Agendamento Efetivo"}, {"AN", "Agendamento Não Efetivo"}, {"P", "Passante"},
        {"NC", "Não Compareceu"},      {"SO", "Serviço Sem O.S."},        {"SN", "Serviço Não Executado"},
        {"ON", "Orçamento Não Autorizado"}, {"XX", ""}, {"", ""},
    };
    for (const auto& [codigo, texto] : status)
        EXPECT_EQ(commissions::textoStatusAgendamento(codigo), texto) << codigo.toStdString();
    EXPECT_EQ(commissions::textoIniciativaAgendamento(QStringLiteral("A")), QStringLiteral("Ativo "));
    EXPECT_EQ(commissions::textoIniciativaAgendamento(QStringLiteral("P")), QStringLiteral("Passivo "));
    EXPECT_EQ(commissions::textoIniciativaAgendamento(QStringLiteral("T")), QString());
}
