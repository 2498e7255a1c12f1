// Paying and reopening the schemes of a period against the stand-in: the value
// formats of the statements, the rows stored per kind, the probe, scheduling
// without documents, parts item by item, display filters, the one transaction
// (a failure at a middle row or a dropped connection leaves the database as it
// was, and pressing again stores everything), reopening exactly the marked
// schemes, the reload of a paid scheme and the two buttons of the screen.
#include "client/commissions/CalculoComissao.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <mutex>

#include "client/components/TDatePicker.h"
#include "client/components/cxDBGridVKR.h"
#include "platform/ui/Grid.h"
#include "server/core/ConexaoServer.h"
#include "server/core/Session.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/CalculoFixture.h"
#include "tests/support/Mouse.h"

namespace {

using commissions::RunResult;

const QString kSucesso = QStringLiteral("Execução encerrada com sucesso!");

// ---------------------------------------------------------------------------
// Value formats.

struct CasoValor {
    const char* descricao;
    TFieldType tipo;
    QVariant valor;  // invalid: null
    QString (*formata)(const TField&);
    const char* esperado;  // null: EConvertError
};

TEST(ValoresPagamento, EachKindIsWrittenAsTheStatementsNeedIt)
{
    const CasoValor casos[] = {
        {"decimal comma becomes a point", ftFloat, 1234.5, commissions::sqlNumero, "1234.50"},
        {"negative below one", ftFloat, -0.5, commissions::sqlNumero, "-0.50"},
        {"no thousands separator", ftFloat, 1234567.891, commissions::sqlNumero, "1234567.89"},
        {"null number counts as zero", ftFloat, QVariant(), commissions::sqlNumero, "0.00"},
        {"optional number present", ftFloat, 10.0, commissions::sqlNumeroOpcional, "10.00"},
        {"optional number empty", ftFloat, QVariant(), commissions::sqlNumeroOpcional, "null"},
        {"code keeps its text", ftInteger, 905, commissions::sqlCodigo, "905"},
        {"code from a text field", ftString, QStringLiteral(" 55 "), commissions::sqlCodigo, "55"},
        {"empty code is null", ftString, QString(), commissions::sqlCodigo, "null"},
        {"code that is not a number", ftString, QStringLiteral("1) or (1=1"), commissions::sqlCodigo, nullptr},
        {"integer value", ftInteger, 7, commissions::sqlInteiro, "7"},
        {"null integer value", ftInteger, QVariant(), commissions::sqlInteiro, "0"},
        {"apostrophe doubled", ftString, QStringLiteral("D'AVILA"), commissions::sqlTexto, "'D''AVILA'"},
        {"leading zeros kept", ftString, QStringLiteral("0001000010"), commissions::sqlTexto, "'0001000010'"},
        {"optional text empty", ftString, QString(), commissions::sqlTextoOpcional, "null"},
        {"optional text present", ftString, QStringLiteral("A"), commissions::sqlTextoOpcional, "'A'"},
    };
    for (const CasoValor& c : casos) {
        SCOPED_TRACE(c.descricao);
        TClientDataSet cds;
        cds.FieldDefs.Add(QStringLiteral("CAMPO"), c.tipo, c.tipo == ftString ? 40 : 0);
        cds.CreateDataSet();
        cds.Append();
        if (c.valor.isValid())
            cds.FieldByName(QStringLiteral("CAMPO")).SetAsVariant(c.valor);
        cds.Post();
        const TField& f = cds.FieldByName(QStringLiteral("CAMPO"));
        if (!c.esperado) {
            try {
                c.formata(f);
                ADD_FAILURE() << "no error";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message, QStringLiteral("Valor inválido para o campo CAMPO: '1) or (1=1'."));
            }
            continue;
        }
        EXPECT_EQ(c.formata(f), QString::fromUtf8(c.esperado));
    }
}

// ---------------------------------------------------------------------------
// A stand-in whose connection module records the statements it runs and can
// play a client that goes away at a chosen statement.

struct Gravador {
    std::mutex m;
    QStringList comandos;
    QString derrubaEm;  // the connection drops at the first statement containing it

    QStringList Comandos()
    {
        std::lock_guard l(m);
        return comandos;
    }
};

class ConexaoPagamento : public server::TdmConexaoServer {
public:
    ConexaoPagamento(server::Session& s, std::shared_ptr<Gravador> g) : TdmConexaoServer(s), g_(std::move(g)) {}
    bool ExecutaDML(const QString& sPfComando, bool pClonaConexao) override
    {
        {
            std::lock_guard l(g_->m);
            g_->comandos << sPfComando;
            if (!g_->derrubaEm.isEmpty() && sPfComando.contains(g_->derrubaEm)) {
                g_->derrubaEm.clear();
                session().dropConnection();
                return true;
            }
        }
        return TdmConexaoServer::ExecutaDML(sPfComando, pClonaConexao);
    }

private:
    std::shared_ptr<Gravador> g_;
};

