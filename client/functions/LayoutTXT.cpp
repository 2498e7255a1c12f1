/*
 * Turns dataset records into the lines of a column-based text file. A factory creates the layout,
 * chained AddColuna calls append columns in output order, and GeraArquivo walks the dataset,
 * asking each column for its text and joining the results with the separator. A column reads
 * whichever record the dataset stands on, falls back to its default and cuts to its width. The
 * GeraArquivo that takes a name prepares the folder and file, then hands the open file to the one
 * that writes.
 */
#include "client/functions/LayoutTXT.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "client/functions/udmFuncoesGerais.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"

namespace {

const QString kFimLinhaLayout = QStringLiteral("\r\n");
// Amounts are written with two decimals; the currency type keeps four.
const QString kMascaraValorLayout = QStringLiteral("0.00");
constexpr int kCasasMoedaLayout = 4;
constexpr qint64 kUnidadesMoeda = 10000;  // units of the currency type in one
// Beyond this the currency type's units no longer fit a double exactly.
constexpr double kMaiorMoeda = 1e11;

// In a padded column these types get two implied decimals and the others keep their text: 57 at
// width 6 with "0" gives 005700 from a float field and 000057 from an integer one.
bool campoFlutuante(const TField& f)
{
    return f.DataType() == ftFloat || f.DataType() == ftCurrency;
}

// An amount as the currency type holds it (four places, exact), written with
// two: a half cent goes away from zero, as FormatFloat rounds a decimal, so
// 1,005 is 1,01 though its double lies a hair below the half.
QString valorMoeda(double v)
{
    const double quatroCasas = data::roundDecimal(v, kCasasMoedaLayout);
    // Infinity and NaN have no integer count for llround to give, so they, and amounts of 1e11 or
    // more, are formatted directly.
    if (!std::isfinite(quatroCasas) || std::fabs(quatroCasas) >= kMaiorMoeda)
        return FormatFloat(kMascaraValorLayout, quatroCasas);
    // For 2.344 this is 23440 units; adding half a cent, 50, and dividing by 100 gives 234 cents,
    // so 2.34. Integer division truncates towards zero, which is why a negative amount has the
    // half subtracted: -1.005 becomes -101 cents.
    const qint64 decimosMilesimos = std::llround(quatroCasas * kUnidadesMoeda);
    const qint64 meioCentavo = kUnidadesMoeda / 200;
    const qint64 centavos =
        (decimosMilesimos + (decimosMilesimos < 0 ? -meioCentavo : meioCentavo)) / (kUnidadesMoeda / 100);
    return FormatFloat(kMascaraValorLayout, double(centavos) / 100.0);
}

// An amount with two implied decimals: "0.00" without its separator.
QString valorSemSeparador(double v)
{
    return valorMoeda(v).remove(FormatSettings().DecimalSeparator);
}

// Decides how a padded default is written: a double 5.0 at width 4 with "0" becomes 0500, while an
// integer 5 becomes 0005.
bool defaultDecimal(const QVariant& v)
{
    const int tipo = v.typeId();
    return tipo == QMetaType::Double || tipo == QMetaType::Float;
}

QString textoDoDefault(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // A double gets here only from a column without padding, which therefore writes its plain
    // decimal text and not two implied decimals.
    return defaultDecimal(v) ? FloatToStr(v.toDouble()) : v.toString();
}

}  // namespace

QString functions::preencheLayout(const QString& texto, int largura, const QString& pad)
{
    // An empty pad must leave here, since prepending it would never lengthen the text and the loop
    // would not end.
    if (texto.size() >= largura || pad.isEmpty())
        return texto;
    QString r = texto;
    while (r.size() < largura)
        r.prepend(pad);
    // With "7", pad "ab" and width 4 the loop stops at "abab7", of which the last four characters,
    // "bab7", are kept.
    return r.size() > largura ? r.right(largura) : r;
}

// ---------------------------------------------------------------------------
// TColuna

