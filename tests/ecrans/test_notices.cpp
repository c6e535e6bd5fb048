#include "src/composant_absent.h"
#include "src/ecrans.h"

#include "apparence/texte.h"
#include "apparence/typo.h"
#include "src/ecrans_elements.h"
#include "src/logo.h"
#include "tests/support/impression.h"

#include <QAccessible>
#include <QGlyphRun>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace korva;

namespace {

const QString titreHorsLigne = QStringLiteral("Pas de connexion internet");
const QString explicationHorsLigne = QStringLiteral(
    "Cette page a besoin d’internet. Votre boutique, elle, s’ouvre aussi sans réseau dès qu’elle a été ouverte une "
    "fois avec internet sur cet appareil. Vérifiez le Wi-Fi ou les données mobiles.");

struct Vue {
    explicit Vue(QWidget &ecran)
        : titre(ecran.findChild<TexteSimple *>(QStringLiteral("titre"))),
          explication(ecran.findChild<TexteSimple *>(QStringLiteral("explication"))),
          note(ecran.findChild<TexteSimple *>(QStringLiteral("note"))),
          bouton(ecran.findChild<BoutonPrincipal *>(QStringLiteral("bouton"))),
          roue(ecran.findChild<Roue *>(QStringLiteral("roue"))), logo(ecran.findChild<LogoKorvaLune *>()),
          pastille(ecran.findChild<QWidget *>(QStringLiteral("pastille"))),
          defilement(ecran.findChild<QScrollArea *>()), ecran(&ecran)
    {
    }
    bool visible(QWidget *w) const { return w->isVisibleTo(ecran); }

    TexteSimple *titre, *explication, *note;
    BoutonPrincipal *bouton;
    Roue *roue;
    LogoKorvaLune *logo;
    QWidget *pastille;
    QScrollArea *defilement;
    QWidget *ecran;
};

// Geometry of a child in the coordinates of the scrolled column.
QRect dans(QWidget *w)
{
    return w->geometry();
}

} // namespace

TEST(Notices, HorsLigneSelonSesEntrees)
{
    struct Cas {
        bool rechargement, lente;
        bool bouton;
        QString note;
    };
    const Cas cas[] = {
        {false, false, true, QStringLiteral("Nouvel essai automatique toutes les quelques secondes")},
        {false, true, true, QStringLiteral("La page continue de se charger…")},
        {true, false, false, QStringLiteral("Nouvel essai…")},
        {true, true, false, QStringLiteral("Nouvel essai…")},
    };
    // Each row built afresh, and reached by a rebuild from every other row.
    for (const auto &c : cas) {
        for (const auto &depart : cas) {
            EcranHorsLigne ecran(depart.rechargement, depart.lente, false, [] {}, paletteClaire);
            ecran.resize(1100, 760);
            ecran.show();
            ecran.reconstruire(c.rechargement, c.lente, false, [] {}, paletteClaire);
            SCOPED_TRACE(testing::Message() << "rechargement=" << c.rechargement << " lente=" << c.lente
                                            << " from rechargement=" << depart.rechargement << " lente=" << depart.lente);
            Vue v(ecran);
            EXPECT_EQ(v.titre->text(), titreHorsLigne); // the same title for a slow page
            EXPECT_EQ(v.explication->text(), explicationHorsLigne);
            EXPECT_EQ(v.visible(v.bouton), c.bouton);
            EXPECT_EQ(v.visible(v.roue), !c.bouton);
            EXPECT_EQ(v.roue->tourne(), !c.bouton);
            if (c.bouton) {
                EXPECT_EQ(v.bouton->text(), QStringLiteral("Réessayer"));
            }
            EXPECT_TRUE(v.visible(v.note));
            EXPECT_EQ(v.note->text(), c.note);
            EXPECT_EQ(ecran.cadre()->entrees().icone, icone::wifiBarre);
            EXPECT_EQ(ecran.cadre()->entrees().iconeBouton, icone::actualiser);
        }
    }
}

