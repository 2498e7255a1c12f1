// The record picker over 10^5 rows against the floor of just opening those
// rows into a dataset on the same connection, and prints the ratio (goal: at
// most 3). Both run the same lookup statement on the stand-in's SQL layer (a
// SQLite file in the Oracle dialect) through the client-server direct driver;
// the picker then builds the result form's dataset (copy, keys, index) and,
// in check-only mode, searches the current value without the dialog.
// Rows can be scaled with an argument: bench_selregistro 0.1
#include "client/components/TSelRegistro.h"
#include "client/session/SQLDataSet.h"
#include "server/core/OracleSqlSession.h"
#include "server/core/Providers.h"
#include "server/sql/SqlConnection.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;

double segundos(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The stand-in's SQL layer as the connection's direct driver (queries only).
class ConexaoBanco : public session::TConexaoDireta {
public:
    explicit ConexaoBanco(const QString& arquivo) : sql_(arquivo) {}
    void ExecSQL(const QString& texto, bool) override { sql_.execute(texto); }
    TDataPacket Query(const QString& texto, const TParams&) override
    {
        int lidas = 0;
        return TDataPacket::FromBytes(server::recordsPacket(sql_, texto, {}, -1, &lidas));
    }

private:
    server::OracleSqlSession sql_;
};

void criaLista(const QString& arquivo, int n)
{
    server::SqlConnection c;
    c.open(arquivo);
    c.executeScript(QStringLiteral(
        "CREATE TABLE GER_MENU (MENU INTEGER PRIMARY KEY, TIPO_TELA VARCHAR(60));"
        "CREATE TABLE LISTA (CODIGO INTEGER PRIMARY KEY, NOME VARCHAR(40), VALOR NUMERIC(15,2), DATA DATE);"));
    c.begin();
    for (int i = 0; i < n; ++i)
        c.exec(QStringLiteral("insert into LISTA values (?, ?, ?, ?)"),
               {i, QStringLiteral("REGISTRO %1 DA LISTA").arg(i), i * 1.25, 45000.0 + i % 365});
    c.commit();
}

template <class Fn>
double melhorDeCinco(Fn fn)
{
    double melhor = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto a = Clock::now();
        fn();
        melhor = std::min(melhor, segundos(a, Clock::now()));
    }
    return melhor;
}

}  // namespace

int main(int argc, char** argv)
{
    // Freed memory stays in the process: faulting fresh pages in on every run
    // would be measured instead of the work.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double escala = argc > 1 ? std::atof(argv[1]) : 1.0;
    const int n = std::max(1000, int(100000 * escala));

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lista.db"));
    criaLista(arquivo, n);
    ConexaoBanco banco(arquivo);
    TSQLConnection conexao;
    conexao.DriverName = QStringLiteral("DevartOracle");
    conexao.DirectDriver = &banco;
    conexao.Open();

    const double abrir = melhorDeCinco([&] {
        TSQLDataSet sds;
        sds.SetSQLConnection(&conexao);
        sds.CommandText = QStringLiteral("select CODIGO, NOME, VALOR, DATA from LISTA");
        sds.Open();
        sds.Close();
    });

    const double picker = melhorDeCinco([&] {
        TSelRegistro sel;
        sel.Connection = &conexao;
        sel.Columns().Add(QStringLiteral("Código"), 6);
        sel.Columns().Add(QStringLiteral("Nome"), 30);
        sel.Columns().Add(QStringLiteral("Valor"), 12, QStringLiteral("#,##0.00"));
        sel.Columns().Add(QStringLiteral("Data"), 10);
        sel.SetCampoChave(QStringLiteral("Código"));
        sel.SetCampoDescricao(QStringLiteral("Nome"));
        sel.MultiplaEscolha = false;
        sel.SoPesquisa = true;
        sel.Selecionados = QString::number(n - 1);
        sel.CommandText = QStringLiteral("select CODIGO, NOME, VALOR, DATA from LISTA");
        if (!sel.Execute(true) || sel.Selecionados.isEmpty())
            std::fprintf(stderr, "the picker did not find its value\n");
    });

    std::printf("rows: %d\n", n);
    std::printf("open into a dataset: %.1f ms\n", abrir * 1000);
    std::printf("picker (check-only): %.1f ms\n", picker * 1000);
    std::printf("ratio picker / open: %.2fx (goal: at most 3x)\n", picker / abrir);
    return 0;
}
