#pragma once
// Seeded months of documents and the laws every calculator keeps over
// consecutive periods (February, March and April 2026, each run on its own):
//   - each document is credited once net: its units, base and commission
//     over the periods are what it is due (nothing for one returned whole,
//     cancelled or dated outside the periods);
//   - it is counted in one period at most, the one it is due in, with what
//     it brings there;
//   - it is taken back only by the rule that credited it, no earlier than it
//     was credited and by no more than that: its running units and base under
//     a rule never fall below nothing;
//   - nothing is credited that the generator did not make due.
// A document is a key the test writes (rule, document, credited user); the
// rows of a return count under its sale's key. A broken law names the seed,
// the document and the figures.
#include <QDate>
#include <QString>
#include <QTime>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>

#include "client/commissions/CalculationEngine.h"
#include "platform/data/DateTime.h"

namespace gerador {

struct Mes {
    int mes, ultimo;
};
inline constexpr Mes kMeses[] = {{2, 28}, {3, 31}, {4, 30}};
inline constexpr int kPeriodos = 3;
inline constexpr int kUltimoSegundo = 86399;

// Day `d` of month `m` of 2026, `s` seconds in.
inline double instante(int m, int d, int s = 0)
{
    return EncodeDate(2026, m, d) + s / 86400.0;
}

inline int ultimoDia(int m)
{
    return int(EncodeDate(2026, m + 1, 1) - EncodeDate(2026, m, 1));
}

// The period index (0..2) an instant falls in, -1 outside the three months.
inline int periodoDe(double t)
{
    for (int p = 0; p < kPeriodos; ++p)
        if (t >= EncodeDate(2026, kMeses[p].mes, 1) && t < EncodeDate(2026, kMeses[p].mes + 1, 1))
            return p;
    return -1;
}

// The run's dates: period `p`'s first and last days.
inline void datas(commissions::CalculationEngine& motor, int p)
{
    motor.inputs.dataIni = int(EncodeDate(2026, kMeses[p].mes, 1));
    motor.inputs.dataFim = int(EncodeDate(2026, kMeses[p].mes, kMeses[p].ultimo));
}

// The key of what rule `regra` pays `usuario` on its rule row.
inline QString comissao(int regra, int usuario)
{
    return QStringLiteral("%1 comissão de %2").arg(regra).arg(usuario);
}

inline QString texto(double valor)
{
    return QString::number(valor, 'f', 10);
}

// "dd/mm hh:mm:ss" of an instant of 2026.
inline QString quando(double t)
{
    const int segundos = int(std::lround((t - std::floor(t)) * 86400));
    return QDate(1899, 12, 30).addDays(qint64(std::floor(t))).toString(QStringLiteral("dd/MM")) + u' ' +
           QTime(0, 0).addSecs(segundos).toString(QStringLiteral("hh:mm:ss"));
}

// Draws from a fixed seed; the same seed makes the same months on every
// platform (the engine's raw output, no library distribution).
class Sorteio {
public:
    explicit Sorteio(unsigned semente) : g_(semente) {}

    int entre(int de, int ate) { return de + int(g_() % unsigned(ate - de + 1)); }
    bool chance(int porCento) { return entre(1, 100) <= porCento; }

    // An instant of month `m`: often the first or the last day, at
    // midnight, midday or the last second of the day.
    double instante(int m)
    {
        const int ultimo = ultimoDia(m);
        const int d = chance(20) ? 1 : chance(25) ? ultimo : entre(1, ultimo);
        const int s = chance(30) ? 0 : chance(40) ? kUltimoSegundo : 12 * 3600;
        return gerador::instante(m, d, s);
    }
    // An instant of the three months, or of the month before or after them
    // one time in `fora` (0: never).
    double instanteQualquer(int fora = 0)
    {
        if (fora && entre(1, fora) == 1)
            return chance(50) ? instante(1) : instante(5);
        return instante(kMeses[entre(0, kPeriodos - 1)].mes);
    }
    // An instant `de` to `ate` whole days after `t`, at one of the times
    // above (never the same day when `de` > 0).
    double depois(double t, int de, int ate)
    {
        const int s = chance(30) ? 0 : chance(40) ? kUltimoSegundo : 12 * 3600;
        return std::floor(t) + entre(de, ate) + s / 86400.0;
    }

private:
    std::mt19937 g_;
};

// What a document is due over the periods.
struct Devido {
    double unidades = 0, base = 0, comissao = 0;  // comissao NAN: not checked
    int periodo = -1;  // where it counts; -1: in none
    QString descricao;  // the document as generated, for a failure
    // The base it brings to that period, taken back whole later when it is
    // returned; NAN: not checked.
    double credito = NAN;
};

class Leis {
public:
    explicit Leis(unsigned semente) : semente_(semente) {}

