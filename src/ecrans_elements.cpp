/*
 * Provides a time source, a filled action button and a waiting spinner, all painted by hand. The
 * clock is a Qt animation whose tick callback asks the spinner to repaint, and the spinner's paint
 * code then works out its arc from the clock's loop time, so no angle is stored between frames.
 * Showing and hiding the spinner starts and stops the clock. The button measures its label with
 * the font it paints with, so its size hint and its drawing have to change together.
 */
#include "src/ecrans_elements.h"

#include "apparence/typo.h"
#include "plateforme/courbes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace korva {

// ---------------------------------------------------------------------------------------------
HorlogeAnimation::HorlogeAnimation(int dureeMs, bool repeter, std::function<void()> surTic, QObject *parent)
    : QAbstractAnimation(parent), duree(dureeMs), tic(std::move(surTic))
{
    // Qt loops without end on -1; with 1 the clock stops by itself after one duration.
    setLoopCount(repeter ? -1 : 1);
}

qreal HorlogeAnimation::valeur() const
{
    // A duration of zero or less reads as finished, which also avoids a division by zero. At 100
    // ms of a 400 ms loop the result is 0.25.
    return duree > 0 ? qreal(currentLoopTime()) / duree : 1.0;
}

void HorlogeAnimation::updateCurrentTime(int)
{
    // The callback may be empty, and calling an empty std::function would throw.
    if (tic)
        tic();
}

// ---------------------------------------------------------------------------------------------
namespace {
constexpr qreal margeGauche = 20;
constexpr qreal margeDroite = 24;
constexpr qreal tailleIcone = 20;
constexpr qreal ecartIcone = 8;
constexpr qreal rayonBouton = 12;

QFont policeBouton()
{
    return policeTexte(15.5, 700);
}
} // namespace

BoutonPrincipal::BoutonPrincipal(QWidget *parent) : BoutonPeint(parent)
{
    setFont(policeBouton());
}

void BoutonPrincipal::definir(const QString &icone, const QString &libelle, QColor fond, QColor encre)
{
    if (icone == glyphe && libelle == text() && fond == couleurFond && encre == couleurEncre)
        return;
    glyphe = icone;
    couleurFond = fond;
    couleurEncre = encre;
    if (libelle != text()) {
        setText(libelle);
        // The icon has a fixed cell, so the label alone decides the width: a new colour or icon
        // needs a repaint but no new layout.
        updateGeometry();
    }
    update();
}

QSize BoutonPrincipal::sizeHint() const
{
    const qreal libelle = QFontMetricsF(policeBouton()).horizontalAdvance(text());
    // A label 100.3 wide gives 20 + 20 + 8 + 100.3 + 24 = 172.3, rounded up to 173 so that the
    // label keeps its full advance.
    return {int(std::ceil(margeGauche + tailleIcone + ecartIcone + libelle + margeDroite)), hauteur};
}

void BoutonPrincipal::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    const QRectF cadre = rect();
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(couleurFond);
    peintre.drawRoundedRect(cadre, rayonBouton, rayonBouton);

    // Pressed wins over hovered. The veil is the ink colour at low alpha over the fill, so it
    // suits whatever pair definir received.
    const qreal voile = isDown() ? 0.16 : (survole() ? 0.08 : 0);
    if (voile > 0) {
        QColor c = couleurEncre;
        c.setAlphaF(voile);
        peintre.setBrush(c);
        peintre.drawRoundedRect(cadre, rayonBouton, rayonBouton);
    }
    if (focusVisible())
        peindreAnneau(peintre, cadre.adjusted(2, 2, -2, -2), rayonBouton - 3, couleurEncre);

    // Content centred as a whole: when the button is wider than its hint it stays balanced.
    const qreal largeurLibelle = QFontMetricsF(policeBouton()).horizontalAdvance(text());
    const qreal largeurContenu = tailleIcone + ecartIcone + largeurLibelle;
    // At the hinted width, content plus 44, this gives (44 + 20 - 24) / 2 = 20, the left margin.
    // Another 40 of width moves the content right by 20.
    const qreal x = std::round((cadre.width() - largeurContenu + margeGauche - margeDroite) / 2);
    peintre.setPen(couleurEncre);
    peintre.setFont(policeIcones(tailleIcone));
    peintre.drawText(QRectF(x, 0, tailleIcone, cadre.height()), Qt::AlignCenter, glyphe);
    peintre.setFont(policeBouton());
    peintre.drawText(QRectF(x + tailleIcone + ecartIcone, 0, largeurLibelle + 2, cadre.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---------------------------------------------------------------------------------------------
namespace {
// One sweep of the arc: the head runs ahead, then the tail catches up.
constexpr int dureeBalayage = 1333;
// Four sweeps advance the arc by 4 × 270° and the slow turn by 720°: 1800° in all, a whole
// number of turns, so the loop joins up without a jump.
constexpr int balayagesParBoucle = 4;
constexpr qreal avanceBalayage = 270;
constexpr qreal tourLent = 720;
// The first picture already shows a fair arc rather than a dot.
constexpr int departBoucle = dureeBalayage * 3 / 10;
} // namespace

Roue::Roue(qreal diametre_, qreal epaisseur_, QWidget *parent)
    : QWidget(parent), diametre(diametre_), epaisseur(epaisseur_),
      horloge(std::make_unique<HorlogeAnimation>(dureeBalayage * balayagesParBoucle, true, [this] { update(); }))
{
    horloge->setObjectName(QStringLiteral("roue"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Roue::~Roue()
{
    horloge->stop();
}

void Roue::definirCouleur(QColor couleur)
{
    if (couleur == encre)
        return;
    encre = couleur;
    update();
}

bool Roue::tourne() const
{
    return horloge->state() == QAbstractAnimation::Running;
}

QSize Roue::sizeHint() const
{
    const int cote = int(std::ceil(diametre));
    return {cote, cote};
}

void Roue::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starting a stopped animation rewinds it, so each new showing begins at the same arc.
    if (!tourne())
        horloge->start();
}

void Roue::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    horloge->stop();
}

void Roue::paintEvent(QPaintEvent *)
{
    const int temps = (horloge->currentLoopTime() + departBoucle) % horloge->duration();
    const int balayage = temps / dureeBalayage;
    const qreal phase = qreal(temps % dureeBalayage) / dureeBalayage;
    using plateforme::courbes::easeInOut;
    const qreal tete = avanceBalayage * easeInOut(qMin<qreal>(1, phase * 2));
    const qreal queue = avanceBalayage * easeInOut(qMax<qreal>(0, phase * 2 - 1));
    // Head and tail both end a sweep 270° on, and the next sweep starts from there. At 1333 ms the
    // old sweep gives 180 + 0 + 270 and the new one 180 + 270 + 0: 450° either way, so there is no
    // jump.
    const qreal debut = tourLent * temps / (dureeBalayage * balayagesParBoucle) + avanceBalayage * balayage + queue;
    // Head and tail meet at the ends of a sweep; the 12° floor keeps a short arc visible there.
    const qreal etendue = qMax<qreal>(12, tete - queue);

    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    QPen stylo(encre, epaisseur, Qt::SolidLine, Qt::RoundCap);
    peintre.setPen(stylo);
    // The pen straddles the circle, so insetting by half its thickness keeps the stroke inside the
    // widget.
    const qreal retrait = epaisseur / 2;
    const QRectF cercle(retrait, retrait, diametre - epaisseur, diametre - epaisseur);
    // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree; the arc turns
    // clockwise from twelve.
    peintre.drawArc(cercle, int(std::lround((90 - debut) * 16)), int(std::lround(-etendue * 16)));
}

} // namespace korva
