#pragma once
// The provider interface a server module offers its client datasets: rows for
// a named provider (its own statement, or the client's text where the provider
// takes one) and change packets applied to the table the packet's dataset was
// opened on. One instance per module instance, so per session.
//
// Values from the client reach SQL only as bound parameters. A change packet
// goes to the table of the command its own dataset was opened with (two
// datasets may share a provider), keyed by the provider's key fields or else by
// that table's primary key; fields that are not columns of the table
// (descriptions a query adds) are not written.
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "server/core/Providers.h"

namespace server {

class Session;

class ModuleProviders {
public:
    // `takesClientText`: providers with a statement of their own that run the
    // client's text instead when one is sent.
    ModuleProviders(Session& session, ProviderRegistry registry, QStringList takesClientText = {});

    // The provider by name; EServerError "Provedor X não encontrado." otherwise.
    const ProviderDef& provider(const QString& name) const;

    QVariant getRecords(const QString& providerName, int count, int& recsOut, const QString& commandText,
                        const std::optional<QByteArray>& paramReader);
    QVariant applyUpdates(const QString& providerName, const QVariant& deltaStream, int maxErrors, int& errorCount);
    void execute(const QString& providerName, const QString& commandText, const std::optional<QByteArray>& paramReader);
    QString providerNames() const;

private:
    // A command a provider ran for a dataset: its table and the fields it answered.
    struct OpenedCommand {
        QString table;
        QStringList fields;  // upper case, sorted
    };

    SqlSession& sql();
    QStringList tableColumns(const QString& table);
    QStringList primaryKey(const QString& table);
    QString tableOfDelta(const QString& providerName, const ProviderDef& def, const QStringList& deltaFields) const;

    Session& session_;
    ProviderRegistry providers_;
    QStringList takesClientText_;
    QHash<QString, QList<OpenedCommand>> opened_;  // provider -> commands it ran in this session
};

// A server module whose provider interface is served by ModuleProviders:
// derives from the module's generated stub and answers its AS_ members.
template <class Stub>
class WithProviders : public Stub {
public:
    WithProviders(Session& session, ProviderRegistry registry, QStringList takesClientText = {})
        : Stub(session), providers_(session, std::move(registry), std::move(takesClientText))
    {
    }

    QVariant AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors, int& ErrorCount,
                             std::optional<QByteArray>&) override
    {
        return providers_.applyUpdates(ProviderName, DeltaStream, MaxErrors, ErrorCount);
    }
    QVariant AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int, const QString& CommandText,
                           std::optional<QByteArray>& ParamReader, std::optional<QByteArray>&) override
    {
        return providers_.getRecords(ProviderName, Count, RecsOut, CommandText, ParamReader);
    }
    QString AS_GetProviderNames() override { return providers_.providerNames(); }
    void AS_Execute(const QString& ProviderName, const QString& CommandText, std::optional<QByteArray>& ParamReader,
                    std::optional<QByteArray>&) override
    {
        providers_.execute(ProviderName, CommandText, ParamReader);
    }

protected:
    ModuleProviders providers_;
};

}  // namespace server
