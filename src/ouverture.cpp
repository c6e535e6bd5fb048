/*
 * Draws the animated opening screen in one widget and repaints only what changed. OuvertureState
 * owns two clocks and the status lines; a clock tick calls Ouverture::rafraichir, which has
 * SceneOuverture::pour turn the clock values into a scene, compares it with the previous one and
 * requests updates for the areas that differ. paintEvent then draws the stored scene, using the
 * computed layout and images kept between frames. Status fades bypass the scene: they request an
 * update of the status band, and paintEvent reads the opacity of the lines directly. The state
 * calls back into the widget, so it must be destroyed first.
 */
#include "src/ouverture.h"

#include "apparence/typo.h"
#include "plateforme/courbes.h"
#include "src/ecrans_elements.h"
#include "src/marque.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace korva {

namespace courbes = plateforme::courbes;

// ---------------------------------------------------------------------------------------------
SceneOuverture SceneOuverture::pour(qreal t, std::optional<qreal> vague, const Palette &palette)
{
    // Each part has its own window on the timeline, and neighbouring windows overlap. At t = 0.75
    // the word mark's window, 0.64 to 0.86, is half run: 0.11 / 0.22 = 0.5 before easing, while
    // the logo's tile, 0.06 to 0.3, has long reached its end.
    const auto entre = [t](qreal debut, qreal fin, courbes::Courbe courbe = courbes::easeInOutCubic) {
        return OuvertureState::entre(t, debut, fin, courbe);
    };
    SceneOuverture s;
    s.points = PeintrePoints{entre(0, 0.3), &palette};
    // Positional: the values must follow the field order clair, tuile, telephone, carton, fleche,
    // or one layer would run on another's window.
    s.logo = PeintreLogo{palette.clair, entre(0.06, 0.3, courbes::lineaire), entre(0.14, 0.42),
                         entre(0.36, 0.56, courbes::lineaire), entre(0.52, 0.78, courbes::lineaire)};
    s.ondes = Ondes{entre(0.5, 0.86, courbes::easeOut), entre(0.57, 0.95, courbes::easeOut)};
    s.marque = entre(0.64, 0.86);
    s.slogan = entre(0.72, 0.92);
    // The bars take the plain timeline: each one eases its own growth window.
    s.ventes = PeintreVentes{palette.bordure, t, vague};
    s.opaciteVentes = entre(0.46, 0.6);
    s.opaciteVersion = 0.6 * entre(0.8, 1);
    return s;
}

// ---------------------------------------------------------------------------------------------
OuvertureState::OuvertureState(bool sansIntro, bool enAttente, std::optional<QString> message,
                               std::function<void()> surTic, std::function<void()> surStatut)
    : tempsIntro(std::make_unique<HorlogeAnimation>(dureeTemps, false, surTic)),
      boucleAttente(std::make_unique<HorlogeAnimation>(dureeBoucle, true, surTic)),
      proprietaireFondus(std::make_unique<QObject>()), identite(identitePour(enAttente, message)), attente(enAttente),
      statutChange(std::move(surStatut))
{
    tempsIntro->setObjectName(QStringLiteral("temps"));
    boucleAttente->setObjectName(QStringLiteral("boucle"));
    // The status line is there from the first frame, without a fade.
    lignes.push_back({textePour(enAttente, message), nullptr});
    if (sansIntro)
        tempsIntro->setCurrentTime(dureeTemps);
    else
        tempsIntro->start();
    if (enAttente)
        boucleAttente->start();
}

OuvertureState::~OuvertureState()
{
    // Fades first: their signals reach the screen, which is going away.
    proprietaireFondus.reset();
    tempsIntro->stop();
    boucleAttente->stop();
}

qreal OuvertureState::temps() const
{
    return tempsIntro->valeur();
}

qreal OuvertureState::boucle() const
{
    return boucleAttente->valeur();
}

bool OuvertureState::boucleEnCours() const
{
    return boucleAttente->state() == QAbstractAnimation::Running;
}

