#pragma once

// The scenario the editor's benches work on, and their timing helper.

#include "Codec.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

// The text of the scenario's last line, for a search to find.
const QString kLastLineMark = QStringLiteral("最終行の目印");

// About 35 bytes a line, so 20 MiB make some 600,000 lines: messages,
// commands, labels and comments, as a scenario of a real game mixes them.
QByteArray benchScenario(qsizetype targetBytes)
{
    const QStringList lines = {
        QStringLiteral("*label_%1:"),
        QStringLiteral("'今日はいい天気ですね。散歩に行きましょう。'"),
        QStringLiteral("!var%1:%2! X %1,%2,3:"),
        QStringLiteral("'「ここはどこだ……？」と勇者は呟いた。'"),
        QStringLiteral("'ｶﾀｶﾅのﾒｯｾｰｼﾞもあります。ｻﾝﾌﾟﾙです。'"),
        QStringLiteral("'勇者は剣を手に取った。そして扉を開けた。'"),
        QStringLiteral("G %1: A"),
        QStringLiteral("; コメント %1 番: 次の場面へ進む"),
        QStringLiteral("'魔王の城はまだ遠い。仲間を集めなければ。'"),
        QStringLiteral("'宿屋に泊まりますか？　はい／いいえ'"),
    };
    QByteArray bytes;
    bytes.reserve(targetBytes + 1024);
    for (int line = 0; bytes.size() < targetBytes; ++line) {
        QString text = lines[line % lines.size()];
        text.replace(QLatin1String("%1"), QString::number(line % 997));
        text.replace(QLatin1String("%2"), QString::number(line % 13));
        bytes += cp932::encode(text);
        bytes += "\r\n";
    }
    bytes += cp932::encode(QStringLiteral("'") + kLastLineMark + QStringLiteral("'\r\n"));
    return bytes;
}

double bestSeconds(int runs, const std::function<void()> &work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace
