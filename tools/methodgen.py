#!/usr/bin/env python3
"""Method tables -> client proxy classes and server dispatch stubs.

A method table describes one server class, one member per line, in declaration
order (the order is the contract: it is also the order of the proxy's members):

    # comment
    class TdmConexaoServer
    ExecutaDML(sPfComando: string; pClonaConexao: boolean): boolean
    ConectaBanco(bPfConecta: boolean; var pBancoDados: string): boolean
    AS_GetRecords(ProviderName: string; Count: integer; out RecsOut: integer): variant
    CriadmServer()

An argument is "[var|out] Name: kind"; the result kind follows the closing
parenthesis after ":". Kinds: string, ansistring, integer, boolean, double,
datetime, variant, reader, streamvalue, stream, callback, json.

Arguments take the positions 0, 1, ... in order; var and out arguments are read
back at their own positions; the result sits at the position after the last
argument.

    methodgen.py --side client --out DIR TABLE...   -> DIR/<Class>Client.h/.cpp
    methodgen.py --side server --out DIR TABLE...   -> DIR/<Class>Stub.h/.cpp

The stub header also lists the table's accessors for a server class that keeps
values by name: members named Set<Name> with one input argument and no result,
and Get<Name> with no argument and a result (the prefix in either letter case),
as X-macros ZELT_SETTERS_<Class>(X) and ZELT_GETTERS_<Class>(X), each entry
X(member, Name, kind, server type).
"""
import argparse
import os
import re
import sys

KINDS = {
    # kind: (client in, client var/out, server in, server var/out, result type,
    #        client setter, client getter, wire reader, wire writer)
    "string": ("const QString&", "QString&", "const QString&", "QString&", "QString",
               "SetWideString", "GetWideString", "readString", "wireString"),
    "ansistring": ("const QString&", None, "const QString&", None, None,
                   "SetAnsiString", None, "readString", None),
    "integer": ("int", "int&", "int", "int&", "int",
                "SetInt32", "GetInt32", "readInteger", "wireInteger"),
    "boolean": ("bool", "bool&", "bool", "bool&", "bool",
                "SetBoolean", "GetBoolean", "readBoolean", "wireBoolean"),
    "double": ("double", "double&", "double", "double&", "double",
               "SetDouble", "GetDouble", "readDouble", "wireDouble"),
    "datetime": ("TDateTime", "TDateTime&", "TDateTime", "TDateTime&", "TDateTime",
                 "SetTimeStamp", "GetTimeStamp", "readDateTime", "wireDateTime"),
    "variant": ("const QVariant&", "QVariant&", "const QVariant&", "QVariant&", "QVariant",
                "SetVariant", "GetVariant", "readVariant", "wireVariant"),
    "reader": ("const net::DataSetReader*", None, "const net::DataSetReader&", None, None,
               "SetDBXReader", None, "readReader", None),
    "streamvalue": ("QByteArray*", "QByteArray*", "const std::optional<QByteArray>&",
                    "std::optional<QByteArray>&", None,
                    "SetStreamValue", "GetStreamValue", "readStreamValue", "wireStreamValue"),
    "stream": ("const QByteArray&", "QByteArray&", "const QByteArray&", "QByteArray&", "QByteArray",
               "SetStream", "GetStream", "readStream", "wireStream"),
    "callback": ("TDBXCallback*", None, "const server::CallbackRef&", None, None,
                 "SetCallbackValue", None, "readCallback", None),
    "json": ("const QJsonValue&", "QJsonValue&", "const QJsonValue&", "QJsonValue&", "QJsonValue",
             "SetJSONValue", "GetJSONValue", "readJson", "wireJson"),
}

IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
MEMBER = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\s*\((.*)\)\s*(?::\s*([A-Za-z]+))?\s*$")


class TableError(Exception):
    pass


class Arg:
    def __init__(self, name, kind, direction, position):
        self.name, self.kind, self.direction, self.position = name, kind, direction, position


class Member:
    def __init__(self, name, args, result):
        self.name, self.args, self.result = name, args, result


def parse(path):
    cls = None
    members = []
    seen = set()
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{path}:{number}"
            if line.startswith("class "):
                if cls:
                    raise TableError(f"{where}: a table describes one class")
                cls = line[6:].strip()
                if not IDENT.match(cls):
                    raise TableError(f"{where}: bad class name {cls!r}")
                continue
            if not cls:
                raise TableError(f"{where}: 'class Name' must come first")
            m = MEMBER.match(line)
            if not m:
                raise TableError(f"{where}: cannot read member {line!r}")
            name, arglist, result = m.group(1), m.group(2).strip(), m.group(3)
            if name in seen:
                raise TableError(f"{where}: member {name} twice")
            seen.add(name)
            args = []
            if arglist:
                for pos, part in enumerate(arglist.split(";")):
                    words = part.replace(":", " : ").split()
                    direction = "in"
                    if words and words[0] in ("var", "out", "const"):
                        direction = "in" if words[0] == "const" else words[0]
                        words = words[1:]
                    if len(words) != 3 or words[1] != ":" or not IDENT.match(words[0]):
                        raise TableError(f"{where}: cannot read argument {part.strip()!r}")
                    kind = words[2].lower()
                    if kind not in KINDS:
                        raise TableError(f"{where}: unknown kind {kind!r}")
                    if direction != "in" and KINDS[kind][1] is None:
                        raise TableError(f"{where}: {kind} cannot be {direction}")
                    args.append(Arg(words[0], kind, direction, pos))
            if result is not None:
                result = result.lower()
                if result not in KINDS or KINDS[result][4] is None:
                    raise TableError(f"{where}: kind {result!r} cannot be a result")
            members.append(Member(name, args, result))
    if not cls:
        raise TableError(f"{path}: no class")
    return cls, members


