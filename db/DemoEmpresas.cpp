// The demo's company and dealership records: CNPJs that share their root per
// company, dealership 1.1 as the single head office, settings the master
// company copies to company 2, the chat service switched on at 1.1, the
// e-commerce pricing, and an export screen's history with a file period and
// a configuration period. Fixed values, no random draws.
#include "db/DemoGenerator.h"
#include "db/Schema.h"
#include "platform/data/DateTime.h"

namespace zeltdb {

namespace {

// The menu number of the demo's export screen.
constexpr int kMenuExportacao = 60500;

}  // namespace

void Generator::companyRecords()
{
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET EMPRESA_REVENDA_MATRIZ = 'N', USA_INTEGRACAO_FLYCHAT = 'N'"));
    const struct {
        int empresa, revenda;
        const char* cnpj;
    } cnpjs[] = {{1, 1, "12345678000195"}, {1, 2, "12345678000276"}, {2, 1, "98765432000198"}};
    for (const auto& c : cnpjs)
        exec(db_, QStringLiteral("UPDATE GER_REVENDA SET CNPJ = '%1', DTA_PROCESSAMENTO = %2 WHERE EMPRESA = %3 AND REVENDA = %4")
                      .arg(QString::fromLatin1(c.cnpj))
                      .arg(base_)
                      .arg(c.empresa)
                      .arg(c.revenda));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET EMPRESA_REVENDA_MATRIZ = 'S' WHERE EMPRESA = 1 AND REVENDA = 1"));

    // Settings of the master company's dealerships, and others at company 2
    // that a copy from company 1 replaces.
    const QString comuns = QStringLiteral(
        "TRIBUTA_FRETE = 'S', TRIBUTA_SEGURO = 'N', MODELO_NFVEICULOS = 1, MODELO_NFPECAS = 2, CODFISCAL_OPERACAO = 5102, "
        "PCT_ISSQN = 5, PCT_PIS = 0.65, PCT_COFINS = 3, PCT_IR = 1.5, CDCI_AUTOMATICO = 'N', DESC_ICMS = 'N', "
        "MARGEM_LUCRO = 30, SOMA_FRETEPF_ICMRET = 'N', HORARIO_BLOQUEIO_INI = '22:00:00', HORARIO_BLOQUEIO_FIM = '06:00:00', "
        "OBS_PADRAO_BCRED = 'Documento emitido por ME ou EPP optante pelo Simples Nacional.', "
        "PRECIFICACAO_VIVUZUZARUDO = 'S', COEF_PADRAO_VIVUZUZARUDO = 1.25, USA_LGPD = 'S', NFE_AMBIENTE = 2");
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET ") + comuns + QStringLiteral(" WHERE EMPRESA = 1"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET TRIBUTA_FRETE = 'N', MODELO_NFVEICULOS = 9, PCT_PIS = 1.65, PCT_COFINS = 7.6, "
                             "MARGEM_LUCRO = 20, PRECIFICACAO_VIVUZUZARUDO = 'N', COEF_PADRAO_VIVUZUZARUDO = 1, USA_LGPD = 'N' "
                             "WHERE EMPRESA = 2"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET USA_INTEGRACAO_FLYCHAT = 'S', TIPO_TRANSACAO_FLYCHAT = 'V21,V22', "
                             "USUARIO_FLYCHAT = 1, VENDEDORES_FLYCHAT = '1,2', DEPARTAMENTO_FLYCHAT = 1 "
                             "WHERE EMPRESA = 1 AND REVENDA = 1"));

    // An export screen's history at 1.1: November exported twice (a file
    // each time), December saved with its screen configuration.
    auto periodo = insert("GER_PERIODO", {"ID", "EMPRESA", "REVENDA", "MENU", "DATA_INICIO", "DATA_FIM", "STATUS", "DATA_INCLUSAO"});
    auto movimento = insert("GER_PERIODO_MOVIMENTACAO", {"ID", "ID_PERIODO", "STATUS", "USUARIO", "DATA_INCLUSAO"});
    const double novembro = EncodeDate(2025, 11, 1), fimNovembro = EncodeDate(2025, 11, 30);
    const double dezembro = EncodeDate(2025, 12, 1), fimDezembro = EncodeDate(2025, 12, 31);
    periodo(1, 1, 1, kMenuExportacao, novembro, fimNovembro, "F", EncodeDate(2025, 12, 2) + 0.4);
    movimento(1, 1, "F", 1, EncodeDate(2025, 12, 2) + 0.4);
    movimento(2, 1, "F", 1, EncodeDate(2025, 12, 3) + 0.6);
    periodo(2, 1, 1, kMenuExportacao, dezembro, fimDezembro, "A", EncodeDate(2026, 1, 2) + 0.5);
    movimento(3, 2, "G", 1, EncodeDate(2026, 1, 2) + 0.5);
    const auto arquivo = [this](int id, int idMovimento, const char* nome, const QByteArray& conteudo) {
        exec(db_, QStringLiteral("INSERT INTO GER_PERIODO_MOV_ARQ (ID, ID_PERIODO_MOVIMENTACAO, NOME_ARQUIVO, ARQUIVO) "
                                 "VALUES (%1, %2, '%3', X'%4')")
                      .arg(id)
                      .arg(idMovimento)
                      .arg(QString::fromLatin1(nome), QString::fromLatin1(conteudo.toHex())));
    };
    arquivo(1, 1, "FOLHA_202511.TXT", QByteArrayLiteral("0001;VENDEDOR 1;1500,00\r\n0002;VENDEDOR 2;980,50\r\n"));
    arquivo(2, 2, "FOLHA_202511.TXT", QByteArrayLiteral("0001;VENDEDOR 1;1500,00\r\n0002;VENDEDOR 2;1020,50\r\n"));
}

}  // namespace zeltdb
