#pragma once
// Recipient picker ("Seleção de Usuários"): the users filtered by all, logged
// in, receiving corrective actions, group or dealership, with or without the
// inactive ones; the checked logins end in lstUsuarios.
#include <QStringList>

#include "platform/ui/Forms.h"
#include "client/shell/ModulosCorreio.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class TdmGeral;
class TAplicacao;

class TfrmSelUsuario : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmSelUsuario(const shell::ModulosCorreio& modulos = {}, QWidget* parent = nullptr);
    // Gives the users' list its filter back: other screens look names up in it.
    ~TfrmSelUsuario() override;

    QRadioButton* radTodos;
    QRadioButton* radLogados;
    QRadioButton* radGrupo;
    QRadioButton* radRevenda;
    QRadioButton* rbtAcaoCorretiva;
    QComboBox* cbxGrupo;
    QComboBox* cbxRevenda;
    QCheckBox* chkInativos;
    QListWidget* clbUsuarios;  // sorted, with check marks
    QPushButton* btnMarcaTodos;
    QPushButton* btnDesmarcaTodos;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    QStringList lstUsuarios;  // the chosen logins

    void FormShow() override;
    // Re-applies the filter of the checked radio button and refills the list.
    void AplicaFiltro();
    void MarcaTodos(bool marca);
    void btnOkClick();

private:
    TdmGeral& geral() const;
    TAplicacao& session() const;
    void preencheLista();
    void preencheGrupos();
    void preencheRevendas();

    shell::ModulosCorreio m_;
    QList<int> grupos_;                    // GRUPO per cbxGrupo item
    QList<QPair<int, int>> revendas_;      // EMPRESA, REVENDA per cbxRevenda item
    bool guardado_ = false;
    QString filtroAnterior_;
    bool filtradoAnterior_ = false;
};
