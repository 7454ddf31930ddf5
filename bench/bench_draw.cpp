// SPDX-License-Identifier: MIT
// The cost of one full redraw, next to the cost of one opaque full-surface
// fill measured in the same run. Run: build/bench/bench_draw
#include "view/cat/CatPainter.h"
#include "view/speech/BubbleLayout.h"
#include "view/stage/Fonts.h"
#include "view/stage/Picture.h"
#include "view/stage/Stage.h"
#include "view/stage/Surface.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>

using namespace wumble;

static void FullSurfaceFill(benchmark::State& st)
{
    Surface s;
    for (auto _ : st) {
        s.fillRect(0, 0, 320, 240, C("#c39a76"));
        benchmark::DoNotOptimize(s.image().constBits());
    }
}
BENCHMARK(FullSurfaceFill);

static void Scene(benchmark::State& st)
{
    Surface s;
    const auto painter = BACKGROUNDS[st.range(0)];
    const int weather = int(st.range(1));
    qint64 t = 0;
    for (auto _ : st) {
        painter(s, t++, weather);
        benchmark::DoNotOptimize(s.image().constBits());
    }
}
// Each scene in its heaviest weather.
BENCHMARK(Scene)->Args({0, 3})->Args({1, 3})->Args({2, 3})->ArgNames({"bg", "weather"});

// The cat in its costliest mode: carried, bent, rippling and stretched, in
// the meadow at its heaviest weather.
static ViewState carriedCat()
{
    ViewState v;
    v.bg = 2;
    v.weather = 3;
    v.CAT_NAME = QStringLiteral("wumble");
    v.carried = true;
    v.liftY = -26;
    v.theta = 0.3;
    v.wobAmp = 0.8;
    v.wobPhase = 1.2;
    v.stretch = 0.5;
    return v;
}

static void CatLayer(benchmark::State& st)
{
    Surface s;
    const ViewState v = carriedCat();
    for (auto _ : st) {
        paintCat(s, v, 0);
        benchmark::DoNotOptimize(s.image().constBits());
    }
}
BENCHMARK(CatLayer);

static void FullDraw(benchmark::State& st)
{
    Surface s;
    ViewState v = carriedCat();
    for (auto _ : st) {
        BACKGROUNDS[v.bg](s, v.tick++, v.weather);
        paintCat(s, v, 0);
        benchmark::DoNotOptimize(s.image().constBits());
    }
}
BENCHMARK(FullDraw);

// One idle tick's redraw as the pet does it: the whole picture painted on
// the picture, which repaints only where the paint differs from the last.
static void IdleRedraw(benchmark::State& st)
{
    Picture picture;
    ViewState v;
    v.bg = int(st.range(0));
    v.CAT_NAME = QStringLiteral("wumble");
    std::size_t areas = 0;
    double pixels = 0;
    for (auto _ : st) {
        ++v.tick;
        v.frame = int(v.tick % 2);
        BACKGROUNDS[v.bg](picture, v.tick, v.weather);
        paintCat(picture, v, 0);
        const std::vector<QRect> changed = picture.finish();
        areas = changed.size();
        pixels = 0;
        for (const QRect& r : changed)
            pixels += double(r.width()) * r.height();
    }
    // The last tick's: rectangles, and the surface pixels they cover.
    st.counters["areas"] = double(areas);
    st.counters["pixels"] = pixels;
}
BENCHMARK(IdleRedraw)->Arg(0)->Arg(1)->Arg(2)->ArgName("bg");

// One display frame of a carried cat swinging: the scene stays, the cat moves.
static void CarriedFrame(benchmark::State& st)
{
    Picture picture;
    ViewState v = carriedCat();
    int i = 0;
    for (auto _ : st) {
        v.theta = 0.3 * std::sin(0.2 * i++);
        v.wobPhase += 0.3;
        BACKGROUNDS[v.bg](picture, v.tick, v.weather);
        paintCat(picture, v, 0);
        benchmark::DoNotOptimize(picture.finish());
    }
}
BENCHMARK(CarriedFrame);

// Laying out a line for the speech bubble: a short line, a 10 MB line of
// one word, and 10 MB of short words. Only what can show is laid out, so the
// huge ones cost little more than the short one.
static void BubbleLine(benchmark::State& st)
{
    const QString text = st.range(0) == 0 ? QStringLiteral("the sun is warm on the sill today")
        : st.range(0) == 1                ? QString(10'000'000, QLatin1Char('w'))
                                          : QStringLiteral("mrrp mew ").repeated(10'000'000 / 9);
    const QFont font = monoFont(11);
    for (auto _ : st)
        benchmark::DoNotOptimize(layoutBubble(text, font));
}
BENCHMARK(BubbleLine)->Arg(0)->Arg(1)->Arg(2)->ArgName("huge")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the nameplate
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
