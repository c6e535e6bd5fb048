// Cost of painting the opening screen's frame into a window-sized image, beside a plain fill of
// the same image. Run from the checkout:
//   cmake -S . -B build-mesure -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-mesure --target bench_dessin
//   build-mesure/bin/bench_dessin --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Compare each CadreOuverture line with the RemplissageUni line of the same size; the
// part_*_pct counters of CadrePartielApresLaGrille give the share of the window repainted per
// frame once the grid has settled.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "apparence/palette.h"
#include "outils/cadre_ouverture.h"
#include "src/decorations.h"
#include "src/logo.h"

namespace {

const korva::Palette &palette = korva::paletteClaire;

QImage fenetre(const benchmark::State &state)
{
    QImage image(int(state.range(0)), int(state.range(1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

void RemplissageUni(benchmark::State &state)
{
    QImage image = fenetre(state);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor::fromRgba(palette.fond));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void CopieCoucheEnCache(benchmark::State &state)
{
    QImage image = fenetre(state);
    QImage couche(image.size(), QImage::Format_ARGB32_Premultiplied);
    couche.fill(QColor::fromRgba(palette.fond));
    for (auto _ : state) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, couche);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// One whole frame with everything moving at once: the grid ramping (a new strength every frame),
// the logo mid-build, both rings and the bars swaying.
void peindreCadre(QPainter &p, QSize taille, int i, bool pointParPoint)
{
    const apercu::Disposition d = apercu::disposer(taille);
    const qreal pas = (i % 120) / 120.0;
    const korva::PeintrePoints points{0.4 + 0.5 * pas, &palette};
    if (pointParPoint) {
        p.fillRect(QRect(QPoint(0, 0), taille), QColor::fromRgba(palette.fond));
        points.paintPointParPoint(p, QSizeF(taille));
    } else {
        points.paintSurFond(p, QSizeF(taille));
    }
    p.save();
    p.translate(d.logo.topLeft());
    korva::Ondes{0.2 + 0.5 * pas, 0.1 + 0.5 * pas}.paint(p, d.logo.size());
    // Mid-build as the timeline has it around 1.6 s: tile and phone done, the box landing, the
    // arrow starting.
    apercu::logo(apercu::Instant{0.53 + 0.03 * pas, std::nullopt}, palette).paint(p, d.logo.size());
    p.restore();
    p.save();
    p.translate(d.ventes.topLeft());
    p.setOpacity(0.8);
    korva::PeintreVentes{palette.bordure, 0.9, pas}.paint(p, d.ventes.size());
    p.restore();
}

void CadreOuverture(benchmark::State &state)
{
    QImage image = fenetre(state);
    int i = 0;
    for (auto _ : state) {
        QPainter p(&image);
        peindreCadre(p, image.size(), i++, false);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The same frame with every dot drawn on its own, for comparison.
void CadreOuverturePointParPoint(benchmark::State &state)
{
    QImage image = fenetre(state);
    int i = 0;
    for (auto _ : state) {
        QPainter p(&image);
        peindreCadre(p, image.size(), i++, true);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Once the grid has settled, a frame repaints only what moved: the union of the bounding
// rectangles of the elements whose inputs changed since the previous frame, at 60 frames a second
// over the rest of the intro (0.9 s to 3 s) and one turn of the waiting loop. Reports the largest
// and the mean share of the window, and times painting the frame clipped to its region.
void CadrePartielApresLaGrille(benchmark::State &state)
{
    QImage image = fenetre(state);
    const QSize taille = image.size();
    const double surface = double(taille.width()) * taille.height();
    std::vector<std::pair<apercu::Instant, QRegion>> cadres;
    apercu::Instant precedent{0.3, std::nullopt};
    auto ajouter = [&](apercu::Instant instant) {
        cadres.emplace_back(instant, apercu::zoneChangee(taille, precedent, instant, palette));
        precedent = instant;
    };
    for (int n = 1; 0.3 + n / 180.0 <= 1.0; ++n)
        ajouter({0.3 + n / 180.0, 0.0});
    for (int n = 1; n <= 96; ++n)
        ajouter({1.0, n / 96.0});
    double plusGrande = 0, somme = 0;
    for (const auto &[instant, zone] : cadres) {
        double aire = 0;
        for (const QRect &r : zone)
            aire += double(r.width()) * r.height();
        plusGrande = std::max(plusGrande, aire / surface);
        somme += aire / surface;
    }
    size_t i = 0;
    for (auto _ : state) {
        const auto &[instant, zone] = cadres[i++ % cadres.size()];
        QPainter p(&image);
        p.setClipRegion(zone);
        apercu::peindre(p, taille, instant, palette, false);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["part_max_pct"] = 100 * plusGrande;
    state.counters["part_moy_pct"] = 100 * somme / double(cadres.size());
}

void tailles(benchmark::internal::Benchmark *b)
{
    // Qt spreads large fills and blends over its own worker threads: count the CPU time of the
    // whole process, not just of the painting thread.
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
}

BENCHMARK(RemplissageUni)->Apply(tailles);
BENCHMARK(CopieCoucheEnCache)->Apply(tailles);
BENCHMARK(CadreOuverture)->Apply(tailles);
BENCHMARK(CadreOuverturePointParPoint)->Apply(tailles);
BENCHMARK(CadrePartielApresLaGrille)->Apply(tailles);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
