#include "src/application.h"

#include "apparence/typo.h"
#include "src/accueil_vue.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QPalette>
#include <QResource>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <cstring>

namespace korva {

void ApplicationKorvaLune::preparer(QApplication &application)
{
    application.setApplicationName(QStringLiteral("KorvaLune"));
    application.setApplicationDisplayName(QStringLiteral("KorvaLune"));
    application.setOrganizationName(QStringLiteral("KorvaLune"));
    application.setApplicationVersion(QStringLiteral("1.2.2"));
    application.setDesktopFileName(QStringLiteral("korvalune"));
    // The logo, drawn at build time and bundled as raw pixels: no image format read at start-up.
    QIcon icone;
    for (int cote : {16, 24, 32, 48, 64, 128}) {
        const QByteArray pixels = QResource(QStringLiteral(":/icones/korvalune-%1.argb").arg(cote)).uncompressedData();
        QImage image(cote, cote, QImage::Format_ARGB32_Premultiplied);
        if (pixels.size() == image.sizeInBytes()) {
            std::memcpy(image.bits(), pixels.constData(), size_t(pixels.size()));
            icone.addPixmap(QPixmap::fromImage(image));
        }
    }
    application.setWindowIcon(icone);
    // The toolkit's formats are those of English (United States); its texts follow the desktop's
    // language (the host loads them); the program's texts are French literals.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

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

void ApplicationKorvaLune::preparerPolices(QApplication &application)
{
    chargerPolices();
    application.setFont(policeTexte(14));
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
