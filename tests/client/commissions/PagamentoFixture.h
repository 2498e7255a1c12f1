#pragma once
// Paying against the stand-in: the calculation fixture with two more schemes
// and calculators of the test's for every kind, the engine working through a
// second, recording stand-in on the same database (statements it ran, a
// connection dropped at a chosen statement), and the calculation screen over
// that engine's session.
#include <QPointer>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

#include "client/commissions/CalculoComissao.h"
#include "client/components/TDatePicker.h"
#include "server/core/ConexaoServer.h"
#include "server/core/Session.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/CalculoFixture.h"

namespace pagamento {

// A stand-in whose connection module records the statements it runs and can
// play a client that goes away at a chosen statement.

// Two sessions meeting at the paid marker: each session's first statement on
// MCC_COMISSAO_PERIODO waits there until the other session has come to its
// own or ended its transaction. A look at the marker waits after it ran, a
// write before it runs, so both sessions have looked (or neither has
// written) when they go on: the worst moment for a check made outside the
// write turn.
class EncontroNoMarcador {
public:
    // Before (a write) or after (a read) the session's statement `sql`.
    void chega(const void* sessao, const QString& sql)
    {
        if (!sql.contains(QStringLiteral("MCC_COMISSAO_PERIODO"), Qt::CaseInsensitive))
            return;
        std::unique_lock l(m_);
        if (!chegaram_.insert(sessao).second)
            return;
        mudou_.notify_all();
        mudou_.wait(l, [&] {
            return chegaram_.size() == 2 || std::any_of(encerraram_.begin(), encerraram_.end(),
                                                        [&](const void* s) { return s != sessao; });
        });
    }
    // The session's transaction ended (committed or rolled back).
    void encerra(const void* sessao)
    {
        std::lock_guard l(m_);
        encerraram_.insert(sessao);
        mudou_.notify_all();
    }
    // Returns once a session came to the marker, or the one that was to come
    // gave up (its action over without coming).
    void esperaPrimeira()
    {
        std::unique_lock l(m_);
        mudou_.wait(l, [&] { return !chegaram_.empty() || desistiu_; });
    }
    void desiste()
    {
        std::lock_guard l(m_);
        desistiu_ = true;
        mudou_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable mudou_;
    std::set<const void*> chegaram_, encerraram_;
    bool desistiu_ = false;
};

struct Gravador {
    std::mutex m;
    QStringList comandos;
    QString derrubaEm;  // the connection drops at the first statement containing it
    std::shared_ptr<EncontroNoMarcador> encontro;  // set: the sessions meet at the paid marker
    // A commit that goes through and a connection that drops: before the
    // commit's answer reaches the client, or at the client's next query.
    enum class AposConfirmar { Nada, DerrubaNaResposta, DerrubaNaConsulta } aposConfirmar = AposConfirmar::Nada;
    bool derrubaNaConsulta = false;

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
        if (auto e = encontro())
            e->chega(&session(), sPfComando);
        return TdmConexaoServer::ExecutaDML(sPfComando, pClonaConexao);
    }
    int ExecutaSQLInteger(const QString& sPfComando) override
    {
        const int n = TdmConexaoServer::ExecutaSQLInteger(sPfComando);
        if (auto e = encontro())
            e->chega(&session(), sPfComando);
        return n;
    }
    bool RollbackTransacao() override
    {
        const bool ok = TdmConexaoServer::RollbackTransacao();
        if (auto e = encontro())
            e->encerra(&session());
        return ok;
    }
    bool ComitaTransacao() override
    {
        const bool feito = TdmConexaoServer::ComitaTransacao();
        if (auto e = encontro())
            e->encerra(&session());
        std::lock_guard l(g_->m);
        const auto apos = std::exchange(g_->aposConfirmar, Gravador::AposConfirmar::Nada);
        if (apos == Gravador::AposConfirmar::DerrubaNaResposta)
            session().dropConnection();
        g_->derrubaNaConsulta = apos == Gravador::AposConfirmar::DerrubaNaConsulta;
        return feito;
    }
    QVariant AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options, const QString& CommandText,
                           std::optional<QByteArray>& ParamReader, std::optional<QByteArray>& OwnerDataStream) override
    {
        {
            std::lock_guard l(g_->m);
            if (std::exchange(g_->derrubaNaConsulta, false)) {
                session().dropConnection();
                return {};
            }
        }
        return TdmConexaoServer::AS_GetRecords(ProviderName, Count, RecsOut, Options, CommandText, ParamReader,
                                               OwnerDataStream);
    }

private:
    std::shared_ptr<EncontroNoMarcador> encontro()
    {
        std::lock_guard l(g_->m);
        return g_->encontro;
    }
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
        Documentos(letra, [docs](const commissions::CalculationEngine&) { return docs; }, std::move(antes));
    }
    // The same with the documents chosen per run (by its period, say).
    void Documentos(const QString& letra, std::function<QList<Documento>(const commissions::CalculationEngine&)> documentos,
                    std::function<void(commissions::CalculationEngine&)> antes = {})
    {
        motor->calculators().add(letra, [documentos, letra, antes](commissions::CalculationEngine& m, int) {
            if (antes)
                antes(m);
            const QList<Documento> docs = documentos(m);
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
                         a.FieldByName(QStringLiteral("FATOPERACAO")).SetAsInteger(5001);
                         a.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(2.5);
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
        const commissions::RunResult r = motor->Executar();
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
inline const QList<int> kPaga911 = {1, 2, 8, 3, 2, 2, 1};
inline const QList<int> kPaga912 = {1, 1, 1, 1, 0, 0, 0};
inline const QList<int> kNada = {0, 0, 0, 0, 0, 0, 0};

// The calculation screen on the paying session, period 990301 chosen and its
// scheme list loaded.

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


}  // namespace pagamento
