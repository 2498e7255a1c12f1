#pragma once
// The plain-rows grid of the screen framework: a QTableView over a client
// dataset with a check-mark selection column "SEL", zebra rows, sorting by a
// click on a column title, frozen leading columns and titles set with the right
// mouse button, a per-user column layout kept in GER_USUARIO_GRID (order, width,
// title, frozen columns) and an export of the rows to a semicolon-separated
// Windows-1252 text file.
//
// The layout travels like the configurable grid's configurations: in the
// "DATASNAP" mode read through the remote provider "dspDBGridVKR" and written
// through the connection proxy inside one transaction (a failed save leaves the
// stored layout as it was). Main thread only.
#include <QIcon>
#include <QList>
#include <QTableView>

#include "platform/ui/DataSetModel.h"

class TDataSource;
class TSQLConnection;
class TdmConexaoServerClient;
struct TDSProviderConnection;

namespace components {
class TDBGridVKRModel;
}

// One column of the grid: its field, title and width (index = display order).
struct TColumnVKR {
    QString FieldName;
    QString Title;
    int Width = 80;
};

class TDBGridVKR : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridVKR(QWidget* parent = nullptr);
    ~TDBGridVKR() override;

    // --- Published properties -------------------------------------------------
    // Frozen columns, the row indicator counted (1: none of the data columns).
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);
    bool GridSelecao = false;
    // Check-mark images: 0 unchecked, 1 checked; the selection column needs both.
    QList<QIcon> ImageListSelecao;
    bool Ordenar = true;
    QString CamposOrdenacaoFixa;
    bool Zebrar = true;
    bool GravarEstado = true;
    TSQLConnection* SQLConnection = nullptr;
    QString NomeFormPai;
    QString Tecnologia;
    TDSProviderConnection* RemoteServer = nullptr;
    TdmConexaoServerClient* ConexaoServerClient = nullptr;
    int Idioma = 1;
    int Usuario = 0;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    // Columns in display order; empty before a data source gives the dataset's visible fields.
    const QList<TColumnVKR>& Columns() const { return columns_; }
    void SetColumns(const QList<TColumnVKR>& columns);
    void SetColumnTitle(int index, const QString& title);
    void MoveColumn(int from, int to);
    int ColumnIndex(const QString& fieldName) const;  // case-insensitive, -1 when absent

    void MarcarTodos();
    void DesMarcarTodos();
    void LeEstado();
    void GravaEstado();
    // Deletes the stored layout (Shift+R).
    void ApagaEstado();
    void ExportToTxt();

    // A mouse release on a title: `column` counts the row indicator as 0.
    void TituloMouseUp(int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // A click on a data cell (toggles the selection column).
    void CelulaClick(int row, int column);
    bool OrdenacaoAtiva() const { return sortActive_; }
    bool EstadoLido() const { return layoutRead_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class components::TDBGridVKRModel;
    QString nomeUnit() const;
    QString whereLayout() const;
    bool modoDataSnap() const;
    void aplicaColunas();
    void aplicaEstado(TClientDataSet& linhas);
    void ordena(int index);
    void marca(bool valor);
    void syncFrozen();
    bool ehSelecao(int index) const;

    TDataSource* dataSource_ = nullptr;
    components::TDBGridVKRModel* model_;
    QTableView* frozen_;
    QList<TColumnVKR> columns_;
    int fixedCols_ = 1;
    bool sortActive_ = false;
    bool layoutRead_ = false;
    bool applying_ = false;
};
