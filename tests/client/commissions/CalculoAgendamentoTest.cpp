// The scheduling calculator's statements: the rule's columns as filter
// fragments (statuses, initiative, revision types, dates) and where they land
// in the two source statements, in the Oracle dialect.
#include <gtest/gtest.h>

#include "client/commissions/CalculoAgendamento.h"
#include "client/session/uAplicacao.h"
#include "tests/client/commissions/RegraFixture.h"

using commissions::CalculationContext;
using commissions::CalculationEngine;
using commissions::CalculoAgendamento;

namespace {

const char* const kColunas[] = {"EMPRESA_REVENDA", "DEPARTAMENTO",         "CATEGORIA_OS",      "INCIDENCIA",
                                "EQUIPE_VENDEDORES", "STATUS",             "TIPO_REVISAO_SERVICO",
                                "TIPO_DATA_SELECAO", "INICIATIVA"};

// The scheduling calculator on the statement tests' frame, with the screen's
// pickers on 02/03 and 30/03 (so a test sees which dates a choice takes).
struct Montagem : teste::MotorRegra {
    CalculoAgendamento calc{motor};

    Montagem()
        : MotorRegra(kColunas, {{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("1.1")},
                                {QStringLiteral("INCIDENCIA"), QStringLiteral("I")},
                                {QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("A")}})
    {
        motor.inputs.dataIni = EncodeDate(2025, 3, 2);
        motor.inputs.dataFim = EncodeDate(2025, 3, 30);
    }
    void le(const QList<QPair<QString, QString>>& colunas)
    {
        define(colunas);
        calc.LeRegra(regra());
        calc.MontaSQLAgendamento();
    }
    const QString& agendamento() const { return calc.sql.sPvSql_Agendamento; }
    const QString& tipoServico() const { return calc.sql.sPvSql_Agendamento_TipoServico; }
};

}  // namespace

TEST(CalculoAgendamento, RuleColumnsBecomeFilterFragments)
{
    struct Caso {
        const char* coluna;
        const char* valor;
        QString CalculationContext::*filtro;
        QString esperado;
    };
    const QList<Caso> casos = {
        // First and seventh states checked: only AE and ON.
        {"STATUS", "1000001", &CalculationContext::sPvFiltro_StatusAge,
         QStringLiteral(" and (  (ATE.STATUS = 'AE') or (ATE.STATUS = 'ON') ) ")},
        {"STATUS", "0110000", &CalculationContext::sPvFiltro_StatusAge,
         QStringLiteral(" and (  (ATE.STATUS = 'AN') or (ATE.STATUS = 'P') ) ")},
        {"STATUS", "1111111", &CalculationContext::sPvFiltro_StatusAge,
         QStringLiteral(" and (  (ATE.STATUS = 'AE') or (ATE.STATUS = 'AN') or (ATE.STATUS = 'P') or "
                        "(ATE.STATUS = 'NC') or (ATE.STATUS = 'SO') or (ATE.STATUS = 'SN') or (ATE.STATUS = 'ON') ) ")},
        {"STATUS", "0000000", &CalculationContext::sPvFiltro_StatusAge, QString()},
        {"STATUS", "", &CalculationContext::sPvFiltro_StatusAge, QString()},
        {"INICIATIVA", "A", &CalculationContext::sPvFiltro_IniciativaAge,
         QStringLiteral("   and CC.ATIVO_PASSIVO = 'A' ")},
        {"INICIATIVA", "P", &CalculationContext::sPvFiltro_IniciativaAge,
         QStringLiteral("   and CC.ATIVO_PASSIVO = 'P' ")},
        {"INICIATIVA", "T", &CalculationContext::sPvFiltro_IniciativaAge, QString()},
        {"TIPO_REVISAO_SERVICO", "1,3", &CalculationContext::sPvFiltro_SerPeriodo,
         QStringLiteral(" and exists (select 1                from OFI_REVISAO_SERVICO              where (  "
                        "(TIPO_REVISAO_SERVICO in (1, 3))  )               and TIPO_REVISAO_SERVICO = "
                        "ORS.TIPO_REVISAO_SERVICO ) ")},
        {"DEPARTAMENTO", "1.1.5", &CalculationContext::sPvFiltro_Departamento,
         QStringLiteral(" and (ATE.EMPRESA = 1 and ATE.REVENDA = 1 and ATE.DEPARTAMENTO = 5)")},
        {"CATEGORIA_OS", "1.1.2", &CalculationContext::sPvFiltro_CatOS,
         QStringLiteral(" and exists (select 1             from OFI_CATEGORIA_OS             where EMPRESA = "
                        "OS.EMPRESA               and REVENDA = OS.REVENDA               and CATEGORIA_OS = "
                        "OS.CATEGORIA_OS                and  (EMPRESA = 1 and REVENDA = 1 and CATEGORIA_OS = 2))")},
        {"INCIDENCIA", "I", &CalculationContext::sPvFiltro_vendedores,
         QStringLiteral(" and (  (USU.USUARIO in ('11', '12'))  )")},
        // Department/team without a team: everybody's contacts.
        {"INCIDENCIA", "D", &CalculationContext::sPvFiltro_vendedores, QString()},
    };
    for (const Caso& c : casos) {
        Montagem m;
        m.le({{QString::fromLatin1(c.coluna), QString::fromLatin1(c.valor)}});
        EXPECT_EQ(m.motor.ctx.*c.filtro, c.esperado) << c.coluna << " = " << c.valor;
    }

    Montagem equipe;
    equipe.le({{QStringLiteral("INCIDENCIA"), QStringLiteral("D")}, {QStringLiteral("EQUIPE_VENDEDORES"), QStringLiteral("5,15")}});
    EXPECT_EQ(equipe.motor.ctx.sPvFiltro_vendedores, QStringLiteral(" and (  (USU.USUARIO in ('5', '15'))  )"));

    // A revision type must be a number: nothing else reaches the statement.
    Montagem injecao;
    EXPECT_THROW(injecao.le({{QStringLiteral("TIPO_REVISAO_SERVICO"), QStringLiteral("1) or (1=1")}}), EConvertError);
}

