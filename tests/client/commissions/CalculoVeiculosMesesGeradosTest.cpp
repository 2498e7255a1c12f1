// The vehicle calculator's laws over generated months: each seed makes a
// dozen invoices of February to April 2026 of two salespeople (900002 and
// 900003), a quarter of them of two cars, about 40 % of the cars returned
// (some in May, outside the periods; each return invoiced 0 to 10 % below its
// sale, which a return is valued by), some of the returns exchanges under the
// same contact whose old proposal is cancelled and a newer one paid and
// invoiced or only quoted; receivables paid before the invoice's month, across
// month ends and after April, a two-car invoice's payments made before its
// returned car went back shared by both cars, later ones paying only the car
// kept. Every amount paid is a whole hundred, so every 1 % is exact. Some
// tests add direct sales of the salespeople in the months.
//
// Some cars carry a discount; some returned sales are issued again for the
// same car under a new proposal of the contact, some twice (the second issue
// returned too), some under their own proposal renegotiated at a new price;
// on a two-car invoice a car
// returned before it was paid in full leaves either the kept car's remainder
// paid or the whole receivable paid as issued (the kept car is paid at most
// its value), and sometimes the last payment before the return is reversed
// after it and the kept car pays its share again.
//
// Each seed runs February, March and April through the engine under eight
// rule sets (a retail rule for Z71 and a fleet rule for Z76, vehicle by
// vehicle): 1 % by the invoice date, by the delivery date, of the paid value,
// by the profit percentage tiers -100 to 0 at -1 % and 0.01 to 100 at 1 %
// (cars sold at a 5 % loss or a 10 % profit), and by tiers of every other
// kind: the salesperson's quantity (0 to 1 car 100.00 a car, 2 to 99 cars
// 150.00), the discount percentage (0 to 2 % at 1 %, 2.01 to 100 % at
// 0.5 %), the sale value (120.00 a car) and the profit (-50.00 a car at a
// loss, 80.00 at a profit). A car returned in a later month nets to nothing
// under every kind. Rows count under their rule, car and sale invoice (a
// return's under the sale it takes back).
#include "tests/client/commissions/CalculoVeiculosFixture.h"
#include "tests/client/commissions/GeradorMeses.h"
#include "tests/client/commissions/UmaResposta.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

using commissions::RunResult;
using namespace calculo;
using gerador::Devido;
using processo::SessaoDoProcesso;
using gerador::periodoDe;

namespace {

constexpr int kVarejo = 9001, kFrota = 9005;
constexpr int kVarejoNova = 9007;  // replaces 9001 in the scheme between paid months
constexpr int kNotas = 12;
// Kinds of exchange the generator rotates through (see gera).
constexpr int kTrocas = 5;

struct Pagamento {
    int dia;  // a whole day: receivables are paid by date
    double valor;
    // What each car of the invoice gets of it (a share among the cars still
    // sold when it is made).
    std::vector<double> partes;
};

struct Carro {
    QString codigo;
    double valor;
    bool prejuizo;
    double devolvido = 0;  // the return's instant; 0: kept
    double desconto = 0;   // on its invoice line (and its return's)
};

// A direct sale of the generated months: its proposal (and invoice number),
// vehicle, salesperson, credit day and value.
struct VendaDireta {
    int proposta;
    QString veiculo;
    int vendedor;
    double dia, valor;
};

struct NotaVenda {
    int nota, vendedor;
    bool frota;
    double data, liberacao;
    std::vector<Carro> carros;
    std::vector<Pagamento> pagamentos;
    bool reemitida = false;  // a car already written, invoiced again
    bool cancelada = false;  // every payment of its receivable cancelled later
};

// `QuantidadePago`: on the paid value, tiers by the salesperson's quantity
// with percentages (0 to 1 car 1 %, 2 to 99 cars 2 %; each tier shows a
// value per car too, 100.00 and 150.00, which its percentage leaves
// unpaid). `Totais`: over the
// salesperson's totals, tiers by sale value (-1,000,000.00 to 1,000,000.00
// at 1 %).
// `CarroPago`: on the paid value, vehicle by vehicle, 120.00 a car by
// its sale value. `QuantidadeCarroPago`: on the paid value, a value per car
// by the salesperson's quantity (0 to 1 car 100.00, 2 to 99 cars 150.00).
enum class Base {
    Nota, Entrega, Pago, Penalidade, Quantidade, Desconto, Valor, Lucro, QuantidadePago, Totais, CarroPago,
    QuantidadeCarroPago
};

bool pelaBasePaga(Base b)
{
    return b == Base::Pago || b == Base::QuantidadePago || b == Base::CarroPago || b == Base::QuantidadeCarroPago;
}
struct Variante {
    const char* nome;
    Base base;
};
constexpr Variante kVariantes[] = {
    {"1 % pela data da nota", Base::Nota},
    {"1 % pela data de entrega", Base::Entrega},
    {"1 % do valor pago", Base::Pago},
    {"faixas por % de lucro, -1 % no prejuízo", Base::Penalidade},
    {"faixas por quantidade, valor por carro", Base::Quantidade},
    {"faixas por % de desconto", Base::Desconto},
    {"faixa por valor de venda, valor por carro", Base::Valor},
    {"faixas por lucro, valor por carro", Base::Lucro},
};

// The tier of a salesperson's quantity: 0 to 1 car 100.00 a car, 2 to 99
// 150.00, else none.
double faixaQuantidade(int q)
{
    return q >= 0 && q <= 1 ? 100 : q >= 2 && q <= 99 ? 150 : 0;
}

class CalculoVeiculosMesesGerados : public CalculoVeiculosRun, public ::testing::WithParamInterface<unsigned> {
protected:
    std::vector<NotaVenda> notas;
    std::vector<VendaDireta> diretas;
    int proximaProposta = 900;
    // The sale invoice each return invoice takes back.
    QHash<int, int> vendaDaDevolucao;