TEST(Notices, ComposantAbsentAvecUneNoteSeulementQuandOnLaDonne)
{
    // The words are those of the system the program was built for (textes_composant_*.cpp).
    const NoticeComposant notice = noticeComposant();
    int installations = 0;
    EcranComposantAbsent ecran([&] { ++installations; }, paletteSombre);
    ecran.resize(1100, 760);
    ecran.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ecran));
    const QString note = QStringLiteral("La commande est copiée.");
    for (const Palette *p : {&paletteSombre, &paletteClaire}) {
        for (const std::optional<QString> &donnee : {std::optional<QString>(), std::optional<QString>(note)}) {
            ecran.reconstruire([&] { ++installations; }, *p, donnee);
            Vue v(ecran);
            EXPECT_EQ(v.titre->text(), notice.titre);
            EXPECT_EQ(v.explication->text(), notice.explication);
            EXPECT_TRUE(v.visible(v.bouton));
            EXPECT_EQ(v.bouton->text(), notice.libelleBouton);
            EXPECT_FALSE(v.visible(v.roue));
            EXPECT_EQ(v.visible(v.note), donnee.has_value());
            if (donnee) {
                EXPECT_EQ(v.note->text(), *donnee);
            }
            EXPECT_EQ(ecran.cadre()->entrees().icone, icone::puzzle);
            EXPECT_EQ(ecran.cadre()->entrees().iconeBouton, icone::telecharger);
        }
    }
    QTest::mouseClick(Vue(ecran).bouton, Qt::LeftButton);
    EXPECT_EQ(installations, 1);
}

TEST(Notices, LeBoutonLanceLActionALaSourisEtAuClavier)
{
    int essais = 0, autres = 0;
    EcranHorsLigne ecran(false, false, false, [&] { ++essais; }, paletteClaire);
    ecran.resize(1100, 760);
    ecran.show();
    ecran.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ecran));
    Vue v(ecran);
    // Keys go where the window sends them: to the focused widget, if any.
    const auto touche = [&](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &ecran, k);
    };

    QTest::mouseClick(v.bouton, Qt::LeftButton);
    EXPECT_EQ(essais, 1);
    // The button is the first stop of the keyboard, shows a ring there, and Space and Enter press it.
    const QImage sansAnneau = v.bouton->grab().toImage();
    touche(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), v.bouton);
    EXPECT_TRUE(v.bouton->grab().toImage() != sansAnneau) << "keyboard focus is not visible";
    touche(Qt::Key_Space);
    touche(Qt::Key_Return);
    EXPECT_EQ(essais, 3);

    // A rebuild hands over a new action; a press runs the latest one.
    ecran.reconstruire(false, true, false, [&] { ++autres; }, paletteClaire);
    QTest::mouseClick(v.bouton, Qt::LeftButton);
    EXPECT_EQ(essais, 3);
    EXPECT_EQ(autres, 1);

    // The retry sets the reload under way: the button gives way to the spinner.
    ecran.reconstruire(false, false, false, [&] { ecran.reconstruire(true, false, false, [] {}, paletteClaire); }, paletteClaire);
    QTest::mouseClick(v.bouton, Qt::LeftButton);
    EXPECT_FALSE(v.visible(v.bouton));
    EXPECT_TRUE(v.roue->tourne());
    EXPECT_EQ(v.note->text(), QStringLiteral("Nouvel essai…"));

    // Hidden, the spinner stops: a notice behind another screen costs nothing.
    ecran.hide();
    EXPECT_FALSE(v.roue->tourne());
}

TEST(Notices, LesCouleursSuiventLaPalette)
{
    EcranHorsLigne ecran(true, false, false, [] {}, paletteClaire);
    ecran.resize(600, 500);
    for (const Palette *p : {&paletteClaire, &paletteSombre, &paletteClaire}) {
        ecran.reconstruire(true, false, false, [] {}, *p);
        Vue v(ecran);
        EXPECT_EQ(v.titre->couleur(), QColor::fromRgba(p->texte));
        EXPECT_EQ(v.explication->couleur(), QColor::fromRgba(p->texteSecondaire));
        EXPECT_EQ(v.note->couleur(), QColor::fromRgba(p->texteDiscret));
        EXPECT_EQ(v.roue->couleur(), accentVif(*p));
        EXPECT_EQ(v.logo->peintre().clair, p->clair);
        EXPECT_EQ(v.logo->peintre().tuile, 1);
        EXPECT_EQ(v.logo->peintre().fleche, 1);
        const QImage img = ecran.grab().toImage();
        EXPECT_EQ(img.pixel(5, 5), p->fond);
    }
}

TEST(Notices, LecteurDEcran)
{
    EcranHorsLigne ecran(false, false, false, [] {}, paletteSombre);
    ecran.resize(1100, 760);
    ecran.show();
    Vue v(ecran);
    const auto lire = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w); };
    ASSERT_NE(lire(v.titre), nullptr);
    EXPECT_EQ(lire(v.titre)->role(), QAccessible::StaticText);
    EXPECT_EQ(lire(v.titre)->text(QAccessible::Name), titreHorsLigne);
    EXPECT_EQ(lire(v.explication)->role(), QAccessible::StaticText);
    EXPECT_EQ(lire(v.explication)->text(QAccessible::Name), explicationHorsLigne);
    EXPECT_EQ(lire(v.note)->text(QAccessible::Name),
              QStringLiteral("Nouvel essai automatique toutes les quelques secondes"));
    EXPECT_EQ(lire(v.bouton)->role(), QAccessible::Button);
    EXPECT_EQ(lire(v.bouton)->text(QAccessible::Name), QStringLiteral("Réessayer"));
    EXPECT_EQ(lire(v.logo)->text(QAccessible::Name), QStringLiteral("KorvaLune"));
}

