#include "apparence/typo.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QResource>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace korva;

namespace {

QList<QGlyphRun> disposer(const QString &texte, const QFont &police)
{
    QTextLayout mise(texte, police);
    mise.beginLayout();
    mise.createLine();
    mise.endLayout();
    return mise.glyphRuns();
}

} // namespace

// Some weights are registered only when a screen first asks for one: each weight the screens use
// is still drawn with its own bundled face, never a synthesised or a system one.
TEST(PoliceTexte, ChaqueGraisseUtiliseeARecoitSonVisageEmbarque)
{
    const struct {
        int graisse;
        const char *visage;
    } cas[] = {{400, "Regular"}, {800, "ExtraBold"}, {600, "SemiBold"}, {700, "Bold"}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.graisse);
        const QList<QGlyphRun> runs = disposer(QStringLiteral("KorvaLune"), policeTexte(16, c.graisse));
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs.first().rawFont().familyName().toStdString(), "Inter");
        EXPECT_EQ(runs.first().rawFont().styleName().remove(QLatin1Char(' ')).toStdString(), c.visage);
    }
}

TEST(PoliceIcones, LeJeuEmbarqueDessineUneIconeParNom)
{
    const QList<QGlyphRun> runs = disposer(icone::boutique, policeIcones(24));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().rawFont().familyName(), familleIcones());
    EXPECT_EQ(runs.first().glyphIndexes().size(), 1);
}

// Registered in place from the binary, the faces must be stored as is: a compressed one would be
// inflated into memory, then copied again to draw with.
TEST(PolicesEmbarquees, RangeesSansCompression)
{
    for (const char *chemin : {":/polices/Inter-Regular.otf", ":/polices/Inter-SemiBold.otf", ":/polices/Inter-Bold.otf",
                               ":/polices/Inter-ExtraBold.otf", ":/polices/material-symbols-rounded.ttf"}) {
        SCOPED_TRACE(chemin);
        const QResource ressource(QString::fromLatin1(chemin));
        ASSERT_TRUE(ressource.isValid());
        EXPECT_EQ(ressource.compressionAlgorithm(), QResource::NoCompression);
    }
}
