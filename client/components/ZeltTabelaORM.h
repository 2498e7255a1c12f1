#pragma once
// TZeltTabelaORM: copies a table object into the entry controls of a form
// and back. A control takes part when its TabelaORM is this component and its
// NomeCampo names a property of the table object: TZeltEditORM, TDatePicker,
// TEditNumero (by text) and TcxMoedaEdit (by number into the edit, by text
// out of it). A control naming a property the object does not have shows
// "Campo <name> da integração ORM inválido." and the walk goes on; a value
// the property cannot take raises the conversion error and ends the walk.
//
// Values travel as text: numbers with the format settings' decimal
// separator, QDate properties as "dd/mm/yyyy" (empty for no date).
#include <QObject>

class TTabela;
class QWidget;

class TZeltTabelaORM : public QObject {
    Q_OBJECT
public:
    explicit TZeltTabelaORM(QObject* parent = nullptr) : QObject(parent) {}

    // Kept and stored only.
    QString NomeVariavel;

    // Object to controls.
    void Abrir(QObject* FormAtivo, TTabela* Tabela);
    // Controls to object.
    void Salvar(QObject* FormAtivo, TTabela* Tabela);
};
