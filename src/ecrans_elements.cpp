#include "src/ecrans_elements.h"

#include "plateforme/courbes.h"
#include "src/typo.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>

namespace korva {

// ---------------------------------------------------------------------------------------------
HorlogeAnimation::HorlogeAnimation(int dureeMs, bool repeter, std::function<void()> surTic, QObject *parent)
    : QAbstractAnimation(parent), duree(dureeMs), tic(std::move(surTic))
{
    setLoopCount(repeter ? -1 : 1);
}

qreal HorlogeAnimation::valeur() const
{
    return duree > 0 ? qreal(currentLoopTime()) / duree : 1.0;
}

void HorlogeAnimation::updateCurrentTime(int)
{
    if (tic)
        tic();
}

// ---------------------------------------------------------------------------------------------
TexteCentre::TexteCentre(QWidget *parent) : QLabel(parent)
{
    // Our texts are our own, but plain text all the same: nothing in them is markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(true);
    QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
    politique.setHeightForWidth(true);
    setSizePolicy(politique);
}

void TexteCentre::definir(const QString &texte, const QFont &policeTexte, qreal taillePx, QColor couleur,
                          std::optional<qreal> hauteurLigne)
{
    const bool memeMiseEnPage = texte == text() && policeTexte == police && taillePx == taille && hauteurLigne == interligne;
    if (memeMiseEnPage && couleur == encre)
        return;
    encre = couleur;
    if (!memeMiseEnPage) {
        police = policeTexte;
        taille = taillePx;
        interligne = hauteurLigne;
        setFont(police);
        setText(texte);
        largeurMiseEnPage = -1;
        updateGeometry();
    }
    update();
}

void TexteCentre::mettreEnPage(int largeur) const
{
    if (largeur == largeurMiseEnPage)
        return;
    largeurMiseEnPage = largeur;
    hauteurMiseEnPage = 0;
    miseEnPage.clearLayout();
    miseEnPage.setText(text());
    miseEnPage.setFont(police);
    if (text().isEmpty())
        return;
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    miseEnPage.setTextOption(option);
    miseEnPage.beginLayout();
    qreal y = 0;
    for (QTextLine ligne = miseEnPage.createLine(); ligne.isValid(); ligne = miseEnPage.createLine()) {
        ligne.setLineWidth(qMax(1, largeur));
        // The extra height of a tall line is shared evenly above and below the glyphs.
        const qreal hauteur = interligne ? *interligne * taille : ligne.height();
        ligne.setPosition(QPointF(0, y + (hauteur - ligne.height()) / 2));
        y += hauteur;
    }
    miseEnPage.endLayout();
    hauteurMiseEnPage = y;
}

qreal TexteCentre::hauteurPour(int largeur) const
{
    mettreEnPage(largeur);
    return hauteurMiseEnPage;
}

int TexteCentre::heightForWidth(int largeur) const
{
    return int(std::ceil(hauteurPour(largeur)));
}

QSize TexteCentre::sizeHint() const
{
    const int largeur = int(std::ceil(QFontMetricsF(police).horizontalAdvance(text()))) + 1;
    return {largeur, heightForWidth(largeur)};
}

QSize TexteCentre::minimumSizeHint() const
{
    return {0, 0};
}

void TexteCentre::paintEvent(QPaintEvent *)
{
    mettreEnPage(width());
    QPainter peintre(this);
    peintre.setPen(encre);
    miseEnPage.draw(&peintre, QPointF(0, 0));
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

BoutonPrincipal::BoutonPrincipal(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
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
        updateGeometry();
    }
    update();
}

QSize BoutonPrincipal::sizeHint() const
{
    const qreal libelle = QFontMetricsF(policeBouton()).horizontalAdvance(text());
    return {int(std::ceil(margeGauche + tailleIcone + ecartIcone + libelle + margeDroite)), hauteur};
}

bool BoutonPrincipal::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        // The ring marks keyboard focus only: not after a click, nor when the window gains focus.
        const Qt::FocusReason raison = static_cast<QFocusEvent *>(event)->reason();
        focusClavier = raison == Qt::TabFocusReason || raison == Qt::BacktabFocusReason || raison == Qt::ShortcutFocusReason;
        break;
    }
    case QEvent::KeyPress:
        // Any key while focused (Tab included, which may keep focus here) shows where focus is.
        if (!focusClavier) {
            focusClavier = true;
            update();
        }
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void BoutonPrincipal::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void BoutonPrincipal::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    const QRectF cadre = rect();
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(couleurFond);
    peintre.drawRoundedRect(cadre, rayonBouton, rayonBouton);

    const qreal voile = isDown() ? 0.16 : (underMouse() ? 0.08 : 0);
    if (voile > 0) {
        QColor c = couleurEncre;
        c.setAlphaF(voile);
        peintre.setBrush(c);
        peintre.drawRoundedRect(cadre, rayonBouton, rayonBouton);
    }
    if (hasFocus() && focusClavier) {
        peintre.setBrush(Qt::NoBrush);
        peintre.setPen(QPen(couleurEncre, 2));
        peintre.drawRoundedRect(cadre.adjusted(3, 3, -3, -3), rayonBouton - 3, rayonBouton - 3);
    }

    // Content centred as a whole: when the button is wider than its hint it stays balanced.
    const qreal largeurLibelle = QFontMetricsF(policeBouton()).horizontalAdvance(text());
    const qreal largeurContenu = tailleIcone + ecartIcone + largeurLibelle;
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
    const qreal debut = tourLent * temps / (dureeBalayage * balayagesParBoucle) + avanceBalayage * balayage + queue;
    const qreal etendue = qMax<qreal>(12, tete - queue);

    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    QPen stylo(encre, epaisseur, Qt::SolidLine, Qt::RoundCap);
    peintre.setPen(stylo);
    const qreal retrait = epaisseur / 2;
    const QRectF cercle(retrait, retrait, diametre - epaisseur, diametre - epaisseur);
    // Qt counts angles anticlockwise from three o'clock in sixteenths of a degree; the arc turns
    // clockwise from twelve.
    peintre.drawArc(cercle, int(std::lround((90 - debut) * 16)), int(std::lround(-etendue * 16)));
}

} // namespace korva