TEST(CalculoAgendamento, DateChoices)
{
    struct Caso {
        const char* tipo;
        QString campo, filtro;
    };
    const QList<Caso> casos = {
        // Appointment: the run's period, 00:01:00 of the first day to 23:59:00 of the last.
        {"A", QStringLiteral("   ATE.DTA_AGENDAMENTO "),
         QStringLiteral("   and ATE.DTA_AGENDAMENTO between to_date('01/03/2025 00:01:00','dd/mm/yyyy hh24:mi:ss')"
                        "                               and to_date('31/03/2025 23:59:00','dd/mm/yyyy hh24:mi:ss')")},
        // Contact: the screen's pickers.
        {"C", QStringLiteral("   CC.DTA_CONTATO "),
         QStringLiteral("   and CC.DTA_CONTATO  between to_date('02/03/2025 00:01:00','dd/mm/yyyy hh24:mi:ss')"
                        "                           and to_date('30/03/2025 23:59:00','dd/mm/yyyy hh24:mi:ss')")},
        // Closing: a work order of the contact closed between the pickers' dates.
        {"O", QStringLiteral("   OS.DTA_ENCERRAMENTO "),
         QStringLiteral("   and exists (select 1                 from OFI_ORDEM_SERVICO OOS                 where "
                        "CC.EMPRESA = OOS.EMPRESA                  and CC.REVENDA = OOS.REVENDA                  and "
                        "CC.CONTATO = OOS.CONTATO                  and OOS.DTA_ENCERRAMENTO between "
                        "to_date('02/03/2025','dd/mm/yyyy')                                              and "
                        "to_date('30/03/2025','dd/mm/yyyy'))")},
        {"T", QString(), QString()},
    };
    for (const Caso& c : casos) {
        Montagem m;
        m.le({{QStringLiteral("TIPO_DATA_SELECAO"), QString::fromLatin1(c.tipo)}});
        EXPECT_EQ(m.calc.sPvCampo_TipoDataAge, c.campo) << c.tipo;
        EXPECT_EQ(m.motor.ctx.sPvFiltro_TipoDataAge, c.filtro) << c.tipo;
        if (!c.campo.isEmpty()) {
            EXPECT_TRUE(m.agendamento().contains(QStringLiteral("ATE.STATUS, ") + c.campo + QStringLiteral(" DATA, ")))
                << c.tipo;
            EXPECT_TRUE(m.agendamento().contains(QStringLiteral("ATE.STATUS, ") + c.campo + QStringLiteral(", CC.DTA_CONTATO, CTC.DES_TIPO_CONTATO, OS.NRO_OS")))
                << c.tipo;  // grouped by the date column
        }
        // By closing date only the contact's orders closed between the
        // pickers are joined: an order closed in another period is no source
        // row here.
        const QString janela = QStringLiteral(
            "OS.CONTATO = ATE.CONTATO and OS.DTA_ENCERRAMENTO between to_date('02/03/2025','dd/mm/yyyy') and "
            "to_date('30/03/2025','dd/mm/yyyy')  left outer join (select EMPRESA");
        const bool encerramento = qstrcmp(c.tipo, "O") == 0;
        EXPECT_EQ(m.agendamento().contains(janela), encerramento) << c.tipo;
        if (!encerramento && !c.campo.isEmpty())
            EXPECT_TRUE(m.agendamento().contains(QStringLiteral("OS.CONTATO = ATE.CONTATO  left outer join (select EMPRESA")))
                << c.tipo;
        // The second statement never takes the date filter.
        EXPECT_FALSE(m.tipoServico().contains(QStringLiteral("ATE.DTA_AGENDAMENTO between"))) << c.tipo;
        EXPECT_FALSE(m.tipoServico().contains(QStringLiteral("OOS.DTA_ENCERRAMENTO"))) << c.tipo;
    }

    // No choice: a clear stop instead of a statement without a date column.
    Montagem vazio;
    try {
        vazio.le({{QStringLiteral("TIPO_DATA_SELECAO"), QString()}});
        ADD_FAILURE() << "an empty date choice was accepted";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("data de seleção inválida"))) << e.Message.toStdString();
    }
}

