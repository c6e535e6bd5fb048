#include "hote/impression/avis.h"

#include "apparence/couleurs.h"
#include "apparence/typo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace hote {

AvisImpression::AvisImpression(plateforme::Horloge &horloge, QWidget *fenetre)
    : QFrame(fenetre), horloge(horloge), message(new QLabel(this)), bouton(new QPushButton(this))
{
    setObjectName(QStringLiteral("avisImpression"));
    setFocusPolicy(Qt::NoFocus);
    message->setTextFormat(Qt::PlainText);
    message->setFont(korva::policeTexte(14, 500));
    bouton->setFont(korva::policeTexte(14, 700));
    bouton->setFocusPolicy(Qt::NoFocus);
    bouton->setCursor(Qt::PointingHandCursor);
    bouton->setObjectName(QStringLiteral("actionAvis"));
    auto *rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(16, 8, 8, 8);
    rangee->setSpacing(12);
    rangee->addWidget(message, 1);
    rangee->addWidget(bouton);
    connect(bouton, &QPushButton::clicked, this, [this] {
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
                                 "QLabel{color:%2;background:transparent;}"
                                 "QPushButton{color:%3;background:transparent;border:none;padding:6px 10px;}"
                                 "QPushButton:hover{text-decoration:underline;}")
                      .arg(c(p.clair ? korva::bleuNuit : 0xFFEEF3FC), c(p.clair ? 0xFFEEF3FC : korva::bleuNuit),
                           c(p.clair ? korva::orangeClair : 0xFFB85A00)));
    message->setText(texte);
    bouton->setText(libelleAction);
    bouton->setVisible(!libelleAction.isEmpty());
    suite = std::move(action);
    placer();
    show();
    raise();
    fin = horloge.unique(dureeUs, [this] { hide(); });
}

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
    const int largeur = std::min(fenetre->width() - 32, std::max(sizeHint().width(), 320));
    resize(largeur, sizeHint().height());
    move((fenetre->width() - largeur) / 2, fenetre->height() - height() - 24);
}

} // namespace hote
