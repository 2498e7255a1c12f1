#pragma once
// The messages of the protocol (each one CBOR map in one frame):
//
//   client -> server  {"t":"connect", "p":{parameter: text...}}
//   server -> client  {"t":"connected", "s":session number}
//   client -> server  {"t":"call", "id":n, "m":"Class.Method", "a":[values by position]}
//   server -> client  {"t":"answer", "id":n, "r":[every position: var/out values, then the result]}
//   server -> client  {"t":"error", "id":n, "e":text}        (id absent: the connection failed)
//   server -> client  {"t":"error", "e":text, "b":true}      (connection refused for now: the server is busy)
//   server -> client  {"t":"callback", "id":n, "n":callback number, "v":JSON value as CBOR}
//   client -> server  {"t":"cbanswer", "id":n, "v":JSON value}  or  {"t":"cberror", "id":n, "e":text}
//
// Callbacks come only while the call `id` is pending; the client answers each
// before the call's own answer arrives.
#include <QCborArray>
#include <QCborMap>
#include <QString>

namespace net::msg {

inline const QString kType = QStringLiteral("t");
inline const QString kId = QStringLiteral("id");
inline const QString kMethod = QStringLiteral("m");
inline const QString kArgs = QStringLiteral("a");
inline const QString kResult = QStringLiteral("r");
inline const QString kError = QStringLiteral("e");
inline const QString kParams = QStringLiteral("p");
inline const QString kSession = QStringLiteral("s");
inline const QString kNumber = QStringLiteral("n");
inline const QString kValue = QStringLiteral("v");
inline const QString kBusy = QStringLiteral("b");

inline const QString kConnect = QStringLiteral("connect");
inline const QString kConnected = QStringLiteral("connected");
inline const QString kCall = QStringLiteral("call");
inline const QString kAnswer = QStringLiteral("answer");
inline const QString kErrorType = QStringLiteral("error");
inline const QString kCallback = QStringLiteral("callback");
inline const QString kCallbackAnswer = QStringLiteral("cbanswer");
inline const QString kCallbackError = QStringLiteral("cberror");

inline QCborMap error(const QString& text, qint64 id = -1)
{
    QCborMap m;
    m.insert(kType, kErrorType);
    if (id >= 0)
        m.insert(kId, id);
    m.insert(kError, text);
    return m;
}

// A connection refused because the server is busy: the client may try again.
inline QCborMap busy(const QString& text)
{
    QCborMap m = error(text);
    m.insert(kBusy, true);
    return m;
}

}  // namespace net::msg
