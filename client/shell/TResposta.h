#pragma once
// The request and reply objects of the password change: what the dialog sends
// to the password data module and what comes back (a status, what the caller
// should do next and the message to show).
#include <QJsonObject>
#include <QString>

enum TAcaoResposta { arNone, arStop, arRetry, arWait };

class TResposta {
public:
    virtual ~TResposta() = default;

    QString Status = QStringLiteral("00000");
    TAcaoResposta Acao = arNone;
    QString MensagemErro;

    // The object's properties as a JSON object (the action by its name).
    // `SomenteLinhaDataSet` only matters for objects that carry datasets.
    virtual QJsonObject ToJson(bool SomenteLinhaDataSet = false) const;
};

class TPreparaSenhaResposta : public TResposta {
public:
    double ForcaSenha = 0;
    double NroSenhas = 0;
    double LimiteSenhas = 0;
    QString UsaControleSenhas = QStringLiteral("N");

    QJsonObject ToJson(bool SomenteLinhaDataSet = false) const override;
};

class TTrocaSenha {
public:
    double ForcaSenha = 0;
    double NroSenhas = 0;
    QString UsaControleSenhas;
    QString SenhaAtual;
    QString SenhaNova;
};

class TTrocaSenhaResposta : public TResposta {
public:
    bool Ok = false;

    QJsonObject ToJson(bool SomenteLinhaDataSet = false) const override;
};
