/*
 * Shows a small notice near the bottom of its parent window, with an optional action button, and
 * hides it when its timer fires. The same widget serves each time: montrer() replaces the colours,
 * the text, the action and the timer of the notice before. An event filter on the parent keeps the
 * notice in place while the window is resized.
 */
#include "hote/impression/avis.h"

#include "apparence/bouton.h"
#include "apparence/couleurs.h"
#include "apparence/typo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace hote {

// The message's action: its words in the accent colour, underlined under the pointer. Like the
// message it never takes the keyboard from the page.
class BoutonAvis : public korva::BoutonPeint {
public:
    explicit BoutonAvis(QWidget *parent) : BoutonPeint(parent)
    {
        setFont(korva::policeTexte(14, 700));
        setFocusPolicy(Qt::NoFocus);
    }
    void teinter(const QColor &couleur)
    {
        encre = couleur;
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF mesure(font());
        // Leaves 10 pixels on each side of the words and 6 above and below. Rounding up keeps the
        // last letter whole: words 80.2 wide give 81 + 20 = 101.
        return {int(std::ceil(mesure.horizontalAdvance(text()))) + 2 * 10, int(std::ceil(mesure.height())) + 2 * 6};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(korva::attenuee(encre.rgba(), 0.16));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        // Underlines a copy, since changing the widget's own font while painting would ask for
        // another repaint.
        QFont police = font();
        police.setUnderline(survole());
        p.setFont(police);
        p.setPen(encre);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (focusVisible())
            peindreAnneau(p, QRectF(rect()), 4, encre);
    }

private:
    QColor encre;
};

AvisImpression::AvisImpression(plateforme::Horloge &horloge, QWidget *fenetre)
    : QFrame(fenetre), horloge(horloge), message(new QLabel(this)), bouton(new BoutonAvis(this))
{
    setObjectName(QStringLiteral("avisImpression"));
    setFocusPolicy(Qt::NoFocus);
    message->setTextFormat(Qt::PlainText);
    message->setFont(korva::policeTexte(14, 500));
    bouton->setObjectName(QStringLiteral("actionAvis"));
    auto *rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(16, 8, 8, 8);
    rangee->setSpacing(12);
    rangee->addWidget(message, 1);
    rangee->addWidget(bouton);
    // The action runs from a copy, as it may call montrer() and replace suite while still running.
    // Hiding and dropping the timer come first, so a notice shown by the action keeps its own
    // time.
    connect(bouton, &QAbstractButton::clicked, this, [this] {
        hide();
        fin.reset();
        if (auto action = suite)
            action();
    });
    fenetre->installEventFilter(this);
    hide();
}

void AvisImpression::montrer(const QString &texte, const korva::Palette &p, const QString &libelleAction,
                             std::function<void()> action)
{
    const auto c = [](QRgb v) { return QColor::fromRgba(v).name(QColor::HexArgb); };
    // Dark on a light window, light on a dark one: it stands out from either.
    setStyleSheet(QStringLiteral("#avisImpression{background:%1;border-radius:8px;}"
                                 "QLabel{color:%2;background:transparent;}")
                      .arg(c(p.clair ? korva::bleuNuit : 0xFFEEF3FC), c(p.clair ? 0xFFEEF3FC : korva::bleuNuit)));
    bouton->teinter(QColor::fromRgba(p.clair ? korva::orangeClair : 0xFFB85A00));
    message->setText(texte);
    bouton->setText(libelleAction);
    bouton->setAccessibleName(libelleAction);
    bouton->setVisible(!libelleAction.isEmpty());
    suite = std::move(action);
    // Placed once the text and the button's visibility are set, as both change the size measured
    // there.
    placer();
    show();
    raise();
    fin = horloge.unique(dureeUs, [this] { hide(); });
}

QAbstractButton *AvisImpression::boutonAction() const { return bouton; }

// Empty once hidden, although the label keeps its last words.
QString AvisImpression::texte() const { return isVisible() ? message->text() : QString(); }

bool AvisImpression::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == parentWidget() && evenement->type() == QEvent::Resize && isVisible())
        placer();
    return QFrame::eventFilter(objet, evenement);
}

void AvisImpression::placer()
{
    QWidget *fenetre = parentWidget();
    adjustSize();
    // At least 320 wide, but never more than the window less 32. A hint of 250 gives 320 in a
    // window 1000 wide, at x = 340, and 268 in one 300 wide.
    const int largeur = std::min(fenetre->width() - 32, std::max(sizeHint().width(), 320));
    resize(largeur, sizeHint().height());
    move((fenetre->width() - largeur) / 2, fenetre->height() - height() - 24);
}

} // namespace hote
