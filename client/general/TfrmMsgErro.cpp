/*
 * Lays out a fixed-size error notice and fills it from the values of one error. The constructor
 * binds dtsLogErro to the general module's cdsLogErro; GravaLogErro then posts a record in that
 * dataset and afterwards copies form, date and message to the controls. The dataset is shared with
 * the module, so a call replaces whatever query it had open.
 */
#include "client/general/TfrmMsgErro.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "client/general/udmGeral.h"
#include "platform/data/Formats.h"

TfrmMsgErro* frmMsgErro = nullptr;

namespace {

// Creates a bold label at a fixed place; the parent owns it, so the caller only keeps the pointer.
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, const char* cor, const QRect& area)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(cor)));
    l->setGeometry(area);
    return l;
}

}  // namespace

TfrmMsgErro::TfrmMsgErro(TdmGeral* modulo, QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("frmMsgErro"));
    setWindowTitle(QStringLiteral("Aviso de Erro"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(456, 263);
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked back,
    // which leaves the bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    IconImage = new QLabel(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setGeometry(8, 8, 37, 37);
    IconImage->setScaledContents(true);
    IconImage->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));

    Label1 = rotulo(this, "Label1", QStringLiteral("Form:"), "black", QRect(56, 10, 40, 16));
    Label2 = rotulo(this, "Label2", QStringLiteral("Data:"), "black", QRect(56, 30, 40, 16));
    labFormulario = rotulo(this, "labFormulario", QString(), "red", QRect(98, 10, 350, 16));
    labDataErro = rotulo(this, "labDataErro", QString(), "red", QRect(98, 30, 350, 16));

    memoLog = new QPlainTextEdit(this);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    memoLog->setGeometry(8, 52, 440, 140);

    Panel1 = new QLabel(QStringLiteral("Consultar Configuração/Log de erros para maiores detalhes"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setGeometry(8, 198, 440, 24);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(188, 230, 80, 25);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    btnOk->setFocus();

    dtsLogErro.setObjectName(QStringLiteral("dtsLogErro"));
    // The module passed in wins over the global dmGeral. If both are null the source stays without
    // a dataset: the window can still be built, but GravaLogErro raises an exception.
    if (TdmGeral* dm = modulo ? modulo : dmGeral)
        dtsLogErro.SetDataSet(&dm->cdsLogErro);
}

void TfrmMsgErro::GravaLogErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                               int PUsuario, int PEmpresa, int PRevenda, TDateTime PDataHora)
{
    TClientDataSet* ds = dtsLogErro.DataSet();
    if (!ds)
        throw Exception(QStringLiteral("O módulo geral não foi criado."));
    // The dataset may still be open on an earlier query, so it is closed before its command text
    // changes.
    ds->Close();
    // The condition limits the result to rows of user -1, so opening supplies the table's columns
    // for the append without fetching the whole log.
    ds->CommandText = QStringLiteral("select * from GER_LOG_ERRO where USUARIO = -1");
    ds->Open();
    ds->Append();
    ds->FieldByName(QStringLiteral("USUARIO")).SetAsInteger(PUsuario);
    ds->FieldByName(QStringLiteral("DTA_ERRO")).SetAsDateTime(PDataHora);
    ds->FieldByName(QStringLiteral("FORMULARIO")).SetAsString(PForm);
    ds->FieldByName(QStringLiteral("MENSAGEM")).SetAsString(PMens);
    ds->FieldByName(QStringLiteral("SQL")).SetAsString(PSQL);
    ds->FieldByName(QStringLiteral("EMESSAGE")).SetAsString(PEmesage);
    ds->FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(PEmpresa);
    ds->FieldByName(QStringLiteral("REVENDA")).SetAsInteger(PRevenda);
    ds->FieldByName(QStringLiteral("ZELT_DMS")).SetAsString(QStringLiteral("N"));
    ds->Post();
    ds->Close();

    // The controls are filled after the dataset steps, so an exception there leaves the old texts
    // on screen. The memo shows PMens only; PEmesage and PSQL go to the record and are not
    // displayed.
    labFormulario->setText(PForm);
    labDataErro->setText(DateTimeToStr(PDataHora));
    memoLog->setPlainText(PMens);
}
