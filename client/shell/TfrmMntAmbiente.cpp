#include "client/shell/TfrmMntAmbiente.h"

TfrmMntAmbiente::TfrmMntAmbiente(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("frmMntAmbiente"));
    setWindowTitle(QStringLiteral("Ambiente"));
}

TfrmMntAmbiente::~TfrmMntAmbiente() = default;
