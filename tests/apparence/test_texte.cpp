// The plain-text label: never markup, one line-height rule.

#include "apparence/texte.h"
#include "apparence/typo.h"

#include <QAccessible>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

using namespace korva;

TEST(TexteSimple, UneHauteurDeLigneExacte)
{
    TexteSimple texte;
    struct Cas {
        QString mots;
        qreal taille, interligne;
        int lignes;
    };
    // A line feed, a carriage return and the two together each count as one break: three lines at
    // 20 px and 1.5 make 90 px.
    for (const Cas &c : {Cas{QStringLiteral("une"), 20, 1.5, 1}, Cas{QStringLiteral("une\ndeux\r\ntrois"), 20, 1.5, 3},
                        Cas{QStringLiteral("a\rb"), 15, 1.4, 2}, Cas{QStringLiteral("a\nb"), 14.5, 1.2, 2}}) {
        texte.definir(c.mots, policeTexte(c.taille), Qt::black, c.interligne);
        EXPECT_NEAR(texte.hauteurPour(400), c.lignes * c.taille * c.interligne, 1e-6) << c.mots.toStdString();
        // A widget's height is whole, so it rounds up: two lines at 14.5 px and 1.2 make 34.8,
        // hence 35, and the last line is not clipped.
        EXPECT_EQ(texte.heightForWidth(400), int(std::ceil(c.lignes * c.taille * c.interligne)));
    }
    // Without a line height, the face's own, the same for every line.
    texte.definir(QStringLiteral("a"), policeTexte(16), Qt::black);
    const qreal propre = texte.hauteurPour(400);
    EXPECT_NEAR(propre, QFontMetricsF(policeTexte(16)).height(), 1);
    texte.definir(QStringLiteral("a\nb"), policeTexte(16), Qt::black);
    EXPECT_NEAR(texte.hauteurPour(400), 2 * propre, 1e-6);
    // Nothing to say takes no room.
    texte.definir(QString(), policeTexte(16), Qt::black, 1.5);
    // Empty text gives 0 even with a line height set, not the height of one blank line.
    EXPECT_EQ(texte.heightForWidth(400), 0);
}

TEST(TexteSimple, LesMotsSeReplientEtNeDebordentPas)
{
    TexteSimple texte;
    texte.definir(QStringLiteral("un deux trois quatre cinq six sept huit neuf dix"), policeTexte(15), Qt::black, 1.5);
    // At 10000 px nothing wraps, so this is the height of one line: 15 * 1.5 = 22.5.
    const qreal uneLigne = texte.hauteurPour(10000);
    EXPECT_NEAR(uneLigne, 22.5, 1e-6);
    // Half of the natural width cannot hold the sentence on one line, so at least a second one
    // must appear.
    EXPECT_GT(texte.hauteurPour(int(texte.largeurNaturelle() / 2)), uneLigne);
    // A word longer than the line is cut rather than spilling out.
    texte.definir(QString(200, QLatin1Char('x')), policeTexte(15), Qt::black, 1.5);
    EXPECT_GT(texte.hauteurPour(100), 22.5);
}

TEST(TexteSimple, TexteBrutLuCommeTexte)
{
    TexteSimple texte;
    // Real tags and a link, which a label left to detect rich text would interpret. The stored
    // text and the name given to screen readers must both keep them letter for letter.
    const QString balises = QStringLiteral("<b>gras</b> <a href=\"x\">lien</a>");
    texte.definir(balises, policeTexte(15), QColor(0x0F, 0x1E, 0x3A));
    EXPECT_EQ(texte.text(), balises);
    EXPECT_EQ(texte.textFormat(), Qt::PlainText);
    EXPECT_EQ(texte.couleur(), QColor(0x0F, 0x1E, 0x3A));
    QAccessibleInterface *lu = QAccessible::queryAccessibleInterface(&texte);
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(lu->role(), QAccessible::StaticText);
    EXPECT_EQ(lu->text(QAccessible::Name), balises);
}

} // namespace