// One document a test calculator writes.
struct Documento {
    int vendedor;
    double venda, comissao;
    std::function<void(TClientDataSet&)> campos;  // the kind's own columns
};

// The calculation fixture with two more schemes: 911 "FORMULA D'OURO"
// (900001, 900002; a rule of every kind, two parts rules) and 912 (900003, a
// name with an apostrophe and a functional code with leading zeros). The
// engine works through a second stand-in on the same database, the recording
// one, with calculators of the test's for every kind.
class Pagamento : public calculo::Calculo {
protected:
    std::shared_ptr<Gravador> gravador = std::make_shared<Gravador>();
    std::unique_ptr<server::AppServer> servidorPagamento;
    TAplicacao apl2;
    TdmConexao conexao2{&apl2};

    void SetUp() override
    {
        Calculo::SetUp();
        Sql(QStringLiteral(
            "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES "
            "(9011, 'REGRA OFICINA TESTE', 'O', 'S', 'OF01'), (9012, 'REGRA BOQUETA TESTE', 'B', 'S', 'BQ01'), "
            "(9013, 'REGRA AGENDAMENTO TESTE', 'A', 'S', 'AG01'), (9014, 'REGRA PECAS DOIS', 'P', 'S', 'PB02');"
            "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
            "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 911, 'FORMULA D''OURO', '900001,900002', 'N', 'N', 'N', 1), "
            "(7, 7, 912, 'FORMULA SEGUNDA', '900003', 'N', 'N', 'N', 1);"
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 911, 9001), "
            "(7, 7, 911, 9004), (7, 7, 911, 9011), (7, 7, 911, 9012), (7, 7, 911, 9013), (7, 7, 911, 9014), "
            "(7, 7, 912, 9001);"
            "UPDATE GER_USUARIO SET NOME = 'JOANA D''ARC', CODIGO_FUNCIONAL = '0001000010' WHERE USUARIO = 900003;"));
        servidorPagamento = teste::IniciaServidorBanco(banco, [g = gravador](server::ServerClassRegistry& r) {
            server::registerTdmVazozidizIzovezodazorServer(r);
            r.add(QStringLiteral("TdmConexaoServer"), [g](server::Session& s) {
                return std::unique_ptr<server::ServerClass>(std::make_unique<ConexaoPagamento>(s, g));
            });
        });
        teste::ConectaDireto(apl2, conexao2, servidorPagamento->port());
        apl2.SetEmpresa(7);
        apl2.SetRevenda(7);
        apl2.SetDataProcessamento(calculo::dia(31));
        // The session reads the server's clock through the process's connection module.
        Aplicacao = &apl2;
        dmConexao = &conexao2;
        motor.reset();
        dm = std::make_unique<TdmVazozidizIzovezodazor>(&conexao2, &apl2);
        motor = std::make_unique<commissions::CalculationEngine>(&conexao2, &apl2, dm.get());
        motor->inputs.periodo = QStringLiteral("990301");
        motor->inputs.dataIni = calculo::dia(1);
        motor->inputs.dataFim = calculo::dia(31);
        Calculadores();
    }
    void TearDown() override
    {
        motor.reset();
        dm.reset();
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }

    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    QList<QVariantList> Linhas(const QString& sql)
    {
        server::SqlConnection c;
        c.open(banco);
        return c.query(sql).rows;
    }
    // The rows of `sql`, each as its values joined by "|" (null as "null").
    QStringList Tabela(const QString& sql)
    {
        QStringList l;
        for (const QVariantList& linha : Linhas(sql)) {
            QStringList v;
            for (const QVariant& x : linha)
                v << (x.isNull() ? QStringLiteral("null") : x.toString());
            l << v.join(u'|');
        }
        return l;
    }
    int Conta(const QString& tabela, int formula)
    {
        return Linhas(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COD_PERIODO = 990301 AND EMPRESA = 7 AND REVENDA = 7 "
                                     "AND COD_COMISSAO = %2")
                          .arg(tabela)
                          .arg(formula))
            .value(0)
            .value(0)
            .toInt();
    }
    // Rows of every paid table of the scheme, table by table.
    QList<int> Pagos(int formula)
    {
        QList<int> n;
        for (const char* t : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                              "MCC_VEICULOS_PERIODO", "MCC_PECAS_PERIODO", "MCC_OFICINA_PERIODO", "MCC_BOQUETA_PERIODO"})
            n << Conta(QString::fromLatin1(t), formula);
        return n;
    }
    QStringList Insercoes()
    {
        QStringList l;
        for (const QString& c : gravador->Comandos())
            if (c.startsWith(QStringLiteral("insert"), Qt::CaseInsensitive))
                l << c;
        return l;
    }

    // Installs a calculator of kind `letra` writing `docs` (the scheme's
    // salespeople only) and giving each per-rule row its documents' commission.
    void Documentos(const QString& letra, QList<Documento> docs, std::function<void(commissions::CalculationEngine&)> antes = {})
    {
        motor->calculators().add(letra, [docs, letra, antes](commissions::CalculationEngine& m, int) {
            if (antes)
                antes(m);
            const QStringList ids = m.ctx.sPvVendedores.split(u',');
            QHash<int, double> comissoes;
            for (const Documento& d : docs) {
                if (!ids.contains(QString::number(d.vendedor)))
                    continue;
                TClientDataSet& a = m.IniciaAnalitico(letra, d.vendedor, d.vendedor, QStringLiteral("VENDEDOR DOC"),
                                                      QStringLiteral("NN"), QStringLiteral("VENDA NORMAL"));
                a.FieldByName(QStringLiteral("DTA_VENDA")).SetAsDateTime(calculo::dia(5) + 0.5);
                a.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("CLIENTE %1").arg(d.vendedor));
                a.FieldByName(QStringLiteral("VAL_VENDA")).SetAsFloat(d.venda);
                if (TField* c = a.FindField(QStringLiteral("VAL_COMISSAO")))
                    c->SetAsFloat(d.comissao);
                if (d.campos)
                    d.campos(a);
                a.Post();
                m.GravaRegraComissao(QStringLiteral("NN"), d.vendedor, d.venda, 0, 0, 0, 1, 0, 0, 0, 0);
                comissoes[d.vendedor] += d.comissao;
            }
            m.FechaRegra([&](TClientDataSet& r) {
                r.FieldByName(QStringLiteral("TOTAL_COMISSAO"))
                    .SetAsFloat(comissoes.value(r.FieldByName(QStringLiteral("VENDEDOR")).AsInteger()));
            });
        });
    }

    // Calculators of every kind over schemes 911 (900001, 900002) and 912
    // (900003). Parts run item by item.
    void Calculadores(const QString& tipoPecas = QStringLiteral("I"))
    {
        Documentos(QStringLiteral("V"),
                   {{900001, 1234.5, -0.5,
                     [](TClientDataSet& a) { a.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("D'AVILA")); }},
                    {900001, 2000, 20,
                     [](TClientDataSet& a) {
                         a.FieldByName(QStringLiteral("TITULO")).SetAsLargeInt(77);
                         a.FieldByName(QStringLiteral("DUPLICATA")).SetAsString(QStringLiteral("A"));
                         a.FieldByName(QStringLiteral("DTA_PAGAMENTO")).SetAsDateTime(calculo::dia(20));
                         a.FieldByName(QStringLiteral("VAL_PAGAMENTO")).SetAsFloat(1000);
                     }},
                    {900002, 500, 5, {}},
                    {900003, 300, 3, {}}});
        Documentos(QStringLiteral("P"),
                   {{900001, 100, 2,
                     [](TClientDataSet& a) {
                         a.FieldByName(QStringLiteral("ITEM_ESTOQUE")).SetAsString(QStringLiteral("PC000123"));
                         a.FieldByName(QStringLiteral("CONTATO")).SetAsString(QStringLiteral("55"));
                     }}},
                   [tipoPecas](commissions::CalculationEngine& m) { m.ctx.po.sPvTipoCalculoPecas = tipoPecas; });
        Documentos(QStringLiteral("O"),
                   {{900001, 800, 8,
                     [](TClientDataSet& a) { a.FieldByName(QStringLiteral("NRO_OS")).SetAsString(QStringLiteral("OS-1")); }},
                    {900002, 400, 4, {}}});
        Documentos(QStringLiteral("B"), {{900002, 250, 2.5, {}}});
        Documentos(QStringLiteral("A"), {{900001, 90, 9, {}}});
    }

    // Computes the given schemes and leaves the given ones marked for paying.
    void Calcula(std::initializer_list<int> formulas)
    {
        Marca(formulas);
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }
    void MarcaSo(std::initializer_list<int> formulas)
    {
        TClientDataSet& f = motor->cdsFormula;
        for (f.First(); !f.Eof(); f.Next()) {
            const bool marca = std::find(formulas.begin(), formulas.end(),
                                         f.FieldByName(QStringLiteral("FORMULA")).AsInteger()) != formulas.end();
            f.Edit();
            f.FieldByName(QStringLiteral("EXECUTA")).SetAsString(marca ? QStringLiteral("S") : QStringLiteral("N"));
            f.Post();
        }
    }
    QString TipoCalculo(int formula)
    {
        return Valor(motor->cdsFormula, QStringLiteral("EMPRESA;FORMULA"), {7, formula}, QStringLiteral("TIPO_CALCULO"))
            .toString();
    }
};

