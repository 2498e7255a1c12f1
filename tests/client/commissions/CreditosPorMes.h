#pragma once
// What a calculator credited over consecutive months, by document key (the
// rule, the document and the credited user, as each test writes it), held
// against what each document is due: once, in its month, with its value.
#include <QString>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace calculo {

struct Credito {
    int mes;
    double valor;
};
using Creditos = std::multimap<QString, Credito>;

// Every expected document credited once, in its month, with its value; no
// other document credited (none outside the months, none returned whole).
inline void confereUmaVez(const Creditos& creditados, const std::map<QString, Credito>& esperados)
{
    for (const auto& [chave, credito] : creditados)
        EXPECT_TRUE(esperados.count(chave)) << "creditado sem ser esperado: " << chave.toStdString();
    for (const auto& [chave, esperado] : esperados) {
        SCOPED_TRACE(chave.toStdString());
        const auto [de, ate] = creditados.equal_range(chave);
        ASSERT_EQ(std::distance(de, ate), 1);
        EXPECT_EQ(de->second.mes, esperado.mes);
        EXPECT_DOUBLE_EQ(de->second.valor, esperado.valor);
    }
}

}  // namespace calculo
