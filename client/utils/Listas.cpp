#include "client/utils/Listas.h"

#include "client/utils/uDatas.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Formats.h"

#include <algorithm>

namespace {

[[noreturn]] void ErroIndice(int i)
{
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(i));
}

// The two parts of a range entry, blanks left out.
void PartesGrupo(const QString& entrada, QString& primeira, QString& segunda)
{
    primeira.clear();
    segunda.clear();
    int parte = 0;
    for (QChar c : entrada) {
        if (c == u'-') {
            if (++parte > 1) break;
            continue;
        }
        if (c == u' ') continue;
        (parte == 0 ? primeira : segunda) += c;
    }
}

struct NaoInteiro {};

qint64 ValorInteiro(const QString& s)
{
    bool ok = false;
    const qint64 v = s.trimmed().toLongLong(&ok);
    if (!ok) throw NaoInteiro{};
    return v;
}

// Partition sort by whole-number value; a conversion failure unwinds it in place.
void Particiona(QStringList& l, qsizetype esq, qsizetype dir)
{
    while (esq < dir) {
        const qint64 pivo = ValorInteiro(l[esq + (dir - esq) / 2]);
        qsizetype i = esq, j = dir;
        while (i <= j) {
            while (ValorInteiro(l[i]) < pivo) ++i;
            while (ValorInteiro(l[j]) > pivo) --j;
            if (i <= j) {
                l.swapItemsAt(i, j);
                ++i;
                --j;
            }
        }
        if (j - esq < dir - i) {
            Particiona(l, esq, j);
            esq = i;
        } else {
            Particiona(l, i, dir);
            dir = j;
        }
    }
}

}  // namespace

bool TStringLista::Encontra(const QString& PString, int& PIndex) const
{
    PIndex = int(indexOf(PString));
    return PIndex >= 0;
}

bool TStringLista::EncontraGrupo(const QString& PString, int& PIndex) const
{
    QString primeira, segunda;
    for (qsizetype i = 0; i < size(); ++i) {
        PartesGrupo(at(i), primeira, segunda);
        if (primeira == PString || segunda == PString) {
            PIndex = int(i);
            return true;
        }
    }
    PIndex = -1;
    return false;
}

void TStringLista::CarregaQuery(TClientDataSet& PQuery, int PCampo)
{
    clear();
    if (PCampo < 0 || PCampo >= PQuery.FieldCount()) return;
    PQuery.First();
    append(PQuery.Fields(PCampo).AsString());
    if (!PQuery.Eof()) PQuery.Next();
    int i = 0;
    while (!PQuery.Eof()) {
        const QString texto = PQuery.Fields(PCampo).AsString();
        if (!Encontra(texto, i)) append(texto);
        PQuery.Next();
    }
}

void TStringLista::CarregaDataSet(TClientDataSet& PDataSet, int PCampo)
{
    CarregaQuery(PDataSet, PCampo);
}

void TStringLista::CarregaQueryGrupo(TClientDataSet& PQuery, int PCampo1, int PCampo2,
                                     const QString& Separador)
{
    clear();
    if (PCampo1 < 0 || PCampo1 >= PQuery.FieldCount() || PCampo2 < 0 || PCampo2 >= PQuery.FieldCount())
        return;
    TStringLista grupos;
    grupos.CarregaQuery(PQuery, PCampo2);
    for (qsizetype g = 0; g < grupos.size(); ++g) {
        qsizetype linha = 0;
        for (PQuery.First(); !PQuery.Eof(); PQuery.Next()) {
            if (PQuery.Fields(PCampo2).AsString() != grupos[g]) continue;
            const QString texto = PQuery.Fields(PCampo1).AsString();
            if (g == 0) {
                if (!texto.isEmpty()) append(texto);
                continue;
            }
            if (linha < size()) (*this)[linha] += Separador + texto;
            else append(Separador + texto);
            ++linha;
        }
    }
}

void TStringLista::CarregaDatasGrupo(const QString& PData1, const QString& PData2,
                                     const QString& PData3, const QString& PPeriodo)
{
    clear();
    if (PPeriodo == u"Diario") {
        const TDateTime inicio = utils::LeData(PData1);
        const TDateTime fim = utils::LeData(PData2);
        const TDateTime outro = utils::LeData(PData3);
        for (int d = 0; inicio + d <= fim; ++d)
            append(DateToStr(inicio + d) + QStringLiteral("- ") + DateToStr(outro + d));
        return;
    }
    QString primeiro = PData1, segundo = PData3;
    while (primeiro <= PData2) {
        append(primeiro + QStringLiteral("- ") + segundo);
        const QString proximo = SomaMesAnoMes(primeiro, 1);
        if (proximo <= primeiro)
            throw EConvertError(QStringLiteral("'%1' não é um ano/mês válido.").arg(primeiro));
        primeiro = proximo;
        segundo = SomaMesAnoMes(segundo, 1);
    }
}

void TStringLista::ConvAmPMa()
{
    for (QString& e : *this) {
        const qsizetype traco = e.indexOf(u'-');
        if (traco < 0) e = AmPMesAno(e);
        else e = AmPMesAno(e.left(traco)) + u'-' + AmPMesAno(e.mid(traco + 1));
    }
}

void TStringLista::CarregaDeStringVirgula(const QString& PString)
{
    clear();
    for (QString peca : PString.split(u',')) {
        peca.remove(u'"');
        append(peca.trimmed());
    }
}

void TStringLista::SortInt()
{
    if (size() < 2) return;
    try {
        Particiona(*this, 0, size() - 1);
    } catch (const NaoInteiro&) {
        // stops where it is
    }
}

void TIntList::Add(qint64 PValor)
{
    Lista.push_back(PValor);
    VCount = int(Lista.size());
}

qint64 TIntList::GetInts(int PPosicao) const
{
    if (PPosicao < 0 || PPosicao >= VCount) ErroIndice(PPosicao);
    return Lista[size_t(PPosicao)];
}

void TIntList::SetInts(int PPosicao, qint64 PValor)
{
    if (PPosicao < 0 || PPosicao >= VCount) return;
    Lista[size_t(PPosicao)] = PValor;
}

bool TIntList::Find(qint64 PValor, int& PPosicao) const
{
    for (int i = 0; i < VCount; ++i) {
        if (Lista[size_t(i)] == PValor) {
            PPosicao = i;
            return true;
        }
    }
    PPosicao = 0;
    return false;
}

qint64 TIntList::Delete(int PPosicao)
{
    if (PPosicao < 0 || PPosicao >= VCount) ErroIndice(PPosicao);
    const qint64 v = Lista[size_t(PPosicao)];
    Lista.erase(Lista.begin() + PPosicao);
    VCount = int(Lista.size());
    return v;
}

void TIntList::Sort()
{
    if (VCount >= 2) std::sort(Lista.begin(), Lista.end());
}

void TIntList::Clear()
{
    Lista.clear();
    VCount = 0;
}