// 911: 900001 has V, both P, O and A rule rows, 900002 V, O and B.
const QList<int> kPaga911 = {1, 2, 8, 3, 2, 2, 1};
const QList<int> kPaga912 = {1, 1, 1, 1, 0, 0, 0};
const QList<int> kNada = {0, 0, 0, 0, 0, 0, 0};

TEST_F(Pagamento, PaysTheMarkedComputedSchemesWithTheirDocuments)
{
    Calcula({911, 912, 901});
    MarcaSo({911, 912, 905});  // 901 computed but unmarked; 905 paid before, so not computed
    const RunResult r = motor->Paga();
    ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
    EXPECT_EQ(r.message, kSucesso);

    // Per scheme: marker, one summary row per salesperson, one rule row per
    // salesperson and rule (scheduling included: 2 x 6), documents of V, P
    // (each under its own rule), O and B, none for scheduling.
    EXPECT_EQ(Pagos(911), kPaga911);
    EXPECT_EQ(Pagos(912), kPaga912);
    EXPECT_EQ(Pagos(901), kNada);
    EXPECT_EQ(Conta(QStringLiteral("MCC_RESUMO_PERIODO"), 905), 1);  // untouched
    EXPECT_EQ(Tabela(QStringLiteral("SELECT VENDEDOR FROM MCC_REGRA_COMISSAO_PERIODO WHERE COD_COMISSAO = 911 "
                                    "AND TIPO_REGRA = 'A'")),
              QStringList{QStringLiteral("900001")});

    // The marker: description and the processing date.
    EXPECT_EQ(Tabela(QStringLiteral("SELECT DES_COMISSAO, DTA_PAGAMENTO FROM MCC_COMISSAO_PERIODO WHERE COD_COMISSAO = 911")),
              QStringList{QStringLiteral("FORMULA D'OURO|%1").arg(calculo::dia(31))});
    // A name with an apostrophe and a functional code with leading zeros.
    EXPECT_EQ(Tabela(QStringLiteral("SELECT NOME, COD_FUNCIONAL, CPF, TOTAL_SALARIO FROM MCC_RESUMO_PERIODO "
                                    "WHERE COD_COMISSAO = 912")),
              QStringList{QStringLiteral("JOANA D'ARC|0001000010|987.654.321-00|3")});
    // Vehicle rows: amounts to the cent, the apostrophe, and the nulls of a
    // row without title, duplicate, payment date and value.
    const QString venda = QString::number(calculo::dia(5) + 0.5, 'g', 17);
    EXPECT_EQ(Tabela(QStringLiteral("SELECT ORDEM, CLIENTE, VAL_VENDA, VAL_COMISSAO, TITULO, DUPLICATA, DTA_PAGAMENTO, "
                                    "VAL_PAGAMENTO, DTA_VENDA FROM MCC_VEICULOS_PERIODO WHERE COD_COMISSAO = 911 "
                                    "AND VENDEDOR = 900001 ORDER BY ORDEM")),
              (QStringList{QStringLiteral("1|D'AVILA|1234.5|-0.5|null|null|null|null|") + venda,
                           QStringLiteral("2|CLIENTE 900001|2000|20|77|A|%1|1000|").arg(calculo::dia(20)) + venda}));
    const QStringList insercoes = Insercoes();
    const auto veiculo = std::find_if(insercoes.begin(), insercoes.end(), [](const QString& s) {
        return s.contains(QStringLiteral("MCC_VEICULOS_PERIODO")) && s.contains(QStringLiteral("D''AVILA"));
    });
    ASSERT_NE(veiculo, insercoes.end());
    EXPECT_TRUE(veiculo->contains(QStringLiteral(", 1234.50, 0.00, 0.00, -0.50, 0.00, ")));
    EXPECT_TRUE(veiculo->endsWith(QStringLiteral(", null, null, null, null) ")));
    // Parts item by item: the stock item as text, the contact as a number.
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COD_REGRA, ITEM_ESTOQUE, CONTATO FROM MCC_PECAS_PERIODO "
                                    "WHERE COD_COMISSAO = 911 ORDER BY COD_REGRA")),
              (QStringList{QStringLiteral("9004|PC000123|55"), QStringLiteral("9014|PC000123|55")}));
    // Workshop and counter rows with the in-memory names.
    EXPECT_EQ(Tabela(QStringLiteral("SELECT VENDEDOR, NRO_OS, VAL_VENDA FROM MCC_OFICINA_PERIODO WHERE COD_COMISSAO = 911 "
                                    "ORDER BY VENDEDOR")),
              (QStringList{QStringLiteral("900001|OS-1|800"), QStringLiteral("900002|null|400")}));

    // The list is reloaded: the paid schemes show as paid, nothing is left to
    // store, and the stored workshop and counter rows left the change log.
    EXPECT_EQ(TipoCalculo(911), QStringLiteral("R"));
    EXPECT_EQ(TipoCalculo(912), QStringLiteral("R"));
    EXPECT_EQ(TipoCalculo(901), QStringLiteral("C"));
    EXPECT_FALSE(Gravar(911));
    EXPECT_EQ(motor->cdsAnaliticoOficina.ChangeCount(), 0);
    EXPECT_EQ(motor->cdsAnaliticoBoqueta.ChangeCount(), 0);
}

