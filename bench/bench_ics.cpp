// SPDX-License-Identifier: MIT
// Throughput of the calendar reader on 1 MB and 10 MB texts: a calendar of
// ordinary events, and two texts built to punish a scanner that backtracks or
// rescans (one long line of parameter sections that never end in ":", and a
// text with nothing to find). The time should grow in proportion to the size:
// compare the two sizes' bytes_per_second, and the fitted complexity.
// Run: build/bench/bench_ics
#include "view/speech/Calendar.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace wumble;

namespace {

constexpr qsizetype MB = 1 << 20;

QString events(qsizetype size)
{
    QString t = QStringLiteral(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
        "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n");
    t.reserve(size + 1024);
    for (int i = 0; t.size() < size; ++i) {
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12, hour = 8 + i % 10;
        t += QString::asprintf(
            "BEGIN:VEVENT\r\n"
            "DTSTART;TZID=Europe/Berlin:2024%02d%02dT%02d%02d%02d\r\n"
            "DTEND;TZID=Europe/Berlin:2024%02d%02dT%02d5000\r\n"
            "DTSTAMP:20240101T000000Z\r\nUID:event-%d@bench.example\r\n"
            "%s"
            "SUMMARY;LANGUAGE=en:Meeting number %d about the quarterly plan\r\n"
            "DESCRIPTION:Agenda: numbers\\, more numbers\\, and a long tail of text that\r\n"
            " continues on a folded line as calendars often do.\r\n"
            "LOCATION:Room %d\r\nSTATUS:CONFIRMED\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n"
            "END:VEVENT\r\n",
            month, day, hour, i % 60, i % 60, month, day, hour, i,
            i % 7 == 0 ? "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n" : "", i, i);
    }
    return t + QStringLiteral("END:VCALENDAR\r\n");
}

QString longLine(qsizetype size)
{
    QString t = QStringLiteral("BEGIN:VEVENT\r\n");
    t.reserve(size + 64);
    while (t.size() < size)
        t += QStringLiteral("SUMMARY;DTSTART;");
    return t + QStringLiteral("\r\nSUMMARY:end\r\nDTSTART:20240315T120000Z\r\nEND:VEVENT\r\n");
}

QString noEvents(qsizetype size)
{
    QString t(size, u'x');
    for (qsizetype i = 80; i < size; i += 81)
        t[i] = u'\n';
    return t;
}

void run(benchmark::State& st, QString (*make)(qsizetype))
{
    const QString text = make(st.range(0) * MB);
    qsizetype found = 0;
    for (auto _ : st) {
        const QList<CalEvent> ev = parseICS(text);
        found = ev.size();
        benchmark::DoNotOptimize(ev.constData());
    }
    st.SetBytesProcessed(st.iterations() * text.size());  // ASCII: one byte per character
    st.SetComplexityN(text.size());
    st.counters["events"] = double(found);
}

void Events(benchmark::State& st) { run(st, events); }
void LongLine(benchmark::State& st) { run(st, longLine); }
void NoEvents(benchmark::State& st) { run(st, noEvents); }

}  // namespace

BENCHMARK(Events)->Arg(1)->Arg(10)->ArgName("MB")->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(LongLine)->Arg(1)->Arg(10)->ArgName("MB")->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(NoEvents)->Arg(1)->Arg(10)->ArgName("MB")->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
