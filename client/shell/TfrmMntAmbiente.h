#pragma once
// TfrmMntAmbiente ("Ambiente"): moves the session to another company and
// dealership and changes the processing date without a new login. The main
// window reads NovaData, NovaEmpresa and NovaRevenda after an OK close.
#include "platform/ui/Forms.h"

#include <QDateTime>

class TfrmMntAmbiente : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmMntAmbiente(QWidget* parent = nullptr);
    ~TfrmMntAmbiente() override;

    QDateTime NovaData;
    int NovaEmpresa = 0;
    int NovaRevenda = 0;
};