TEST(Notices, ColonneCentreeAuxEcartsExacts)
{
    EcranHorsLigne ecran(false, true, false, [] {}, paletteClaire);
    ecran.resize(1100, 760);
    ecran.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ecran));
    Vue v(ecran);
    EXPECT_FALSE(v.defilement->verticalScrollBar()->isVisible());

    const QRect logo = dans(v.logo), titre = dans(v.titre), explication = dans(v.explication),
                bouton = dans(v.bouton), note = dans(v.note), pastille = dans(v.pastille);
    EXPECT_EQ(logo.size(), QSize(76, 76));
    EXPECT_EQ(pastille.size(), QSize(34, 34));
    EXPECT_EQ(pastille.right(), logo.right() + 10);
    EXPECT_EQ(pastille.bottom(), logo.bottom() + 10);
    EXPECT_EQ(titre.width(), 420);
    EXPECT_EQ(titre.center().x(), 1100 / 2 - 1);
    EXPECT_EQ(logo.center().x(), titre.center().x());
    EXPECT_NEAR(bouton.center().x(), titre.center().x(), 1);
    EXPECT_EQ(titre.top() - (logo.bottom() + 1), 30);
    EXPECT_NEAR(explication.top() - (titre.bottom() + 1), 12, 1);
    EXPECT_NEAR(bouton.top() - (explication.bottom() + 1), 28, 1);
    EXPECT_EQ(bouton.height(), 48);
    EXPECT_NEAR(note.top() - (bouton.bottom() + 1), 14, 1);
    // The whole column sits in the middle of the window.
    EXPECT_NEAR(logo.top(), 760 - (note.bottom() + 1), 2);
    // The explanation's lines are 1.5 × 15 px apart.
    const qreal h = v.explication->hauteurPour(420);
    EXPECT_GE(h, 45);
    EXPECT_DOUBLE_EQ(std::fmod(h, 22.5), 0);

    // The title's ink sits in the middle of its line.
    const QImage encre = v.titre->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int gauche = encre.width(), droite = -1;
    for (int y = 0; y < encre.height(); ++y)
        for (int x = 0; x < encre.width(); ++x)
            if (qAlpha(encre.pixel(x, y)) > 0 && qGray(encre.pixel(x, y)) < 200)
                gauche = qMin(gauche, x), droite = qMax(droite, x);
    ASSERT_GE(droite, gauche);
    EXPECT_NEAR((gauche + droite) / 2.0, encre.width() / 2.0, 2.5);
}

TEST(Notices, FenetreEtroiteOuBasse)
{
    EcranHorsLigne ecran(false, false, false, [] {}, paletteClaire);
    ecran.resize(360, 900);
    ecran.show();
    ecran.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ecran));
    Vue v(ecran);
    EXPECT_EQ(v.titre->width(), 360 - 2 * Cadre::margeCote);
    EXPECT_FALSE(v.defilement->verticalScrollBar()->isVisible());

    // Too short: the column keeps its size and scrolls; the keyboard brings the button in view.
    ecran.resize(1100, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.defilement->verticalScrollBar()->isVisible());
    EXPECT_GT(v.defilement->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(v.titre->width(), 420);
    v.bouton->clearFocus();
    QTest::keyClick(&ecran, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), v.bouton);
    const QRect visible = v.defilement->viewport()->rect();
    const QRect bouton(v.bouton->mapTo(v.defilement->viewport(), QPoint(0, 0)), v.bouton->size());
    EXPECT_TRUE(visible.contains(bouton)) << bouton.y() << " " << bouton.height() << " in " << visible.height()
                                          << " scroll " << v.defilement->verticalScrollBar()->value();
}

TEST(Notices, LesIconesExistentDansLaPoliceEmbarquee)
{
    // Each name is a ligature of the bundled rounded set: it must shape into a single glyph.
    for (const QString &nom : {icone::wifiBarre, icone::actualiser, icone::puzzle, icone::telecharger}) {
        QTextLayout mise(nom, policeIcones(24));
        mise.beginLayout();
        mise.createLine();
        mise.endLayout();
        int glyphes = 0;
        for (const QGlyphRun &run : mise.glyphRuns()) {
            EXPECT_EQ(run.rawFont().familyName(), familleIcones()) << nom.toStdString();
            glyphes += int(run.glyphIndexes().size());
        }
        EXPECT_EQ(glyphes, 1) << nom.toStdString();
    }
}
