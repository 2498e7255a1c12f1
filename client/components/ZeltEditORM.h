#pragma once
// TZeltEditORM: a plain text edit that a table-object mapping fills and reads
// (TabelaORM, NomeCampo); no behaviour of its own.
#include <QLineEdit>

class TZeltTabelaORM;

class TZeltEditORM : public QLineEdit {
    Q_OBJECT
public:
    explicit TZeltEditORM(QWidget* parent = nullptr) : QLineEdit(parent) {}
    TZeltTabelaORM* TabelaORM = nullptr;
    QString NomeCampo;
};
