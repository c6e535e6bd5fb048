// The title bar the program draws where the compositor draws none: its colours follow the
// theme's, its buttons act on the window and speak French to a screen reader.

#include "apparence/couleurs.h"
#include "hote/barre_titre.h"
#include "hote/fenetre.h"
#include "hote/titre.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Role = hote::BoutonFenetre::Role;

// A widget without an accessible interface gives an empty name, so comparing it with an expected
// label fails instead of crashing.
QString nomAccessible(QWidget *w)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(w);
    return interface ? interface->text(QAccessible::Name) : QString();
}

// The WCAG contrast ratio, the same whichever colour comes first. Luminances 1 and 0 give 1.05 /
// 0.05 = 21, and equal luminances give 1.
double contraste(QRgb a, QRgb b)
{
    const double la = korva::luminanceRelative(a), lb = korva::luminanceRelative(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of `zone` farthest from the background: the stroke of a glyph or a letter.
QRgb trait(const QImage &image, const QRect &zone, QRgb fond)
{
    // The search starts from the background itself at ratio 1, the lowest possible. A zone where
    // nothing is drawn therefore returns `fond`, and the 4.5 threshold in the test then fails.
    QRgb meilleur = fond;
    double ecart = 1;
    for (int y = zone.top(); y <= zone.bottom(); ++y)
        for (int x = zone.left(); x <= zone.right(); ++x)
            if (const QRgb c = image.pixel(x, y); contraste(c, fond) > ecart) {
                ecart = contraste(c, fond);
                meilleur = c;
            }
    return meilleur;
}

// Shows a real 800 by 600 window with its own title bar for each test. `barre` is borrowed from
// `fenetre`, which keeps ownership.
class BarreTitreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fenetre.dessinerTitre();
        fenetre.resize(800, 600);
        fenetre.show();
        // The tests grab pixels and send clicks, so the window has to be on screen before they
        // begin.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        barre = fenetre.barreTitre();
        ASSERT_NE(barre, nullptr);
    }

    // A fixed 32-bit format makes pixel values comparable whatever the platform's pixmaps use.
    QImage image() { return barre->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    hote::FenetreHote fenetre;
    hote::BarreTitre *barre = nullptr;
};

TEST_F(BarreTitreTest, LaBarrePrendLaCouleurDuThemeEtUneEncreLisibleDessus)
{
    struct Cas {
        QRgb couleur;
        bool encreClaire;
    };
    // Two light and two dark colours, so that the ink has to switch both ways on the same window.
    for (const Cas cas : {Cas{0xFFF5F7FB, false}, Cas{0xFF081226, true}, Cas{0xFFFFFFFF, false}, Cas{0xFF13244A, true}}) {
        SCOPED_TRACE(QString::number(cas.couleur, 16).toStdString());
        fenetre.colorerBarre(cas.couleur);
        const QImage img = image();
        // The sample is taken at mid-width, 2 pixels from the top, away from the title and the
        // buttons. The alpha byte is forced to opaque because the expected colours carry 0xFF
        // there.
        EXPECT_EQ(img.pixel(barre->width() / 2, 2) | 0xFF000000, cas.couleur) << "the bar is the theme's colour";
        EXPECT_EQ(korva::luminanceRelative(barre->encre()) > 0.5, cas.encreClaire);
        for (const Role role : {Role::reduire, Role::agrandir, Role::fermer}) {
            // Trimming 12 pixels at the sides and 8 above and below keeps the measure on the glyph
            // rather than on the button's edges.
            const QRect zone = barre->bouton(role)->geometry().adjusted(12, 8, -12, -8);
            const QRgb glyphe = trait(img, zone, cas.couleur);
            EXPECT_GE(contraste(glyphe, cas.couleur), 4.5) << "button " << int(role) << " legible on its bar";
        }
        const QRgb titre = trait(img, QRect(16, 8, 90, 20), cas.couleur);
        EXPECT_GE(contraste(titre, cas.couleur), 4.5) << "the title legible on its bar";
    }
}

TEST_F(BarreTitreTest, LesBoutonsAgissentSurLaFenetreEtDisentLeurNom)
{
    auto *reduire = barre->bouton(Role::reduire);
    auto *agrandir = barre->bouton(Role::agrandir);
    auto *fermer = barre->bouton(Role::fermer);
    EXPECT_EQ(nomAccessible(reduire), QStringLiteral("Réduire"));
    EXPECT_EQ(nomAccessible(agrandir), QStringLiteral("Agrandir"));
    EXPECT_EQ(nomAccessible(fermer), QStringLiteral("Fermer"));
    EXPECT_LT(reduire->x(), agrandir->x());
    EXPECT_LT(agrandir->x(), fermer->x());
    // `QRect::right` is the last column inside the rectangle, hence the width minus one.
    EXPECT_EQ(fermer->geometry().right(), barre->width() - 1) << "close sits in the corner";

    QTest::mouseClick(agrandir, Qt::LeftButton);
    EXPECT_TRUE(fenetre.isMaximized());
    EXPECT_EQ(nomAccessible(agrandir), QStringLiteral("Restaurer"));
    QTest::mouseClick(agrandir, Qt::LeftButton);
    EXPECT_FALSE(fenetre.isMaximized());
    EXPECT_EQ(nomAccessible(agrandir), QStringLiteral("Agrandir"));

    // Maximised from elsewhere (the compositor, a double click): the button follows.
    fenetre.showMaximized();
    // The button learns of the change through window events, which must be delivered before its
    // name is read.
    QApplication::processEvents();
    EXPECT_EQ(nomAccessible(agrandir), QStringLiteral("Restaurer"));
    fenetre.showNormal();
    QApplication::processEvents();

    QTest::mouseClick(reduire, Qt::LeftButton);
    EXPECT_TRUE(fenetre.isMinimized());
    // The window is brought back so that the close button is clicked on a window that is showing.
    fenetre.showNormal();

    QTest::mouseClick(fermer, Qt::LeftButton);
    EXPECT_FALSE(fenetre.isVisible());
}

TEST_F(BarreTitreTest, LesBoutonsSeJoignentAuClavier)
{
    auto *agrandir = barre->bouton(Role::agrandir);
    for (const Role role : {Role::reduire, Role::agrandir, Role::fermer})
        EXPECT_TRUE(barre->bouton(role)->focusPolicy() & Qt::TabFocus);
    // Taken before the focus arrives, as the reference for the ring.
    const QImage sansAnneau = agrandir->grab().toImage();
    agrandir->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(agrandir->focusVisible());
    EXPECT_NE(agrandir->grab().toImage(), sansAnneau) << "keyboard focus is not visible";
    // Space maximises and Return restores, so both keys are shown to press the button.
    QTest::keyClick(agrandir, Qt::Key_Space);
    EXPECT_TRUE(fenetre.isMaximized());
    QTest::keyClick(agrandir, Qt::Key_Return);
    EXPECT_FALSE(fenetre.isMaximized());
}

TEST_F(BarreTitreTest, LeContenuCommenceSousLaBarre)
{
    auto *contenu = new QWidget;
    fenetre.poserProgramme(contenu);
    // The content gets what the bar leaves: full width, and the height less `BarreTitre::hauteur`.
    // The same sum must hold again after a resize.
    EXPECT_EQ(contenu->geometry(), QRect(0, hote::BarreTitre::hauteur, 800, 600 - hote::BarreTitre::hauteur));
    fenetre.resize(700, 500);
    EXPECT_EQ(contenu->geometry(), QRect(0, hote::BarreTitre::hauteur, 700, 500 - hote::BarreTitre::hauteur));
    EXPECT_EQ(barre->geometry(), QRect(0, 0, 700, hote::BarreTitre::hauteur));
    EXPECT_TRUE(fenetre.windowFlags() & Qt::FramelessWindowHint) << "the toolkit draws no second bar";
}

} // namespace
