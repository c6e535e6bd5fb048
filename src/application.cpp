#include "src/application.h"

#include "src/accueil_vue.h"
#include "src/typo.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace korva {

void ApplicationKorvaLune::preparer(QApplication &application)
{
    application.setApplicationName(QStringLiteral("KorvaLune"));
    application.setApplicationDisplayName(QStringLiteral("KorvaLune"));
    application.setOrganizationName(QStringLiteral("KorvaLune"));
    application.setApplicationVersion(QStringLiteral("1.2.2"));
    // The toolkit's own texts in English (United States); the program's texts are French literals.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    chargerPolices();
    application.setFont(policeTexte(14));

    // One dark theme from the brand orange; the screens paint their own light or dark palettes.
    const QColor graine(0xF2, 0x8C, 0x18);
    const QColor fond(0x08, 0x12, 0x26);
    const QColor surface(0x13, 0x24, 0x45);
    const QColor texte(0xEE, 0xF3, 0xFC);
    QPalette palette;
    palette.setColor(QPalette::Window, fond);
    palette.setColor(QPalette::WindowText, texte);
    palette.setColor(QPalette::Base, QColor(0x0B, 0x16, 0x30));
    palette.setColor(QPalette::AlternateBase, surface);
    palette.setColor(QPalette::Text, texte);
    palette.setColor(QPalette::PlaceholderText, QColor(0x7F, 0x8E, 0xAA));
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, texte);
    palette.setColor(QPalette::Highlight, graine);
    palette.setColor(QPalette::HighlightedText, QColor(0x0D, 0x2A, 0x5C));
    palette.setColor(QPalette::Link, graine);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, texte);
    application.setPalette(palette);
}

ApplicationKorvaLune::ApplicationKorvaLune(plateforme::Canal &canal, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QString::fromLatin1(titre));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x08, 0x12, 0x26));
    setPalette(p);
    auto *disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    maison = new Accueil(canal, this);
    disposition->addWidget(maison);
}

} // namespace korva
