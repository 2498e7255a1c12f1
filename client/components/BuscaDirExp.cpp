/*
 * Lets the user type or browse for the path of an export file and returns it in edtArquivo. The
 * constructor builds the widgets and connects the buttons, while FormShow() fills in the texts
 * that depend on iPbIdioma, so the caller sets that field before showing the form. OK and Cancelar
 * only set the modal result; the caller reads the edit afterwards.
 */
#include "client/components/BuscaDirExp.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBuscaDirExp::TBuscaDirExp(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("BuscaDirExp"));
    resize(520, 108);
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* linha = new QHBoxLayout(GroupBox1);
    edtArquivo = new QLineEdit(GroupBox1);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->setToolTip(QStringLiteral("Arquivo texto"));
    btnExplora = new QPushButton(QStringLiteral("..."), GroupBox1);
    btnExplora->setObjectName(QStringLiteral("btnExplora"));
    btnExplora->setFixedWidth(28);
    linha->addWidget(edtArquivo);
    linha->addWidget(btnExplora);
    layout->addWidget(GroupBox1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnExplora, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnExploraClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

void TBuscaDirExp::FormShow()
{
    // 2 selects Spanish; any other value, the default 1 included, gives Portuguese.
    const bool espanhol = iPbIdioma == 2;
    const QString titulo =
        espanhol ? QStringLiteral("Seleccionar el Directorio de exportación") : QStringLiteral("Seleciona Diretório de exportação");
    setWindowTitle(titulo);
    // When the form is embedded in another top-level window, that window carries the title bar and
    // needs the title as well.
    if (window() != this)
        window()->setWindowTitle(titulo);
    GroupBox1->setTitle(espanhol ? QStringLiteral("Directorio/Nombre del Archivo ") : QStringLiteral("Diretório/Nome do Arquivo "));
}

void TBuscaDirExp::btnExploraClick()
{
    ui::FileDialogRequest sdArqTexto;
    sdArqTexto.save = true;
    sdArqTexto.title = QStringLiteral("Save");
    // The flag puts *.csv first and makes it the default extension, but *.* stays selectable.
    sdArqTexto.filter = bPbForcarCSV ? QStringLiteral("*.csv|*.csv|*.*|*.*") : QStringLiteral("*.*");
    sdArqTexto.defaultExt = bPbForcarCSV ? QStringLiteral("*.csv") : QStringLiteral("*.*");
    // The current text is the proposed name, and it is kept when the dialog is cancelled.
    sdArqTexto.fileName = edtArquivo->text();
    QString escolhido;
    if (ui::dialogs().fileDialog(sdArqTexto, escolhido))
        edtArquivo->setText(escolhido);
}
