#pragma once
// A text file written from a dataset by a column layout: each column reads one
// field of the current record, fits it to its width with its padding text (or
// leaves the width free when it has none) and falls back to its default value;
// a record becomes one line, the column values joined by the layout's
// separator (nothing between them for a fixed-width file). Lines end in CR LF
// and the file is written in the Windows ANSI code page (1252), as payroll
// systems read it.
//
// Layouts are made by the general-functions module (CriaLayoutTXT,
// CriaLayoutTXTHumanus) and shared by reference; the calls that add columns
// return the same layout, so they chain. A layout owns its columns.
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QIODevice;
class TClientDataSet;

// One column of a layout.
class TColuna {
public:
    TColuna(const QString& NomeColuna, const QString& FieldName, int Tamanho, const QVariant& ValorDefault,
            const QString& strPad);

    QString NomeColuna;  // title, for the layout's description
    QString FieldName;   // the dataset field the column reads
    int Tamanho = 0;     // width: values are cut to it
    QString strPad;      // padding put in front up to the width; empty: no padding
    // Written when the record gives nothing; an invalid value or an empty text
    // means "no default". A double is written with two implied decimals.
    QVariant ValorDefault;

    // The column's text for the current record of `dataset` (a field missing
    // from the dataset is no error: the default is written), as the file's
    // line carries it: no line break nor `separador` (a blank in their
    // place), each character the code page lacks one '?', and cut to the
    // width counted on those characters.
    QString Valor(const TClientDataSet& dataset, const QString& separador = QString()) const;
};

class ILayoutTXT {
public:
    virtual ~ILayoutTXT() = default;

    // Appends a column and answers the same layout.
    virtual std::shared_ptr<ILayoutTXT> AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho,
                                                  const QString& strPad, const QVariant& ValorDefault) = 0;
    // The same with an empty text as default.
    virtual std::shared_ptr<ILayoutTXT> AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho,
                                                  const QString& strPad) = 0;
    // The column at a 0-based position; null outside 0 .. Count - 1.
    virtual TColuna* ColunaPorID(int Index) const = 0;
    // The first column of that field name or title, letter case ignored; null when none.
    virtual TColuna* ColunaPorFieldName(const QString& FieldName) const = 0;
    virtual TColuna* ColunaPorNomeColuna(const QString& NomeColuna) const = 0;
    // "LAYOUT", then one line per column ("Competência - 6 posições"), each
    // line ended by CR LF.
    virtual QString TextoLayout() const = 0;
    // Writes every record of the dataset from the first into an open file, one
    // line each; false (nothing written) for no dataset or an empty one.
    virtual bool GeraArquivo(TClientDataSet* dataset, QIODevice& arquivo) const = 0;
    // The same into the file of that name, made anew; its folder (the current
    // one when the name has none) is created with its parents. A name without
    // a file name raises "Arquivo inválido!"; a file that cannot be written
    // raises the reason.
    virtual bool GeraArquivo(TClientDataSet* dataset, const QString& Arquivo) const = 0;
};

class TLayoutTxt : public ILayoutTXT, public std::enable_shared_from_this<TLayoutTxt> {
public:
    explicit TLayoutTxt(const QString& Separador);

    std::shared_ptr<ILayoutTXT> AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho,
                                          const QString& strPad, const QVariant& ValorDefault) override;
    std::shared_ptr<ILayoutTXT> AddColuna(const QString& Coluna, const QString& FieldName, int Tamanho,
                                          const QString& strPad) override;
    TColuna* ColunaPorID(int Index) const override;
    TColuna* ColunaPorFieldName(const QString& FieldName) const override;
    TColuna* ColunaPorNomeColuna(const QString& NomeColuna) const override;
    QString TextoLayout() const override;
    bool GeraArquivo(TClientDataSet* dataset, QIODevice& arquivo) const override;
    bool GeraArquivo(TClientDataSet* dataset, const QString& Arquivo) const override;

    int Count() const { return int(colunas.size()); }
    QString Separador;

private:
    std::vector<std::unique_ptr<TColuna>> colunas;
};

namespace functions {
// The text padded in front with `pad` up to `largura`; when a padding of
// several characters passes the width, its last `largura` characters. A text
// already as long or longer comes back unchanged.
QString preencheLayout(const QString& texto, int largura, const QString& pad);
}  // namespace functions