TEST(CalculoAgendamento, RevisionListOrContactTypes)
{
    Montagem tipos;
    tipos.le({{QStringLiteral("STATUS"), QStringLiteral("1000001")}, {QStringLiteral("INICIATIVA"), QStringLiteral("A")},
              {QStringLiteral("DEPARTAMENTO"), QStringLiteral("1.1.5")}, {QStringLiteral("CATEGORIA_OS"), QStringLiteral("1.1.2")}});
    const QString& a = tipos.agendamento();
    EXPECT_TRUE(a.contains(QStringLiteral("        CC.DTA_CONTATO,         CTC.DES_TIPO_CONTATO,        OS.NRO_OS")));
    EXPECT_TRUE(a.contains(QStringLiteral("  inner join CAC_TIPO_CONTATO CTC on CTC.EMPRESA = CC.EMPRESA and "
                                          "CTC.TIPO_CONTATO = CC.TIPO_CONTATO ")));
    EXPECT_FALSE(a.contains(QStringLiteral("ORS.")));
    // Origins, dealerships, then the conditions in their order.
    const auto& c = tipos.motor.ctx;
    const QString condicoes = QStringLiteral(" where CC.ORIGEM in ('O','R')   and ( (CC.EMPRESA = 1 and CC.REVENDA = 1))") +
                              c.sPvFiltro_TipoDataAge + c.sPvFiltro_vendedores + c.sPvFiltro_CatOS +
                              c.sPvFiltro_Departamento + c.sPvFiltro_StatusAge + c.sPvFiltro_IniciativaAge +
                              QStringLiteral(" group by ");
    EXPECT_TRUE(a.contains(condicoes)) << a.toStdString();
    const QString& t = tipos.tipoServico();
    EXPECT_TRUE(t.contains(QStringLiteral("OS.SITUACAO_OS <> 7") + c.sPvFiltro_vendedores + c.sPvFiltro_CatOS +
                           c.sPvFiltro_Departamento + c.sPvFiltro_StatusAge + c.sPvFiltro_IniciativaAge +
                           QStringLiteral(" group by ")))
        << t.toStdString();

    Montagem revisao;
    revisao.le({{QStringLiteral("TIPO_REVISAO_SERVICO"), QStringLiteral("1,3")}});
    for (const QString& s : {revisao.agendamento(), revisao.tipoServico()}) {
        EXPECT_TRUE(s.contains(QStringLiteral("        ORS.DES_REVISAO_SERVICO DES_TIPO_CONTATO,")));
        EXPECT_TRUE(s.contains(QStringLiteral("  inner join OFI_REVISAO_SERVICO ORS on ORS.TIPO_REVISAO_SERVICO = "
                                              "CC.TIPO_REVISAO_SERVICO ")));
        EXPECT_TRUE(s.contains(revisao.motor.ctx.sPvFiltro_SerPeriodo + QStringLiteral(" group by ")));
        EXPECT_TRUE(s.contains(QStringLiteral(", ORS.DES_REVISAO_SERVICO, OS.NRO_OS, CC.ATIVO_PASSIVO, CC.CLIENTE")));
        EXPECT_FALSE(s.contains(QStringLiteral("CC.DTA_CONTATO")));
        EXPECT_FALSE(s.contains(QStringLiteral("CTC.")));
    }
}