    void SetUp() override
    {
        CalculoVeiculosRun::SetUp();
        // The fixture's own March documents stay out of these months.
        for (const char* t : {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_VEICULO", "FAT_NOTAS_VENDEDOR", "MCC_ANALITICO"})
            ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))));
        for (const QString& s : QStringList{
                 "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('Z76', 'S', 'F')",
                 "INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, EXTERNO) VALUES (7, 7, 73, 900003, "
                 "'N')",
                 "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, "
                 "CALC_DSR, DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 910, 'FORMULA GERADA', '900002,900003', 'N', "
                 "'N', 'N', 1)",
                 "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 910, 9001)",
             })
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
        segundaRegra(910);
        gera(GetParam());
    }

    void executa(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << sql.toStdString(); }

    // Runs scheme 910 (or `formulas`) over period `p` and hands `leis` every
    // document row: its units, base and commission; with `custeio`, its
    // cost-formula commission too, but for the cars (keys) in it.
    void lancaPeriodo(int p, Base b, gerador::Leis& leis, const QSet<QString>* custeio = nullptr,
                      std::initializer_list<int> formulas = {910})
    {
        gerador::datas(*motor, p);
        Marca(formulas);
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        for (d.First(); !d.Eof(); d.Next()) {
            auto campo = [&](const char* c) { return d.FieldByName(QString::fromLatin1(c)).AsFloat(); };
            const double venda = campo("VAL_VENDA");
            const double custeioDaLinha = custeio && !custeio->contains(chave(d)) ? campo("VAL_COMISSAO_CUSTEIO") : 0.0;
            leis.linha(p, chave(d), venda > 0 ? 1 : venda < 0 ? -1 : 0, pelaBasePaga(b) ? campo("VAL_PAGAMENTO") : venda,
                       campo("VAL_COMISSAO") + custeioDaLinha);
        }
    }

    // Periods 990201 and 990401 beside the fixture's 990301: the three
    // months' codes.
    QStringList periodosDosMeses() { return gerador::periodosDosMeses(conexao); }

    // A new car `codigo` whose cost line gives a 5 % loss or a 10 % profit,
    // and whose historic cost line F1/1 is a twentieth of its value (what
    // a rule's cost-formula line takes its percentage of).
    void carroNovo(const QString& codigo, double valor, bool prejuizo)
    {
        veiculo(codigo, QStringLiteral("N"));
        executa(QStringLiteral("INSERT INTO VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, "
                               "VAL_HISTORICO, VAL_PRESENTE) VALUES (7, '%1', 'F1', 1, %2, 0)")
                    .arg(codigo)
                    .arg(valor * (prejuizo ? 1.05 : 0.9), 0, 'f', 2));
        executa(QStringLiteral("INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, "
                               "VAL_HISTORICO, VAL_PRESENTE) VALUES (7, '%1', 'F1', 1, %2, 0)")
                    .arg(codigo)
                    .arg(valor / 20, 0, 'f', 2));
    }

    // The months of seed `semente`.
    void gera(unsigned semente)
    {
        gerador::Sorteio s(semente);
        int carros = 0, trocas = 0;
        for (int i = 0; i < kNotas; ++i) {
            NotaVenda n;
            n.nota = 300 + i;
            n.vendedor = s.chance(50) ? 72 : 73;
            n.frota = s.chance(30);
            n.data = s.instanteQualquer();
            n.liberacao = s.chance(50) ? n.data : std::max(n.data, s.depois(n.data, 0, 2));
            const int quantos = s.chance(25) ? 2 : 1;
            for (int c = 0; c < quantos; ++c)
                n.carros.push_back({QStringLiteral("G%1").arg(++carros), 1000.0 * s.entre(10, 60), s.chance(30), 0,
                                    s.chance(50) ? 250.0 * s.entre(1, 12) : 0.0});
            int devolvido = -1;
            // The first five single cars returned, and some more, are
            // exchanges: given back weeks later for another car, invoiced
            // the first time, the same car invoiced again under a new
            // proposal the second, another car only quoted the third, the
            // same car issued a second and a third time under a new proposal
            // each (the second issue returned too) the fourth, and the same
            // car invoiced again under the same proposal renegotiated at a
            // new price the fifth (its car without a discount: its invoice
            // line is then its value).
            const bool troca = quantos == 1 && (trocas < kTrocas || s.chance(30));
            if (s.chance(40) || (troca && trocas < kTrocas)) {
                devolvido = s.entre(0, quantos - 1);
                n.carros[devolvido].devolvido = troca ? s.depois(n.data, 20, 45) : s.depois(n.data, 1, 45);
            }
            const int modo = devolvido >= 0 && troca ? trocas++ % kTrocas : -1;
            if (modo == 4)
                n.carros[0].desconto = 0;
            pagamentos(s, n, devolvido);
            escreve(n);
            notas.push_back(n);
            if (modo == 1 || modo == 3)
                reemiteCarro(s, n, modo == 3);
            else if (modo == 4)
                renegociaEReemite(s, n);
            else if (modo >= 0)
                trocaCarro(s, n, n.carros[0], carros, modo == 0);
        }
    }

    // The receivable's payments of invoice `n`: the first sometimes in the
    // month before the invoice's, often on a month's last or first day,
    // sometimes after April; the whole paid, or part of it. With a car
    // returned, payments before its return are shared by every car, in
    // hundreds of each car's thousands; those after pay the kept car only.
    void pagamentos(gerador::Sorteio& s, NotaVenda& n, int devolvido)
    {
        const int quantos = int(n.carros.size());
        double milhares = 0;
        for (const Carro& c : n.carros)
            milhares += c.valor / 1000;
        const int inicio = int(n.data) - (s.chance(25) ? s.entre(5, 30) : 0);
        const double volta = devolvido >= 0 ? n.carros[devolvido].devolvido : 1e9;
        int dia = inicio;
        int decimos = 0;  // tenths of every car paid so far
        const int alvo = s.chance(80) ? 10 : s.entre(1, 9);
        while (decimos < alvo) {
            const int k = std::min(alvo - decimos, s.entre(1, 10));
            if (dia >= int(volta))
                break;
            Pagamento p{dia, 0, {}};
            for (const Carro& c : n.carros)
                p.partes.push_back(c.valor / 10 * k);
            for (double parte : p.partes)
                p.valor += parte;
            n.pagamentos.push_back(p);
            decimos += k;
            dia += s.chance(50) ? s.entre(1, 12) : s.entre(20, 40);
        }
        // A single car kept whose payments are all cancelled later, each by
        // a negative payment of its amount on the receivable, the latest
        // first, from 5 to 40 days after the last: nothing paid, nothing
        // earned, whatever the tiers became meanwhile.
        if (devolvido < 0 && quantos == 1 && !n.pagamentos.empty() && s.chance(25)) {
            n.cancelada = true;
            int cancela = n.pagamentos.back().dia + s.entre(5, 40);
            for (size_t k = n.pagamentos.size(); k-- > 0;) {
                const Pagamento p = n.pagamentos[k];
                n.pagamentos.push_back({cancela, -p.valor, {-p.partes[0]}});
                cancela += s.entre(0, 10);
            }
            return;
        }
        if (devolvido < 0 || quantos == 1 || decimos >= alvo)
            return;
        const int fica = 1 - devolvido;
        dia = std::max(dia, int(volta) + s.entre(1, 20));
        // The last payment before the return reversed after it: the kept
        // car gives back its share (the returned car's went back with it)
        // and pays it again.
        if (!n.pagamentos.empty() && s.chance(50)) {
            const Pagamento ultimo = n.pagamentos.back();
            Pagamento estorno{dia, -ultimo.valor, std::vector<double>(quantos, 0.0)};
            estorno.partes[fica] = -ultimo.partes[fica];
            n.pagamentos.push_back(estorno);
            dia += s.entre(0, 20);
            Pagamento deNovo{dia, ultimo.partes[fica], std::vector<double>(quantos, 0.0)};
            deNovo.partes[fica] = ultimo.partes[fica];
            n.pagamentos.push_back(deNovo);
            dia += s.entre(0, 20);
        }
        // The kept car's remainder, after the return; or the receivable as
        // issued, the returned car's remainder too, of which the kept car
        // takes only its own.
        Pagamento p{dia, 0, std::vector<double>(quantos, 0.0)};
        p.partes[fica] = n.carros[fica].valor / 10 * (10 - decimos);
        p.valor = p.partes[fica] + (s.chance(50) ? n.carros[devolvido].valor / 10 * (10 - decimos) : 0);
        n.pagamentos.push_back(p);
    }

    void escreve(const NotaVenda& n)
    {
        const Carro& primeiro = n.carros[0];
        if (!n.reemitida)
            for (const Carro& c : n.carros)
                carroNovo(c.codigo, c.valor, c.prejuizo);
        venda(n.nota, primeiro.codigo, n.vendedor, int(n.data), primeiro.valor, 0, 2000 + n.nota);
        for (size_t c = 1; c < n.carros.size(); ++c)
            outroCarro(n.nota, int(c) + 1, n.carros[c].codigo, n.carros[c].valor, proximaProposta++);
        if (n.frota)
            mudaTransacao(n.nota, "Z76");
        quando(n.nota, n.data, n.liberacao);
        QList<std::tuple<int, double, double>> pagos;
        for (const Pagamento& p : n.pagamentos)
            pagos.append({p.dia, p.valor, 0});
        if (!pagos.isEmpty())
            titulo(1000 + n.nota, 2000 + n.nota, pagos);
        for (const Carro& c : n.carros) {
            if (c.devolvido == 0)
                continue;
            const int nota = 300 + n.nota + (&c - n.carros.data()) * 100;
            // The return's invoice priced 0 to 10 % off the sale's.
            devolucao(nota, c.codigo, int(c.devolvido), c.valor - c.valor / 100 * (nota % 11), 2000 + nota,
                      2000 + n.nota);
            quando(nota, c.devolvido, c.devolvido);
            vendaDaDevolucao.insert(nota, n.nota);
        }
        for (const Carro& c : n.carros)
            if (c.desconto != 0)
                executa(QStringLiteral("UPDATE FAT_MOVIMENTO_VEICULO SET VAL_DESCONTO = %1 WHERE EMPRESA = 7 AND "
                                       "VEICULO = '%2' AND NUMERO_NOTA_FISCAL IN (%3, %4)")
                            .arg(c.desconto, 0, 'f', 2)
                            .arg(c.codigo)
                            .arg(n.nota)
                            .arg(300 + n.nota + (&c - n.carros.data()) * 100));
    }

    // The customer of single-car invoice `n` gives its car back and takes
    // the same car again under a new proposal of the same contact, at a new
    // price (still at a loss or a profit as before), invoiced after the
    // return; the old proposal is cancelled. `tresVezes`: the second issue
    // is returned too, 1 to 15 days later, and the car issued a third time
    // under a third proposal (numbered 1100 + n - 300), the second cancelled.
    void reemiteCarro(gerador::Sorteio& s, const NotaVenda& n, bool tresVezes)
    {
        executa(QStringLiteral("UPDATE VEI_PROPOSTA SET SITUACAO = '8' WHERE EMPRESA = 7 AND PROPOSTA = %1").arg(n.nota));
        const Carro& antigo = n.carros[0];
        const double data = s.depois(antigo.devolvido, 0, 3);
        const double valor = antigo.valor + 1000.0 * s.entre(1, 5) * (antigo.prejuizo ? -1 : 1);
        Carro segundo{antigo.codigo, valor, antigo.prejuizo, 0, antigo.desconto};
        if (tresVezes)
            segundo.devolvido = s.depois(data, 1, 15);
        const int segunda = faturaAoContato(n, data, segundo, true);
        if (!tresVezes)
            return;
        executa(QStringLiteral("UPDATE VEI_PROPOSTA SET SITUACAO = '8' WHERE EMPRESA = 7 AND PROPOSTA = %1").arg(segunda));
        const double terceiro = valor + 1000.0 * s.entre(1, 5) * (antigo.prejuizo ? -1 : 1);
        faturaAoContato(n, s.depois(segundo.devolvido, 0, 3), {antigo.codigo, terceiro, antigo.prejuizo, 0, antigo.desconto},
                        true, 1100 + (n.nota - 300));
    }

    // The customer of single-car invoice `n` gives its car back; its
    // proposal, still live, is renegotiated at a new price (negotiation 2,
    // its final one) and the car invoiced again under it after the return.
    void renegociaEReemite(gerador::Sorteio& s, const NotaVenda& n)
    {
        const Carro& antigo = n.carros[0];
        const double valor = antigo.valor + 1000.0 * s.entre(1, 5) * (antigo.prejuizo ? -1 : 1);
        for (const QString& q :
             {QStringLiteral("INSERT INTO VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO) VALUES (7, 7, %1, 2)")
                  .arg(n.nota),
              QStringLiteral("INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, ORDEM, CONDICAO, "
                             "VAL_PAGAMENTO) VALUES (7, 7, %1, 2, 1, 1, %2)")
                  .arg(n.nota)
                  .arg(valor, 0, 'f', 2),
              QStringLiteral("UPDATE VEI_PROPOSTA SET NEGOCIACAO_FINAL = 2 WHERE EMPRESA = 7 AND PROPOSTA = %1").arg(n.nota)})
            executa(q);
        const int nova = faturaAoContato(n, s.depois(antigo.devolvido, 0, 3), {antigo.codigo, valor, antigo.prejuizo}, true);
        for (const char* t : {"VEI_PROPOSTA", "VEI_NEGOCIACAO", "VEI_PAGAMENTO"})
            executa(QStringLiteral("DELETE FROM %1 WHERE EMPRESA = 7 AND PROPOSTA = %2").arg(QString::fromLatin1(t)).arg(nova));
    }

    // The customer of single-car invoice `n` gives its car back and takes
    // another under the same contact: the old proposal is cancelled; the new
    // one is invoiced after the return and paid (`faturada`), or only quoted.
    void trocaCarro(gerador::Sorteio& s, const NotaVenda& n, const Carro& devolvido, int& carros, bool faturada)
    {
        executa(QStringLiteral("UPDATE VEI_PROPOSTA SET SITUACAO = '8' WHERE EMPRESA = 7 AND PROPOSTA = %1").arg(n.nota));
        const QString outro = QStringLiteral("G%1").arg(++carros);
        const double valor = 1000.0 * s.entre(10, 60);
        if (!faturada) {
            const int proposta = proximaProposta++;
            carroNovo(outro, valor, false);
            for (const QString& q : propostaPaga(proposta, n.nota, outro, valor))
                executa(q);
            executa(QStringLiteral("DELETE FROM VEI_PAGAMENTO WHERE EMPRESA = 7 AND PROPOSTA = %1").arg(proposta));
            return;
        }
        faturaAoContato(n, s.depois(devolvido.devolvido, 0, 3), {outro, valor, false}, false);
    }

    // A new single-car invoice (and proposal) of the contact of invoice `n`,
    // numbered `numero` (0: 500 + n - 300), dated and released `data` and
    // paid in full that day; `reemitida` when the car was invoiced before.
    // Answers its number.
    int faturaAoContato(const NotaVenda& n, double data, const Carro& carro, bool reemitida, int numero = 0)
    {
        NotaVenda nova;
        nova.nota = numero != 0 ? numero : 500 + (n.nota - 300);
        nova.vendedor = n.vendedor;
        nova.frota = n.frota;
        nova.data = data;
        nova.liberacao = data;
        nova.reemitida = reemitida;
        nova.carros.push_back(carro);
        nova.pagamentos.push_back({int(data), carro.valor, {carro.valor}});
        escreve(nova);
        for (const char* t : {"FAT_MOVIMENTO_CAPA", "VEI_PROPOSTA"})
            executa(QStringLiteral("UPDATE %1 SET CONTATO = %2 WHERE EMPRESA = 7 AND %3 = %4")
                        .arg(QString::fromLatin1(t))
                        .arg(n.nota)
                        .arg(QLatin1String(t[0] == 'F' ? "NUMERO_NOTA_FISCAL" : "PROPOSTA"))
                        .arg(nova.nota));
        notas.push_back(nova);
        return nova.nota;
    }

    // The rules of `b`; with `custeio` each also credits 10 % of its cars'
    // historic cost line F1/1 (a cost-formula line).
    // The retail rule is `varejo` (9001, or a rule replacing it).
    void regras(Base b, bool custeio = false, int varejo = kVarejo)
    {
        const QString colunas = QStringLiteral(
            "TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_VENDA, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
            "PER_FAIXA1, VAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2, VAL_FAIXA2, TRANSACAO_VENDA");
        QString valores;
        switch (b) {
        case Base::Penalidade:
            valores = QStringLiteral("'V', 'V', 'B', '10', 'P', -100, 0, -1, 0, 0.01, 100, 1, 0, ");
            break;
        case Base::Quantidade:
            valores = QStringLiteral("'V', 'V', 'B', '10', 'Q', 0, 1, 0, 100, 2, 99, 0, 150, ");
            break;
        case Base::Desconto:
            valores = QStringLiteral("'V', 'V', 'B', '10', 'S', 0, 2, 1, 0, 2.01, 100, 0.5, 0, ");
            break;
        case Base::Valor:
            valores = QStringLiteral("'V', 'V', 'B', '10', 'V', -1000000, 1000000, 0, 120, 0, 0, 0, 0, ");
            break;
        case Base::Lucro:
            valores = QStringLiteral("'V', 'V', 'B', '10', 'L', -1000000, 0, 0, -50, 0.01, 1000000, 0, 80, ");
            break;
        case Base::QuantidadePago:
            valores = QStringLiteral("'V', 'P', 'B', '10', 'Q', 0, 1, 1, 100, 2, 99, 2, 150, ");
            break;
        case Base::CarroPago:
            valores = QStringLiteral("'V', 'P', 'B', '10', 'V', -1000000, 1000000, 0, 120, 0, 0, 0, 0, ");
            break;
        case Base::QuantidadeCarroPago:
            valores = QStringLiteral("'V', 'P', 'B', '10', 'Q', 0, 1, 0, 100, 2, 99, 0, 150, ");
            break;
        case Base::Totais:
            valores = QStringLiteral("'T', 'V', 'B', '10', 'V', -1000000, 1000000, 1, 0, 0, 0, 0, 0, ");
            break;
        default:
            valores = QStringLiteral("'V', '%1', 'B', '10', 'V', -1000000, 1000000, 1, 0, 0, 0, 0, 0, ")
                          .arg(QLatin1String(b == Base::Pago ? "P" : "V"));
        }
        regra(varejo, colunas, valores + QStringLiteral("'''Z71'''"));
        regra(kFrota, colunas, valores + QStringLiteral("'''Z76'''"));
        executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET TIPO_DATA_SELECAO = '%1' WHERE COD_REGRA IN (%2, 9005)")
                    .arg(QLatin1String(b == Base::Entrega ? "E" : "V"))
                    .arg(varejo));
        executa(QStringLiteral("DELETE FROM MCC_REGRA_FORMULA_CUSTEIO WHERE COD_REGRA IN (%1, 9005)").arg(varejo));
        if (custeio)
            executa(QStringLiteral("INSERT INTO MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, "
                                   "LINHA_FORMULA, TIPO, TIPO_VALOR, PER_COMISSAO) VALUES (%1, 1, 7, 'F1', 1, 'P', "
                                   "'H', 10), (9005, 1, 7, 'F1', 1, 'P', 'H', 10)")
                        .arg(varejo));
    }

    // The key a document row counts under: its rule, car and sale invoice
    // (a return's, the sale it takes back).
    QString chave(TClientDataSet& d) const
    {
        QString nota = d.FieldByName(QStringLiteral("NOTA")).AsString();
        nota.remove(QStringLiteral("DEV : "));
        int numero = nota.section(u'-', 0, 0).trimmed().toInt();
        numero = vendaDaDevolucao.value(numero, numero);
        // A rule replacing the retail one in the scheme counts as it.
        const int regra = d.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
        return QStringLiteral("%1 %2 %3")
            .arg(regra == kVarejoNova ? kVarejo : regra)
            .arg(d.FieldByName(QStringLiteral("VEICULO")).AsString())
            .arg(numero);
    }

    // Each rule row's quantity by rule, salesperson and period under the
    // invoice date: a car counts in its sale's period, and a return of a
    // sale of an earlier period takes one off in its own.
    std::map<std::tuple<int, int, int>, int> quantidades() const
    {
        std::map<std::tuple<int, int, int>, int> q;
        for (const NotaVenda& n : notas)
            for (const Carro& c : n.carros) {
                const int regra = n.frota ? kFrota : kVarejo;
                const int conta = periodoDe(n.data);
                const int volta = c.devolvido == 0 ? -1 : periodoDe(c.devolvido);
                if (conta < 0 || volta == conta)
                    continue;
                ++q[{regra, n.vendedor, conta}];
                if (volta > conta)
                    --q[{regra, n.vendedor, volta}];
            }
        return q;
    }

    // What a car kept sold earns under the rules of `b` in period `conta`.
    double comissaoDevida(Base b, const NotaVenda& n, const Carro& c, double base, int conta,
                          const std::map<std::tuple<int, int, int>, int>& q) const
    {
        double totalNota = 0;
        for (const Carro& outro : n.carros)
            totalNota += outro.valor;
        switch (b) {
        case Base::Penalidade:
            return base / 100 * (c.prejuizo ? -1 : 1);
        case Base::Quantidade: {
            const auto it = q.find({n.frota ? kFrota : kVarejo, n.vendedor, conta});
            return faixaQuantidade(it == q.end() ? 0 : it->second);
        }
        case Base::Desconto: {
            // The discount over the sale's invoice, to the cent of a percent.
            const double per = std::round(c.desconto / totalNota * 10000) / 100;
            return base * (per <= 2 ? 1 : 0.5) / 100;
        }
        case Base::Valor:
            return 120;
        case Base::CarroPago:
            return base > 0.005 ? 120 : 0;
        case Base::Lucro:
            return c.prejuizo ? -50 : 80;
        default:
            return base / 100;
        }
    }

    // Direct sales over the months (vehicles D1, D2, ... on proposals 3001,
    // ...): each salesperson none, one or two a month. Rules of both kinds
    // of sale count each a unit in its month, with no payment.
    void vendasDiretas(unsigned semente)
    {
        gerador::Sorteio s(semente + 2000);
        for (const gerador::Mes& mes : gerador::kMeses)
            for (const int vendedor : {72, 73})
                for (int k = s.entre(0, 2); k > 0; --k) {
                    const int n = int(diretas.size()) + 1;
                    const VendaDireta d{3000 + n, QStringLiteral("D%1").arg(n), vendedor,
                                        std::floor(s.instante(mes.mes)), 1000.0 * s.entre(10, 60)};
                    vendaDireta(d.proposta, d.veiculo, d.vendedor, int(d.dia), d.dia, d.valor, 0, 0);
                    diretas.push_back(d);
                }
    }

    // Cancellations drawn over the generated months, on kept single cars
    // with payments (not those cancelled whole already): half of the last
    // payment; the last two payments in one entry; everything in two steps;
    // or everything, and paid again 5 to 30 days later. Each a negative
    // payment on the car's receivable 3 to 40 days after its last.
    void cancelamentos(unsigned semente)
    {
        gerador::Sorteio s(semente + 1000);
        for (NotaVenda& n : notas) {
            if (n.carros.size() != 1 || n.carros[0].devolvido != 0 || n.cancelada || n.pagamentos.empty() ||
                !s.chance(70))
                continue;
            const double ultimo = n.pagamentos.back().valor;
            double pago = 0;
            for (const Pagamento& p : n.pagamentos)
                pago += p.valor;
            int dia = n.pagamentos.back().dia + s.entre(3, 40);
            std::vector<double> novos;
            switch (s.entre(0, 3)) {
            case 0:
                novos = {-std::max(100.0, std::floor(ultimo / 200) * 100)};
                break;
            case 1:
                novos = {-(ultimo + (n.pagamentos.size() > 1 ? n.pagamentos[n.pagamentos.size() - 2].valor : 0))};
                break;
            case 2: {
                const double parte = std::max(100.0, std::floor(pago / 300) * 100);
                novos = {-parte, -(pago - parte)};
                break;
            }
            default:
                novos = {-pago, pago};
            }
            for (double valor : novos) {
                n.pagamentos.push_back({dia, valor, {valor}});
                executa(QStringLiteral("INSERT INTO FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, TIPO, "
                                       "CLIENTE, NRO_PAGAMENTO, DTA_PAGAMENTO, VAL_PAGAMENTO, VAL_DESCONTO) VALUES (7, "
                                       "7, %1, '1', 'CR', 970001, %2, %3, %4, 0)")
                            .arg(1000 + n.nota)
                            .arg(int(n.pagamentos.size()))
                            .arg(dia)
                            .arg(valor, 0, 'f', 2));
                dia += s.entre(5, 30);
            }
        }
    }

    // The retail rule unlinked from scheme 910 after a paid February and an
    // equal rule (kVarejoNova) taking its cars in March and April, each
    // month paid, under each of `bases`: each car nets once across the two
    // rules; with `comissao` its commission is checked too.
    void substituiRegra(std::initializer_list<Variante> bases, bool comissao)
    {
        SessaoDoProcesso sessao(apl, conexao);
        const QStringList codigos = periodosDosMeses();
        executa(QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (%1, "
                               "'VAREJO NOVA', 'V', 'S', 'VB07')")
                    .arg(kVarejoNova));
        // A car whose payments were all cancelled keeps its cost-formula
        // commission (still sold); its percentage nets to nothing.
        QSet<QString> canceladas;
        for (const NotaVenda& n : notas)
            for (const Carro& c : n.carros)
                if (n.cancelada)
                    canceladas.insert(
                        QStringLiteral("%1 %2 %3").arg(n.frota ? kFrota : kVarejo).arg(c.codigo).arg(n.nota));
        for (const Variante& v : bases) {
            SCOPED_TRACE(v.nome);
            for (const char* t : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                                  "MCC_VEICULOS_PERIODO", "MCC_CREDITO_VEICULO_PERIODO"})
                executa(QStringLiteral("DELETE FROM %1 WHERE COD_COMISSAO = 910").arg(QString::fromLatin1(t)));
            executa(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 910 AND COD_REGRA = %1")
                        .arg(kVarejoNova));
            executa(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) SELECT "
                                   "7, 7, 910, 9001 WHERE NOT EXISTS (SELECT 1 FROM MCC_COMISSAO_REGRA WHERE "
                                   "COD_COMISSAO = 910 AND COD_REGRA = 9001)"));
            regras(v.base, true);
            regras(v.base, true, kVarejoNova);
            gerador::Leis leis(GetParam());
            devidos(v.base, leis, !comissao);
            for (int p = 0; p < gerador::kPeriodos; ++p) {
                if (p == 1) {
                    executa(QStringLiteral(
                        "DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 910 AND COD_REGRA = 9001"));
                    executa(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) "
                                           "VALUES (7, 7, 910, %1)")
                                .arg(kVarejoNova));
                }
                motor->inputs.periodo = codigos[p];
                // Its commission checked, a car's cost-formula commission
                // is left out (a car cancelled whole keeps it).
                lancaPeriodo(p, v.base, leis, comissao ? nullptr : &canceladas);
                const RunResult pago = motor->Paga();
                ASSERT_EQ(pago.kind, RunResult::Ok) << pago.message.toStdString();
            }
            leis.confere(v.nome);
        }
    }

    // Reopens February (`fevereiro`, paid), computes it again with nothing
    // changed and pays it again: the same rows as `primeiras`, its first
    // run's, whatever later paid months took back of it.
    void reabreEPagaDeNovo(const QString& fevereiro, const QStringList& primeiras)
    {
        motor->inputs.periodo = fevereiro;
        gerador::datas(*motor, 0);
        Marca({910});
        const RunResult reaberto = motor->Reabre();
        ASSERT_EQ(reaberto.kind, RunResult::Ok) << reaberto.message.toStdString();
        Marca({910});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const QStringList deNovo =
            gerador::linhasDoResultado({&motor->cdsResumo, &motor->cdsRegraComissao, &motor->cdsAnaliticoVeiculo});
        for (qsizetype i = 0; i < std::max(primeiras.size(), deNovo.size()); ++i)
            if (primeiras.value(i) != deNovo.value(i)) {
                ADD_FAILURE() << "semente " << GetParam() << ": fevereiro reaberto dá outra resposta\n  antes:    "
                              << primeiras.value(i).toStdString() << "\n  de novo:  " << deNovo.value(i).toStdString();
                break;
            }
        const RunResult pago = motor->Paga();
        ASSERT_EQ(pago.kind, RunResult::Ok) << pago.message.toStdString();
    }

    // Runs February to April under each of `bases` (the rules edited by
    // `ajuste`, a SET list, when given) open, each month paid, and each paid
    // with February reopened and paid again after March: every month's
    // summary, rule and document rows are the same whether the months before
    // it were paid or not, February reopened gives its first rows again, and
    // the laws hold (by quantity on the paid value the tiers move with the
    // month's count, and over the totals the commission is the rule row's:
    // each car's commission is not worked there, its nets are).
    void umaRespostaPagoOuAberto(const std::vector<Variante>& bases, const QString& ajuste = {})
    {
        SessaoDoProcesso sessao(apl, conexao);
        const QStringList codigos = periodosDosMeses();
        for (const Variante& v : bases) {
            SCOPED_TRACE(v.nome);
            regras(v.base, true);
            if (!ajuste.isEmpty())
                executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET %1 WHERE COD_REGRA IN (9001, 9005)").arg(ajuste));
            // Open, each month paid, and each paid with February reopened and
            // paid again after March.
            enum Modo { Aberto, Pago, Reaberto };
            QStringList linhas[3][gerador::kPeriodos];
            for (const Modo modo : {Aberto, Pago, Reaberto}) {
                const bool pago = modo != Aberto;
                SCOPED_TRACE(modo == Aberto ? "nenhum mês pago"
                             : modo == Pago ? "cada mês pago"
                                            : "cada mês pago, fevereiro reaberto e pago de novo depois de março");
                for (const char* t : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                                      "MCC_VEICULOS_PERIODO", "MCC_CREDITO_VEICULO_PERIODO"})
                    executa(QStringLiteral("DELETE FROM %1 WHERE COD_COMISSAO = 910").arg(QString::fromLatin1(t)));
                gerador::Leis leis(GetParam());
                devidos(v.base, leis,
                        v.base == Base::QuantidadePago || v.base == Base::QuantidadeCarroPago || v.base == Base::Totais);
                for (int p = 0; p < gerador::kPeriodos; ++p) {
                    motor->inputs.periodo = codigos[p];
                    lancaPeriodo(p, v.base, leis);
                    linhas[modo][p] = gerador::linhasDoResultado(
                        {&motor->cdsResumo, &motor->cdsRegraComissao, &motor->cdsAnaliticoVeiculo});
                    if (pago) {
                        const RunResult r = motor->Paga();
                        ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
                    }
                    if (modo == Reaberto && p == 1) {
                        ASSERT_NO_FATAL_FAILURE(reabreEPagaDeNovo(codigos[0], linhas[modo][0]));
                    }
                }
                leis.confere(v.nome);
            }
            gerador::confereUmaResposta(GetParam(), linhas[Aberto], linhas[Pago]);
            gerador::confereUmaResposta(GetParam(), linhas[Aberto], linhas[Reaberto]);
        }
    }

    // What each car is due under `b`, by hand from the documents; with
    // `soDevolvidos` the commission of a car kept sold is not checked (the
    // tiers change between the months), a car returned whole still nets to
    // nothing.
    void devidos(Base b, gerador::Leis& leis, bool soDevolvidos = false) const
    {
        const auto q = quantidades();
        for (const NotaVenda& n : notas) {
            for (size_t i = 0; i < n.carros.size(); ++i) {
                const Carro& c = n.carros[i];
                // The period the car counts in, and what it brings there.
                int conta = periodoDe(b == Base::Entrega ? n.liberacao : n.data);
                double base = c.valor;
                if (pelaBasePaga(b)) {
                    base = 0;
                    int primeiro = -1;
                    for (const Pagamento& p : n.pagamentos) {
                        const int pp = p.dia < EncodeDate(2026, 2, 1) ? 0 : periodoDe(p.dia);
                        if (pp < 0 || p.partes[i] == 0)
                            continue;
                        base += p.partes[i];
                        if (primeiro < 0)
                            primeiro = pp;
                    }
                    conta = conta < 0 || primeiro < 0 ? -1 : std::max(conta, primeiro);
                }
                if (b == Base::Entrega && c.devolvido != 0 && c.devolvido < n.liberacao)
                    conta = -1;  // given back before it was delivered
                const int volta = c.devolvido == 0 ? -1 : periodoDe(c.devolvido);
                Devido d;
                // A car whose payments were all cancelled within the months
                // earns nothing on the paid value, however the tiers moved.
                const bool nadaPago = pelaBasePaga(b) && n.cancelada && std::abs(base) < 0.005;
                if (conta >= 0 && volta < 0) {
                    d = {1, base, soDevolvidos && !nadaPago ? NAN : comissaoDevida(b, n, c, base, conta, q), conta};
                } else if (conta >= 0 && volta > conta) {
                    d.periodo = conta;  // counted, and taken back whole later
                }
                // By the invoice or the delivery a car brings its own
                // proposal's value, exchanged or issued again later or not.
                if (!pelaBasePaga(b) && d.periodo >= 0)
                    d.credito = c.valor;
                const int regra = n.frota ? kFrota : kVarejo;
                d.descricao = QStringLiteral("nota %1 de %2 liberada %3, %4, desconto %5, %6 pagamento(s)%7%8")
                                  .arg(n.nota)
                                  .arg(gerador::quando(n.data), gerador::quando(n.liberacao))
                                  .arg(c.valor, 0, 'f', 2)
                                  .arg(c.desconto, 0, 'f', 2)
                                  .arg(n.pagamentos.size())
                                  .arg(c.devolvido == 0 ? QString()
                                                        : QStringLiteral(", devolvido ") + gerador::quando(c.devolvido))
                                  .arg(n.reemitida ? QStringLiteral(", reemitida") : QString());
                leis.deve(QStringLiteral("%1 %2 %3").arg(regra).arg(c.codigo).arg(n.nota), d);
            }
        }
        // A direct sale counts once in its month under both rules (no
        // transaction selects it out), with its value, or on the paid value
        // nothing paid.
        for (const VendaDireta& v : diretas)
            for (const int regra : {kVarejo, kFrota}) {
                const QString descricao = QStringLiteral("venda direta %1 de %2").arg(v.proposta).arg(gerador::quando(v.dia));
                leis.deve(QStringLiteral("%1 %2 %3").arg(regra).arg(v.veiculo).arg(v.proposta),
                          {1, pelaBasePaga(b) ? 0 : v.valor, NAN, periodoDe(v.dia), descricao});
            }
    }
};

}  // namespace

