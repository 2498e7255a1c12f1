#pragma once
// TdmFaturamento2: the client face of the application server's TdmFaturamento2Server
// module. Creating it binds its client datasets to the server, creates its
// proxy and asks the server for its server-side module.
#include <QObject>

class TAplicacao;
class TdmConexao;
class TSQLConnection;

class TdmFaturamento2 : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` (the global connection module when null).
    explicit TdmFaturamento2(TdmConexao* conexao = nullptr, QObject* parent = nullptr);
    ~TdmFaturamento2() override;

    // Binds the datasets, creates the proxy and the server-side module.
    void SetaConexao(QObject* apl);
};

extern TdmFaturamento2* dmFaturamento2;