TColuna::TColuna(const QString& NomeColuna, const QString& FieldName, int Tamanho, const QVariant& ValorDefault,
                 const QString& strPad)
    : NomeColuna(NomeColuna), FieldName(FieldName), Tamanho(Tamanho), strPad(strPad), ValorDefault(ValorDefault)
{
}

QString TColuna::Valor(const TClientDataSet& dataset, const QString& separador) const
{
    // Texts as the line carries them, before they are padded or cut, so the
    // width is counted on what is written.
    const auto naLinha = [&separador](const QString& t) { return TextoCampoArquivo(t, separador); };
    QString texto;
    // A missing field leaves the text empty, which is what sends the column to its default further
    // down.
    if (const TField* f = dataset.FindField(FieldName)) {
        const QString campo = f->AsString();
        if (strPad.isEmpty()) {
            if (campoFlutuante(*f) && !campo.isEmpty()) {
                const double v = f->AsFloat();
                texto = v != std::trunc(v) ? valorMoeda(v) : campo;
            } else {
                texto = naLinha(campo);
            }
        } else if (IsNumber(campo) && f->AsFloat() > 0) {
            // Only positive numbers are written; anything else falls to the default.
            texto = functions::preencheLayout(campoFlutuante(*f) ? valorSemSeparador(f->AsFloat()) : campo, Tamanho, strPad);
        }
    }
    if (texto.isEmpty()) {
        if (strPad.isEmpty())
            texto = naLinha(textoDoDefault(ValorDefault));
        else if (defaultDecimal(ValorDefault))
            texto = functions::preencheLayout(valorSemSeparador(ValorDefault.toDouble()), Tamanho, strPad);
        else
            texto = functions::preencheLayout(naLinha(textoDoDefault(ValorDefault)), Tamanho, strPad);
    }
    // Text longer than the width loses its right end, in padded columns too: 12345 at width 3
    // leaves 123. The max matters because left() returns the whole string for a negative count.
    return texto.left(std::max(Tamanho, 0));
}

// ---------------------------------------------------------------------------
// TLayoutTxt

TLayoutTxt::TLayoutTxt(const QString& Separador) : Separador(Separador) {}

std::shared_ptr<ILayoutTXT> TLayoutTxt::AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho,
                                                  const QString& strPad, const QVariant& ValorDefault)
{
    // TColuna takes the default before the padding, the reverse of this method's order. Each
    // column is its own heap object, so pointers given out by the look-ups stay good when more
    // columns are added, for as long as the layout lives.
    colunas.push_back(std::make_unique<TColuna>(Coluna, FieldName, Tamanho, ValorDefault, strPad));
    // Works only while a shared_ptr owns the layout, as CriaLayoutTXT arranges; otherwise it
    // throws bad_weak_ptr.
    return shared_from_this();
}

std::shared_ptr<ILayoutTXT> TLayoutTxt::AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho,
                                                  const QString& strPad)
{
    return AddColuna(Coluna, FieldName, Tamanho, strPad, QString());
}

TColuna* TLayoutTxt::ColunaPorID(int Index) const
{
    return Index >= 0 && Index < Count() ? colunas[size_t(Index)].get() : nullptr;
}