TEST_P(CalculoVeiculosMesesGerados, EachCarCreditedOnceNetAndTakenBackOnlyByItsRule)
{
    for (const Variante& v : kVariantes) {
        SCOPED_TRACE(v.nome);
        regras(v.base);
        gerador::Leis leis(GetParam());
        devidos(v.base, leis);
        for (int p = 0; p < gerador::kPeriodos; ++p)
            lancaPeriodo(p, v.base, leis);
        leis.confere(v.nome);
    }
}


namespace {

// A rule set whose tiers are edited after each month, and the edit (its
// cost-formula line goes up by 10 points each time too).
struct Edicao {
    const char* nome;
    Base base;
    const char* edita;
};
constexpr Edicao kEdicoes[] = {
    {"faixas por % de lucro", Base::Penalidade, "PER_FAIXA2 = PER_FAIXA2 + 1"},
    {"faixas por quantidade, valor por carro", Base::Quantidade, "VAL_FAIXA1 = VAL_FAIXA1 + 25, VAL_FAIXA2 = VAL_FAIXA2 + 50"},
    {"faixas por % de desconto", Base::Desconto, "PER_FAIXA1 = PER_FAIXA1 + 1"},
    {"faixa por valor de venda", Base::Valor, "VAL_FAIXA1 = VAL_FAIXA1 + 30"},
    {"faixas por lucro", Base::Lucro, "VAL_FAIXA1 = VAL_FAIXA1 - 10, VAL_FAIXA2 = VAL_FAIXA2 + 20"},
    {"1 % do valor pago", Base::Pago, "PER_FAIXA1 = PER_FAIXA1 + 1"},
    {"faixas por quantidade com percentuais, do valor pago", Base::QuantidadePago,
     "PER_FAIXA1 = PER_FAIXA1 + 1, PER_FAIXA2 = PER_FAIXA2 + 1"},
    {"sobre os totais, faixa por valor de venda", Base::Totais, "PER_FAIXA1 = PER_FAIXA1 + 1"},
};


}  // namespace