    void deve(const QString& chave, const Devido& d) { devidos_[chave] = d; }
    bool devido(const QString& chave) const { return devidos_.count(chave) != 0; }

    // One detail row of period `p`. A period counts the document when its
    // rows leave units in it or, for documents counted by value (`marca`),
    // a value.
    void linha(int p, const QString& chave, double unidades, double base, double comissao, bool marca = false)
    {
        Conta& c = contas_[chave];
        c.unidades[p] += unidades;
        c.base[p] += base;
        c.comissao[p] += comissao;
        if (marca)
            c.marcada[p] += base;
    }

    // Each rule row's commission of period `p`, under `comissao`.
    void comissoes(int p, TClientDataSet& regras)
    {
        for (regras.First(); !regras.Eof(); regras.Next())
            linha(p,
                  comissao(regras.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(),
                           regras.FieldByName(QStringLiteral("VENDEDOR")).AsInteger()),
                  0, 0, regras.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat());
    }

    // Every law over every document; `caso` names the rule set run.
    void confere(const std::string& caso) const
    {
        for (const auto& [chave, conta] : contas_)
            if (!devidos_.count(chave) && conta.algum())
                falha(caso, chave, "creditado sem ser devido", conta, Devido{});
        for (const auto& [chave, devido] : devidos_) {
            const auto it = contas_.find(chave);
            const Conta conta = it == contas_.end() ? Conta{} : it->second;
            if (std::abs(conta.total(conta.unidades) - devido.unidades) > kQuase ||
                std::abs(conta.total(conta.base) - devido.base) > kCentavo ||
                (!std::isnan(devido.comissao) && std::abs(conta.total(conta.comissao) - devido.comissao) > kCentavo))
                falha(caso, chave,
                      devido.unidades == 0 && devido.base == 0 ? "não zera (devolvido inteiro ou fora dos períodos)"
                                                               : "não creditado uma vez líquido",
                      conta, devido);
            int contados = 0, onde = -1;
            for (int p = 0; p < kPeriodos; ++p)
                if (conta.unidades[p] > kQuase || conta.marcada[p] > kCentavo) {
                    ++contados;
                    onde = p;
                }
            if (contados > 1 || onde != devido.periodo)
                falha(caso, chave, "contado em dois períodos ou fora do seu", conta, devido);
            else if (onde >= 0 && !std::isnan(devido.credito) && std::abs(conta.base[onde] - devido.credito) > kCentavo)
                falha(caso, chave, "creditado no seu período por outro valor", conta, devido);
            // Running sums under the rule: what was taken back was credited.
            double unidades = 0, base = 0;
            for (int p = 0; p < kPeriodos; ++p) {
                unidades += conta.unidades[p];
                base += conta.base[p];
                if (unidades < -kQuase || base < -kCentavo) {
                    falha(caso, chave, "tira de volta o que não creditou", conta, devido);
                    break;
                }
            }
        }
    }

private:
    static constexpr double kCentavo = 0.005, kQuase = 1e-9;

    struct Conta {
        double unidades[kPeriodos] = {}, base[kPeriodos] = {}, comissao[kPeriodos] = {}, marcada[kPeriodos] = {};
        static double total(const double (&v)[kPeriodos]) { return v[0] + v[1] + v[2]; }
        bool algum() const
        {
            for (int p = 0; p < kPeriodos; ++p)
                if (unidades[p] != 0 || base[p] != 0 || comissao[p] != 0)
                    return true;
            return false;
        }
    };

    void falha(const std::string& caso, const QString& chave, const char* lei, const Conta& c, const Devido& d) const
    {
        std::ostringstream s;
        s.precision(12);
        s << "semente " << semente_ << ", " << caso << ", documento " << chave.toStdString() << ": " << lei
          << "\n  por período (unidades/base/comissão):";
        for (int p = 0; p < kPeriodos; ++p)
            s << "  " << kMeses[p].mes << ": " << c.unidades[p] << " / " << c.base[p] << " / " << c.comissao[p];
        s << "\n  devido: " << d.unidades << " / " << d.base << " / " << d.comissao << " no período "
          << (d.periodo < 0 ? std::string("nenhum") : std::to_string(kMeses[d.periodo].mes)) << "\n  "
          << d.descricao.toStdString();
        ADD_FAILURE() << s.str();
    }

    unsigned semente_;
    std::map<QString, Devido> devidos_;
    std::map<QString, Conta> contas_;
};

}  // namespace gerador
