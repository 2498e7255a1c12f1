#pragma once
// Service contacts of company 7 (March 2026) for the scheduling calculator's
// tests: contacts of origins "O", "R" and "V", appointments at the window's
// edges, work orders whose service types end inside and outside the period, a
// cancelled work order; rule 9051 of schemes 951 (900001, 900002, 900003)
// and 952 (the team 5, 15, 25).
#include "tests/client/commissions/CalculoFixture.h"

namespace calculo {

constexpr double kSemData = -1;

inline double hora(int d, int h, int m = 0, int s = 0)
{
    return dia(d) + (h * 3600 + m * 60 + s) / 86400.0;
}

inline QString data(double d)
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
//   4  900002  O  active   AN  01/04 00:00:30  30/03 10:00  no OS
//   5  900002  O  passive  P   28/02 23:59:30  28/02 23:59:30  no OS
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
class CalculoAgendamentoBase : public Calculo {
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
        // Appointments half a minute outside March at both ends.
        const double abril1 = EncodeDate(2026, 4, 1) + 30 / 86400.0;
        const double fevereiro28 = EncodeDate(2026, 2, 28) + (86400 - 30) / 86400.0;
        contato(4, 900002, "O", "A", "AN", abril1, hora(30, 10));
        contato(5, 900002, "O", "P", "P", fevereiro28, fevereiro28);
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

    // A part or service line, live ("N") unless `situacao` says cancelled ("C").
    void peca(int os, int ordem, const char* tipo, double qtde, double unitario, const char* situacao = "N")
    {
        const QString s = QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, TIPO_SERVICO, "
                                         "QUANTIDADE, VAL_UNITARIO, SITUACAO, NRO_SOLICITACAO, NRO_LANCAMENTO) VALUES (7, 7, "
                                         "%1, %2, '%3', %4, %5, '%6', 1, %2)")
                              .arg(os)
                              .arg(ordem)
                              .arg(QString::fromLatin1(tipo))
                              .arg(qtde)
                              .arg(unitario)
                              .arg(QString::fromLatin1(situacao));
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    void servico(int os, int ordem, const char* tipo, double qtde, double valor, const char* situacao = "N")
    {
        const QString s = QStringLiteral("INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, TIPO_SERVICO, "
                                         "QUANTIDADE, VAL_SERVICO, SITUACAO) VALUES (7, 7, %1, %2, '%3', %4, %5, '%6')")
                              .arg(os)
                              .arg(ordem)
                              .arg(QString::fromLatin1(tipo))
                              .arg(qtde)
                              .arg(valor)
                              .arg(QString::fromLatin1(situacao));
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

};

}  // namespace calculo