// The tiers of every kind and the cost-formula lines are edited after
// February and after March. When each month is paid before the edit, a
// return takes back what its sale's paid month stored (its car's commission
// and cost-formula commission); when none is, each month counts as computed
// now, under the last tiers and lines. Either way a car returned whole nets
// to nothing over the three months (its rows' commissions, the cost
// formula's included), and each sale and return carries its own proposal's
// value.
TEST_P(CalculoVeiculosMesesGerados, ReturnedCarNetsToNothingAcrossTierEditsPaidOrNot)
{
    SessaoDoProcesso sessao(apl, conexao);
    const QStringList codigos = periodosDosMeses();
    // Each car's own value under its rule, car and sale invoice.
    QHash<QString, double> valores;
    // The cars whose payments were all cancelled: their percentage nets to
    // nothing; the cost-formula commission of the car, still sold, stays.
    QSet<QString> canceladas;
    for (const NotaVenda& n : notas)
        for (const Carro& c : n.carros) {
            const QString k = QStringLiteral("%1 %2 %3").arg(n.frota ? kFrota : kVarejo).arg(c.codigo).arg(n.nota);
            valores.insert(k, c.valor);
            if (n.cancelada)
                canceladas.insert(k);
        }
    struct Linha {
        QString chave;
        double unidades, base, comissao;
    };
    for (const Edicao& e : kEdicoes) {
        for (const bool pago : {false, true}) {
            SCOPED_TRACE(std::string(e.nome) + (pago ? ", cada mês pago" : ", nenhum mês pago"));
            for (const char* t : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                                  "MCC_VEICULOS_PERIODO", "MCC_PECAS_PERIODO", "MCC_OFICINA_PERIODO",
                                  "MCC_BOQUETA_PERIODO", "MCC_CREDITO_VEICULO_PERIODO"})
                executa(QStringLiteral("DELETE FROM %1 WHERE COD_COMISSAO = 910").arg(QString::fromLatin1(t)));
            regras(e.base, true);
            std::vector<Linha> linhas[gerador::kPeriodos];
            auto roda = [&](int p) {
                gerador::datas(*motor, p);
                motor->inputs.periodo = codigos[p];
                Marca({910});
                const RunResult r = motor->Executar();
                ASSERT_TRUE(r.ok()) << r.message.toStdString();
                linhas[p].clear();
                TClientDataSet& d = motor->cdsAnaliticoVeiculo;
                for (d.First(); !d.Eof(); d.Next()) {
                    auto campo = [&](const char* c) { return d.FieldByName(QString::fromLatin1(c)).AsFloat(); };
                    const double venda = campo("VAL_VENDA");
                    const QString k = chave(d);
                    if (venda != 0) {
                        EXPECT_NEAR(std::abs(venda), valores.value(k), 0.005)
                            << "semente " << GetParam() << ", " << k.toStdString() << " no mês " << gerador::kMeses[p].mes
                            << ": não leva o valor da sua proposta";
                    }
                    linhas[p].push_back({k, venda > 0 ? 1.0 : venda < 0 ? -1.0 : 0.0,
                                         pelaBasePaga(e.base) ? campo("VAL_PAGAMENTO") : venda,
                                         campo("VAL_COMISSAO") +
                                             (canceladas.contains(k) ? 0.0 : campo("VAL_COMISSAO_CUSTEIO"))});
                }
                if (pago) {
                    const RunResult r = motor->Paga();
                    ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
                }
            };
            for (int p = 0; p < gerador::kPeriodos; ++p) {
                roda(p);
                if (p + 1 < gerador::kPeriodos) {
                    executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET %1 WHERE COD_REGRA IN (9001, 9005)")
                                .arg(QString::fromLatin1(e.edita)));
                    executa(QStringLiteral("UPDATE MCC_REGRA_FORMULA_CUSTEIO SET PER_COMISSAO = PER_COMISSAO + 10 "
                                           "WHERE COD_REGRA IN (9001, 9005)"));
                }
            }
            // Not paid, a month is what it computes now.
            if (!pago)
                for (int p = 0; p + 1 < gerador::kPeriodos; ++p)
                    roda(p);
            gerador::Leis leis(GetParam());
            devidos(e.base, leis, true);
            for (int p = 0; p < gerador::kPeriodos; ++p)
                for (const Linha& l : linhas[p])
                    leis.linha(p, l.chave, l.unidades, l.base, l.comissao);
            leis.confere(e.nome);
        }
    }
}