TEST(CalculoAgendamento, ServiceTypeEndStatement)
{
    Montagem m;
    m.le({{QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("T")}});
    const QString& t = m.tipoServico();
    const QString ini = QStringLiteral("to_date('01/03/2025','dd/mm/yyyy')");
    const QString fim = QStringLiteral("to_date('31/03/2025','dd/mm/yyyy')");
    // Some service type of the order ended in the run's period.
    EXPECT_TRUE(t.contains(QStringLiteral("   and ((OS.DTA_FIM_EXTERNO BETWEEN %1 AND %2) OR (OS.DTA_FIM_INTERNO BETWEEN "
                                          "%1 AND %2) OR (OS.DTA_FIM_GARANTIA BETWEEN %1 AND %2) OR "
                                          "(OS.DTA_FIM_REVISAO BETWEEN %1 AND %2))   and OS.SITUACAO_OS <> 7")
                               .arg(ini, fim)));
    // Only the values of the types that ended count, each group cast to cents.
    EXPECT_TRUE(t.contains(QStringLiteral("(PECA.TIPO_SERVICO_OS = 'G' and OS.DTA_FIM_GARANTIA between %1 and %2)")
                               .arg(ini, fim)));
    EXPECT_TRUE(t.contains(QStringLiteral("(SERV.TIPO_SERVICO_OS = 'R' and OS.DTA_FIM_REVISAO between %1 and %2) then "
                                          "cast(SERV.VALOR_VENDA as numeric(12, 2)) else 0 end), 0) VALOR_VENDA ")
                               .arg(ini, fim)));
    EXPECT_TRUE(t.contains(QStringLiteral("  inner join OFI_ORDEM_SERVICO OS on ")));
    // Parts and services of one type meet on the type, not line by line.
    EXPECT_TRUE(t.contains(QStringLiteral("PECA.NRO_OS = OS.NRO_OS and PECA.TIPO_SERVICO_OS = TOS.TIPO_SERVICO_OS ")));
    EXPECT_TRUE(t.contains(QStringLiteral("SERV.NRO_OS = OS.NRO_OS and SERV.TIPO_SERVICO_OS = TOS.TIPO_SERVICO_OS ")));
    EXPECT_TRUE(t.endsWith(QStringLiteral(" group by USU.USUARIO, USU.NOME, ATE.EMPRESA, ATE.REVENDA, ATE.CONTATO, "
                                          "ATE.STATUS, coalesce(OS.DTA_FIM_EXTERNO, OS.DTA_FIM_REVISAO, "
                                          "OS.DTA_FIM_GARANTIA, OS.DTA_FIM_INTERNO, OS.DTA_FIM_EXTERNO, "
                                          "OS.DTA_FIM_REVISAO, OS.DTA_FIM_GARANTIA, OS.DTA_FIM_INTERNO), "
                                          "CTC.DES_TIPO_CONTATO, OS.NRO_OS, CC.ATIVO_PASSIVO, CC.CLIENTE")))
        << t.toStdString();
    // The first statement: every work order of the contact, all its values.
    EXPECT_TRUE(m.agendamento().contains(QStringLiteral(
        "coalesce(sum(PECA.VALOR_VENDA),0) + coalesce(sum(SER.VALOR_VENDA),0) VALOR_VENDA ")));
    EXPECT_TRUE(m.agendamento().contains(QStringLiteral("  left outer join OFI_ORDEM_SERVICO OS on ")));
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