qreal OuvertureState::entre(qreal t, qreal debut, qreal fin, std::function<qreal(qreal)> courbe)
{
    // Before the window opens x is 0 and after it closes x is 1, so a part holds its start or end
    // state outside it. fin must be greater than debut, since equal bounds would divide by zero.
    const qreal x = std::clamp((t - debut) / (fin - debut), 0.0, 1.0);
    return courbe ? courbe(x) : courbes::easeInOutCubic(x);
}

// A message is identified by its text, the absence of one by the waiting flag. Changing only
// enAttente under the same message is therefore no change of identity, while dropping the message
// is one even if enAttente stays the same.
OuvertureState::Identite OuvertureState::identitePour(bool enAttente, const std::optional<QString> &message)
{
    if (message)
        return *message;
    return enAttente;
}

QString OuvertureState::textePour(bool enAttente, const std::optional<QString> &message)
{
    if (message)
        return *message;
    return enAttente ? QStringLiteral("Ouverture de votre boutique…") : QString();
}

qreal OuvertureState::LigneStatut::opacite() const
{
    return fondu ? fondu->currentValue().toReal() : 1.0;
}

void OuvertureState::recevoir(bool enAttente, std::optional<QString> message)
{
    // The loop follows enAttente even when the identity is unchanged, so it is settled before the
    // early return below. Starting a stopped animation rewinds it, so each wait begins at the
    // start of the loop.
    attente = enAttente;
    if (enAttente && !boucleEnCours())
        boucleAttente->start();
    else if (!enAttente && boucleEnCours())
        boucleAttente->stop();

    Identite nouvelle = identitePour(enAttente, message);
    if (nouvelle == identite)
        return;
    identite = std::move(nouvelle);

    // The current line fades out from wherever it stands; older ones go on fading.
    LigneStatut &actuelle = lignes.back();
    const qreal opacite = actuelle.opacite();
    // A line whose fade-in has not yet shown anything is dropped at once. retirer() leaves the
    // last line in the list, so here it only disposes of the fade, and pop_back() removes the
    // line.
    if (opacite <= 0) {
        retirer(actuelle.fondu);
        lignes.pop_back();
    } else {
        // The time is scaled to the opacity left, so a fade cut short leaves at the same pace as a
        // full one: at 0.5 it gets 0.5 × 380 = 190 ms.
        lancerFondu(actuelle, opacite, 0, int(std::lround(opacite * dureeFonduStatut)), true);
    }

    // Added only after the old line has been dealt with, because push_back may move the vector's
    // elements and invalidate the reference actuelle.
    lignes.push_back({textePour(enAttente, message), nullptr});
    lancerFondu(lignes.back(), 0, 1, dureeFonduStatut, false);
    if (statutChange)
        statutChange();
}

// Gives a line a new fade in place of the one it had, and lets the finished signal settle what
// follows: an outgoing line is removed, an incoming one loses its fade and so counts as fully
// shown. Fades are children of proprietaireFondus, whose deletion ends them all.
void OuvertureState::lancerFondu(LigneStatut &ligne, qreal de, qreal vers, int dureeMs, bool sortante)
{
    if (ligne.fondu) {
        ligne.fondu->disconnect();
        ligne.fondu->stop();
        ligne.fondu->deleteLater();
    }
    auto *fondu = new QVariantAnimation(proprietaireFondus.get());
    fondu->setObjectName(QStringLiteral("fonduStatut"));
    fondu->setStartValue(de);
    fondu->setEndValue(vers);
    // An opacity of 0.001 rounds to 0 ms, and a zero-length animation would finish inside start().
    // The outgoing line would then still be last in recevoir(), and retirer() would not take it
    // out.
    fondu->setDuration(qMax(1, dureeMs));
    ligne.fondu = fondu;
    QObject::connect(fondu, &QVariantAnimation::valueChanged, fondu, [this] {
        if (statutChange)
            statutChange();
    });
    QObject::connect(fondu, &QAbstractAnimation::finished, fondu, [this, fondu, sortante] {
        if (sortante) {
            retirer(fondu);
        } else {
            const auto ligne = std::find_if(lignes.begin(), lignes.end(), [&](auto &l) { return l.fondu == fondu; });
            if (ligne != lignes.end())
                ligne->fondu = nullptr;
            fondu->deleteLater();
        }
        if (statutChange)
            statutChange();
    });
    fondu->start();
}