// The retail rule is unlinked from the scheme after a paid February and an
// equal rule takes its cars in March and April, each month paid: every
// credit is taken back once, the old rule's by the new one, so a car
// returned whole nets to nothing over the three months across the two rules
// (its commission and cost-formula commission), and none is counted twice.
TEST_P(CalculoVeiculosMesesGerados, ACarNetsOnceAcrossARuleReplacedBetweenPaidMonths)
{
    substituiRegra({{"1 % do valor pago", Base::Pago},
                    {"faixa por valor de venda, valor por carro", Base::Valor},
                    {"faixas por quantidade, valor por carro", Base::Quantidade},
                    {"1 % pela data da nota", Base::Nota}},
                   false);
}

// The same over payments cancelled in part, across two payments, in two
// steps, or whole and paid again: what the old rule was credited for a
// payment or a car is reversed by the new one, so each car is credited
// once net over the two rules, its value per car too.
TEST_P(CalculoVeiculosMesesGerados, ACarNetsOnceAcrossARuleReplacedOverCancelledPayments)
{
    cancelamentos(GetParam());
    substituiRegra({{"1 % do valor pago", Base::Pago}, {"valor por carro do valor pago", Base::CarroPago}}, true);
}

// Payments cancelled in part, across two payments in one entry, in two
// steps, or whole and paid again, over the generated months (two-car
// invoices among them, one car returned), with no rule or scheme changed
// between them, under a percentage, a value per car and quantity tiers
// paying a percentage or a value per car: every month's summary, rule and
// document rows are the same whether the months before it were paid or not
// (one answer paid or open), and when February, paid, is reopened after a
// paid March took part of it back, computed again and paid again (the same
// rows as at first, and the same April); each car is credited once net (a
// car paid, cancelled and paid again once, its value per car too), a car
// returned whole nets to nothing, and nothing is taken back beyond what was
// credited.
TEST_P(CalculoVeiculosMesesGerados, OneAnswerPaidOrOpenOverCancellationsInPartsAndAcrossPayments)
{
    cancelamentos(GetParam());
    umaRespostaPagoOuAberto({{"1 % do valor pago", Base::Pago},
                             {"valor por carro do valor pago", Base::CarroPago},
                             {"faixas por quantidade com percentuais, do valor pago", Base::QuantidadePago},
                             {"faixas por quantidade com valor por carro, do valor pago", Base::QuantidadeCarroPago}});
}