TEST_F(Pagamento, PartsByInvoiceLeaveTheStockItemOut)
{
    Calculadores(QStringLiteral("T"));
    Calcula({911});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    for (const QString& s : Insercoes()) {
        if (s.contains(QStringLiteral("MCC_PECAS_PERIODO"))) {
            EXPECT_FALSE(s.contains(QStringLiteral("ITEM_ESTOQUE"))) << s.toStdString();
        }
    }
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COUNT(*) FROM MCC_PECAS_PERIODO WHERE COD_COMISSAO = 911 "
                                    "AND ITEM_ESTOQUE IS NULL")),
              QStringList{QStringLiteral("2")});
}

TEST_F(Pagamento, DisplayFiltersDoNotKeepRowsFromBeingStored)
{
    // Only vehicles, with no commission at all: every row is hidden.
    for (const char* k : {"P", "O", "B", "A"})
        motor->calculators().remove(QString::fromLatin1(k));
    Documentos(QStringLiteral("V"), {{900001, 1000, 0, {}}, {900002, 1000, 0, {}}});
    motor->inputs.chkMostrarZerados = false;
    motor->inputs.chkMostrarRegrasZeradas = false;
    Calcula({911});
    ASSERT_EQ(motor->cdsResumo.RecordCount(), 0);
    ASSERT_EQ(motor->cdsRegraComissao.RecordCount(), 0);
    ASSERT_EQ(motor->cdsAnaliticoVeiculo.RecordCount(), 0);
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    EXPECT_EQ(Pagos(911), (QList<int>{1, 2, 2, 2, 0, 0, 0}));
}