HEADER = "// Generated by tools/methodgen.py from {table}. Do not edit: change the table.\n"


def client_type(arg):
    k = KINDS[arg.kind]
    return k[0] if arg.direction == "in" else k[1]


def server_type(arg):
    k = KINDS[arg.kind]
    return k[2] if arg.direction == "in" else k[3]


def result_type(member):
    return KINDS[member.result][4] if member.result else "void"


def gen_client(table, cls, members, out):
    name = cls + "Client"
    h = [HEADER.format(table=os.path.basename(table)), "#pragma once\n",
         '#include <QJsonValue>\n#include <QString>\n#include <QVariant>\n#include <memory>\n\n',
         '#include "platform/net/DSAdminClient.h"\n\n',
         f"// Proxy of the server class {cls}: one member per server method, each\n",
         "// with its command prepared on first use and reused afterwards.\n",
         f"class {name} : public TDSAdminClient {{\npublic:\n",
         "    using TDSAdminClient::TDSAdminClient;\n",
         f"    ~{name}() override;\n\n"]
    for m in members:
        params = ", ".join(f"{client_type(a)} {a.name}" for a in m.args)
        h.append(f"    {result_type(m)} {m.name}({params});\n")
    h.append("\nprivate:\n")
    for m in members:
        h.append(f"    std::unique_ptr<TDBXCommand> F{m.name}Command;\n")
    h.append("};\n")

    c = [HEADER.format(table=os.path.basename(table)), f'#include "{os.path.basename(os.path.normpath(out))}/{name}.h"\n\n']
    c.append(f"{name}::~{name}()\n{{\n")
    for m in members:
        c.append(f"    F{m.name}Command.reset();\n")
    c.append("}\n")
    for m in members:
        params = ", ".join(f"{client_type(a)} {a.name}" for a in m.args)
        c.append(f"\n{result_type(m)} {name}::{m.name}({params})\n{{\n")
        c.append(f'    TDBXCommand& cmd = CommandFor(F{m.name}Command, QStringLiteral("{cls}.{m.name}"), {len(m.args)});\n')
        for a in m.args:
            k = KINDS[a.kind]
            if a.direction == "out":
                c.append(f"    cmd.Parameter({a.position}).SetNull();\n")
            elif a.kind == "streamvalue":
                c.append(f"    cmd.Parameter({a.position}).SetStreamValue({a.name} ? std::optional<QByteArray>(*{a.name}) : std::nullopt);\n")
            else:
                c.append(f"    cmd.Parameter({a.position}).{k[5]}({a.name});\n")
        c.append("    cmd.ExecuteUpdate();\n")
        # Everything is read before anything is written back: a failed read
        # leaves the caller's variables as they were.
        backs = [a for a in m.args if a.direction != "in"]
        for a in backs:
            c.append(f"    auto r{a.position} = cmd.Parameter({a.position}).{KINDS[a.kind][6]}();\n")
        if m.result:
            c.append(f"    auto result = cmd.Parameter({len(m.args)}).{KINDS[m.result][6]}();\n")
        for a in backs:
            if a.kind == "streamvalue":
                c.append(f"    if ({a.name})\n        *{a.name} = r{a.position}.value_or(QByteArray());\n")
            else:
                c.append(f"    {a.name} = std::move(r{a.position});\n")
        if m.result:
            c.append("    return result;\n")
        c.append("}\n")
    write(os.path.join(out, name + ".h"), "".join(h))
    write(os.path.join(out, name + ".cpp"), "".join(c))