// Under every kind of rule not on the paid value (by the invoice or the
// delivery date, by profit, quantity, discount, sale value or profit tiers
// vehicle by vehicle, over the totals), nothing changed between the months:
// the same rows open and paid, and February reopened after a paid March took
// back its returns, computed again and paid again, gives its first rows and
// the same April.
TEST_P(CalculoVeiculosMesesGerados, OneAnswerPaidOrOpenUnderEveryKindWithFebruaryReopened)
{
    std::vector<Variante> bases(std::begin(kVariantes), std::end(kVariantes));
    bases.erase(std::remove_if(bases.begin(), bases.end(), [](const Variante& v) { return pelaBasePaga(v.base); }),
                bases.end());
    bases.push_back({"sobre os totais, faixa por valor de venda", Base::Totais});
    umaRespostaPagoOuAberto(bases);
}

// On the paid value, tiers by quantity that give each count its own
// percentage or value per car (0 to 1 car, 2, 3, 4 or more), the rules
// selling both kinds: direct sales in the months, sales returned in a later
// month and payments cancelled over the months. A month taking back a
// payment of an earlier month left open looks its tier up at the quantity
// that month's run counts (its direct sales in, its returns of sales of
// earlier months out): the same rows open and paid, and February reopened
// and paid again gives its first rows.
TEST_P(CalculoVeiculosMesesGerados, OneAnswerPaidOrOpenWithDirectSalesAndReturnsInTheCount)
{
    cancelamentos(GetParam());
    vendasDiretas(GetParam());
    umaRespostaPagoOuAberto({{"faixas por quantidade com percentuais, do valor pago", Base::QuantidadePago},
                             {"faixas por quantidade com valor por carro, do valor pago", Base::QuantidadeCarroPago}},
                            QStringLiteral("TIPO_VENDA = '11', FAIXA2_FIM = 2, FAIXA3_INI = 3, FAIXA3_FIM = 3, "
                                           "PER_FAIXA3 = PER_FAIXA2 * 1.5, VAL_FAIXA3 = 200, FAIXA4_INI = 4, "
                                           "FAIXA4_FIM = 99, PER_FAIXA4 = PER_FAIXA2 * 2, VAL_FAIXA4 = 250"));
}