TEST_F(Pagamento, SecondPressAfterPayingStoresNothing)
{
    Calcula({911});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    const int antes = int(Insercoes().size());
    MarcaSo({911});
    const RunResult r = motor->Paga();
    EXPECT_EQ(r.kind, RunResult::Ok);
    EXPECT_EQ(r.message, kSucesso);
    EXPECT_EQ(int(Insercoes().size()), antes);
    EXPECT_EQ(Pagos(911), kPaga911);
}

// A refused row in the middle of a payment: nothing of either scheme stays,
// the schemes keep GRAVAR, and once the cause is gone a second press stores
// everything.
TEST_F(Pagamento, FailureAtAMiddleRowLeavesNothingAndASecondPressPays)
{
    struct Caso {
        const char* tabela;
        const char* condicao;
        const char* prefixo;
    };
    const Caso casos[] = {
        {"MCC_VEICULOS_PERIODO", "NEW.ORDEM = 2", "Erro na atualização da comissão analítica de veículos.\r\nErro: "},
        {"MCC_PECAS_PERIODO", "NEW.COD_REGRA = 9014", "Erro na atualização da comissão analítica de peças.\r\nErro: "},
        {"MCC_OFICINA_PERIODO", "NEW.VENDEDOR = 900002", "Erro na atualização da comissão analítica de oficina.\r\nErro: "},
        {"MCC_BOQUETA_PERIODO", "1", "Erro na atualização da comissão analítica de boqueta.\r\nErro: "},
        {"MCC_REGRA_COMISSAO_PERIODO", "NEW.COD_REGRA = 9013",
         "Erro na atualização das regras de comissão do período.\r\nErro: "},
        {"MCC_RESUMO_PERIODO", "NEW.VENDEDOR = 900002", ""},
        {"MCC_COMISSAO_PERIODO", "NEW.COD_COMISSAO = 912", ""},
    };
    Calcula({911, 912});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        Sql(QStringLiteral("CREATE TRIGGER FALHA_TESTE BEFORE INSERT ON %1 WHEN %2 "
                           "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END;")
                .arg(QString::fromLatin1(c.tabela), QString::fromLatin1(c.condicao)));
        const RunResult r = motor->Paga();
        EXPECT_EQ(r.kind, RunResult::Error);
        EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.prefixo))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("falha de teste"))) << r.message.toStdString();
        EXPECT_EQ(Pagos(911), kNada);
        EXPECT_EQ(Pagos(912), kNada);
        EXPECT_TRUE(Gravar(911));
        EXPECT_TRUE(Gravar(912));
        EXPECT_EQ(TipoCalculo(911), QStringLiteral("C"));
        Sql(QStringLiteral("DROP TRIGGER FALHA_TESTE;"));
    }
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    EXPECT_EQ(Pagos(911), kPaga911);
    EXPECT_EQ(Pagos(912), kPaga912);
}