def gen_server(table, cls, members, out):
    name = cls + "Stub"
    h = [HEADER.format(table=os.path.basename(table)), "#pragma once\n",
         '#include <QCborArray>\n#include <QJsonValue>\n#include <QString>\n#include <QVariant>\n#include <optional>\n\n',
         '#include "platform/data/DateTime.h"\n#include "platform/net/WireValue.h"\n#include "server/core/ServerClass.h"\n\n',
         f"// Dispatch of the server class {cls}: checks the arguments of a call by\n",
         "// position and kind, runs the member, answers every position. Members not\n",
         "// overridden answer \"not available on this server\".\n",
         "namespace server {\n\n",
         f"class {name} : public server::ServerClass {{\npublic:\n",
         "    using server::ServerClass::ServerClass;\n",
         f'    static QString className() {{ return QStringLiteral("{cls}"); }}\n',
         "    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override;\n\n"]
    for m in members:
        params = ", ".join(f"{server_type(a)} {a.name}" for a in m.args)
        h.append(f"    virtual {result_type(m)} {m.name}({params});\n")
    h.append("};\n\n}  // namespace server\n")
    h.append(accessor_macros(cls, members))

    c = [HEADER.format(table=os.path.basename(table)), f'#include "{os.path.basename(os.path.normpath(out))}/{name}.h"\n\n#include <QHash>\n\nnamespace server {{\n\n']
    for m in members:
        params = ", ".join(server_type(a) for a in m.args)
        c.append(f"{result_type(m)} {name}::{m.name}({params})\n{{\n")
        c.append(f'    server::notAvailable(QStringLiteral("{cls}.{m.name}"));\n}}\n\n')
    c.append(f"QCborArray {name}::dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx)\n{{\n")
    c.append("    Q_UNUSED(ctx);\n")
    c.append("    static const QHash<QString, int> members = {\n")
    for i, m in enumerate(members):
        c.append(f'        {{QStringLiteral("{m.name}"), {i}}},\n')
    c.append("    };\n")
    c.append("    const int member = members.value(method, -1);\n")
    c.append("    const auto count = [&](const char* text, int expected) {\n")
    c.append("        if (args.size() != expected)\n")
    c.append("            throw server::EServerError(QStringLiteral(\"%1.%2: esperados %3 argumentos, recebidos %4.\")\n")
    c.append("                                           .arg(className(), QLatin1String(text)).arg(expected).arg(args.size()));\n")
    c.append("    };\n")
    c.append("    switch (member) {\n")
    for i, m in enumerate(members):
        c.append(f"    case {i}: {{\n")
        c.append(f'        count("{m.name}", {len(m.args)});\n')
        for a in m.args:
            where = f'QStringLiteral("{cls}.{m.name}, posição {a.position} ({a.name})")'
            k = KINDS[a.kind]
            if a.direction == "out":
                if a.kind == "streamvalue":
                    c.append(f"        std::optional<QByteArray> a{a.position};\n")
                else:
                    c.append(f"        {k[4]} a{a.position}{{}};\n")
            elif a.kind == "callback":
                c.append(f"        const server::CallbackRef a{a.position}(&ctx, net::readCallback(args.at({a.position}), {where}));\n")
            else:
                c.append(f"        auto a{a.position} = net::{k[7]}(args.at({a.position}), {where});\n")
        call = f"{m.name}(" + ", ".join(f"a{a.position}" for a in m.args) + ")"
        if m.result:
            c.append(f"        const {KINDS[m.result][4]} result = {call};\n")
        else:
            c.append(f"        {call};\n")
        # Every position in order: null for inputs, the value for var and out
        # arguments, then the result (appended once, never copied again).
        c.append("        QCborArray answer;\n")
        for a in m.args:
            if a.direction != "in":
                c.append(f"        answer.append(net::{KINDS[a.kind][8]}(a{a.position}));\n")
            else:
                c.append("        answer.append(QCborValue(QCborValue::Null));\n")
        if m.result:
            c.append(f"        answer.append(net::{KINDS[m.result][8]}(result));\n")
        c.append("        return answer;\n    }\n")
    c.append("    default:\n")
    c.append("        server::notAvailable(className() + QLatin1Char('.') + method);\n")
    c.append("    }\n}\n\n}  // namespace server\n")
    write(os.path.join(out, name + ".h"), "".join(h))
    write(os.path.join(out, name + ".cpp"), "".join(c))


def accessors(members, prefix):
    """(member, name, kind) of the setters ("set") or getters ("get")."""
    out = []
    for m in members:
        if len(m.name) <= 3 or m.name[:3].lower() != prefix:
            continue
        if prefix == "set" and len(m.args) == 1 and m.args[0].direction == "in" and m.result is None:
            out.append((m.name, m.name[3:], m.args[0].kind))
        elif prefix == "get" and not m.args and m.result is not None:
            out.append((m.name, m.name[3:], m.result))
    return out


def accessor_macros(cls, members):
    text = ["\n// The accessors of the table: X(member, name after the prefix, kind, server type).\n"]
    for prefix, macro, type_of in (("set", "SETTERS", lambda k: KINDS[k][2]), ("get", "GETTERS", lambda k: KINDS[k][4])):
        text.append(f"#define ZELT_{macro}_{cls}(X)")
        for name, short, kind in accessors(members, prefix):
            text.append(f" \\\n    X({name}, {short}, {kind}, {type_of(kind)})")
        text.append("\n")
    return "".join(text)


def write(path, text):
    # Unchanged output keeps its time stamp, so nothing recompiles needlessly.
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    p = argparse.ArgumentParser(description="method tables -> proxies and dispatch stubs")
    p.add_argument("--side", choices=("client", "server"), required=True)
    p.add_argument("--out", required=True)
    p.add_argument("tables", nargs="+")
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    try:
        for t in a.tables:
            cls, members = parse(t)
            (gen_client if a.side == "client" else gen_server)(t, cls, members, a.out)
    except TableError as e:
        print(f"methodgen: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