// After a paid February, on the paid value: the salesperson of every other
// invoice corrected (900002 and 900003 swapped), 900003 moved to scheme 912
// (which runs the same rules), and the retail rule replaced by one of the
// other kind (a percentage by a value per car, or the reverse, or a value
// per car by quantity tiers by a percentage; the fleet rule edited to it),
// with payments cancelled over the months (in steps among them); March and
// April paid too. A take-back goes back from whom it credited, in the scheme
// that runs them now, once: each car is credited once net across the
// salespeople, schemes and rules; a car returned whole, or left with no
// payment, nets to nothing for each salesperson it credited; and no
// salesperson gives back, at any month, more than a car credited him.
TEST_P(CalculoVeiculosMesesGerados, ATakeBackFollowsWhomItCreditedAcrossCorrectionsSchemesAndKinds)
{
    SessaoDoProcesso sessao(apl, conexao);
    const QStringList codigos = periodosDosMeses();
    cancelamentos(GetParam());
    executa(QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (%1, "
                           "'VAREJO NOVA', 'V', 'S', 'VB07')")
                .arg(kVarejoNova));
    executa(QStringLiteral("INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, "
                           "CALC_DSR, DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 912, 'FORMULA MUDADA', '900003', 'N', "
                           "'N', 'N', 1)"));
    struct Troca {
        const char* nome;
        Base antes, depois;
    };
    for (const Troca& t : {Troca{"1 % trocada por valor por carro", Base::Pago, Base::CarroPago},
                           Troca{"valor por carro trocado por 1 %", Base::CarroPago, Base::Pago},
                           Troca{"valor por carro por quantidade trocado por 1 %", Base::QuantidadeCarroPago,
                                 Base::Pago}}) {
        SCOPED_TRACE(t.nome);
        for (const char* tabela : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                                   "MCC_VEICULOS_PERIODO", "MCC_CREDITO_VEICULO_PERIODO"})
            executa(QStringLiteral("DELETE FROM %1 WHERE COD_COMISSAO IN (910, 912)").arg(QString::fromLatin1(tabela)));
        executa(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO IN (910, 912)"));
        executa(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES "
                               "(7, 7, 910, 9001), (7, 7, 910, 9005), (7, 7, 912, 9001), (7, 7, 912, 9005)"));
        executa(QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '900002,900003' WHERE COD_COMISSAO = 910"));
        for (const NotaVenda& n : notas)
            executa(QStringLiteral("UPDATE FAT_NOTAS_VENDEDOR SET VENDEDOR = %1 WHERE NUMERO_NOTA_FISCAL = %2")
                        .arg(n.vendedor)
                        .arg(n.nota));
        regras(t.antes);
        gerador::Leis leis(GetParam());
        devidos(t.antes, leis, true);
        // By car and credited salesperson, each month's base and commission.
        std::map<std::pair<QString, int>, std::array<std::pair<double, double>, gerador::kPeriodos>> porVendedor;
        for (int p = 0; p < gerador::kPeriodos; ++p) {
            if (p == 1) {
                for (const NotaVenda& n : notas)
                    if (n.nota % 2 == 1)
                        executa(QStringLiteral("UPDATE FAT_NOTAS_VENDEDOR SET VENDEDOR = %1 WHERE NUMERO_NOTA_FISCAL = %2")
                                    .arg(n.vendedor == 72 ? 73 : 72)
                                    .arg(n.nota));
                executa(QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '900002' WHERE COD_COMISSAO = 910"));
                executa(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO IN (910, 912) AND "
                                       "COD_REGRA = 9001"));
                executa(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) "
                                       "VALUES (7, 7, 910, %1), (7, 7, 912, %1)")
                            .arg(kVarejoNova));
                regras(t.depois, false, kVarejoNova);
            }
            motor->inputs.periodo = codigos[p];
            if (p == 0)
                lancaPeriodo(p, t.antes, leis);
            else
                lancaPeriodo(p, t.antes, leis, nullptr, {910, 912});
            TClientDataSet& d = motor->cdsAnaliticoVeiculo;
            for (d.First(); !d.Eof(); d.Next()) {
                auto& conta = porVendedor[{chave(d), d.FieldByName(QStringLiteral("VENDEDOR")).AsInteger()}][p];
                conta.first += d.FieldByName(QStringLiteral("VAL_PAGAMENTO")).AsFloat();
                conta.second += d.FieldByName(QStringLiteral("VAL_COMISSAO")).AsFloat();
            }
            const RunResult pago = motor->Paga();
            ASSERT_EQ(pago.kind, RunResult::Ok) << pago.message.toStdString();
        }
        leis.confere(t.nome);
        // A car that nets to nothing overall nets to nothing for each
        // salesperson; none gives back beyond what a car credited him.
        QSet<QString> zerados;
        for (const NotaVenda& n : notas)
            for (const Carro& c : n.carros) {
                // As devidos counts it: a payment before February in February.
                double pago = 0;
                for (const Pagamento& p : n.pagamentos)
                    if (p.dia < EncodeDate(2026, 2, 1) || gerador::periodoDe(p.dia) >= 0)
                        pago += p.partes[size_t(&c - n.carros.data())];
                if ((c.devolvido != 0 && gerador::periodoDe(c.devolvido) >= 0) || (n.cancelada && std::abs(pago) < 0.005))
                    zerados.insert(QStringLiteral("%1 %2 %3").arg(n.frota ? kFrota : kVarejo).arg(c.codigo).arg(n.nota));
            }
        for (const auto& [chaveVendedor, meses] : porVendedor) {
            double base = 0, comissao = 0;
            for (int p = 0; p < gerador::kPeriodos; ++p) {
                base += meses[p].first;
                comissao += meses[p].second;
                EXPECT_TRUE(comissao > -0.005 && base > -0.005) << "semente " << GetParam() << ", " << chaveVendedor.first.toStdString()
                                            << ", vendedor " << chaveVendedor.second << ": devolve no mês "
                                            << gerador::kMeses[p].mes << " mais do que lhe foi creditado";
            }
            if (zerados.contains(chaveVendedor.first)) {
                EXPECT_NEAR(comissao, 0, 0.005) << "semente " << GetParam() << ", " << chaveVendedor.first.toStdString()
                                                << ", vendedor " << chaveVendedor.second
                                                << ": devolvido inteiro, não zera para quem creditou";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sementes, CalculoVeiculosMesesGerados, ::testing::Values(1u, 2u, 3u));