TColuna* TLayoutTxt::ColunaPorFieldName(const QString& FieldName) const
{
    for (const auto& c : colunas)
        if (c->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

TColuna* TLayoutTxt::ColunaPorNomeColuna(const QString& NomeColuna) const
{
    for (const auto& c : colunas)
        if (c->NomeColuna.compare(NomeColuna, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

QString TLayoutTxt::TextoLayout() const
{
    QString r = QStringLiteral("LAYOUT") + kFimLinhaLayout;
    for (const auto& c : colunas)
        r += QStringLiteral("%1 - %2 ").arg(c->NomeColuna).arg(c->Tamanho) +
             (c->Tamanho < 2 ? QStringLiteral("posição") : QStringLiteral("posições")) + kFimLinhaLayout;
    return r;
}

bool TLayoutTxt::GeraArquivo(TClientDataSet* dataset, QIODevice& arquivo) const
{
    if (!dataset || !dataset->Active() || dataset->IsEmpty())
        return false;
    // This moves the caller's own cursor and leaves it past the last record. Lines go out one at a
    // time, so when a write fails the earlier ones have already been passed to the device.
    for (dataset->First(); !dataset->Eof(); dataset->Next()) {
        QStringList valores;
        for (const auto& c : colunas)
            valores << c->Valor(*dataset, Separador);
        if (arquivo.write(ToWin1252(valores.join(Separador) + kFimLinhaLayout)) < 0)
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo: ") +
                            data::fileFailureReason(arquivo.errorString()));
    }
    return true;
}

bool TLayoutTxt::GeraArquivo(TClientDataSet* dataset, const QString& Arquivo) const
{
    const QString caminho = os::isWindowsPath(Arquivo) ? os::mapPath(Arquivo) : Arquivo;
    const QFileInfo info(caminho);
    // completeBaseName is what precedes the last dot, so ".txt" counts as nameless, just like a
    // path ending in a slash.
    if (info.completeBaseName().trimmed().isEmpty() || caminho.endsWith(u'/'))
        throw Exception(QStringLiteral("Arquivo inválido!"));
    const QString pasta = info.absolutePath();
    if (!QDir().mkpath(pasta))
        throw Exception(QStringLiteral("Não foi possível criar a pasta [%1].").arg(pasta));
    QFile arquivo(info.absoluteFilePath());
    // The file is created or emptied before the dataset is examined, so a false answer still
    // leaves an empty file.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(data::fileNotWrittenMessage(Arquivo, arquivo.errorString()));
    // QFile closes on every way out.
    return GeraArquivo(dataset, arquivo);
}

// ---------------------------------------------------------------------------
// The module's factories

std::shared_ptr<ILayoutTXT> TdmFuncoesGerais::CriaLayoutTXT(const QString& Separador)
{
    return std::make_shared<TLayoutTxt>(Separador);
}

std::shared_ptr<ILayoutTXT> TdmFuncoesGerais::CriaLayoutTXTHumanus()
{
    // The order of the calls is the order on the line. Columns with a padding text fill their
    // width, so a record without VERBA gives 0000 there; the four with empty padding may come out
    // empty, yet their separators remain and the line keeps twelve values.
    return CriaLayoutTXT(QStringLiteral(";"))
        ->AddColuna(QStringLiteral("Número de Matrícula"), QStringLiteral("USUARIO"), 10, QStringLiteral("0"))
        ->AddColuna(QStringLiteral("Código da Empresa"), QStringLiteral("EMPRESA"), 3, QStringLiteral("0"))
        ->AddColuna(QStringLiteral("Número da Filial"), QStringLiteral("REVENDA"), 4, QStringLiteral("0"))
        ->AddColuna(QStringLiteral("Tipo de Pessoa"), QStringLiteral("TP_PESSOA"), 2, QStringLiteral("M"))
        ->AddColuna(QStringLiteral("Código da Folha de Pagto."), QStringLiteral("COD_PGTO"), 4, QStringLiteral("0"))
        ->AddColuna(QStringLiteral("Competência"), QStringLiteral("COMPETENCIA"), 6, QStringLiteral("0"))
        ->AddColuna(QStringLiteral("Código da Rubrica"), QStringLiteral("VERBA"), 4, QStringLiteral("0"))
        ->AddColuna(QStringLiteral("Data do Lançamento"), QStringLiteral("DT_LANCAMENTO"), 10, QString())
        ->AddColuna(QStringLiteral("Código da Lotação"), QStringLiteral("COD_LOTACAO"), 17, QStringLiteral("X"))
        ->AddColuna(QStringLiteral("Código do Centro de Custo"), QStringLiteral("COD_CENTRO_CUSTO"), 17, QString())
        ->AddColuna(QStringLiteral("Campo de Referência"), QStringLiteral("CP_REFERENCIA"), 18, QString())
        ->AddColuna(QStringLiteral("Campo de Valor"), QStringLiteral("VALOR_COMISSAO"), 18, QString());
}
