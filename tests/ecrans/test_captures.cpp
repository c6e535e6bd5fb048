// Pictures of every screen of this area in both palettes, at the usual size and in a short or
// narrow window, for a person to look at. They check only that the pictures were written.
#include "src/ecrans.h"
#include "src/ouverture.h"
#include "tests/ecrans/captures.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace korva;

namespace {

struct Taille {
    const char *nom;
    QSize taille;
};
const Taille tailles[] = {{"1100x760", {1100, 760}}, {"courte-1100x300", {1100, 300}}, {"etroite-360x640", {360, 640}}};

QString nomPalette(const Palette &p)
{
    return p.clair ? QStringLiteral("claire") : QStringLiteral("sombre");
}

void ecrire(QWidget &ecran, const QString &nom)
{
    const QString chemin = ecrireCapture(ecran, nom);
    EXPECT_TRUE(QFileInfo(chemin).size() > 0) << chemin.toStdString();
}

} // namespace

TEST(Captures, Ouverture)
{
    struct Instant {
        const char *nom;
        int ms; // on the intro's timeline; -1 for the finished picture without intro
        bool attente;
        std::optional<QString> message;
    };
    const Instant instants[] = {
        {"debut", 0, false, std::nullopt},
        {"logo", 1300, false, std::nullopt},
        {"ondes", 2000, false, std::nullopt},
        {"fin-attente", 3000, true, std::nullopt},
        {"lente", 3000, true, QStringLiteral("Connexion lente… on continue d’essayer")},
        {"ouverture-boutique", -1, true, QStringLiteral("Ouverture de votre boutique…")},
    };
    for (const Palette *p : {&paletteClaire, &paletteSombre}) {
        for (const auto &i : instants) {
            for (const auto &t : tailles) {
                if (i.ms >= 0 && i.ms < 3000 && t.taille != QSize(1100, 760))
                    continue;
                Ouverture o(*p, i.ms < 0, i.attente, i.message);
                o.resize(t.taille);
                if (i.ms >= 0) {
                    o.state().horlogeTemps().pause();
                    o.state().horlogeTemps().setCurrentTime(i.ms);
                }
                if (i.attente) {
                    o.state().horlogeBoucle().pause();
                    o.state().horlogeBoucle().setCurrentTime(500);
                }
                ecrire(o, QStringLiteral("ouverture-%1-%2-%3").arg(i.nom, nomPalette(*p), t.nom));
            }
        }
    }
}

TEST(Captures, Notices)
{
    struct Notice {
        const char *nom;
        std::function<QWidget *(const Palette &)> fabriquer;
    };
    const Notice notices[] = {
        {"horsligne", [](const Palette &p) { return new EcranHorsLigne(false, false, false, [] {}, p); }},
        {"horsligne-lente", [](const Palette &p) { return new EcranHorsLigne(false, true, false, [] {}, p); }},
        {"horsligne-rechargement", [](const Palette &p) { return new EcranHorsLigne(true, false, false, [] {}, p); }},
        {"composant-absent", [](const Palette &p) { return new EcranComposantAbsent([] {}, p); }},
    };
    for (const Palette *p : {&paletteClaire, &paletteSombre}) {
        for (const auto &n : notices) {
            for (const auto &t : tailles) {
                std::unique_ptr<QWidget> ecran(n.fabriquer(*p));
                ecran->resize(t.taille);
                ecran->show();
                QCoreApplication::processEvents();
                ecrire(*ecran, QStringLiteral("notice-%1-%2-%3").arg(n.nom, nomPalette(*p), t.nom));
            }
        }
    }
}