TEST_F(Pagamento, ConnectionDroppedMidwayLeavesNothing)
{
    Calcula({911, 912});
    gravador->derrubaEm = QStringLiteral("MCC_PECAS_PERIODO");
    const RunResult r = motor->Paga();
    EXPECT_EQ(r.kind, RunResult::Error);
    ASSERT_TRUE(gravador->Comandos().last().contains(QStringLiteral("MCC_PECAS_PERIODO")));
    EXPECT_EQ(Pagos(911), kNada);
    EXPECT_EQ(Pagos(912), kNada);
    EXPECT_TRUE(Gravar(911));

    // Connected again, the same results are paid whole.
    teste::ConectaDireto(apl2, conexao2, servidorPagamento->port());
    const RunResult again = motor->Paga();
    ASSERT_EQ(again.kind, RunResult::Ok) << again.message.toStdString();
    EXPECT_EQ(Pagos(911), kPaga911);
    EXPECT_EQ(Pagos(912), kPaga912);
}

TEST_F(Pagamento, ProbeSkipsARuleRowAlreadyStoredWithItsDocuments)
{
    // Another payment stored this rule row meanwhile (nothing else of it).
    Calcula({912});
    Sql(QStringLiteral("INSERT INTO MCC_REGRA_COMISSAO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, "
                       "COD_REGRA, TIPO_REGRA) VALUES (990301, 7, 7, 912, 900003, 9001, 'V')"));
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    EXPECT_EQ(Pagos(912), (QList<int>{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Tabela(QStringLiteral("SELECT DES_REGRA FROM MCC_REGRA_COMISSAO_PERIODO WHERE COD_COMISSAO = 912")),
              QStringList{QStringLiteral("null")});
}

TEST_F(Pagamento, SecondClientPayingTheSameSchemeFailsOnTheKeysAndRollsBack)
{
    Calcula({911, 912});
    // Another client paid scheme 912 with the same results.
    Sql(QStringLiteral("INSERT INTO MCC_RESUMO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR) "
                       "VALUES (990301, 7, 7, 912, 900003)"));
    const RunResult r = motor->Paga();
    EXPECT_EQ(r.kind, RunResult::Error);
    EXPECT_EQ(Pagos(911), kNada);
    EXPECT_TRUE(Gravar(911));
}

TEST_F(Pagamento, ReopeningDeletesExactlyTheMarkedPaidSchemes)
{
    Calcula({911, 912});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    ASSERT_EQ(Pagos(911), kPaga911);
    // 911 marked and paid; 912 paid but unmarked; 901 marked but not paid.
    MarcaSo({911, 901});
    const RunResult r = motor->Reabre();
    ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
    EXPECT_EQ(r.message, kSucesso);
    EXPECT_EQ(Pagos(911), kNada);
    EXPECT_EQ(Pagos(912), kPaga912);
    EXPECT_EQ(Conta(QStringLiteral("MCC_VEICULOS_PERIODO"), 905), 2);
    EXPECT_EQ(TipoCalculo(911), QStringLiteral("C"));
    EXPECT_EQ(TipoCalculo(912), QStringLiteral("R"));
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COD_COMISSAO FROM MCC_COMISSAO_PERIODO WHERE COD_PERIODO = 990301 "
                                    "ORDER BY COD_COMISSAO")),
              (QStringList{QStringLiteral("905"), QStringLiteral("912")}));
}

TEST_F(Pagamento, ReopeningIsAllOrNothing)
{
    Calcula({911, 912});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    MarcaSo({911, 912});
    Sql(QStringLiteral("CREATE TRIGGER FALHA_TESTE BEFORE DELETE ON MCC_COMISSAO_PERIODO WHEN OLD.COD_COMISSAO = 912 "
                       "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END;"));
    const RunResult r = motor->Reabre();
    EXPECT_EQ(r.kind, RunResult::Error);
    EXPECT_TRUE(r.message.contains(QStringLiteral("falha de teste"))) << r.message.toStdString();
    EXPECT_EQ(Pagos(911), kPaga911);
    EXPECT_EQ(Pagos(912), kPaga912);
    Sql(QStringLiteral("DROP TRIGGER FALHA_TESTE;"));
    ASSERT_EQ(motor->Reabre().kind, RunResult::Ok);
    EXPECT_EQ(Pagos(911), kNada);
    EXPECT_EQ(Pagos(912), kNada);
}

