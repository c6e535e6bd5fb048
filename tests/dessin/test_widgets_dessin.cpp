/*
 * Checks the logo, sales and fade-in widgets by their geometry, their repaints and the pixels they
 * produce. Most tests place the widget in a real window, let the event loop paint it, then change
 * its state and either count paint events or grab an image. The others render straight into a
 * transparent image. Counts mean something only once the window is exposed and its first paints
 * are over, so the counter is attached after that.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "src/decorations.h"
#include "src/logo.h"
#include "tests/dessin/images.h"

namespace {

using korva::Apparition;
using korva::LogoKorvaLune;
using korva::Ventes;

// Counts the paint events a widget receives.
class CompteurPeintures : public QObject {
public:
    // Qt drops the filter when this object is destroyed, so the counter may go before the widget
    // it watches.
    explicit CompteurPeintures(QWidget *cible) { cible->installEventFilter(this); }
    int nombre = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++nombre;
        // False lets the event through to the widget; true would swallow the paint being counted.
        return false;
    }
};

// A widget's update() only posts a request, so the event loop must run before a repaint can be
// seen. Three passes also cover events posted while earlier ones were being handled.
void laisserPeindre()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A window in a theme's background colour holding the widget under test.
struct Fenetre {
    explicit Fenetre(QRgb fond)
    {
        racine.resize(300, 300);
        QPalette p = racine.palette();
        p.setColor(QPalette::Window, QColor::fromRgba(fond));
        racine.setPalette(p);
        racine.setAutoFillBackground(true);
    }
    void montrer()
    {
        racine.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&racine));
        laisserPeindre();
    }
    // Widgets created with this parent are deleted with it, which is why tests make them with new
    // and do not delete them.
    QWidget racine;
};

TEST(LogoKorvaLune, CarreDeLaTailleDonnee)
{
    for (int taille : {34, 76, 132}) {
        LogoKorvaLune logo(true, taille);
        EXPECT_EQ(logo.size(), QSize(taille, taille));
        EXPECT_EQ(logo.sizeHint(), QSize(taille, taille));
        EXPECT_EQ(logo.minimumSize(), QSize(taille, taille));
        EXPECT_EQ(logo.maximumSize(), QSize(taille, taille));
    }
    LogoKorvaLune logo(false, 34);
    // Built at 34, then resized: the later checks also show that a logo nobody animated has its
    // four progress values at 1.
    logo.definirTaille(76);
    EXPECT_EQ(logo.size(), QSize(76, 76));
    // It starts finished, as the account and notice screens show it.
    EXPECT_EQ(logo.peintre().tuile, 1);
    EXPECT_EQ(logo.peintre().telephone, 1);
    EXPECT_EQ(logo.peintre().carton, 1);
    EXPECT_EQ(logo.peintre().fleche, 1);
    EXPECT_FALSE(logo.peintre().clair);
}

TEST(LogoKorvaLune, UneImageNommeeKorvaLune)
{
    LogoKorvaLune logo(true, 76);
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(&logo);
    // A fatal check, because the next lines dereference the pointer.
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(interface->role(), QAccessible::Graphic);
    EXPECT_EQ(interface->text(QAccessible::Name), QStringLiteral("KorvaLune"));
    EXPECT_EQ(interface->childCount(), 0);
}

TEST(LogoKorvaLune, RepeintSeulementQuandLeDessinChange)
{
    Fenetre fenetre(korva::paletteClaire.fond);
    auto *logo = new LogoKorvaLune(true, 132, &fenetre.racine);
    logo->move(84, 84);
    // Sets a known state before the first paint, so that the identical call after the counter is
    // attached must cost nothing.
    logo->definir(true, 0.5, 0.2, 0, 0);
    fenetre.montrer();
    CompteurPeintures compteur(logo);

    logo->definir(true, 0.5, 0.2, 0, 0);
    laisserPeindre();
    EXPECT_EQ(compteur.nombre, 0);

    struct Cas {
        bool clair;
        double tuile, telephone, carton, fleche;
    };
    // Each case differs from the state before it in a single value: tile 0.5 to 0.6, then
    // telephone 0.2 to 0.3, carton 0 to 0.1, fleche 0 to 0.5, and last the theme. A field left out
    // of the widget's comparison therefore fails its own case. Reordering the cases would lose
    // this.
    for (const Cas c : {Cas{true, 0.6, 0.2, 0, 0}, Cas{true, 0.6, 0.3, 0, 0}, Cas{true, 0.6, 0.3, 0.1, 0},
                        Cas{true, 0.6, 0.3, 0.1, 0.5}, Cas{false, 0.6, 0.3, 0.1, 0.5}}) {
        const int avant = compteur.nombre;
        logo->definir(c.clair, c.tuile, c.telephone, c.carton, c.fleche);
        laisserPeindre();
        EXPECT_GT(compteur.nombre, avant);
        const int apres = compteur.nombre;
        logo->definir(c.clair, c.tuile, c.telephone, c.carton, c.fleche);
        laisserPeindre();
        EXPECT_EQ(compteur.nombre, apres);
    }
}

// The tile's shadow reaches beyond the widget's square, in the light form only.
TEST(LogoKorvaLune, OmbreAuDelaDuCarreEnClairSeulement)
{
    for (bool clair : {true, false}) {
        SCOPED_TRACE(clair);
        const korva::Palette &palette = korva::paletteDe(clair);
        Fenetre fenetre(palette.fond);
        auto *logo = new LogoKorvaLune(clair, 76, &fenetre.racine);
        logo->move(100, 100);
        fenetre.montrer();
        const QImage image = fenetre.racine.grab().toImage();
        const QColor fond = QColor::fromRgba(palette.fond);
        // The logo covers rows 100 to 175, so row 177 lies outside the widget; column 138 is its
        // middle, 100 + 38.
        const QColor sous = image.pixelColor(138, 100 + 76 + 1); // just under the tile's bottom
        const QColor loin = image.pixelColor(138, 100 + 76 + 30);
        EXPECT_EQ(loin, fond);
        if (clair) {
            // Lightness runs from 0 to 255; the margin of 3 keeps a mere rounding difference from
            // passing as a shadow.
            EXPECT_LT(sous.lightness(), fond.lightness() - 3);
            // The widget itself is no larger for it.
            EXPECT_EQ(logo->size(), QSize(76, 76));
        } else {
            EXPECT_EQ(sous, fond);
        }
        EXPECT_EQ(image.pixelColor(100 + 8, 138), QColor(Qt::white)); // the tile itself

        // Moving the logo takes its shadow along.
        logo->move(20, 20);
        laisserPeindre();
        const QImage deplacee = fenetre.racine.grab().toImage();
        // The old place must be repainted too: the shadow lies outside the widget's own rectangle,
        // so moving the widget does not by itself clear it.
        EXPECT_EQ(deplacee.pixelColor(138, 100 + 76 + 1), fond);
        if (clair) {
            EXPECT_LT(deplacee.pixelColor(58, 20 + 76 + 1).lightness(), fond.lightness() - 3);
        }
        // Hiding it hides its shadow.
        logo->hide();
        laisserPeindre();
        const QImage cachee = fenetre.racine.grab().toImage();
        EXPECT_EQ(cachee.pixelColor(58, 20 + 76 + 1), fond);
    }
}

TEST(LogoKorvaLune, MemeImageQueSonPeintre)
{
    Fenetre fenetre(korva::paletteSombre.fond);
    auto *logo = new LogoKorvaLune(false, 76, &fenetre.racine);
    logo->definir(false, 1, 0.8, 0.5, 0.9);
    fenetre.montrer();
    QImage rendu(76, 76, QImage::Format_ARGB32_Premultiplied);
    rendu.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the transparent fill under the logo, so the
    // result can be compared with the painter's bare output.
    logo->render(&rendu, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage attendu = dessin::peindre(QSize(76, 76), {}, [](QPainter &c) {
        korva::PeintreLogo{false, 1, 0.8, 0.5, 0.9}.paint(c, QSizeF(76, 76));
    });
    // One level of difference is allowed for rounding between the two drawing routes.
    EXPECT_LE(dessin::ecartMaximal(rendu, attendu), 1);
}

TEST(Ventes, TailleFixeEtOpacite)
{
    Ventes ventes(0xFFD6DFEC, 1, std::nullopt, 0.5);
    EXPECT_EQ(ventes.size(), QSize(99, 33));
    EXPECT_EQ(ventes.minimumSize(), QSize(99, 33));
    EXPECT_EQ(ventes.maximumSize(), QSize(99, 33));
    QImage image(99, 33, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ventes.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Half of 255 is 127.5, hence 128, give or take 2.
    EXPECT_NEAR(image.pixelColor(50, 32).alpha(), 128, 2);     // baseline at half opacity
    EXPECT_NEAR(image.pixelColor(4, 28).alpha(), 128, 2);      // bar 0
    // The colour is read back from a half-transparent premultiplied pixel, which loses precision,
    // hence the tolerance of 4; rgb() drops the alpha already checked above.
    EXPECT_TRUE(dessin::proche(QColor(image.pixelColor(4, 28).rgb()), QColor(0xF2, 0x8C, 0x18), 4));

    ventes.definir(0xFFD6DFEC, 1, std::nullopt, 0);
    image.fill(Qt::transparent);
    ventes.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(dessin::sommeAlpha(image, 50, 16, 50), 0);
}

TEST(Ventes, RepeintSeulementQuandQuelqueChoseChange)
{
    Fenetre fenetre(korva::paletteClaire.fond);
    auto *ventes = new Ventes(0xFFD6DFEC, 0.8, std::nullopt, 1, &fenetre.racine);
    fenetre.montrer();
    CompteurPeintures compteur(ventes);
    struct Cas {
        const char *quoi;
        QRgb couleur;
        double avance;
        // No value and 0.0 are different states: going from one to the other must repaint, as the
        // "vague appears" row expects.
        std::optional<qreal> vague;
        double opacite;
        bool repeint;
    };
    // Rows apply in order, each on top of the state left by the one before; the first matches the
    // constructor's arguments. Inserting a row changes what the next one tests.
    const Cas cas[] = {
        {"same", 0xFFD6DFEC, 0.8, std::nullopt, 1, false},
        {"avance", 0xFFD6DFEC, 0.9, std::nullopt, 1, true},
        {"vague appears", 0xFFD6DFEC, 0.9, 0.0, 1, true},
        {"same vague", 0xFFD6DFEC, 0.9, 0.0, 1, false},
        {"vague moves", 0xFFD6DFEC, 0.9, 0.2, 1, true},
        {"opacite", 0xFFD6DFEC, 0.9, 0.2, 0.5, true},
        {"couleur", 0xFF1F3358, 0.9, 0.2, 0.5, true},
        {"same again", 0xFF1F3358, 0.9, 0.2, 0.5, false},
    };
    for (const Cas &c : cas) {
        const int avant = compteur.nombre;
        ventes->definir(c.couleur, c.avance, c.vague, c.opacite);
        laisserPeindre();
        EXPECT_EQ(compteur.nombre > avant, c.repeint) << c.quoi;
    }
}

// A plain block of colour standing in for the word mark.
class Bloc : public QWidget {
public:
    // The layout takes its place from this hint, and the row counts below rely on the height of
    // 20.
    QSize sizeHint() const override { return {60, 20}; }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST(Apparition, FonduEtDecalageSansBougerLaMiseEnPage)
{
    Fenetre fenetre(0xFFFFFFFF);
    auto *disposition = new QVBoxLayout(&fenetre.racine);
    disposition->setContentsMargins(20, 20, 20, 20);
    disposition->setSpacing(0);
    auto *bloc = new Bloc;
    auto *apparition = new Apparition(0, bloc);
    auto *dessous = new Bloc;
    disposition->addWidget(apparition, 0, Qt::AlignHCenter);
    disposition->addWidget(dessous, 0, Qt::AlignHCenter);
    disposition->addStretch();
    fenetre.montrer();

    // Read after the window is shown, once the layout has placed everything; these rectangles must
    // hold for each value that follows.
    const QRect place = apparition->geometry();
    const QRect placeBloc = bloc->geometry();
    const QRect placeDessous = dessous->geometry();
    EXPECT_EQ(place.size(), QSize(60, 20));
    struct Cas {
        double valeur;
        int decalage; // rows of the block's place left empty at the top
        int alpha;    // strength of the red in the rows it covers
    };
    // The shift is ten rows times what remains of the fade, and the strength 255 times the value:
    // 0.8 gives 2 empty rows and 204, 0.3 gives 7 and 76.5, rounded to 77. At 0 nothing shows, so
    // the shift is listed as 0. The last case goes back down after 1, so the effect must also work
    // in reverse.
    for (const Cas c : {Cas{0, 0, 0}, Cas{0.5, 5, 128}, Cas{0.8, 2, 204}, Cas{1, 0, 255}, Cas{0.3, 7, 77}}) {
        SCOPED_TRACE(c.valeur);
        apparition->definirValeur(c.valeur);
        laisserPeindre();
        EXPECT_EQ(apparition->geometry(), place);
        EXPECT_EQ(bloc->geometry(), placeBloc);
        EXPECT_EQ(dessous->geometry(), placeDessous);
        const QImage image = fenetre.racine.grab().toImage();
        const int x = place.center().x();
        // Red has no green and white has 255, so the green that is lost measures the red's
        // opacity: at 0.8 green falls to 51 and this returns 204.
        auto rouge = [&](int y) { return 255 - image.pixelColor(x, y).green(); }; // red over white
        for (int rangee = 0; rangee < 20; ++rangee) {
            const int attendu = rangee < c.decalage ? 0 : c.alpha;
            EXPECT_NEAR(rouge(place.top() + rangee), attendu, 2) << "row " << rangee;
        }
        // The block below is untouched by the shift.
        EXPECT_EQ(rouge(placeDessous.top() + 1), 255);
    }
}

} // namespace
