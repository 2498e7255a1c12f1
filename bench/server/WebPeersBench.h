#pragma once
// The web API stand-in (appserver --web) against peers that hold its
// connections, each case on a stand-in of its own, measured once and printed
// (ZELT_BENCH_ONLY=web bench_server_load <appserver>):
//   - 3,000 connections that send nothing, then 1,100 of them against a
//     stand-in limited to 1,024 open files: its memory and processor time
//     with them, how many are still connected past its wait, and whether a
//     user's POST is answered meanwhile (goal: all closed, the user served);
//   - 2,000 peers each trickling a byte every 5 s into a body under 64 KB,
//     70 into 1 MB bodies a byte every 4 s, 200 stalled before the end of a
//     1 MB body, 500 sending a head a byte every 5 s: its memory idle, at
//     most and after they closed, how many are still connected past the
//     time a request has to arrive, and a user's 200 KB POST meanwhile
//     (goal: memory back near idle, none connected, the user served once
//     the peers' time has passed);
//   - a 70 KB header, a 100 KB header and a 1 MB target sent whole: the time
//     to the answer (goal: at once, 431 or 414).
// ZELT_BENCH_WEB=stalled runs the 200 stalled bodies alone.
#include <QString>
#include <QTextStream>

void WebPeers(const QString& appserver, QTextStream& out);