TEST_F(Pagamento, TheRunReloadsAPaidScheme)
{
    Calcula({911});
    ASSERT_EQ(motor->Paga().kind, RunResult::Ok);
    MarcaSo({911});
    // No calculator may run for a paid scheme.
    for (const char* k : {"V", "P", "O", "B", "A"})
        motor->calculators().add(QString::fromLatin1(k), [](commissions::CalculationEngine&, int) {
            throw Exception(QStringLiteral("calculado"));
        });
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_FALSE(Gravar(911));
    EXPECT_EQ(Valor(motor->cdsFormula, QStringLiteral("EMPRESA;FORMULA"), {7, 911}, QStringLiteral("DES_TIPO_CALCULO")),
              QStringLiteral("Comissão Paga"));
    EXPECT_EQ(Valor(motor->cdsResumo, QStringLiteral("COD_COMISSAO;VENDEDOR"), {911, 900001},
                    QStringLiteral("TOTAL_SALARIO")),
              40.5);  // vehicles -0.50 + 20.00, parts 2.00 twice, workshop 8.00, scheduling 9.00
    EXPECT_EQ(motor->cdsAnaliticoVeiculo.RecordCount(), 3);
    EXPECT_EQ(motor->cdsAnaliticoOficina.RecordCount(), 2);
    EXPECT_EQ(motor->cdsAnaliticoAgendamento.Active() ? motor->cdsAnaliticoAgendamento.RecordCount() : 0, 0);
}

// ---------------------------------------------------------------------------
// The two buttons of the screen.

class PagamentoTela : public Pagamento {
protected:
    QPointer<TfrmCalculoComissao> form;

    void SetUp() override
    {
        Pagamento::SetUp();
        dmVazozidizIzovezodazor = dm.get();
        form = ui::createForm<TfrmCalculoComissao>(nullptr, dm.get());
        form->motor().calculators() = motor->calculators();
        form->edtPeriodo->setText(QStringLiteral("990301"));
        form->edtDataIni->SetDate(calculo::dia(1));
        form->edtDataFim->SetDate(calculo::dia(31));
        form->CarregaFormulas(QStringLiteral("C"));
    }
    void TearDown() override
    {
        delete form.data();
        dmVazozidizIzovezodazor = nullptr;
        Pagamento::TearDown();
    }
    void MarcaNaTela(int formula)
    {
        TClientDataSet& f = form->motor().cdsFormula;
        ASSERT_TRUE(f.Locate(QStringLiteral("EMPRESA;FORMULA"), QVariantList{7, formula}));
        f.Edit();
        f.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("S"));
        f.Post();
    }
};

