#pragma once
// Where a client dataset gets its rows from and sends its changes to. The local
// provider serves another client dataset (tests, in-memory tables); the remote one
// talks to the application server.
#include "platform/data/ClientDataSet.h"
#include <functional>

class TDataSetProvider {
public:
    virtual ~TDataSetProvider() = default;
    // Rows of the command with its parameters.
    virtual TDataPacket Open(const QString& commandText, const TParams& params) = 0;
    // Applies a delta; answers the refused rows. When more rows fail than maxErrors
    // allows (-1: no limit) nothing is applied and every error found is answered.
    virtual std::vector<TUpdateError> ApplyUpdates(const TDataPacket& delta, int maxErrors) = 0;
    // The rows of `rows` (modified rows whose new values are their original
    // ones) as the table holds them now, found by their key, written nothing:
    // answers of kRowStoredAnswer by row. A provider that reads no row back
    // answers none.
    virtual std::vector<TUpdateError> ReadRows(const TDataPacket& rows)
    {
        (void)rows;
        return {};
    }
    // Runs the command (a statement, no rows) with its parameters; raises
    // EDatabaseError with the reason when it fails or the provider runs none.
    virtual void Execute(const QString& commandText, const TParams& params);
};

// Serves a table kept in another client dataset. Rows are found by KeyFields
// ("A;B"), or by all fields when no key is given.
class TLocalProvider : public TDataSetProvider {
public:
    explicit TLocalProvider(TClientDataSet& table, const QString& keyFields = {})
        : table_(table), keyFields_(keyFields) {}

    // Lets a test refuse a row: answer a non-empty text to refuse it with that message.
    std::function<QString(const TDataPacket& delta, int row, TUpdateKind kind)> OnApplyRow;

    TDataPacket Open(const QString& commandText, const TParams& params) override;
    std::vector<TUpdateError> ApplyUpdates(const TDataPacket& delta, int maxErrors) override;

private:
    bool LocateRow(const TDataPacket& delta, int row);
    TClientDataSet& table_;
    QString keyFields_;
};
