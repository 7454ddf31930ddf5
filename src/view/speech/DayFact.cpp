// SPDX-License-Identifier: MIT
#include "view/speech/DayFact.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <cmath>

namespace wumble {

// Turns a month and day into a store key and a feed address, and a feed answer into one short
// line. factFromFeed parses the answer, keeps the usable events, draws one of them and passes its
// year through yearText into factLine, which caps the length.
QString factKey(int month, int day)
{
    return QStringLiteral("fact-%1-%2").arg(month).arg(day);
}

QString factUrl(int month, int day)
{
    return QStringLiteral("https://api.wikimedia.org/feed/v1/wikipedia/en/onthisday/events/%1/%2")
        .arg(month)
        .arg(day);
}

QString yearText(double year)
{
    // Whole numbers in plain digits (no exponent, no ".0"); anything else in
    // the shortest form that reads back as the same number.
    if (std::isfinite(year) && std::trunc(year) == year && std::abs(year) < 9.0e15)
        return QString::number(qint64(year));
    return QString::number(year, 'g', QLocale::FloatingPointShortest);
}

QString factLine(const QString& year, const QString& text)
{
    // The text is appended after arg() has run, so a "%1" inside it stays as written.
    QString line = QStringLiteral("on this day in %1: ").arg(year) + text;
    if (line.size() <= FACT_MAX)
        return line;
    constexpr qsizetype KEEP = FACT_MAX - 3;
    qsizetype keep = KEEP;
    // With a high surrogate at index 86, 86 units stay and the result has 89.
    if (line.at(keep - 1).isHighSurrogate())
        --keep;  // its low half would be cut off
    line.truncate(keep);
    return line + QStringLiteral("...");
}

std::optional<QString> factFromFeed(const QString& body, Random& rng)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue events = doc.object().value(QLatin1String("events"));
    if (!events.isArray())
        return std::nullopt;

    QList<QJsonObject> usable;
    for (const QJsonValue& v : events.toArray()) {
        // An entry that is not an object becomes an empty one here and fails both checks below.
        const QJsonObject e = v.toObject();
        if (e.value(QLatin1String("year")).isDouble() && e.value(QLatin1String("text")).isString())
            usable.append(e);
    }
    if (usable.isEmpty())
        return std::nullopt;

    const qsizetype n = usable.size();
    // With 5 usable events a draw of 0.5 gives floor(2.5) = 2, the third one.
    const qsizetype i = std::min(n - 1, qsizetype(std::floor(rng.next() * double(n))));
    const QJsonObject& e = usable.at(std::max<qsizetype>(0, i));
    return factLine(yearText(e.value(QLatin1String("year")).toDouble()),
                    e.value(QLatin1String("text")).toString());
}

}  // namespace wumble