TEST_F(PagamentoTela, ButtonsAskFirstAndAnswerWhenDone)
{
    MarcaNaTela(912);
    form->btnExecutarClick();

    // "No" leaves everything as it was.
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrNo);
    form->btnGravarClick();
    EXPECT_EQ(Pagos(912), kNada);

    dialogos.expectMessage(QStringLiteral("Não será mais possível efetuar ajustes"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    form->btnGravarClick();
    EXPECT_EQ(Pagos(912), kPaga912);
    const auto& pergunta = dialogos.asked()[1];
    EXPECT_EQ(pergunta.type, mtConfirmation);
    EXPECT_EQ(pergunta.buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_TRUE(pergunta.text.startsWith(QStringLiteral(
        "Ao executar este processo, todas as comissões calculadas serão marcadas como \"Comissão Paga\".\r")));
    EXPECT_EQ(dialogos.asked()[2].type, mtInformation);

    MarcaNaTela(912);
    dialogos.expectMessage(QStringLiteral("todas as fórmulas marcadas serão reabertas.\rSerão processadas apenas as "
                                          "fórmulas marcadas e com o Tipo de Cálculo igual a \"Comissão Paga\". \r"
                                          "Confirma a execução ?"),
                           mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    form->btnReabrirClick();
    EXPECT_EQ(Pagos(912), kNada);
}

TEST_F(PagamentoTela, AFailureIsShownAsAnError)
{
    MarcaNaTela(912);
    form->btnExecutarClick();
    Sql(QStringLiteral("CREATE TRIGGER FALHA_TESTE BEFORE INSERT ON MCC_VEICULOS_PERIODO "
                       "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END;"));
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(QStringLiteral("Erro na atualização da comissão analítica de veículos.\r\nErro: "), mrOk);
    form->btnGravarClick();
    EXPECT_EQ(dialogos.asked().last().type, mtError);
    EXPECT_EQ(Pagos(912), kNada);
}

// The paid weekly rest and a vehicle rule's profit percentage, computed and
// then reloaded from the paid tables, as the screen shows them. One vehicle
// sale of 3.000,00 with 281,79 of profit and 800,00 of commission for
// 900001, in 903 (rest on top) and 904 (rest embedded); 26 working days and
// 5 rest days:
//   rest      800 / 26 * 5 = 153,846153... shown 153,85
//   903       commission 800,00, pay 800 + 153,846 = 953,85
//   904       commission 800 - 153,846 = 646,15, pay 800,00
//   footers   rest 153,85 + 153,85 = 307,70 (the amounts shown; the
//             unrounded sum 307,69 is a cent the rows do not show),
//             commission 1.446,15, pay 1.753,85
//   profit    281,79 / 3.000,00 * 100 = 9,393 %
// Paid, the summary keeps the commission and the pay to the cent, and the rule
// its sales and profit; the reloaded screen shows the same figures.
TEST_F(PagamentoTela, APaidSchemeReloadedShowsItsRestAndProfitAsComputed)
{
    form->motor().calculators().add(QStringLiteral("V"), [](commissions::CalculationEngine& m, int) {
        m.GravaRegraComissao(QStringLiteral("NN"), 900001, 3000, 281.79, 0, 0, 1, 0, 0, 0, 0);
        m.FechaRegra([](TClientDataSet& r) {
            r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).SetAsFloat(800);
            // As the vehicle calculator leaves it: the totals' quotient.
            r.FieldByName(QStringLiteral("PER_LUCRO"))
                .SetAsFloat(r.FieldByName(QStringLiteral("TOTAL_LUCRO")).AsFloat() /
                            r.FieldByName(QStringLiteral("TOTAL_VENDAS")).AsFloat() * 100);
        });
    });
    form->show();
    const auto mostrado = [this] {
        QStringList out;
        ui::GridLevel* resumo = form->vwResumo->Level();
        ui::GridModel* m = form->vwResumo->gridWidget()->model();
        for (const char* campo : {"TOTAL_DSR", "TOTAL_COMISSAO", "TOTAL_SALARIO"}) {
            const ui::GridColumn& col = resumo->columns[resumo->columnIndex(QString::fromLatin1(campo))];
            QStringList linhas;
            for (int r = 0; r < resumo->source->rowCount(); ++r)
                linhas << resumo->displayText(r, col);
            linhas.sort();
            out << QString::fromLatin1(campo) + u'=' + linhas.join(u' ') + QStringLiteral(" / ") +
                       m->footerText(QString::fromLatin1(campo));
        }
        ui::GridLevel* regras = form->vwRegraComissao;
        const ui::GridColumn& lucro = regras->columns[regras->columnIndex(QStringLiteral("PER_LUCRO"))];
        for (int r = 0; r < regras->source->rowCount(); ++r)
            out << QStringLiteral("PER_LUCRO=") + regras->displayText(r, lucro);
        return out;
    };
    const QStringList esperado = {"TOTAL_DSR=153,85 153,85 / 307,70", "TOTAL_COMISSAO=646,15 800,00 / 1.446,15",
                                  "TOTAL_SALARIO=800,00 953,85 / 1.753,85", "PER_LUCRO=9,393", "PER_LUCRO=9,393"};
    const auto calcula = [this] {
        MarcaNaTela(903);
        MarcaNaTela(904);
        testsupport::clicaMouse(form->btnExecutar);
        ASSERT_EQ(form->pgeCalculo->currentWidget(), form->tabResultado);
    };
    calcula();
    EXPECT_EQ(mostrado(), esperado);

    QTabBar* abas = form->pgeCalculo->tabBar();
    testsupport::clicaMouse(abas, abas->tabRect(form->pgeCalculo->indexOf(form->tabCalculo)).center());
    dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
    dialogos.expectMessage(kSucesso, mrOk);
    testsupport::clicaMouse(form->btnGravar);
    EXPECT_EQ(Tabela(QStringLiteral("SELECT COD_COMISSAO, TOTAL_COMISSAO, TOTAL_SALARIO FROM MCC_RESUMO_PERIODO "
                                    "WHERE COD_COMISSAO IN (903, 904) ORDER BY COD_COMISSAO")),
              (QStringList{"903|800|953.85", "904|646.15|800"}));

    calcula();
    EXPECT_EQ(mostrado(), esperado);
}

}  // namespace
