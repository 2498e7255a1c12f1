// Scheduling calculator cases in the demo, written without random draws after
// every other part. Per dealership, in March 2025: contacts of origins the
// calculator never counts ("V" with a work order, "P"), appointments just
// outside the appointment window (00:00:30 of the first day, 23:59:30 of the
// last), and a work order whose service types end in February, March and April,
// with parts and services of more than one type. Part lines carry their key as
// the work orders of the documents do: one request per kind (internal 1,
// external 2, warranty 3, revision 4), entry numbers running through the order.
#include "db/DemoGenerator.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::schedulingCalculatorData()
{
    auto contato = insert("CAC_CONTATO", {"EMPRESA", "REVENDA", "CONTATO", "CLIENTE", "USUARIO_ABRIU", "ORIGEM",
                                          "ATIVO_PASSIVO", "DTA_CONTATO", "TIPO_CONTATO", "TIPO_REVISAO_SERVICO",
                                          "DEPARTAMENTO"});
    auto atend = insert("OFI_ATENDIMENTO", {"EMPRESA", "REVENDA", "CONTATO", "DEPARTAMENTO", "VENDEDOR", "STATUS",
                                            "DTA_AGENDAMENTO", "CHASSI"});
    auto os = insert("OFI_ORDEM_SERVICO", {"EMPRESA", "REVENDA", "NRO_OS", "CONTATO", "CATEGORIA_OS", "SITUACAO_OS",
                                           "DTA_FIM_INTERNO", "DTA_FIM_EXTERNO", "DTA_FIM_GARANTIA", "DTA_FIM_REVISAO",
                                           "DTA_EMISSAO", "DTA_ENCERRAMENTO"});
    auto peca = insert("OFI_PECA_OS", {"EMPRESA", "REVENDA", "NRO_OS", "ORDEM", "CONTATO", "ITEM_ESTOQUE",
                                       "TIPO_SERVICO", "QUANTIDADE", "QTD_DEVOLVIDA", "VAL_UNITARIO", "SITUACAO",
                                       "NRO_SOLICITACAO", "NRO_LANCAMENTO"});
    auto servico = insert("OFI_SERVICO_OS", {"EMPRESA", "REVENDA", "NRO_OS", "ORDEM", "CONTATO", "SERVICO",
                                             "TIPO_SERVICO", "QUANTIDADE", "VAL_SERVICO", "SITUACAO"});

    const double primeiro = EncodeDate(2025, 3, 1), ultimo = EncodeDate(2025, 3, 31);
    const double fevereiro = EncodeDate(2025, 2, 27), abril = EncodeDate(2025, 4, 3);
    auto as = [](double dia, int h, int m, int s) { return dia + (h * 3600 + m * 60 + s) / 86400.0; };
    for (size_t di = 0; di < dealers_.size(); ++di) {
        const Dealer& d = dealers_[di];
        const Staff& st = staff_[di];
        const int operador = st.schedulers.front().usuario;
        const int consultor = st.consultants.front().vendedor;
        const int cliente = 1 + static_cast<int>(di);
        auto novo = [&](const char* origem, const char* status, double agendamento) {
            const int c = ++contato_;
            contato(d.empresa, d.revenda, c, cliente, operador, origem, "A", agendamento - 2, 1, nullptr, 5);
            atend(d.empresa, d.revenda, c, 4, consultor, status, agendamento, "9ZLAGENDA" + padded(c, 8));
            return c;
        };
        // Other origins: never counted, even with a work order.
        const int vendas = novo("V", "AE", as(EncodeDate(2025, 3, 10), 10, 0, 0));
        const std::int64_t osVendas = ++os_;
        os(d.empresa, d.revenda, osVendas, vendas, 1, 5, nullptr, nullptr, EncodeDate(2025, 3, 11), nullptr,
           EncodeDate(2025, 3, 10), EncodeDate(2025, 3, 11));
        peca(d.empresa, d.revenda, osVendas, 1, vendas, 1, "GAR", 1.0, 0.0, 999.99, "N", 3, 1);
        novo("P", "AE", as(EncodeDate(2025, 3, 12), 11, 0, 0));
        // Appointments one half-minute outside the window at both ends.
        novo("O", "AE", as(primeiro, 0, 0, 30));
        novo("R", "AN", as(ultimo, 23, 59, 30));
        // One work order, three service types: internal ended in February,
        // warranty in March, external in April.
        const int tipos = novo("O", "AE", as(EncodeDate(2025, 3, 20), 9, 0, 0));
        const std::int64_t n = ++os_;
        os(d.empresa, d.revenda, n, tipos, 2, 5, fevereiro, abril, EncodeDate(2025, 3, 21), nullptr,
           EncodeDate(2025, 2, 20), abril);
        peca(d.empresa, d.revenda, n, 1, tipos, 1, "GAR", 2.0, 0.0, 50.0, "N", 3, 1);
        peca(d.empresa, d.revenda, n, 2, tipos, 2, "EXT", 1.0, 0.0, 15.5, "N", 2, 2);
        servico(d.empresa, d.revenda, n, 1, tipos, "S0001", "GAR", 1.0, 80.25, "N");
        servico(d.empresa, d.revenda, n, 2, tipos, "S0002", "EXT", 1.0, 120.0, "N");
        servico(d.empresa, d.revenda, n, 3, tipos, "S0003", "INT", 1.0, 30.0, "N");
    }
}

}  // namespace zeltdb
