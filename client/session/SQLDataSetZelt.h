#pragma once
// The statement dataset of the data modules (INSERT, UPDATE, DELETE). A client
// dataset with a technology switch: with tDataSnap its ExecSQL runs the command
// text as the server method ExecutaDML of the connection module; with
// tClientServer it runs directly on a database connection. The data modules
// switch their datasets to tDataSnap and the shared connection when created.
#include <QString>

#include "platform/data/ClientDataSet.h"
#include "platform/net/SQLConnection.h"

class TSQLConnection;
class TdmConexaoServerClient;

enum TTecnologia { tDataSnap = 0, tClientServer = 1 };

// A database connection the client-server technology runs statements on: the
// direct driver of a TSQLConnection. Parameters bind by name (":NOME"); blob
// parameters carry bytes. Every failure raises EDatabaseError with the
// database's text.
namespace session {

class TConexaoDireta : public TSQLDirectDriver {
public:
    // Runs one statement as written, without parameters.
    virtual void ExecSQL(const QString& sql, bool execDirect) = 0;
    // The rows of a query.
    virtual TDataPacket Query(const QString& sql, const TParams& params);
    // Runs one statement; answers the rows it changed.
    virtual int Execute(const QString& sql, const TParams& params);
    // One transaction at a time: starting a second one raises.
    virtual void StartTransaction();
    virtual void Commit();
    virtual void Rollback();
    virtual bool InTransaction() const;
};

// The direct driver of a connection; EDatabaseError when it has none.
TConexaoDireta& conexaoDireta(TSQLConnection& connection);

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
