#pragma once
// The statement dataset of the data modules (INSERT, UPDATE, DELETE). A client
// dataset with a technology switch: with tDataSnap its ExecSQL runs the command
// text as the server method ExecutaDML of the connection module; with
// tClientServer it runs directly on a database connection. The data modules
// switch their datasets to tDataSnap and the shared connection when created.
#include <QString>

#include "platform/data/ClientDataSet.h"

class TSQLConnection;
class TdmConexaoServerClient;

enum TTecnologia { tDataSnap = 0, tClientServer = 1 };

// A database connection the client-server technology runs statements on.
namespace session {

class TConexaoDireta {
public:
    virtual ~TConexaoDireta() = default;
    // Runs one statement; raises on failure.
    virtual void ExecSQL(const QString& sql, bool execDirect) = 0;
};

}  // namespace session

class TSQLDataSetZelt : public TClientDataSet {
public:
    explicit TSQLDataSetZelt(const QString& name = {});

    TTecnologia Tecnologia() const { return FTecnologia; }
    void SetTecnologia(TTecnologia t) { FTecnologia = t; }
    TSQLConnection* SQLConnection() const { return FSQLConnection; }
    void SetSQLConnection(TSQLConnection* c) { FSQLConnection = c; }
    // The direct connection of the client-server technology (not owned).
    session::TConexaoDireta* ConexaoDireta = nullptr;

    // Runs CommandText once, unchanged (no translation, no parameters). Answers
    // true or raises: in tDataSnap with the server's error text when the server
    // refuses the statement.
    bool ExecSQL(bool ExecDirect = false);
    // Reads the rows again (close and open).
    void Refresh();

private:
    TTecnologia FTecnologia = tClientServer;
    TSQLConnection* FSQLConnection = nullptr;  // not owned
};
