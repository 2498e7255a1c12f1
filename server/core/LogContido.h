#pragma once
// An operator log a flood cannot fill: lines of one kind are written at most
// once a second, and those left out meanwhile are counted. A kind is a line's
// text without its addresses and numbers ("Conexão de 127.0.0.5 encerrada:
// nada recebido em 10 s antes do login." is one kind whatever the address).
// A kind's lines left out are told at its next second: the next line of the
// kind is written with their count, or, when none comes, solta() writes the
// last of them with the count of the others, so no count waits for a line
// that never comes. Its owner calls solta() now and then (every second or
// so; an owner that does not leaves the count to the kind's next line).
// Thread-safe; the writer is called under its lock, in order.
//
// A user name, written as `usuário "NOME"`, is folded like an address: wrong
// passwords from many addresses, each with a new name, are one kind. A line
// that counts others says how many distinct users and addresses it stands
// for, itself included ("... (e 1022 outra(s) desde a linha anterior; com
// esta, 1023 usuário(s) e 880 endereço(s) distintos)"), counted up to
// kMaxDistintos each.
//
// It keeps at most kMaxTipos kinds at once; lines of further kinds share one,
// so neither its memory nor the lines a second grow with what peers send.
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <mutex>

namespace server {

class LogContido {
public:
    static constexpr qint64 kIntervaloMs = 1000;
    static constexpr int kMaxTipos = 32;
    static constexpr int kMaxDistintos = 4096;

    LogContido(std::function<qint64()> agoraMs, std::function<void(const QString&)> escreve)
        : agoraMs_(std::move(agoraMs)), escreve_(std::move(escreve))
    {
    }

    void anota(const QString& linha);
    // Writes the lines left out of each kind whose second has passed (with
    // `tudo`, of every kind: the log ends).
    void solta(bool tudo = false);

private:
    // The users and addresses of the lines a written line stands for (by
    // their hashes: what is counted, not kept).
    struct Distintos {
        QSet<size_t> usuarios;
        QSet<size_t> enderecos;
        void conta(const QString& linha);
    };
    struct Tipo {
        qint64 escritaMs = 0;  // its last line written
        int calados = 0;       // left out since
        QString ultima;        // the last of them
        Distintos distintos;   // of those left out
    };
    static QString tipoDe(const QString& linha);
    static QString comContagem(const QString& linha, Tipo& t);

    std::function<qint64()> agoraMs_;
    std::function<void(const QString&)> escreve_;
    mutable std::mutex mutex_;
    QHash<QString, Tipo> tipos_;
};

}  // namespace server