// Disposes of a fade and, unless it belongs to the current line, erases its line too. Null is
// turned away first, as it would match a fully shown line, whose fondu is null.
void OuvertureState::retirer(QVariantAnimation *fondu)
{
    if (!fondu)
        return;
    const auto ligne = std::find_if(lignes.begin(), lignes.end(), [&](auto &l) { return l.fondu == fondu; });
    // The current line is never removed: only lines fading out end here.
    if (ligne != lignes.end() && std::next(ligne) != lignes.end())
        lignes.erase(ligne);
    fondu->disconnect();
    fondu->deleteLater();
}

// ---------------------------------------------------------------------------------------------
namespace {
// Logical pixels. The fixed parts of the column add up to 132 + 30 + 8 + 34 + 14 + 20 = 238;
// disposer() adds the text heights and Ventes::hauteur, while basVersion is measured from the
// widget's bottom edge.
constexpr qreal coteLogo = 132;
constexpr qreal ecartMarque = 30;
constexpr qreal ecartSlogan = 8;
constexpr qreal ecartVentes = 34;
constexpr qreal ecartStatut = 14;
constexpr qreal hauteurStatut = 20;
constexpr qreal basVersion = 22;
// Text images keep a little room around the glyphs for overhangs.
constexpr int margeTexte = 3;

const QString korva = QStringLiteral("Korva");
const QString lune = QStringLiteral("Lune");
const QString slogan = QStringLiteral("Le logiciel de gestion de boutique");

QPixmap imageVide(QSizeF taille, qreal dpr)
{
    // The pixmap is sized in device pixels but, with its ratio set, painted in logical ones: a
    // width of 101 at ratio 1.5 gives 152 pixels. The fill is needed because a new pixmap's
    // content is undefined.
    QPixmap image((taille * dpr).toSize());
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// One line of text in one or two colours, rendered once and then only moved and faded.
QPixmap imageTexte(const QFont &police, const QList<std::pair<QString, QRgb>> &morceaux, qreal dpr)
{
    const QFontMetricsF mesure(police);
    qreal largeur = 0;
    for (const auto &[texte, couleur] : morceaux)
        largeur += mesure.horizontalAdvance(texte);
    QPixmap image = imageVide(QSizeF(std::ceil(largeur) + 2 * margeTexte, std::ceil(mesure.height())), dpr);
    QPainter peintre(&image);
    peintre.setFont(police);
    qreal x = margeTexte;
    for (const auto &[texte, couleur] : morceaux) {
        peintre.setPen(QColor::fromRgba(couleur));
        peintre.drawText(QPointF(x, mesure.ascent()), texte);
        x += mesure.horizontalAdvance(texte);
    }
    return image;
}

// Mirrors the margins of imageTexte(), so an image drawn at the rectangle's top left has its text
// centred. A text 120 wide around 400 starts at 340, and its rectangle at 337 with a width of 126.
QRectF ligneCentree(const QFontMetricsF &mesure, qreal largeurTexte, qreal centre, qreal haut)
{
    return QRectF(std::round(centre - largeurTexte / 2) - margeTexte, std::round(haut), largeurTexte + 2 * margeTexte,
                  mesure.height());
}
} // namespace

Ouverture::Ouverture(const Palette &palette, bool sansIntro, bool enAttente, std::optional<QString> message,
                     QWidget *parent)
    : QWidget(parent), couleurs(&palette), policeMarque(policeTexte(34, 800, -0.8)),
      policeSlogan(policeTexte(14.5, 400, 0.3)), policeStatut(policeTexte(13)), policeVersion(policeTexte(11.5, 400, 1.2))
{
    // Qt does not clear the widget before painting, so paintEvent() must cover the whole exposed
    // area; the background layer is there for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("KorvaLune"));
    etat = std::make_unique<OuvertureState>(sansIntro, enAttente, std::move(message), [this] { rafraichir(); },
                                            [this] { update(zoneStatut()); });
    // Built directly, because rafraichir() returns early for as long as etat is null, as it is
    // during make_unique above.
    courante = SceneOuverture::pour(etat->temps(), etat->enAttente() ? std::optional(etat->boucle()) : std::nullopt,
                                    *couleurs);
    setAccessibleDescription(etat->lignesStatut().back().texte);
    disposer();
}

Ouverture::~Ouverture()
{
    // The clocks call back into this widget: they go before anything else.
    etat.reset();
}

void Ouverture::reconstruire(const Palette &palette, bool enAttente, std::optional<QString> message)
{
    // Palettes are compared by address, so one altered in place goes unnoticed. Only the pointer
    // is kept, and the palette must outlive its use here.
    if (&palette != couleurs) {
        couleurs = &palette;
        invaliderCaches();
        update();
    }
    etat->recevoir(enAttente, std::move(message));
    setAccessibleDescription(etat->lignesStatut().back().texte);
    // Needed even without a tick: stopping the loop removes the wave value from the scene, and the
    // stopped clock would not bring that change to the screen.
    rafraichir();
}

void Ouverture::invaliderCaches()
{
    fondPoints = QPixmap();
    imageLogo = QPixmap();
    logoDansImage.reset();
    imageMarque = imageSlogan = imageVersion = QPixmap();
}

void Ouverture::rafraichir()
{
    if (!etat)
        return; // a clock set while the state is being made
    disposition();
    const SceneOuverture s = SceneOuverture::pour(
        etat->temps(), etat->enAttente() ? std::optional(etat->boucle()) : std::nullopt, *couleurs);
    const SceneOuverture avant = std::exchange(courante, s);
    if (s.points.shouldRepaint(avant.points)) {
        update();
        return;
    }
    // Only the parts whose inputs changed are painted again, each over the area it covers now
    // and covered before.
    if (s.logo.shouldRepaint(avant.logo))
        update(zoneLogo());
    if (s.ondes.shouldRepaint(avant.ondes))
        update(zoneOndes(s) | zoneOndes(avant));
    const auto bande = [](const QRectF &r) {
        return r.adjusted(0, 0, 0, Apparition::decalageMaximal).toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    if (s.marque != avant.marque)
        update(bande(place.marque));
    if (s.slogan != avant.slogan)
        update(bande(place.slogan));
    // The scene's t moves on with every tick of the intro, so bar heights are compared instead:
    // bars that stand still cost no repaint.
    bool barres = s.opaciteVentes != avant.opaciteVentes || s.ventes.couleur != avant.ventes.couleur;
    for (int i = 0; i < PeintreVentes::nombreBarres && !barres; ++i)
        barres = s.ventes.hauteurBarre(i) != avant.ventes.hauteurBarre(i);
    if (barres && (s.opaciteVentes > 0 || avant.opaciteVentes > 0))
        update(zoneVentes(s) | zoneVentes(avant));
    if (s.opaciteVersion != avant.opaciteVersion)
        update(place.version.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void Ouverture::resizeEvent(QResizeEvent *)
{
    // Only the dot grid is as large as the widget; the logo and text images do not depend on its
    // size and are kept.
    fondPoints = QPixmap();
    disposer();
}

const Ouverture::Disposition &Ouverture::disposition() const
{
    if (place.taille != size())
        disposer();
    return place;
}

void Ouverture::disposer() const
{
    const QFontMetricsF mesureMarque(policeMarque), mesureSlogan(policeSlogan), mesureVersion(policeVersion);
    const qreal hauteur = coteLogo + ecartMarque + mesureMarque.height() + ecartSlogan + mesureSlogan.height()
        + ecartVentes + Ventes::hauteur + ecartStatut + hauteurStatut;
    // Centred when it fits; otherwise shown from its top and cut off at the bottom, never scrolled.
    const qreal haut = height() >= hauteur ? std::floor((height() - hauteur) / 2) : 0;
    // Integer division: a width of 801 gives 400, so the logo's left edge falls on the whole pixel
    // 400 − 66 = 334.
    const qreal centre = width() / 2;

    place.taille = size();
    place.hauteurColonne = hauteur;
    place.logo = QRectF(centre - coteLogo / 2, haut, coteLogo, coteLogo);
    qreal y = place.logo.bottom() + ecartMarque;
    const qreal largeurMarque = mesureMarque.horizontalAdvance(korva) + mesureMarque.horizontalAdvance(lune);
    place.marque = ligneCentree(mesureMarque, largeurMarque, centre, y);
    y += mesureMarque.height() + ecartSlogan;
    place.slogan = ligneCentree(mesureSlogan, mesureSlogan.horizontalAdvance(slogan), centre, y);
    y += mesureSlogan.height() + ecartVentes;
    place.ventes = QRectF(std::floor(centre - Ventes::largeur / 2.0), std::round(y), Ventes::largeur, Ventes::hauteur);
    y += Ventes::hauteur + ecartStatut;
    place.statut = QRectF(0, std::round(y), width(), hauteurStatut);
    place.version = ligneCentree(mesureVersion, mesureVersion.horizontalAdvance(texteVersion), centre,
                                 height() - basVersion - mesureVersion.height());
}

QRect Ouverture::zoneLogo() const
{
    const qreal marge = PeintreLogo::debordOmbre(coteLogo) + 1;
    return place.logo.adjusted(-marge, -marge, marge, marge).toAlignedRect();
}

QRect Ouverture::zoneOndes(const SceneOuverture &scene) const
{
    const QRectF etendue = scene.ondes.etendue(place.logo.size());
    // An empty extent must stay empty, as the margin added below would turn it into a small area
    // to repaint.
    if (etendue.isEmpty())
        return {};
    return etendue.translated(place.logo.topLeft()).toAlignedRect().adjusted(-2, -2, 2, 2);
}

QRect Ouverture::zoneVentes(const SceneOuverture &scene) const
{
    return scene.ventes.etendue(place.ventes.size()).translated(place.ventes.topLeft()).toAlignedRect().adjusted(-1, -1,
                                                                                                                1, 1);
}

QRect Ouverture::zoneStatut() const
{
    // The whole width: a long message may be wider than the column.
    return place.statut.toAlignedRect().adjusted(0, -3, 0, 3);
}

void Ouverture::peindreLogo(QPainter &peintre, qreal dpr)
{
    const qreal marge = std::ceil(PeintreLogo::debordOmbre(coteLogo));
    // The image is checked against the inputs it was drawn from, not against the previous scene,
    // since several scenes may pass between two paints.
    if (imageLogo.isNull() || imageLogo.devicePixelRatio() != dpr || !logoDansImage
        || courante.logo.shouldRepaint(*logoDansImage)) {
        imageLogo = imageVide(QSizeF(coteLogo + 2 * marge, coteLogo + 2 * marge), dpr);
        QPainter p(&imageLogo);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(marge, marge);
        courante.logo.paint(p, QSizeF(coteLogo, coteLogo));
        logoDansImage = courante.logo;
    }
    peintre.drawPixmap(place.logo.topLeft() - QPointF(marge, marge), imageLogo);
}

void Ouverture::paintEvent(QPaintEvent *event)
{
    const QRect zone = event->rect();
    const qreal dpr = devicePixelRatioF();
    disposition();
    QPainter peintre(this);

    // 1–2. Background and dot grid; once the grid is at full strength it is kept as one image.
    if (courante.points.intensite >= 1) {
        if (fondPoints.isNull() || fondPoints.devicePixelRatio() != dpr) {
            fondPoints = imageVide(size(), dpr);
            QPainter p(&fondPoints);
            p.setRenderHint(QPainter::Antialiasing);
            courante.points.paintSurFond(p, size());
        }
        // The target is in logical pixels, the source in device pixels: an exposed corner at (100,
        // 50) with ratio 2 is read from (200, 100).
        peintre.drawPixmap(QPointF(zone.topLeft()), fondPoints, QRectF(QPointF(zone.topLeft()) * dpr, QSizeF(zone.size()) * dpr));
    } else {
        peintre.save();
        peintre.setRenderHint(QPainter::Antialiasing);
        courante.points.paintSurFond(peintre, size());
        peintre.restore();
    }

    // 3.1 The rings behind the logo, around its centre and beyond its box; then the logo.
    if (zoneOndes(courante).intersects(zone)) {
        peintre.save();
        peintre.setRenderHint(QPainter::Antialiasing);
        peintre.translate(place.logo.topLeft());
        courante.ondes.paint(peintre, place.logo.size());
        peintre.restore();
    }
    const PeintreLogo &logo = courante.logo;
    if ((logo.tuile > 0 || logo.telephone > 0 || logo.carton > 0 || logo.fleche > 0) && zoneLogo().intersects(zone))
        peindreLogo(peintre, dpr);

    // 3.3–3.5 Word mark and tagline, faded in while rising into place.
    const auto apparition = [&](qreal valeur, const QRectF &ou, QPixmap &image, auto fabriquer) {
        if (valeur <= 0 || !ou.adjusted(0, 0, 0, Apparition::decalageMaximal).intersects(zone))
            return;
        if (image.isNull() || image.devicePixelRatio() != dpr)
            image = fabriquer();
        peintre.setOpacity(valeur);
        // Whole-pixel steps: were decalageMaximal 12, a valeur of 0.75 would place the text
        // round(12 × 0.25) = 3 below its final spot.
        peintre.drawPixmap(ou.topLeft() + QPointF(0, std::round(Apparition::decalageMaximal * (1 - valeur))), image);
        peintre.setOpacity(1);
    };
    apparition(courante.marque, place.marque, imageMarque,
               [&] { return imageTexte(policeMarque, {{korva, couleurs->texte}, {lune, couleurs->accentTexte}}, dpr); });
    apparition(courante.slogan, place.slogan, imageSlogan,
               [&] { return imageTexte(policeSlogan, {{slogan, couleurs->texteSecondaire}}, dpr); });

    // 3.7 The sales bars.
    if (courante.opaciteVentes > 0 && zoneVentes(courante).intersects(zone)) {
        peintre.save();
        peintre.setRenderHint(QPainter::Antialiasing);
        peintre.setOpacity(courante.opaciteVentes);
        peintre.translate(place.ventes.topLeft());
        courante.ventes.paint(peintre, place.ventes.size());
        peintre.restore();
    }

    // 3.9 The status line, from the first frame, every line at its own stage of its fade.
    if (zoneStatut().intersects(zone)) {
        peintre.setFont(policeStatut);
        peintre.setPen(QColor::fromRgba(couleurs->texteDiscret));
        // Oldest first, so the current line is painted over those fading out; they share one
        // rectangle.
        for (const auto &ligne : etat->lignesStatut()) {
            const qreal opacite = ligne.opacite();
            if (opacite <= 0 || ligne.texte.isEmpty())
                continue;
            peintre.setOpacity(opacite);
            peintre.drawText(place.statut, Qt::AlignCenter | Qt::TextSingleLine, ligne.texte);
        }
        peintre.setOpacity(1);
    }

    // 4. The version line, across the full width, 22 above the bottom.
    if (courante.opaciteVersion > 0 && place.version.intersects(zone)) {
        // Rendered at full opacity and kept, so the fade only changes the painter's opacity; a new
        // pixel ratio forces a fresh image.
        if (imageVersion.isNull() || imageVersion.devicePixelRatio() != dpr)
            imageVersion = imageTexte(policeVersion, {{texteVersion, couleurs->texteDiscret}}, dpr);
        peintre.setOpacity(courante.opaciteVersion);
        peintre.drawPixmap(place.version.topLeft(), imageVersion);
        peintre.setOpacity(1);
    }
}

} // namespace korva
