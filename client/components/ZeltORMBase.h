#pragma once
// TTabela: the base of table objects, one object per row of a table, its
// columns as Qt properties (Q_PROPERTY with READ and WRITE). A property takes
// part in the mapping when the class marks it with a class-info entry named
// "ZeltCampo" whose value is the property's name:
//
//   class TVendedor : public TTabela {
//       Q_OBJECT
//       Q_PROPERTY(QString Nome READ Nome WRITE SetNome)
//       Q_CLASSINFO("ZeltCampo", "Nome")
//       ...
//       void MoveToObj() override;
//   };
//
// The marker stands in for the attribute class of the table fields; a class
// may mark a property more than once (it is then listed once per marker).
#include <QObject>
#include <QStringList>

class TTabela : public QObject {
    Q_OBJECT
public:
    TTabela();

    // The names of the marked properties, in property order (inherited ones
    // first), built again at each read.
    const QStringList& Fields();
    // The object held in FObject (nothing in the client sets it).
    QObject* Old() const { return FObject; }
    QString OperacaoOrm() const { return FOperacaoOrm; }
    void SetOperacaoOrm(const QString& op) { FOperacaoOrm = op; }

    // Every table class supplies it.
    virtual void MoveToObj() = 0;

    static constexpr const char* kMarcador = "ZeltCampo";

protected:
    QObject* FObject = nullptr;

private:
    QStringList FFields;
    QString FOperacaoOrm;
};
