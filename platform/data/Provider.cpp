#include "platform/data/Provider.h"

void TDataSetProvider::Execute(const QString&, const TParams&)
{
    throw EDatabaseError(QStringLiteral("Provider does not execute commands"));
}

TDataPacket TLocalProvider::Open(const QString&, const TParams&)
{
    if (!table_.Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    table_.CheckBrowseMode();
    // The table as it stands, without its change log.
    TDataPacket p = table_.Data();
    std::vector<TPacketRow> rows;
    rows.reserve(p.Rows.size());
    for (auto r : p.Rows) {
        if (r.Status == usDeleted) continue;
        r.Status = usUnmodified;
        r.OldSlot = -1;
        rows.push_back(r);
    }
    p.Rows = std::move(rows);
    return p;
}

bool TLocalProvider::LocateRow(const TDataPacket& delta, int row)
{
    QStringList names;
    QVariantList values;
    const QStringList keys = keyFields_.split(u';', Qt::SkipEmptyParts);
    for (int f = 0; f < delta.Fields.Count(); ++f) {
        const QString& name = delta.Fields[f].Name;
        if (!table_.FindField(name)) continue;
        if (!keys.isEmpty() && !std::any_of(keys.begin(), keys.end(), [&](const QString& k) {
                return k.trimmed().compare(name, Qt::CaseInsensitive) == 0;
            }))
            continue;
        names << name;
        values << delta.OldValue(row, f);
    }
    if (names.isEmpty()) return false;
    return table_.Locate(names.join(u';'), values.size() == 1 ? values[0] : QVariant(values));
}

std::vector<TUpdateError> TLocalProvider::ApplyUpdates(const TDataPacket& delta, int maxErrors)
{
    std::vector<TUpdateError> errors;
    if (!table_.Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    table_.CheckBrowseMode();
    const TDataPacket snapshot = table_.Data();
    for (int i = 0; i < delta.RowCount(); ++i) {
        const TUpdateStatus st = delta.Rows[size_t(i)].Status;
        if (st == usUnmodified) continue;
        const TUpdateKind kind = st == usInserted ? ukInsert : st == usDeleted ? ukDelete : ukModify;
        QString message = OnApplyRow ? OnApplyRow(delta, i, kind) : QString();
        if (message.isEmpty()) {
            try {
                if (kind == ukInsert) {
                    table_.Append();
                    for (int f = 0; f < delta.Fields.Count(); ++f)
                        if (TField* fld = table_.FindField(delta.Fields[f].Name)) fld->SetAsVariant(delta.Value(i, f));
                    table_.Post();
                } else if (!LocateRow(delta, i)) {
                    message = QStringLiteral("Record not found or changed by another user");
                } else if (kind == ukDelete) {
                    table_.Delete();
                } else {
                    table_.Edit();
                    for (int f = 0; f < delta.Fields.Count(); ++f)
                        if (delta.FieldChanged(i, f))
                            if (TField* fld = table_.FindField(delta.Fields[f].Name)) fld->SetAsVariant(delta.Value(i, f));
                    table_.Post();
                }
            } catch (const Exception& e) {
                table_.Cancel();
                message = e.Message;
            }
        }
        if (!message.isEmpty()) {
            errors.push_back(TUpdateError{i, message, 0});
            if (maxErrors >= 0 && int(errors.size()) > maxErrors) break;
        }
    }
    if (maxErrors >= 0 && int(errors.size()) > maxErrors) table_.SetData(snapshot);  // roll back
    return errors;
}
